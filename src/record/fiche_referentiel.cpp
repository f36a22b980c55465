/*
 * Edits one record of a reference table through a form built from its field definitions: each
 * field gets a label, an input chosen by its genre, an error label below it, and a description
 * label when the field refers to another table. Init resets the fields and, for a number, reads
 * the record and its version through affi_page. detail, edit and add then set the mode and the
 * title. Valider checks the dates, converts every value to the server's form, and inserts or
 * updates inside a transaction; a refused field or a version conflict is shown on the form. Delete
 * reads the version before asking for confirmation.
 */
#include "fiche_referentiel.h"
#include "historique.h"

#include "controls.h"
#include "date_field.h"
#include "date_saisie.h"
#include "docking.h"
#include "error_messages.h"
#include "error_report.h"
#include "errors.h"
#include "feuille_style.h"
#include "messages.h"
#include "modele.h"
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
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

QString date_format() {
    return QString::fromStdString(regional().short_date_format);
}

// A date typed whole, as every date field of the application reads it.
std::optional<QDate> lire_date(const QString& texte) {
    return lire_date_saisie(texte, date_format());
}

bool is_date(const TChampFiche& def) {
    return def.genre == TChampFiche::Date || def.genre == TChampFiche::DateFacultative;
}

// The form of the date format for the user: "jj/mm/aaaa".
QString date_attendue() {
    // Traced for "d/M/yy": lowered to "d/m/yy", then "j/m/aa", then the single letters are
    // doubled, giving "jj/mm/aaaa"; "dd/MM/yyyy" goes straight to "jj/mm/aaaa".
    QString f = date_format().toLower();
    f.replace('d', 'j').replace('y', 'a');
    if (!f.contains("aaaa")) f.replace("aa", "aaaa");
    if (!f.contains("jj")) f.replace("j", "jj");
    if (!f.contains("mm")) f.replace("m", "mm");
    return f;
}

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
    // champs_ keeps the order of the definitions. saisie and values follow it, and the first field
    // is taken as the record's number in edit, add and btn_validerClick.
    for (const auto& def : ref.fiche->champs) {
        const QString name = QString::fromStdString(def.cle);
        Champ c{&def, new QLabel(QString::fromStdString(def.libelle), pnl_detail)};
        c.lbl->setObjectName("lbl_" + name);
        c.lbl->setFont(field_font());
        QWidget* input = nullptr;
        switch (def.genre) {
        case TChampFiche::Choix:
            // Its values come from the server, once connected (Init).
            c.cbo = new QComboBox(pnl_detail);
            input = c.cbo;
            break;
        case TChampFiche::Case:
            c.chk = new QCheckBox(QString::fromStdString(def.case_a_cocher), pnl_detail);
            input = c.chk;
            break;
        default:
            c.edt = new QLineEdit(pnl_detail);
            // This lifts the line edit's default limit of 32767 characters, so the length is left
            // to the server to judge.
            c.edt->setMaxLength(std::numeric_limits<int>::max());
            if (def.genre == TChampFiche::Numero) make_upper_case(c.edt);
            if (def.genre == TChampFiche::Tarif) c.edt->setAlignment(Qt::AlignRight);
            if (is_date(def)) c.edt->setPlaceholderText(date_attendue());
            // Every line edit is watched for focus, so that eventFilter can tidy its text and look
            // up its number.
            c.edt->installEventFilter(this);
            input = c.edt;
        }
        input->setObjectName((c.chk ? "chk_" : c.cbo ? "cbo_" : "edt_") + name);
        input->setFont(field_font());
        input->setMinimumHeight(30);
        // The error label takes the row below the input, across columns 1 and 2, which is why each
        // field uses two grid rows.
        c.lbl_erreur = new QLabel(pnl_detail);
        c.lbl_erreur->setObjectName("lbl_" + name + "_erreur");
        c.lbl_erreur->setWordWrap(true);
        // A field's error goes as soon as the field is corrected, not at the next "Valider".
        if (c.edt) on(c.edt, &QLineEdit::textEdited, this, [error = c.lbl_erreur] { error->clear(); });
        if (c.cbo) on(c.cbo, &QComboBox::activated, this, [error = c.lbl_erreur] { error->clear(); });
        grid->addWidget(c.lbl, row, 0);
        // Texts take the width of the form; numbers, dates and amounts what they need.
        grid->addWidget(input, row, 1, 1, def.genre == TChampFiche::Texte ? 2 : 1);
        if (def.renvoi) {
            c.lbl_decrit = new QLabel(pnl_detail);
            c.lbl_decrit->setObjectName("lbl_" + name + "_decrit");
            c.lbl_decrit->setFont(field_font());
            grid->addWidget(c.lbl_decrit, row, 2);
        }
        grid->addWidget(c.lbl_erreur, row + 1, 1, 1, 2);
        row += 2;
        champs_.push_back(c);
    }
    // The stretch below the last field keeps the fields packed at the top of a tall form.
    grid->setRowStretch(row, 1);

    auto* buttons = record_buttons(pnl_btn, &btn_retour, &btn_valider, &btn_annuler);
    btn_historique = new QPushButton("Historique", pnl_btn);
    btn_historique->setObjectName("btn_historique");
    btn_historique->setToolTip("qui a changé quoi dans cette fiche, du plus récent au plus ancien");
    buttons->insertWidget(0, btn_historique);
    // The history names a record by its table, which is the kind of record.
    on(btn_historique, &QPushButton::clicked, this,
       [this] { show_history("Historique — " + pnl_titre->Caption(), ref_.fiche->sorte, id_); });
    on(btn_valider, &QPushButton::clicked, this, [this] { btn_validerClick(); });
    on(btn_annuler, &QPushButton::clicked, this, [this] { btn_annulerClick(); });
    on(btn_retour, &QPushButton::clicked, this, [this] { btn_retourClick(); });
}

