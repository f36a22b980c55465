/*
 * Shows interventions on a calendar grid and lets the user move them. Tf_select_planning passes a
 * day, week or day view and the installer and advisor numbers to Tf_planning::afficher, which
 * fixes the period start and calls charger. charger sets the caption and starts the TListLoader on
 * modele.planning_flux. When the loader finishes, the kept dataset becomes TRendezVous values
 * handed to TGrillePlanning::montrer, which assigns lanes and repaints. A click on a box calls the
 * grid's ouvrir, a drag calls its deplacer with the drop day and rounded time, and
 * Tf_planning::deplacer writes the move in a transaction and reads the period again.
 */
#include "planning.h"

#include "controls.h"
#include "date_field.h"
#include "error_report.h"
#include "errors.h"
#include "feuille_style.h"
#include "list_loader.h"
#include "messages.h"
#include "modele.h"
#include "regional_settings.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

Tf_planning* f_planning = nullptr;
Tf_select_planning* f_select_planning = nullptr;

namespace {

// Room for the hours at the left and the days at the top.
constexpr int marge_heures = 52;
constexpr int marge_jours = 28;

// Always the French locale, whatever the system's: abbreviated weekday, day number, abbreviated
// month.
QString jour_texte(QDate jour) {
    return QLocale(QLocale::French).toString(jour, "ddd d MMM");
}

} // namespace

TGrillePlanning::TGrillePlanning(QWidget* parent) : QWidget(parent) {
    setObjectName("grille_planning");
    setMinimumSize(600, 400);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

// The press and drag state is cleared because saisi_ indexes the old list and would point at
// another box of the new one.
void TGrillePlanning::montrer(QDate debut, int jours, std::vector<TRendezVous> rendez_vous,
                              TJoursFermes fermes) {
    debut_ = debut;
    jours_ = jours;
    rendez_vous_ = std::move(rendez_vous);
    fermes_ = fermes;
    saisi_ = -1;
    glisse_en_cours_ = false;
    repartir();
    update();
}

// Boxes are placed in their rendez_vous_ order, not sorted by arrival. Example: A 8:00–10:00 takes
// lane 0; B 9:00–9:30 finds lane 0 busy until 10:00 and takes lane 1; C 10:00–11:00 reuses lane 0,
// since 10:00 is not after 10:00. A, B and C all get 2 lanes.
void TGrillePlanning::repartir() {
    // The boxes of a day that overlap stand side by side, each in the first lane free at its arrival.
    voies_.assign(rendez_vous_.size(), {0, 1});
    for (int jour = 0; jour < jours_; ++jour) {
        std::vector<int> du_jour;
        for (int i = 0; i < int(rendez_vous_.size()); ++i)
            if (debut_.daysTo(rendez_vous_[i].jour) == jour) du_jour.push_back(i);
        std::vector<QTime> fin_des_voies;
        for (int i : du_jour) {
            const auto& c = rendez_vous_[i].creneau;
            // These defaults (no arrival: premiere_heure; no valid later departure: one hour)
            // match those of cadre, so the lanes fit the boxes drawn.
            const QTime arrivee = c.arrivee.isValid() ? c.arrivee : QTime(premiere_heure, 0);
            const QTime depart = c.depart.isValid() && c.depart > arrivee ? c.depart : arrivee.addSecs(3600);
            int voie = 0;
            // The first lane whose last box ends no later than this arrival; a new lane is opened
            // when none does.
            while (voie < int(fin_des_voies.size()) && fin_des_voies[voie] > arrivee)
                ++voie;
            if (voie == int(fin_des_voies.size()))
                fin_des_voies.push_back(depart);
            else
                fin_des_voies[voie] = depart;
            voies_[i].first = voie;
        }
        // Every box of the day gets the day's lane count, so boxes that overlap nothing are as
        // narrow as the others that day.
        for (int i : du_jour)
            voies_[i].second = std::max<int>(1, int(fin_des_voies.size()));
    }
}

// Leaves 52 px at the left for the hour labels, 28 px at the top for the day titles and 1 px at
// the right.
QRect TGrillePlanning::zone() const {
    // Room below for the last hour's label, centred on its line.
    return rect().adjusted(marge_heures, marge_jours, -1, -(fontMetrics().height() / 2 + 2));
}

// Minutes after premiere_heure, clamped to 0..780 (13 hours). Example: 13:30 gives 810 − 420 =
// 390; in a zone 520 px high that is top + 260. Times outside the working hours sit on its top or
// bottom edge.
int TGrillePlanning::y_de(QTime heure) const {
    const QRect z = zone();
    const int minutes = std::clamp(heure.msecsSinceStartOfDay() / 60000 - premiere_heure * 60, 0,
                                   (derniere_heure - premiere_heure) * 60);
    return z.top() + z.height() * minutes / ((derniere_heure - premiere_heure) * 60);
}

// Inverse of y_de, using integer division: top + 260 in 520 px gives 420 + 260·780/520 = 810
// minutes, 13:30. The result is clamped to the whole day only, so a point above the zone yields a
// time before premiere_heure.
QTime TGrillePlanning::heure_en(int y) const {
    const QRect z = zone();
    const int minutes =
        premiere_heure * 60 + (y - z.top()) * (derniere_heure - premiere_heure) * 60 / z.height();
    return QTime(0, 0).addSecs(std::clamp(minutes, 0, 24 * 60 - 1) * 60);
}

QDate TGrillePlanning::jour_en(QPoint p) const {
    const QRect z = zone();
    // Clamping sends a point in the margins to the first or last day; max(1, …) keeps a zero-width
    // zone from dividing by zero.
    const int colonne = std::clamp((p.x() - z.left()) * jours_ / std::max(1, z.width()), 0, jours_ - 1);
    return debut_.addDays(colonne);
}

// Each lane gets an equal share of its day column, with 1 px on each side. Example: a 100 px
// column with 2 lanes gives 50 px lanes, so lane 1 starts at x0 + 51 and is 48 px wide. The height
// is at least 16 px, so a short or clamped box can still be hit.
QRect TGrillePlanning::cadre(int i) const {
    const QRect z = zone();
    const auto& r = rendez_vous_[i];
    const int colonne = int(debut_.daysTo(r.jour));
    const int x0 = z.left() + z.width() * colonne / jours_;
    const int x1 = z.left() + z.width() * (colonne + 1) / jours_;
    const auto [voie, voies] = voies_[i];
    const int largeur = (x1 - x0) / voies;
    const QTime arrivee = r.creneau.arrivee.isValid() ? r.creneau.arrivee : QTime(premiere_heure, 0);
    const QTime depart =
        r.creneau.depart.isValid() && r.creneau.depart > arrivee ? r.creneau.depart : arrivee.addSecs(3600);
    const int y0 = y_de(arrivee);
    return QRect(x0 + voie * largeur + 1, y0, largeur - 2, std::max(y_de(depart) - y0, 16));
}

// Searches from the last box back, because boxes are painted in order and the last one lies on
// top.
int TGrillePlanning::indice_en(QPoint p) const {
    for (int i = int(rendez_vous_.size()) - 1; i >= 0; --i)
        if (cadre(i).contains(p)) return i;
    return -1;
}

// true is returned in both cases so that no default tooltip follows. The box passed as the area
// hides the tip once the pointer leaves it.
bool TGrillePlanning::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const int i = indice_en(help->pos());
    if (i < 0)
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), rendez_vous_[i].titre, this, cadre(i));
    return true;
}

