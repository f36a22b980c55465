#include "fiche_referentiel.h"

#include "controls.h"
#include "date_field.h"
#include "docking.h"
#include "error_report.h"
#include "errors.h"
#include "feuille_style.h"
#include "messages.h"
#include "montant.h"
#include "regional_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <limits>

namespace {

QString date_format() {
    return QString::fromStdString(regional().short_date_format);
}

// A date typed whole, in the regional short form ("31/12/2015", four-digit years also where the regional
// form has two) or as its digits alone ("31122015").
QDate lire_date(const QString& texte) {
    const QString t = texte.trimmed();
    QString format = date_format();
    if (!format.contains("yyyy")) format.replace("yy", "yyyy");
    QDate date = QDate::fromString(t, format);
    if (!date.isValid()) {
        date = QDate::fromString(t, date_format());
        // Two-digit years are this century's.
        if (date.isValid() && date.year() < 2000) date = date.addYears(100);
    }
    if (!date.isValid() && t.size() == 8) {
        static const QRegularExpression separators("[^dMy]"), day("(?<!d)d(?!d)"), month("(?<!M)M(?!M)");
        format.remove(separators).replace(day, "dd").replace(month, "MM");
        date = QDate::fromString(t, format);
    }
    return date;
}

// The form of the date format for the user: "jj/mm/aaaa".
QString date_attendue() {
    QString f = date_format().toLower();
    f.replace('d', 'j').replace('y', 'a');
    if (!f.contains("aaaa")) f.replace("aa", "aaaa");
    if (!f.contains("jj")) f.replace("j", "jj");
    if (!f.contains("mm")) f.replace("m", "mm");
    return f;
}

// The largest amount a price holds: eight whole digits and two decimals.
constexpr Montant tarif_max = Montant::centimes(9'999'999'999);

const QStringList unites = {"h", "u", "forfait", "km"};

} // namespace

Tf_fiche_referentiel::Tf_fiche_referentiel(const TReferentiel& ref, Tf_liste_referentiel* liste,
                                           QWidget* parent)
    : QWidget(parent), ref_(ref), liste_(liste) {
    setObjectName("f_fiche_" + ref.nom);
    resize(920, 721);
    auto* rows = flush_layout(new QVBoxLayout(this));
    pnl_titre = new TPanel("pnl_titre", this);
    pnl_titre->setFixedHeight(50);
    pnl_titre->setCaptionAlignment(Qt::AlignLeft);
    pnl_detail = new TPanel("pnl_detail", this);
    pnl_btn = new TPanel("pnl_btn", this);
    pnl_btn->setFixedHeight(34);
    rows->addWidget(pnl_titre);
    rows->addWidget(pnl_detail, 1);
    rows->addWidget(pnl_btn);

    auto* grid = new QGridLayout(pnl_detail);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(2);
    grid->setColumnMinimumWidth(1, 200);
    grid->setColumnStretch(2, 1);
    int row = 0;
    for (const auto& def : ref.champs) {
        const QString name = QString::fromStdString(def.cle);
        Champ c{&def, new QLabel(def.libelle, pnl_detail)};
        c.lbl->setObjectName("lbl_" + name);
        c.lbl->setFont(field_font());
        QWidget* input = nullptr;
        switch (def.genre) {
        case TChampReferentiel::Unite:
            c.cbo = new QComboBox(pnl_detail);
            c.cbo->addItems(unites);
            input = c.cbo;
            break;
        case TChampReferentiel::Retire:
            c.chk = new QCheckBox(def.case_a_cocher, pnl_detail);
            input = c.chk;
            break;
        default:
            c.edt = new QLineEdit(pnl_detail);
            c.edt->setMaxLength(std::numeric_limits<int>::max());
            if (def.genre == TChampReferentiel::Numero) make_upper_case(c.edt);
            if (def.genre == TChampReferentiel::Tarif) c.edt->setAlignment(Qt::AlignRight);
            if (def.genre == TChampReferentiel::Date || def.genre == TChampReferentiel::DateFacultative)
                c.edt->setPlaceholderText(date_attendue());
            c.edt->installEventFilter(this);
            input = c.edt;
        }
        input->setObjectName((c.chk ? "chk_" : c.cbo ? "cbo_" : "edt_") + name);
        input->setFont(field_font());
        input->setMinimumHeight(30);
        c.lbl_erreur = new QLabel(pnl_detail);
        c.lbl_erreur->setObjectName("lbl_" + name + "_erreur");
        c.lbl_erreur->setWordWrap(true);
        // A field's error goes as soon as the field is corrected, not at the next "Valider".
        if (c.edt) on(c.edt, &QLineEdit::textEdited, this, [error = c.lbl_erreur] { error->clear(); });
        if (c.cbo) on(c.cbo, &QComboBox::activated, this, [error = c.lbl_erreur] { error->clear(); });
        grid->addWidget(c.lbl, row, 0);
        // Texts take the width of the form; numbers, dates and amounts what they need.
        const bool wide = !def.decrire &&
                          (def.genre == TChampReferentiel::Texte || def.genre == TChampReferentiel::Courriel);
        grid->addWidget(input, row, 1, 1, wide ? 2 : 1);
        if (def.decrire) {
            c.lbl_decrit = new QLabel(pnl_detail);
            c.lbl_decrit->setObjectName("lbl_" + name + "_decrit");
            c.lbl_decrit->setFont(field_font());
            grid->addWidget(c.lbl_decrit, row, 2);
        }
        grid->addWidget(c.lbl_erreur, row + 1, 1, 1, 2);
        row += 2;
        champs_.push_back(c);
    }
    grid->setRowStretch(row, 1);

    record_buttons(pnl_btn, &btn_retour, &btn_valider, &btn_annuler);
    on(btn_valider, &QPushButton::clicked, this, [this] { btn_validerClick(); });
    on(btn_annuler, &QPushButton::clicked, this, [this] { btn_annulerClick(); });
    on(btn_retour, &QPushButton::clicked, this, [this] { btn_retourClick(); });
}

Tf_fiche_referentiel::Champ* Tf_fiche_referentiel::champ(const std::string& cle) {
    for (auto& c : champs_)
        if (c.def->cle == cle) return &c;
    return nullptr;
}

bool Tf_fiche_referentiel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        for (auto& c : champs_) {
            if (c.edt != watched) continue;
            // A number looked up again only when it changed, as the intervention form does.
            if (event->type() == QEvent::FocusIn) {
                c.edt->setProperty("oldvaleur", c.edt->text());
            } else {
                report_errors([&] {
                    c.edt->setText(c.edt->text().trimmed());
                    if (c.lbl_decrit && c.edt->text() != c.edt->property("oldvaleur").toString()) decrire(c);
                });
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tf_fiche_referentiel::decrire(Champ& c) {
    const std::string num = c.edt->text().toStdString();
    const std::string texte = num.empty() ? std::string() : c.def->decrire(num);
    c.lbl_decrit->setText(num.empty()     ? QString()
                          : texte.empty() ? QString("Inconnu.")
                                          : QString::fromStdString(texte));
}

void Tf_fiche_referentiel::Init(const std::string& num, bool affi) {
    ::style.panel_travail(pnl_titre);
    ::style.panel_travail(pnl_detail);
    ::style.panel_travail(pnl_btn);
    QFont titre = pnl_titre->font();
    titre.setPointSize(14);
    titre.setBold(true);
    pnl_titre->setFont(titre);
    for (auto& c : champs_) {
        ::style.label_erreur(c.lbl_erreur);
        c.lbl_erreur->clear();
        if (c.edt) {
            c.edt->clear();
            c.edt->setReadOnly(affi);
        }
        if (c.cbo) {
            c.cbo->setCurrentIndex(0);
            c.cbo->setEnabled(!affi);
        }
        if (c.chk) {
            c.chk->setChecked(false);
            c.chk->setEnabled(!affi);
        }
        if (c.lbl_decrit) c.lbl_decrit->clear();
    }
    btn_retour->setVisible(affi);
    btn_valider->setVisible(!affi);
    btn_annuler->setVisible(!affi);
    id_ = num;
    affi_ = affi;
    if (!id_.empty()) affi_page();
    saisie_ouverte_ = saisie();
    show_docked(this);
}

QStringList Tf_fiche_referentiel::saisie() const {
    QStringList texts;
    for (const auto& c : champs_)
        texts << (c.edt ? c.edt->text() : c.cbo ? c.cbo->currentText() : c.chk->isChecked() ? "1" : "0");
    return texts;
}

bool Tf_fiche_referentiel::has_unsaved_changes() const {
    return !affi_ && isVisible() && saisie() != saisie_ouverte_;
}

bool Tf_fiche_referentiel::save_changes() {
    btn_validerClick();
    // A saved record closes the form; a refused one keeps it open for correction.
    return !isVisible();
}

void Tf_fiche_referentiel::discard_changes() {
    btn_annulerClick();
}

void Tf_fiche_referentiel::keyPressEvent(QKeyEvent* event) {
    if (!record_keys(event, btn_retour, btn_valider, btn_annuler)) QWidget::keyPressEvent(event);
}

void Tf_fiche_referentiel::affi_page() {
    auto fiche = ref_.fiche(id_);
    if (!fiche->Read())
        throw DatabaseError("La fiche n°" + id_ +
                            " n'existe plus : elle a sans doute été supprimée par un autre "
                            "utilisateur.");
    for (auto& c : champs_) {
        const QString valeur = QString::fromStdString(fiche->Get(c.def->cle));
        if (c.edt)
            c.edt->setText(
                c.def->genre == TChampReferentiel::Tarif
                    ? QString::fromStdString(Montant::lire(valeur.toStdString()).value_or(Montant()).texte())
                    : valeur);
        if (c.cbo) c.cbo->setCurrentText(valeur);
        if (c.chk) c.chk->setChecked(valeur == "1");
    }
    fiche.reset();
    for (auto& c : champs_)
        if (c.lbl_decrit) decrire(c);
}

void Tf_fiche_referentiel::detail(const std::string& num) {
    Init(num, true);
    pnl_titre->setCaption("  " + ref_.titre_detail);
    btn_retour->setFocus();
}

void Tf_fiche_referentiel::edit(const std::string& num) {
    Init(num, false);
    pnl_titre->setCaption("  " + ref_.titre_modif);
    // The number is the record's key: it does not change.
    champs_.front().edt->setReadOnly(true);
    for (auto& c : champs_)
        if (&c != &champs_.front() && (c.edt || c.cbo)) {
            (c.edt ? static_cast<QWidget*>(c.edt) : c.cbo)->setFocus();
            break;
        }
}

void Tf_fiche_referentiel::add() {
    Init("", false);
    pnl_titre->setCaption("  " + ref_.titre_ajout);
    champs_.front().edt->setFocus();
}

QString Tf_fiche_referentiel::erreur(const Champ& c) const {
    using G = TChampReferentiel;
    if (!c.edt) return {};
    const QString texte = c.edt->text().trimmed();
    if (texte.isEmpty()) return c.def->requis ? "Ce champ doit être rempli." : QString();
    if (c.def->longueur > 0 && texte.size() > c.def->longueur)
        return QString("Ce champ dépasse %1 caractères.").arg(c.def->longueur);
    if (texte.contains(QRegularExpression("[\\x00-\\x1f\\x7f]")))
        return "Ce champ ne peut pas contenir de caractère de contrôle.";
    switch (c.def->genre) {
    case G::Numero:
        if (texte.contains(QRegularExpression("\\s"))) return "Un numéro ne contient pas de blanc.";
        if (c.def->decrire && c.def->decrire(texte.toStdString()).empty()) return c.def->inconnu;
        break;
    case G::Date:
    case G::DateFacultative:
        if (!lire_date(texte).isValid())
            return "Date invalide : saisissez-la sous la forme " + date_attendue() + ".";
        break;
    case G::Tarif: {
        const auto tarif = Montant::lire(texte.toStdString());
        if (!tarif || *tarif < Montant() || *tarif > tarif_max)
            return "Montant invalide : un nombre positif, deux décimales au plus (par exemple 58" +
                   QString::fromStdString(regional().decimal_separator) + "00).";
        break;
    }
    case G::CodePostal:
        if (!texte.contains(QRegularExpression("^[0-9A-Za-z]([0-9A-Za-z -]*[0-9A-Za-z])?$")))
            return "Code postal invalide : chiffres et lettres seulement.";
        break;
    case G::Telephone:
        if (!texte.contains(QRegularExpression("^[+]?[0-9 .()-]*[0-9][0-9 .()-]*$")))
            return "Téléphone invalide : chiffres, blancs, points et tirets seulement.";
        break;
    case G::Courriel:
        if (!texte.contains(QRegularExpression("^[^@\\s]+@[^@\\s]+[.][^@\\s.]+$")))
            return "Adresse invalide : attendu nom@domaine.fr.";
        break;
    default:
        break;
    }
    return {};
}

bool Tf_fiche_referentiel::check_entry() {
    bool valide = true;
    QWidget* premier = nullptr;
    for (auto& c : champs_) {
        QString e = erreur(c);
        if (e.isEmpty() && &c == &champs_.front() && id_.empty() && ref_.fiche(value(c))->Read())
            e = "Le numéro existe déjà.";
        c.lbl_erreur->setText(e);
        if (!e.isEmpty() && !premier) premier = c.edt;
        valide = valide && e.isEmpty();
    }
    // A period that ends before it starts.
    const Champ* debut = nullptr;
    for (auto& c : champs_) {
        if (c.def->genre == TChampReferentiel::Date) debut = &c;
        if (c.def->genre == TChampReferentiel::DateFacultative && debut && c.lbl_erreur->text().isEmpty() &&
            debut->lbl_erreur->text().isEmpty() && !c.edt->text().trimmed().isEmpty() &&
            lire_date(c.edt->text()) < lire_date(debut->edt->text())) {
            c.lbl_erreur->setText("La fin précède le début.");
            if (!premier) premier = c.edt;
            valide = false;
        }
    }
    if (premier) premier->setFocus();
    return valide;
}

std::string Tf_fiche_referentiel::value(const Champ& c) const {
    using G = TChampReferentiel;
    if (c.cbo) return c.cbo->currentText().toStdString();
    if (c.chk) return c.chk->isChecked() ? "1" : "0";
    const QString texte = c.edt->text().trimmed();
    switch (c.def->genre) {
    case G::Date:
    case G::DateFacultative:
        // The procedures read dates in one form, whatever the desktop's.
        return texte.isEmpty() ? std::string() : server_date_text(lire_date(texte)).toStdString();
    case G::Tarif:
        // Sent with a full stop, which the procedures read whatever the desktop's separator.
        return Montant::lire(texte.toStdString()).value_or(Montant()).canonique();
    default:
        return texte.toStdString();
    }
}

std::vector<std::string> Tf_fiche_referentiel::values() const {
    std::vector<std::string> v;
    for (const auto& c : champs_)
        v.push_back(value(c));
    return v;
}

void Tf_fiche_referentiel::btn_validerClick() {
    if (!check_entry()) {
        messages().MessageDlg("Erreur enregistrement",
                              "La saisie est incorrecte.\rVeuillez corriger la saisie, et validez à nouveau.",
                              QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    const auto v = values();
    {
        TransactionScope transaction(modele);
        if (id_.empty())
            ref_.inserer(v);
        else
            ref_.modifier(v);
        transaction.commit();
    }
    if (id_.empty())
        liste_->ligne_ajoutee(v.front());
    else
        liste_->ligne_modifiee(id_);
    hide();
}

void Tf_fiche_referentiel::btn_annulerClick() {
    hide();
}

void Tf_fiche_referentiel::btn_retourClick() {
    hide();
}

void Tf_fiche_referentiel::Delete(const std::string& num) {
    auto answer = messages().MessageDlg(
        "Demande de confirmation",
        "Confirmez-vous la suppression " + ref_.suppression + QString::fromStdString(num),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    {
        TransactionScope transaction(modele);
        ref_.supprimer(num);
        transaction.commit();
    }
    liste_->line_delete();
}