// A linear search by key; it returns nullptr for a key that has no field on this form, which
// show_refusal relies on.
Tf_fiche_referentiel::Champ* Tf_fiche_referentiel::champ(const std::string& cle) {
    for (auto& c : champs_)
        if (c.def->cle == cle) return &c;
    return nullptr;
}

// On focus in, the text is kept in the "oldvaleur" property. On focus out, the text is trimmed, a
// readable date is rewritten in the regional form, and the description is looked up again only if
// the text differs from what it was on entry.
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
                    // A date taken is shown in the regional form, as the intervention form shows it.
                    if (is_date(*c.def))
                        if (const auto date = lire_date(c.edt->text()))
                            c.edt->setText(date->toString(date_format()));
                    if (c.lbl_decrit && c.edt->text() != c.edt->property("oldvaleur").toString()) decrire(c);
                });
            }
        }
    }
    // The event always goes on to the base class, so the filter only adds work and never stops the
    // focus change.
    return QWidget::eventFilter(watched, event);
}

// Three outcomes: an empty number clears the description, a number with no designation shows
// "Inconnu.", and any other shows the designation returned by modele.
void Tf_fiche_referentiel::decrire(Champ& c) {
    const std::string num = c.edt->text().toStdString();
    const std::string texte =
        num.empty() ? std::string() : modele.referentiel_designation(*c.def->renvoi, num);
    c.lbl_decrit->setText(num.empty()     ? QString()
                          : texte.empty() ? QString("Inconnu.")
                                          : QString::fromStdString(texte));
}

// The fields first get their defaults, then affi_page overwrites them for an existing number. The
// snapshot taken after that is what has_unsaved_changes compares against. Combos are filled only
// on the first Init, while they are still empty, and each Init selects the first choice. version_
// is cleared so an add carries no stale version.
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
            c.edt->setText(QString::fromStdString(c.def->defaut));
            c.edt->setReadOnly(affi);
        }
        if (c.cbo) {
            if (c.cbo->count() == 0)
                for (const auto& [valeur, libelle] : modele.referentiel_choix(*c.def))
                    c.cbo->addItem(QString::fromStdString(libelle), QString::fromStdString(valeur));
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
    // A new record has no history yet, so the button shows only when a number is given.
    btn_historique->setVisible(!num.empty());
    id_ = num;
    version_.clear();
    affi_ = affi;
    if (!id_.empty()) affi_page();
    saisie_ouverte_ = saisie();
    show_docked(this);
}