// Paints in layers: closed days first, then hour lines, day lines and titles, and the boxes last,
// on top.
void TGrillePlanning::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect z = zone();
    // A closed day stands out before anything is dropped on it (the server refuses it).
    for (int j = 0; j < jours_; ++j)
        if (fermes_.ferme(debut_.addDays(j))) {
            const int x0 = z.left() + z.width() * j / jours_;
            const int x1 = z.left() + z.width() * (j + 1) / jours_;
            // The grey runs from y 0, so the day's title is shaded too.
            painter.fillRect(QRect(x0, 0, x1 - x0, z.bottom()), QColor(0xe0, 0xe0, 0xe0));
        }
    // There are 14 hour lines, from 7 h to 20 h inclusive, each label centred vertically on its
    // line.
    for (int h = premiere_heure; h <= derniere_heure; ++h) {
        const int y = y_de(QTime(h, 0));
        painter.setPen(QColor(0xd8, 0xd8, 0xd8));
        painter.drawLine(z.left(), y, z.right(), y);
        painter.setPen(Qt::black);
        const int h_texte = fontMetrics().height();
        painter.drawText(QRect(0, y - h_texte / 2, marge_heures - 6, h_texte),
                         Qt::AlignRight | Qt::AlignVCenter, QString("%1 h").arg(h));
    }
    for (int j = 0; j <= jours_; ++j) {
        const int x = z.left() + z.width() * j / jours_;
        painter.setPen(QColor(0xb0, 0xb0, 0xb0));
        painter.drawLine(x, 0, x, z.bottom());
        if (j < jours_) {
            const int x1 = z.left() + z.width() * (j + 1) / jours_;
            painter.setPen(Qt::black);
            painter.drawText(QRect(x, 0, x1 - x, marge_jours), Qt::AlignCenter | Qt::TextSingleLine,
                             jour_texte(debut_.addDays(j)));
        }
    }
    for (int i = 0; i < int(rendez_vous_.size()); ++i) {
        QRect r = cadre(i);
        // While dragging, the grabbed box is drawn only at its moved place, offset by the
        // pointer's travel since the press.
        if (glisse_en_cours_ && i == saisi_) r.translate(glisse_ - appui_);
        const auto& rv = rendez_vous_[i];
        painter.setPen(rv.conflit ? QColor(0xb0, 0x00, 0x00) : QColor(0x2a, 0x5d, 0x8f));
        painter.setBrush(rv.conflit ? QColor(0xf8, 0xc8, 0xc8) : QColor(0xd0, 0xe2, 0xf4));
        painter.drawRect(r);
        // Everyone's week puts dozens of visits side by side in a day: a box too narrow for a few letters
        // shows none, and laying its text out would only slow the drawing down.
        const QRect texte = r.adjusted(3, 1, -2, -1);
        if (texte.width() < 3 * fontMetrics().averageCharWidth()) continue;
        painter.setPen(Qt::black);
        painter.drawText(texte, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, rv.titre);
    }
}

