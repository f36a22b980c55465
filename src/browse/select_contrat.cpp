/*
 * Provides an accordion search panel for interventions. add_section builds each section as a
 * header panel and a criteria panel, named with "_btn" and "_edit", and part finds them again by
 * those names. Clicking a header closes every section through AucuneSelection and opens the
 * clicked one. btn_rechercherClick then checks the sections in a fixed order and validates the
 * fields of the first open one. It starts a streaming search shown by f_list_interventions and
 * freezes that section's criteria until the list reports a search that ended without an answer.
 * The global pnl_actif holds the open criteria panel and is shared with that callback. Init must
 * run once to open "Tous".
 */
#include "select_contrat.h"

#include "controls.h"
#include "date_field.h"
#include "error_report.h"
#include "feuille_style.h"
#include "list_interventions.h"
#include "messages.h"
#include "modele.h"
#include "regional_settings.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>
#include <stdexcept>

Tf_select_contrat* f_select_contrat = nullptr;
// Points at the criteria panel opened last; the search callback compares it to tell whether the
// user has moved on.
TPanel* pnl_actif = nullptr;

namespace {

// The first day that a period may start.
const QDate premier_jour(2014, 1, 1);

// Colours set for every colour group, so that the dark section around a field never shows through.
void set_colours(QWidget* control, QPalette::ColorRole text_role, const QColor& text) {
    // QPalette::setColor without a group sets every colour group at once.
    QPalette p = control->palette();
    p.setColor(text_role, text);
    // Only input fields, coloured through the Text role, also get a white background.
    if (text_role == QPalette::Text) p.setColor(QPalette::Base, Qt::white);
    control->setPalette(p);
}

QLineEdit* text_field(const QString& name, QWidget* parent, const QRect& place) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFrame(false);
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setFont(field_font());
    set_colours(edit, QPalette::Text, Qt::black);
    edit->setGeometry(place);
    return edit;
}

QLabel* caption_label(const QString& name, const QString& text, QWidget* parent, const QPoint& place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(field_font());
    set_colours(label, QPalette::WindowText, Qt::white);
    label->move(place);
    // Labels are placed by hand, with no layout, so they take the size of their text here.
    label->adjustSize();
    return label;
}

// Dates only, never empty, typed in place in the regional short date format.
TDateEdit* date_field(const QString& name, QWidget* parent, const QRect& place) {
    auto* picker = new TDateEdit(parent);
    picker->setObjectName(name);
    // The display and typing format comes from the regional short date format, not from the
    // server's format.
    picker->setDisplayFormat(QString::fromStdString(regional().short_date_format));
    picker->setCalendarPopup(false);
    picker->setButtonSymbols(QAbstractSpinBox::NoButtons);
    picker->setFrame(false);
    picker->setFont(field_font());
    set_colours(picker, QPalette::Text, Qt::black);
    // The range runs from premier_jour to the day the panel is built; Init moves the upper bound
    // again.
    picker->setDateRange(premier_jour, QDate::currentDate());
    picker->setGeometry(place);
    return picker;
}

std::string text_of(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// Dates travel to the server in one form, whatever the desktop's regional settings.
std::string text_of(const QDate& date) {
    return server_date_text(date).toStdString();
}

// Shows the message of a failed check; true when the check failed.
bool refuse(bool failed, const QString& message) {
    // The message shows only when the check failed, and the flag is returned unchanged so callers
    // can write if (refuse(...)) return.
    if (failed) messages().ShowMessage(message);
    return failed;
}

} // namespace