// One string per field, in field order: the raw text of line edits, the data of combos, and "1" or
// "0" for check boxes. This is not the converted form that value() sends.
QStringList Tf_fiche_referentiel::saisie() const {
    QStringList texts;
    for (const auto& c : champs_)
        texts << (c.edt                ? c.edt->text()
                  : c.cbo              ? c.cbo->currentData().toString()
                  : c.chk->isChecked() ? "1"
                                       : "0");
    return texts;
}

bool Tf_fiche_referentiel::has_unsaved_changes() const {
    return !affi_ && isVisible() && saisie() != saisie_ouverte_;
}

// This depends on btn_validerClick hiding the form only after a successful save.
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
    // The version kept here goes with the update, so a save over a record that another workstation
    // has changed since is refused.
    auto fiche = modele.referentiel_num(*ref_.fiche, id_);
    if (!fiche->Read())
        throw DatabaseError("La fiche n°" + id_ +
                            " n'existe plus : elle a sans doute été supprimée par un autre "
                            "utilisateur.");
    for (auto& c : champs_) {
        const QString valeur = QString::fromStdString(fiche->Get(c.def->cle));
        if (c.edt)
            c.edt->setText(
                c.def->genre == TChampFiche::Tarif
                    ? QString::fromStdString(Montant::lire(valeur.toStdString()).value_or(Montant()).texte())
                    : valeur);
        // A stored value with no matching choice makes findData return -1, which is raised to 0,
        // so the first choice is shown.
        if (c.cbo) c.cbo->setCurrentIndex(std::max(0, c.cbo->findData(valeur)));
        if (c.chk) c.chk->setChecked(valeur == "1");
    }
    version_ = fiche->Get("version");
    fiche.reset();
    for (auto& c : champs_)
        if (c.lbl_decrit) decrire(c);
}

void Tf_fiche_referentiel::detail(const std::string& num) {
    Init(num, true);
    pnl_titre->setCaption("  " + ref_.titre_detail);
    btn_retour->setFocus();
}

// Editability comes from Init(num, false); only the number field is then locked. Focus goes to the
// first other line edit or combo, skipping check boxes. Here and in add, the first field must be a
// line edit.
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

// Every date field is checked, so all wrong dates get their message in one pass, and the focus
// goes to the first of them. An empty date is not checked here.
bool Tf_fiche_referentiel::check_dates() {
    QWidget* premier = nullptr;
    for (auto& c : champs_) {
        if (!is_date(*c.def)) continue;
        const QString texte = c.edt->text().trimmed();
        if (texte.isEmpty() || lire_date(texte)) continue;
        c.lbl_erreur->setText(refus_date_saisie(texte, date_format()));
        if (!premier) premier = c.edt;
    }
    if (premier) premier->setFocus();
    return !premier;
}

// Returns true only for a field_refused error whose field is on this form; in any other case the
// caller rethrows the error.
bool Tf_fiche_referentiel::show_refusal(const DatabaseError& refusal) {
    Champ* c = refusal.code() == field_refused ? champ(refusal.champ()) : nullptr;
    if (!c) return false;
    c->lbl_erreur->setText(QString::fromUtf8(refusal.what()));
    if (c->edt)
        c->edt->setFocus();
    else if (c->cbo)
        c->cbo->setFocus();
    else
        c->chk->setFocus();
    return true;
}