void TGrillePlanning::mousePressEvent(QMouseEvent* event) {
    // Only the left button grabs a box; any other press leaves saisi_ at −1, so neither its move
    // nor its release does anything.
    saisi_ = event->button() == Qt::LeftButton ? indice_en(event->position().toPoint()) : -1;
    appui_ = glisse_ = event->position().toPoint();
    glisse_en_cours_ = false;
}

void TGrillePlanning::mouseMoveEvent(QMouseEvent* event) {
    if (saisi_ < 0) return;
    glisse_ = event->position().toPoint();
    // Only an intervention with its hours can be dragged: its length is kept.
    const auto& c = rendez_vous_[saisi_].creneau;
    // A box without both times never starts a drag, so its release always opens it. Movements
    // shorter than the platform's drag distance count as a click.
    if (!glisse_en_cours_ && c.arrivee.isValid() && c.depart.isValid() &&
        (glisse_ - appui_).manhattanLength() >= QApplication::startDragDistance())
        glisse_en_cours_ = true;
    if (glisse_en_cours_) update();
}

void TGrillePlanning::mouseReleaseEvent(QMouseEvent* event) {
    if (saisi_ < 0) return;
    // saisi_ is cleared before the callbacks run, and they get a copy that stays valid even if
    // rendez_vous_ is replaced meanwhile.
    const TRendezVous rv = rendez_vous_[std::exchange(saisi_, -1)];
    const QPoint lache = event->position().toPoint();
    if (std::exchange(glisse_en_cours_, false)) {
        // The box's top goes where it was dropped: the arrival is read there, not under the pointer.
        const int haut = y_de(rv.creneau.arrivee) + lache.y() - appui_.y();
        // glisse_en_cours_ is already false, so this repaint puts the box back at its place until
        // the reloaded data arrives.
        update();
        if (deplacer) deplacer(rv, jour_en(lache), au_quart_d_heure(heure_en(haut)));
    } else if (ouvrir)
        ouvrir(rv);
}