Tf_select_contrat::Tf_select_contrat(QWidget* parent) : QWidget(parent) {
    setObjectName("f_select_contrat");
    resize(280, 715);
    auto* rows = flush_layout(new QVBoxLayout(this));
    pnl_titre = new TPanel("pnl_titre", this);
    pnl_titre->setFixedHeight(50);
    pnl_titre->setCaption("  Sélection");
    pnl_choix = new TPanel("pnl_choix", this);
    rows->addWidget(pnl_titre);
    rows->addWidget(pnl_choix, 1);

    // The sections stack at the top; each is as high as what it shows, so a closed one is only its header.
    auto* sections = flush_layout(new QVBoxLayout(pnl_choix));

    // Each height is the criteria panel's fixed height; "Tous" has no fields, so its open panel is
    // only a 14-pixel strip.
    pnl_tous = add_section("pnl_tous", "  Tous", 14);
    pnl_tous_btn = part(pnl_tous, "_btn");
    pnl_tous_edit = part(pnl_tous, "_edit");

    pnl_num = add_section("pnl_num", "  Numéro", 62);
    pnl_num_btn = part(pnl_num, "_btn");
    pnl_num_edit = part(pnl_num, "_edit");
    // Fields have fixed positions in their criteria panel, with no layout.
    edt_num = text_field("edt_num", pnl_num_edit, {14, 16, 80, 30});

    pnl_contrat = add_section("pnl_contrat", "  Contrat", 50);
    pnl_contrat_btn = part(pnl_contrat, "_btn");
    pnl_contrat_edit = part(pnl_contrat, "_edit");
    edt_contrat = text_field("edt_contrat", pnl_contrat_edit, {14, 10, 80, 30});
    // Contract numbers are written in capitals, as the intervention form writes them.
    make_upper_case(edt_contrat);

    pnl_intervenant = add_section("pnl_intervenant", "  Intervenant", 104);
    pnl_intervenant_btn = part(pnl_intervenant, "_btn");
    pnl_intervenant_edit = part(pnl_intervenant, "_edit");
    lbl_numinter = caption_label("lbl_numinter", "numéro", pnl_intervenant_edit, {14, 12});
    edt_numinter = text_field("edt_numinter", pnl_intervenant_edit, {78, 8, 80, 30});
    lbl_ou1 = caption_label("lbl_ou1", "et/ou", pnl_intervenant_edit, {94, 40});
    lbl_nominter = caption_label("lbl_nominter", "nom", pnl_intervenant_edit, {14, 64});
    edt_nominter = text_field("edt_nominter", pnl_intervenant_edit, {78, 64, 168, 30});

    pnl_client = add_section("pnl_client", "  Client", 104);
    pnl_client_btn = part(pnl_client, "_btn");
    pnl_client_edit = part(pnl_client, "_edit");
    lbl_numclient = caption_label("lbl_numclient", "numéro", pnl_client_edit, {14, 8});
    edt_numclient = text_field("edt_numclient", pnl_client_edit, {78, 8, 80, 30});
    lbl_ou2 = caption_label("lbl_ou2", "et/ou", pnl_client_edit, {94, 40});
    lbl_nomclient = caption_label("lbl_nomclient", "nom", pnl_client_edit, {14, 64});
    edt_nomclient = text_field("edt_nomclient", pnl_client_edit, {78, 64, 168, 30});

    pnl_periode = add_section("pnl_periode", "  Période", 88);
    pnl_periode_btn = part(pnl_periode, "_btn");
    pnl_periode_edit = part(pnl_periode, "_edit");
    lbl_dtdeb = caption_label("lbl_dtdeb", "du", pnl_periode_edit, {14, 8});
    edt_dtdeb = date_field("edt_dtdeb", pnl_periode_edit, {78, 8, 96, 30});
    // The period defaults to the whole allowed range, from premier_jour up to the day the panel
    // was built.
    edt_dtdeb->setDate(premier_jour);
    lbl_dtfin = caption_label("lbl_dtfin", "au", pnl_periode_edit, {14, 48});
    edt_dtfin = date_field("edt_dtfin", pnl_periode_edit, {78, 48, 96, 30});
    edt_dtfin->setDate(QDate::currentDate());

    pnl_rechercher = new TPanel("pnl_rechercher", pnl_choix);
    pnl_rechercher->setFixedHeight(50);
    btn_rechercher = new QPushButton("Rechercher", pnl_rechercher);
    btn_rechercher->setObjectName("btn_rechercher");
    btn_rechercher->setGeometry(143, 7, 93, 33);
    // On a plain widget this default flag does not make Enter click the button; keyPressEvent does
    // that.
    btn_rechercher->setDefault(true);
    sections->addWidget(pnl_rechercher);
    // The stretch keeps the sections packed at the top of pnl_choix.
    sections->addStretch(1);

    on(btn_rechercher, &QPushButton::clicked, this, [this] { btn_rechercherClick(); });
}