std::string Tf_fiche_referentiel::value(const Champ& c) const {
    using G = TChampFiche;
    // Combos and check boxes are handled before the switch, so it only sees line edits.
    if (c.cbo) return c.cbo->currentData().toString().toStdString();
    if (c.chk) return c.chk->isChecked() ? "1" : "0";
    const QString texte = c.edt->text().trimmed();
    switch (c.def->genre) {
    case G::Date:
    case G::DateFacultative: {
        // The procedures read dates in one form, whatever the desktop's; what is not a date goes as typed,
        // for the server to refuse.
        const auto date = lire_date(texte);
        return (date ? server_date_text(*date) : texte).toStdString();
    }
    case G::Tarif: {
        // Read in the regional form and sent with a full stop, which the procedures read whatever the
        // desktop's separator; what is not an amount goes as typed, for the server to refuse.
        const auto tarif = Montant::lire(texte.toStdString());
        return tarif ? tarif->canonique() : texte.toStdString();
    }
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

// Errors left from the last attempt are cleared first. The dates are checked before any value is
// collected, and nothing is sent if one is wrong. A version conflict gets its own dialog; a
// refused field is shown beside its input; any other database error is rethrown.
void Tf_fiche_referentiel::btn_validerClick() {
    for (auto& c : champs_)
        c.lbl_erreur->clear();
    const auto refuse = [] {
        messages().MessageDlg("Erreur enregistrement",
                              "La saisie est incorrecte.\rVeuillez corriger la saisie, et validez à nouveau.",
                              QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
    };
    if (!check_dates()) return refuse();
    const auto v = values();
    try {
        TransactionScope transaction(modele);
        if (id_.empty())
            modele.referentiel_insert(*ref_.fiche, v);
        else
            modele.referentiel_update(*ref_.fiche, v, version_);
        transaction.commit();
    } catch (const DatabaseError& error) {
        if (error.code() == record_changed_elsewhere || error.code() == record_deleted_elsewhere)
            return refused_by_version(error);
        if (!show_refusal(error)) throw;
        return refuse();
    }
    // After an insert the list gains a line keyed by the first value, the number; after an update
    // the existing line is read again.
    if (id_.empty())
        liste_->add_record_line(v.front());
    else
        liste_->refresh_record_line(id_);
    hide();
}

// The list line is touched only when the selected line is this record, since line_delete acts on
// the selected line. In both cases the form stays open. Answering No keeps the old version_, so
// the next Valider is refused again until the record is reloaded with edit.
void Tf_fiche_referentiel::refused_by_version(const DatabaseError& refusal) {
    const QString reason = QString::fromUtf8(refusal.what());
    const bool on_the_list = liste_->selected_number() == id_;
    if (refusal.code() == record_deleted_elsewhere) {
        if (on_the_list) liste_->line_delete();
        messages().MessageDlg("Fiche supprimée par un autre poste",
                              reason +
                                  "\rVotre enregistrement n'a pas été fait. La fiche reste affichée pour que "
                                  "vous puissiez recopier vos saisies.",
                              QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (on_the_list) liste_->refresh_record_line(id_);
    const auto choice = messages().MessageDlg(
        "Fiche modifiée par un autre poste",
        reason +
            "\rVotre enregistrement n'a pas été fait.\r\rOui : recharger la fiche telle qu'elle est "
            "maintenant enregistrée (vos modifications seront perdues).\rNon : continuer la saisie, pour "
            "noter vos modifications avant de recharger la fiche.",
        QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (choice == QMessageBox::Yes) edit(id_);
}

void Tf_fiche_referentiel::btn_annulerClick() {
    hide();
}

void Tf_fiche_referentiel::btn_retourClick() {
    hide();
}

void Tf_fiche_referentiel::Delete(const std::string& num) {
    // The version read now: the deletion is refused if another workstation saves the record while the
    // clerk confirms.
    auto fiche = modele.referentiel_num(*ref_.fiche, num);
    if (!fiche->Read()) {
        liste_->line_delete();
        messages().ShowMessage("La fiche n°" + QString::fromStdString(num) +
                               " n'existe plus : elle a été supprimée par un autre poste.");
        return;
    }
    const std::string version = fiche->Get("version");
    fiche.reset();
    auto answer = messages().MessageDlg(
        "Demande de confirmation",
        "Confirmez-vous la suppression " + ref_.suppression + QString::fromStdString(num),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    try {
        TransactionScope transaction(modele);
        modele.referentiel_delete(*ref_.fiche, num, version);
        transaction.commit();
    } catch (const DatabaseError& error) {
        // Only the two version conflicts are handled here; any other error is rethrown. A changed
        // record has its line read again, and a deleted one loses its line.
        const bool changed = error.code() == record_changed_elsewhere;
        if (!changed && error.code() != record_deleted_elsewhere) throw;
        if (changed)
            liste_->refresh_record_line(num);
        else
            liste_->line_delete();
        messages().MessageDlg(changed ? "Fiche modifiée par un autre poste"
                                      : "Fiche supprimée par un autre poste",
                              QString::fromUtf8(error.what()) + "\rLa suppression n'a pas été faite.",
                              QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    liste_->line_delete();
}