Tf_planning::Tf_planning(QWidget* parent) : QWidget(parent) {
    setObjectName("f_planning");
    // Nothing of the work area behind shows through the legend.
    setAutoFillBackground(true);
    resize(926, 702);
    auto* rows = flush_layout(new QVBoxLayout(this));
    pnl_titre = new TPanel("pnl_titre", this);
    pnl_titre->setFixedHeight(40);
    pnl_titre->setCaptionAlignment(Qt::AlignLeft);
    pnl_titre->setCaption("  Planning");
    auto* barre = new QHBoxLayout(pnl_titre);
    // The 200 px left margin keeps the arrows and period label clear of the left-aligned caption.
    barre->setContentsMargins(200, 3, 8, 3);
    btn_precedent = new QToolButton(pnl_titre);
    btn_precedent->setObjectName("btn_precedent");
    btn_precedent->setArrowType(Qt::LeftArrow);
    btn_precedent->setToolTip("période précédente");
    btn_suivant = new QToolButton(pnl_titre);
    btn_suivant->setObjectName("btn_suivant");
    btn_suivant->setArrowType(Qt::RightArrow);
    btn_suivant->setToolTip("période suivante");
    lbl_periode = new QLabel(pnl_titre);
    lbl_periode->setObjectName("lbl_periode");
    lbl_periode->setFont(field_font());
    barre->addWidget(btn_precedent);
    barre->addWidget(lbl_periode, 1, Qt::AlignCenter);
    barre->addWidget(btn_suivant);
    grille = new TGrillePlanning(this);
    lbl_legende =
        new QLabel("Un clic ouvre l'intervention ; glissée, elle change de jour ou d'heure. "
                   "En rouge : un conseiller attendu à deux endroits à la fois. En gris : les jours "
                   "où le bureau est fermé.",
                   this);
    lbl_legende->setObjectName("lbl_legende");
    lbl_legende->setWordWrap(true);
    lbl_legende->setFont(field_font());
    lbl_legende->setContentsMargins(8, 4, 8, 4);
    rows->addWidget(pnl_titre);
    rows->addWidget(grille, 1);
    rows->addWidget(lbl_legende);

    // The rows are taken as they come, the window free meanwhile; the grid is drawn once they are all there
    // (a week is a few thousand at most), so that the boxes side by side are laid out once.
    loader_ =
        new TListLoader({.first_rows = [this](std::shared_ptr<TLoadDataSet> d) { lignes_ = std::move(d); },
                         .more_rows = [] {},
                         .progress = [] {},
                         .finished =
                             [this](bool) {
                                 // exchange drops the dataset once it has been converted; when no
                                 // rows came, lignes_ is null and the grid keeps its previous
                                 // content.
                                 if (lignes_) montrer(*std::exchange(lignes_, nullptr));
                             }},
                        this);
    // The filter is installed once per newly returned form. form_shown_ is the only form
    // eventFilter reacts to.
    grille->ouvrir = [this](const TRendezVous& rv) {
        if (!ouvrir_intervention) return;
        QWidget* form = ouvrir_intervention(rv.num);
        if (form && form != form_shown_) {
            form_shown_ = form;
            form->installEventFilter(this);
        }
    };
    grille->deplacer = [this](const TRendezVous& rv, QDate jour, QTime arrivee) {
        // Errors thrown by the move, including the refusal rethrown after the reload, go to
        // report_errors instead of into the grid's mouse handler.
        report_errors([&] { deplacer(rv, jour, arrivee); });
    };
    on(btn_precedent, &QToolButton::clicked, this, [this] { btn_precedentClick(); });
    on(btn_suivant, &QToolButton::clicked, this, [this] { btn_suivantClick(); });
}

Tf_planning::~Tf_planning() = default;

void Tf_planning::Init() {
    ::style.panel_travail(pnl_titre);
}

void Tf_planning::afficher(QDate jour, bool semaine, const QString& num_inst, const QString& num_cons) {
    semaine_ = semaine;
    // A week always starts at debut_semaine(jour); a day view starts at jour itself. Closed days
    // are read again on each call.
    debut_ = semaine ? debut_semaine(jour) : jour;
    num_inst_ = num_inst.trimmed().toStdString();
    num_cons_ = num_cons.trimmed().toStdString();
    fermes_ = modele.jours_fermes();
    charger();
}

void Tf_planning::btn_precedentClick() {
    // Until afficher has set a start date, the arrows do nothing.
    if (!debut_.isValid()) return;
    debut_ = debut_.addDays(semaine_ ? -7 : -1);
    charger();
}

void Tf_planning::btn_suivantClick() {
    if (!debut_.isValid()) return;
    debut_ = debut_.addDays(semaine_ ? 7 : 1);
    charger();
}

bool Tf_planning::loading() const {
    return loader_->loading();
}

void Tf_planning::charger() {
    if (!debut_.isValid()) return;
    const QDate fin = debut_.addDays(semaine_ ? 6 : 0);
    // With both numbers given, the caption names the advisor.
    const QString qui = !num_cons_.empty()   ? " — conseiller " + QString::fromStdString(num_cons_)
                        : !num_inst_.empty() ? " — installateur " + QString::fromStdString(num_inst_)
                                             : " — tous";
    lbl_periode->setText(
        (semaine_ ? "du " + jour_texte(debut_) + " au " + jour_texte(fin) : jour_texte(debut_)) + qui);
    // Cleared so that a load ending without rows cannot show the previous period's dataset.
    lignes_.reset();
    loader_->start(modele.planning_flux(debut_.toString(Qt::ISODate).toStdString(),
                                        fin.toString(Qt::ISODate).toStdString(), num_inst_, num_cons_),
                   std::numeric_limits<int>::max());
}