TPanel* Tf_select_contrat::add_section(const QString& name, const QString& caption, int criteria_height) {
    auto* section = new TPanel(name, pnl_choix);
    // With a fixed vertical policy, a section is as high as its header (30) plus its criteria
    // panel. When the criteria panel is hidden, the layout drops it and only the 30-pixel header
    // is left.
    section->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* header = new TPanel(name + "_btn", section);
    header->setFixedHeight(30);
    header->setCaption(caption);
    auto* criteria = new TPanel(name + "_edit", section);
    criteria->setFixedHeight(criteria_height);
    // Sections stay closed until pnl_choix_btnClick opens one.
    criteria->hide(); // no section is open before Init
    auto* rows = flush_layout(new QVBoxLayout(section));
    rows->addWidget(header);
    rows->addWidget(criteria);
    // Relies on the QVBoxLayout already installed on pnl_choix in the constructor, so sections
    // must be added after it.
    static_cast<QVBoxLayout*>(pnl_choix->layout())->addWidget(section);
    // The header's clicked signal passes the header itself, which pnl_choix_btnClick uses to find
    // its section.
    on(header, &TPanel::clicked, this, [this](TPanel* sender) { pnl_choix_btnClick(sender); });
    return section;
}

TPanel* Tf_select_contrat::part(TPanel* section, const char* suffix) const {
    // findChild searches every descendant of the panel, not only the section, so the names must be
    // unique. For example, "pnl_num" with "_edit" gives "pnl_num_edit". A missing part throws
    // std::logic_error.
    auto* found = findChild<TPanel*>(section->objectName() + suffix);
    if (!found)
        throw std::logic_error("Composant introuvable : " + section->objectName().toStdString() + suffix);
    return found;
}

bool Tf_select_contrat::is_open(TPanel* section) const {
    // isHidden reflects an explicit hide() and does not depend on the parents being on screen, so
    // this works before the panel is shown.
    return !part(section, "_edit")->isHidden();
}

void Tf_select_contrat::Init() {
    ::style.panel_defaut(pnl_choix);
    ::style.panel_selection(pnl_titre);
    ::style.panel_defaut(pnl_rechercher);
    // No period ends after the day the panel is prepared.
    edt_dtdeb->setMaximumDate(QDate::currentDate());
    edt_dtfin->setMaximumDate(QDate::currentDate());
    // "Tous" opens through the same handler as a click, so styling, pnl_actif and focus are all
    // set.
    pnl_choix_btnClick(pnl_tous_btn);
}

void Tf_select_contrat::pnl_choix_btnClick(TPanel* sender) {
    // Closing every section first leaves exactly one open afterwards.
    AucuneSelection();
    // The header must be a direct child of its section, as add_section creates it.
    auto* section = static_cast<TPanel*>(sender->parentWidget());
    ::style.panel_selection(sender);
    ::style.panel_selection(section);
    auto* criteria = part(section, "_edit");
    ::style.panel_selection(criteria);
    criteria->show();
    pnl_actif = criteria;
    // A panel left disabled by a search started earlier is enabled again when its section is
    // reopened.
    pnl_actif->setEnabled(true);
    // The button shows again even if an earlier search is still running.
    btn_rechercher->show();
    // The cursor goes to the section's first field ("Rechercher" for the section without any).
    QWidget* first = btn_rechercher;
    // Labels are skipped because QLabel's default focus policy is NoFocus. The "Tous" section has
    // no children, so focus stays on the button.
    for (auto* field : criteria->findChildren<QWidget*>())
        if ((field->focusPolicy() & Qt::TabFocus) && !field->isHidden()) {
            first = field;
            break;
        }
    first->setFocus();
}

void Tf_select_contrat::NonSelectionPanel(TPanel* section) {
    ::style.panel_defaut(section);
    ::style.panel_bouton(part(section, "_btn"));
    part(section, "_edit")->hide();
}

void Tf_select_contrat::AucuneSelection() {
    // Closes all six sections, whichever is open.
    for (auto* section : {pnl_tous, pnl_num, pnl_periode, pnl_client, pnl_intervenant, pnl_contrat})
        NonSelectionPanel(section);
}

void Tf_select_contrat::btn_rechercherClick() {
    Tmodele::TFlux found;
    // Sections are tested in this fixed order, and the first open one decides the search.
    if (is_open(pnl_tous)) {
        found = modele.intervention_liste_tous_flux();
    } else if (is_open(pnl_num)) {
        if (refuse(edt_num->text().isEmpty(), "Veuillez saisir un numéro d'intervention !")) return;
        found = modele.intervention_liste_num_flux(text_of(edt_num));
    } else if (is_open(pnl_periode)) {
        // A date still being typed is taken, or refused, before the search.
        if (!edt_dtdeb->commit_typing() || !edt_dtfin->commit_typing()) return;
        const QDate today = QDate::currentDate();
        const QDate debut = edt_dtdeb->date();
        const QDate fin = edt_dtfin->date();
        // For example, a period starting after its end, or either date after today, is refused.
        // The comparison uses the current day, which may be later than the day Init ran.
        if (refuse(debut > today || fin > today || debut > fin, "Veuillez entrer une période valide !"))
            return;
        found = modele.intervention_liste_periode_flux(text_of(debut), text_of(fin));
    } else if (is_open(pnl_client)) {
        // Either the number or the name is enough; both are sent, empty or not.
        if (refuse(edt_numclient->text().isEmpty() && edt_nomclient->text().isEmpty(),
                   "Veuillez renseigner un des champs concernant le client !"))
            return;
        found = modele.intervention_liste_cl_flux(text_of(edt_numclient), text_of(edt_nomclient));
    } else if (is_open(pnl_intervenant)) {
        if (refuse(edt_numinter->text().isEmpty() && edt_nominter->text().isEmpty(),
                   "Veuillez renseigner un des champs concernant l'intervenant !"))
            return;
        found = modele.intervention_liste_intervenant_flux(text_of(edt_numinter), text_of(edt_nominter));
    } else if (is_open(pnl_contrat)) {
        if (refuse(edt_contrat->text().isEmpty(), "Veuillez saisir un numéro de contrat !")) return;
        found = modele.intervention_liste_contratsite_flux(text_of(edt_contrat));
    } else {
        // Before Init no section is open, and nothing happens.
        return;
    }
    // The list shows the first page as soon as the server answers and the rest as it arrives. A search that
    // ends without an answer (failed or stopped) leaves the criteria editable again.
    auto* searched = pnl_actif;
    f_list_interventions->affi_flux(std::move(found), [this, searched] {
        if (pnl_actif != searched) return; // another section was opened meanwhile
        pnl_actif->setEnabled(true);
        btn_rechercher->show();
    });
    // While the search runs, the button is hidden, so keyPressEvent's visibility check also makes
    // Enter do nothing.
    btn_rechercher->hide();
    pnl_actif->setEnabled(false);
}

void Tf_select_contrat::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter only clicks the button while it is visible and enabled, which means while no search is
    // running.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        btn_rechercher->isVisible() && btn_rechercher->isEnabled()) {
        btn_rechercher->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