// Dates are read as ISO and times as "HH:mm". An unreadable arrival gives an intervention "sans
// heure"; a conflict counts only when the value is exactly "1".
void Tf_planning::montrer(const TLoadDataSet& lignes) {
    std::vector<TRendezVous> rendez_vous;
    rendez_vous.reserve(lignes.Count());
    for (const auto& row : lignes.rows()) {
        auto v = [&](const char* cle) { return row->ObtenirValeur(cle); };
        auto q = [&](const char* cle) { return QString::fromStdString(v(cle)); };
        TRendezVous rv;
        rv.num = v("num_interv");
        rv.jour = QDate::fromString(q("jour"), Qt::ISODate);
        rv.creneau = {QTime::fromString(q("arrivee"), "HH:mm"), QTime::fromString(q("depart"), "HH:mm")};
        const QString heures =
            rv.creneau.arrivee.isValid() ? q("arrivee") + "–" + q("depart") : QString("sans heure");
        rv.titre =
            heures + " n°" + q("num_interv") + "\n" + q("nom_cl") + ", " + q("ville") + "\n" + q("nom_cons");
        rv.version = v("version");
        rv.conflit = v("conflit") == "1";
        rendez_vous.push_back(std::move(rv));
    }
    grille->montrer(debut_, semaine_ ? 7 : 1, std::move(rendez_vous), fermes_);
}

void Tf_planning::deplacer(const TRendezVous& rendez_vous, QDate jour, QTime arrivee) {
    // Dropping at the same day and arrival sends nothing to the server.
    if (jour == rendez_vous.jour && arrivee == rendez_vous.creneau.arrivee) return;
    // An empty result means the kept length would end after midnight; nothing is sent then.
    const auto creneau = creneau_deplace(rendez_vous.creneau, arrivee);
    if (!creneau) {
        messages().ShowMessage(
            "L'intervention n°" + QString::fromStdString(rendez_vous.num) +
            " finirait après minuit : elle doit tenir dans la journée. Rien n'a été déplacé.");
        return;
    }
    try {
        // The move is committed only when intervention_deplacer returns. The version read goes
        // with it, so the server can refuse a record changed since.
        TransactionScope transaction(modele);
        modele.intervention_deplacer(rendez_vous.num, jour.toString(Qt::ISODate).toStdString(),
                                     creneau->arrivee.toString("HH:mm").toStdString(),
                                     creneau->depart.toString("HH:mm").toStdString(), rendez_vous.version);
        transaction.commit();
    } catch (const DatabaseError&) {
        // Refused, nothing moved: the grid shows again what the server holds (another workstation's move
        // included), then the refusal is said.
        charger();
        throw;
    }
    charger();
}

bool Tf_planning::eventFilter(QObject* watched, QEvent* event) {
    // The intervention's form closed over the planning: it may have been changed there.
    if (watched == form_shown_ && event->type() == QEvent::Hide && isVisible())
        report_errors([this] { charger(); });
    // The event is never consumed: the base filter decides as for any other event.
    return QWidget::eventFilter(watched, event);
}

Tf_select_planning::Tf_select_planning(Tf_planning* planning, QWidget* parent)
    : TCriteriaPanel("f_select_planning", "Planning", parent), planning_(planning) {
    cbo_vue = new QComboBox;
    cbo_vue->addItems({"semaine", "journée"});
    add_field(cbo_vue, "cbo_vue", "vue");
    edt_jour = new TDateEdit;
    edt_jour->setCalendarPopup(true);
    add_field(edt_jour, "edt_jour", "jour");
    edt_installateur = new QLineEdit;
    make_upper_case(edt_installateur);
    add_field(edt_installateur, "edt_installateur", "n° d'installateur");
    edt_conseiller = new QLineEdit;
    make_upper_case(edt_conseiller);
    add_field(edt_conseiller, "edt_conseiller", "n° de conseiller");
    add_text("tous", "Sans numéro : les interventions de tous.");
    btn_afficher = add_button("btn_afficher", "Afficher");
    on(btn_afficher, &QPushButton::clicked, this, [this] { btn_afficherClick(); });
}

void Tf_select_planning::Init() {
    style_panel();
    edt_jour->setDisplayFormat(QString::fromStdString(regional().short_date_format));
    // Today is set when the date is invalid or still equals that fixed date.
    if (!edt_jour->date().isValid() || edt_jour->date() == QDate(2000, 1, 1))
        edt_jour->setDate(QDate::currentDate());
}

void Tf_select_planning::btn_afficherClick() {
    // Nothing is shown when the typed date cannot be committed. Index 0 of cbo_vue is "semaine".
    if (!edt_jour->commit_typing()) return;
    planning_->afficher(edt_jour->date(), cbo_vue->currentIndex() == 0, edt_installateur->text(),
                        edt_conseiller->text());
}
