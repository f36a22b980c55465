/*
 * Shows, edits and creates an intervention: its identification, contract and site, advising staff
 * member, and the invoice lines in a docked list. detail, edit and add all go through Init, which
 * styles and resets every field, loads the issued invoice number and docks the invoice panels; for
 * an existing number, affi_page then loads the stored record. Valider runs check_entry, the
 * out-of-contract confirmation and save, which writes the intervention and its lines in one
 * transaction. save handles a closed day, a version conflict and a commit whose outcome is lost.
 * Print, PDF and invoicing first save through saved_for_print. entry_state and opened_state_ back
 * the unsaved-changes check.
 */
#include "detail_interventions.h"
#include "historique.h"

#include "controls.h"
#include "csv_export.h"
#include "date_field.h"
#include "docking.h"
#include "error_messages.h"
#include "error_report.h"
#include "facture_ajout.h"
#include "facture_list.h"
#include "feuille_style.h"
#include "fiche_intervention.h"
#include "ligne_facture.h"
#include "messages.h"
#include "modele.h"
#include "montant.h"
#include "regional_settings.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTimeEdit>
#include <QVBoxLayout>

// Stays null until the form is created; every caller reaches the form through this pointer.
Tf_detail_interventions* f_detail_interventions = nullptr;

namespace {

// Every field is named and placed at fixed coordinates inside its panel; only the panels
// themselves follow layouts.
template <class W> W* placed(W* widget, const QString& name, const QRect& place) {
    widget->setObjectName(name);
    widget->setGeometry(place);
    return widget;
}

QLabel* label(const QString& name, const QString& text, QWidget* parent, const QRect& place) {
    return placed(new QLabel(text, parent), name, place);
}

QLineEdit* number_edit(const QString& name, QWidget* parent, const QRect& place) {
    auto* edit = placed(new QLineEdit(parent), name, place);
    edit->setFont(field_font());
    make_upper_case(edit);
    return edit;
}

QPlainTextEdit* memo(const QString& name, QWidget* parent, const QRect& place) {
    auto* memo = placed(new QPlainTextEdit(parent), name, place);
    memo->setFont(field_font());
    return memo;
}

// A positive height fixes the panel with no stretch; a height of 0 makes it stretch to take the
// space left.
TPanel* section(const QString& name, QWidget* parent, QBoxLayout* layout, int height) {
    auto* panel = new TPanel(name, parent);
    if (height > 0) panel->setFixedHeight(height);
    layout->addWidget(panel, height > 0 ? 0 : 1);
    return panel;
}

QString date_format() {
    return QString::fromStdString(regional().short_date_format);
}
QString time_format() {
    return QString::fromStdString(regional().long_time_format);
}

// A quantity as the procedures read it whatever the desktop's separators ("2.5"); empty (one) stays empty,
// and a text that is no quantity goes as it is, for the server to refuse.
std::string quantite_serveur(const std::string& qte) {
    const auto quantite = Quantite::lire(qte);
    return quantite ? quantite->canonique() : qte;
}

// The trimmed text is written back into the field, so what is shown is what is checked and saved.
std::string trimmed_back(QLineEdit* edit) {
    edit->setText(edit->text().trimmed());
    return edit->text().toStdString();
}

} // namespace

Tf_detail_interventions::Tf_detail_interventions(QWidget* parent) : QWidget(parent) {
    setObjectName("f_detail_interventions");
    resize(920, 721);
    // Title 50 pixels, buttons 34, and the detail panel takes all the rest of the height.
    auto* rows = flush_layout(new QVBoxLayout(this));
    pnl_titre = section("pnl_titre", this, rows, 50);
    pnl_titre->setCaptionAlignment(Qt::AlignLeft);
    pnl_detail = section("pnl_detail", this, rows, 0);
    pnl_btn = section("pnl_btn", this, rows, 34);

    // Inside the detail panel the identification, contract and advisor sections have fixed heights
    // and the invoice section takes the rest.
    auto* stack = flush_layout(new QVBoxLayout(pnl_detail));
    pnl_ident = section("pnl_ident", pnl_detail, stack, 117);
    pnl_contratsite = section("pnl_contratsite", pnl_detail, stack, 160);
    pnl_conseiller = section("pnl_conseiller", pnl_detail, stack, 92);
    pnl_facture = section("pnl_facture", pnl_detail, stack, 0);

    lbl_ident = label("lbl_ident", "Identification", pnl_ident, {0, 0, 920, 24});
    lbl_numident = label("lbl_numident", "numéro", pnl_ident, {14, 34, 60, 30});
    edt_numident = number_edit("edt_numident", pnl_ident, {80, 34, 120, 30});
    lbl_numident_erreur = label("lbl_numident_erreur", "(erreur)", pnl_ident, {80, 66, 220, 20});
    lbl_date = label("lbl_date", "le", pnl_ident, {220, 34, 20, 30});
    edt_dt = placed(new TDateEdit(pnl_ident), "edt_dt", {244, 34, 130, 30});
    edt_dt->setFont(field_font());
    lbl_hdeb = label("lbl_hdeb", "de", pnl_ident, {390, 34, 24, 30});
    // Placeholder hours until add() or affi_page sets the real ones.
    edt_hdeb = placed(new TTimeEdit(QTime(8, 0), pnl_ident), "edt_hdeb", {418, 34, 80, 30});
    lbl_hfin = label("lbl_hfin", "à", pnl_ident, {510, 34, 16, 30});
    edt_hfin = placed(new TTimeEdit(QTime(10, 0), pnl_ident), "edt_hfin", {530, 34, 80, 30});
    for (auto* hour : {edt_hdeb, edt_hfin}) {
        hour->setDisplayFormat("HH:mm");
        hour->setFont(field_font());
    }
    lbl_hfin1 = label("lbl_hfin1", "type", pnl_ident, {630, 34, 40, 30});
    mmo_type = memo("mmo_type", pnl_ident, {674, 30, 236, 80});
    // Tab goes on to the next field: a type holds no tab characters.
    mmo_type->setTabChangesFocus(true);
    lbl_hdeb_erreur = label("lbl_hdeb_erreur", "(erreur)", pnl_ident, {390, 66, 230, 20});

    lbl_contratsite = label("lbl_contratsite", "Contrat/site", pnl_contratsite, {0, 0, 920, 24});
    lbl_numcontratsite = label("lbl_numcontratsite", "numéro", pnl_contratsite, {14, 34, 60, 30});
    edt_numcontratsite = number_edit("edt_numcontratsite", pnl_contratsite, {80, 34, 120, 30});
    lbl_numcontratsite_erreur =
        label("lbl_numcontratsite_erreur", "(erreur)", pnl_contratsite, {80, 66, 220, 20});
    lbl_adresse = label("lbl_adresse", "adresse du site", pnl_contratsite, {320, 34, 120, 24});
    mmo_adressesite = memo("mmo_adressesite", pnl_contratsite, {450, 30, 460, 40});
    lbl_client = label("lbl_client", "client", pnl_contratsite, {320, 76, 120, 24});
    mmo_client = memo("mmo_client", pnl_contratsite, {450, 74, 460, 36});
    lbl_installateur = label("lbl_installateur", "installateur", pnl_contratsite, {320, 116, 120, 24});
    mmo_installateur = memo("mmo_installateur", pnl_contratsite, {450, 114, 460, 36});

    lbl_conseiller = label("lbl_conseiller", "Conseiller intervenant", pnl_conseiller, {0, 0, 920, 24});
    edt_numconseiller = number_edit("edt_numconseiller", pnl_conseiller, {80, 34, 120, 30});
    mmo_conseiller = memo("mmo_conseiller", pnl_conseiller, {450, 30, 460, 36});
    lbl_numconseiller_erreur =
        label("lbl_numconseiller_erreur", "(erreur)", pnl_conseiller, {80, 66, 340, 20});

    auto* invoice = flush_layout(new QVBoxLayout(pnl_facture));
    pnl_facture_titre = section("pnl_facture_titre", pnl_facture, invoice, 29);
    auto* invoice_parts = flush_layout(new QHBoxLayout);
    invoice->addLayout(invoice_parts, 1);
    // The line list keeps 650 pixels; the panel for adding lines takes the remaining width.
    pnl_facture_list = new TPanel("pnl_facture_list", pnl_facture);
    pnl_facture_list->setFixedWidth(650);
    pnl_facture_ajout = new TPanel("pnl_facture_ajout", pnl_facture);
    invoice_parts->addWidget(pnl_facture_list);
    invoice_parts->addWidget(pnl_facture_ajout, 1);
    lbl_facture = label("lbl_facture", "Facture", pnl_facture_titre, {0, 0, 120, 29});
    lbl_facture_erreur = label("lbl_facture_erreur", "", pnl_facture_titre, {130, 0, 400, 29});

    // Each insertion at a lower index pushes earlier ones right; after these four inserts the row
    // reads: Émettre, Imprimer, PDF, Historique, then the record buttons.
    auto* buttons = record_buttons(pnl_btn, &btn_retour, &btn_valider, &btn_annuler);
    btn_imprimer = new QPushButton("Imprimer", pnl_btn);
    btn_imprimer->setObjectName("btn_imprimer");
    btn_pdf = new QPushButton("PDF", pnl_btn);
    btn_pdf->setObjectName("btn_pdf");
    btn_historique = new QPushButton("Historique", pnl_btn);
    btn_historique->setObjectName("btn_historique");
    btn_historique->setToolTip("qui a changé quoi dans cette intervention, du plus récent au plus ancien");
    buttons->insertWidget(0, btn_historique);
    btn_facturer = new QPushButton("Émettre la facture", pnl_btn);
    btn_facturer->setObjectName("btn_facturer");
    buttons->insertWidget(0, btn_facturer);
    buttons->insertWidget(1, btn_imprimer);
    buttons->insertWidget(2, btn_pdf);

    // The filter watches focus on the three number fields, which drive the look-ups below.
    for (auto* edit : {edt_numident, edt_numcontratsite, edt_numconseiller})
        edit->installEventFilter(this);
    // A field's error goes as soon as the field is corrected, not at the next "Valider".
    for (auto [edit, error] : {std::pair{edt_numident, lbl_numident_erreur},
                               {edt_numcontratsite, lbl_numcontratsite_erreur},
                               {edt_numconseiller, lbl_numconseiller_erreur}})
        on(edit, &QLineEdit::textEdited, this, [error] { error->clear(); });
    for (auto* hour : {edt_hdeb, edt_hfin})
        on(hour, &QDateTimeEdit::timeChanged, this, [this] { recheck_hours(); });
    on(pnl_detail, &TPanel::clicked, this, [this] { pnl_detailClick(); });
    on(btn_valider, &QPushButton::clicked, this, [this] { btn_validerClick(); });
    on(btn_annuler, &QPushButton::clicked, this, [this] { btn_annulerClick(); });
    on(btn_retour, &QPushButton::clicked, this, [this] { btn_retourClick(); });
    on(btn_imprimer, &QPushButton::clicked, this, [this] { btn_imprimerClick(); });
    on(btn_pdf, &QPushButton::clicked, this, [this] { btn_pdfClick(); });
    // The identifier is read when the button is clicked, so the history follows whichever
    // intervention is loaded at that moment.
    on(btn_historique, &QPushButton::clicked, this, [this] {
        show_history("Historique de l'intervention " + QString::fromStdString(id_), "intervention", id_);
    });
    on(btn_facturer, &QPushButton::clicked, this, [this] { btn_facturerClick(); });
}

bool Tf_detail_interventions::eventFilter(QObject* watched, QEvent* event) {
    // Focus-in is watched only on the two fields with a look-up, to note their value; focus-out
    // trims all three. Errors go through report_errors rather than out of the filter, and the
    // event is passed on to the base class either way.
    if (event->type() == QEvent::FocusIn && (watched == edt_numcontratsite || watched == edt_numconseiller)) {
        report_errors([&] { edt_Enter(static_cast<QLineEdit*>(watched)); });
    } else if (event->type() == QEvent::FocusOut) {
        report_errors([&] {
            if (watched == edt_numident)
                edt_numidentExit();
            else if (watched == edt_numcontratsite)
                edt_numcontratsiteExit();
            else if (watched == edt_numconseiller)
                edt_numconseillerExit();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void Tf_detail_interventions::Init(const std::string& num_interv, bool affi) {
    // Styles are applied again on every Init, however the form was last used.
    for (auto* panel : {pnl_titre, pnl_btn, pnl_detail, pnl_ident, pnl_contratsite, pnl_conseiller,
                        pnl_facture, pnl_facture_titre, pnl_facture_list, pnl_facture_ajout})
        ::style.panel_travail(panel);
    for (auto* title : {lbl_ident, lbl_contratsite, lbl_conseiller, lbl_facture})
        ::style.label_titre(title);
    for (auto* error : {lbl_numident_erreur, lbl_hdeb_erreur, lbl_numcontratsite_erreur,
                        lbl_numconseiller_erreur, lbl_facture_erreur})
        ::style.label_erreur(error);
    for (auto* info : {mmo_type, mmo_adressesite, mmo_client, mmo_installateur, mmo_conseiller})
        ::style.memo_info(info);
    // The type is typed by the user whenever the intervention can be changed.
    mmo_type->setReadOnly(affi);
    mmo_type->setFocusPolicy(affi ? Qt::ClickFocus : Qt::StrongFocus);

    lbl_numident_erreur->clear();
    lbl_hdeb_erreur->clear();
    edt_numident->clear();
    edt_numident->setReadOnly(affi);
    // Only the date picker offers a calendar; the hour pickers never do.
    for (auto* picker : std::initializer_list<QDateTimeEdit*>{edt_dt, edt_hdeb, edt_hfin}) {
        picker->setCalendarPopup(picker == edt_dt);
        picker->setReadOnly(affi);
    }
    edt_dt->setDisplayFormat(date_format());

    lbl_numcontratsite_erreur->clear();
    edt_numcontratsite->clear();
    edt_numcontratsite->setReadOnly(affi);
    // Address, client, contractor and advisor texts are always read-only: they come from the
    // server, never from typing.
    for (auto* looked_up : {mmo_adressesite, mmo_client, mmo_installateur}) {
        looked_up->clear();
        looked_up->setReadOnly(true);
    }
    lbl_client->hide();
    lbl_installateur->hide();

    lbl_numconseiller_erreur->clear();
    edt_numconseiller->clear();
    edt_numconseiller->setReadOnly(affi);
    mmo_conseiller->clear();
    mmo_conseiller->setReadOnly(true);

    btn_retour->setVisible(affi);
    // A new intervention has no history yet.
    btn_historique->setVisible(!num_interv.empty());
    btn_valider->setVisible(!affi);
    btn_annuler->setVisible(!affi);
    affi_ = affi;
    btn_imprimer->setToolTip(affi ? "imprimer la fiche de l'intervention, après un aperçu"
                                  : "enregistrer l'intervention, puis imprimer sa fiche");
    btn_pdf->setToolTip(affi ? "enregistrer la fiche de l'intervention dans un fichier PDF"
                             : "enregistrer l'intervention, puis sa fiche dans un fichier PDF");

    // facture_ holds the issued invoice's number, or stays empty. Once the invoice is issued, the
    // date and contract are frozen even when editing; the hours, advisor and type stay editable.
    facture_ = num_interv.empty() ? std::string() : modele.intervention_facturee(num_interv);
    const bool figee = affi || !facture_.empty();
    edt_dt->setReadOnly(figee);
    edt_numcontratsite->setReadOnly(figee);
    lbl_facture->setText(facture_.empty() ? QString("Facture")
                                          : "Facture n° " + QString::fromStdString(facture_) + " (émise)");
    // The title grows with its text, and the invoice error label moves to start just after it.
    lbl_facture->resize(std::max(120, lbl_facture->sizeHint().width() + 10), 29);
    lbl_facture_erreur->move(lbl_facture->width() + 10, 0);
    // The button shows only for a user allowed to bill and a stored intervention, and is disabled
    // once the invoice exists.
    btn_facturer->setVisible(billing_allowed_ && !num_interv.empty());
    btn_facturer->setEnabled(facture_.empty());
    btn_facturer->setToolTip(facture_.empty() ? (affi ? "numéroter la facture de l'intervention et la figer"
                                                      : "enregistrer l'intervention, puis émettre sa facture")
                                              : "la facture de l'intervention est déjà émise");

    lbl_facture_erreur->clear();
    // The list is docked and set up before its data is loaded; an empty number loads the lines of
    // no intervention, which is what a new one starts with.
    dock(f_facture_list, pnl_facture_list);
    f_facture_list->Init(figee);
    show_docked(f_facture_list);
    f_facture_list->affi_data(modele.intervention_facture(num_interv));
    f_facture_list->affi_totaux();
    dock(f_facture_ajout, pnl_facture_ajout);

    // conseiller_enregistre_ is cleared before affi_page, so a new intervention has no saved
    // advisor to exempt from the retired check.
    id_ = num_interv;
    conseiller_enregistre_.clear();
    // affi_page throws when the intervention no longer exists; the exception leaves Init before
    // the form is shown.
    if (!id_.empty()) affi_page();
    // Set up again while shown (reloaded after a refused save), the form comes out as one newly shown does.
    if (isVisible()) FormShow();
    show_docked(this);
}

void Tf_detail_interventions::detail(const std::string& num_interv) {
    Init(num_interv, true);
    pnl_titre->setCaption("Détail d'une infraction");
    // Init left the calendar on for the date picker; the read-only view turns it off.
    edt_dt->setCalendarPopup(false);
    btn_retour->setFocus();
}

void Tf_detail_interventions::edit(const std::string& num_interv) {
    Init(num_interv, false);
    pnl_titre->setCaption("Modification d'une intervention");
    // The number identifies the stored record, so it cannot change. opened_state_ is captured only
    // after every field and line is loaded.
    edt_numident->setReadOnly(true);
    edt_dt->setFocus();
    opened_state_ = entry_state();
}

void Tf_detail_interventions::add() {
    Init("", false);
    pnl_titre->setCaption("Nouvelle intervention");
    edt_dt->setDate(QDate::currentDate());
    // A new intervention starts afresh, not from the one displayed last.
    mmo_type->clear();
    // Hours are rounded down to the hour: at 14:37 the form proposes 14:00 to 15:00; after 23:00
    // it ends at 23:59, since 24:00 is no time.
    const int hour = QTime::currentTime().hour();
    edt_hdeb->setTime(QTime(hour, 0));
    edt_hfin->setTime(hour < 23 ? QTime(hour + 1, 0) : QTime(23, 59));
    edt_numident->setFocus();
    opened_state_ = entry_state();
}

std::vector<std::string> Tf_detail_interventions::entry_state() const {
    // Holds the seven saved values plus one "code\nquantity" entry per invoice line, so an added,
    // removed or changed line makes the state differ.
    std::vector<std::string> state = values(edt_numident->text().toStdString());
    if (const auto& lines = f_facture_list->flux()) {
        // The line list is a shared cursor: it is rewound before reading so every line is counted,
        // whatever read it last.
        lines->Top();
        while (auto line = lines->Read())
            state.push_back(line->ObtenirValeur(ligne_facture::code) + '\n' +
                            line->ObtenirValeur(ligne_facture::qte));
    }
    return state;
}

bool Tf_detail_interventions::has_unsaved_changes() const {
    // The read-only view and a hidden form never have unsaved changes. typing() also catches a
    // date or hour still being typed that is not yet committed to the picker.
    if (affi_ || !isVisible()) return false;
    return edt_dt->typing() || edt_hdeb->typing() || edt_hfin->typing() || entry_state() != opened_state_;
}

bool Tf_detail_interventions::save_changes() {
    // The form's visibility serves as the result, because save() hides the form only after a save
    // succeeds.
    btn_validerClick();
    // A saved entry closes the form; a refused one keeps it open for correction.
    return !isVisible();
}

void Tf_detail_interventions::discard_changes() {
    btn_annulerClick();
}

void Tf_detail_interventions::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The section titles run across their sections, however wide the window makes them.
    for (auto* title : {lbl_ident, lbl_contratsite, lbl_conseiller})
        title->resize(std::max(920, title->parentWidget()->width()), title->height());
}

void Tf_detail_interventions::keyPressEvent(QKeyEvent* event) {
    if (!record_keys(event, btn_retour, btn_valider, btn_annuler)) QWidget::keyPressEvent(event);
}

void Tf_detail_interventions::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shows coming from the window system, such as a restore, do not run FormShow again; only
    // shows made by the program do.
    if (!event->spontaneous()) report_errors([this] { FormShow(); });
}

void Tf_detail_interventions::FormShow() {
    edt_dt->setCalendarPopup(false);
    lbl_adresse->show();
    lbl_client->show();
    lbl_installateur->show();
}

void Tf_detail_interventions::show_client_labels() {
    lbl_client->show();
    lbl_installateur->show();
}

void Tf_detail_interventions::refresh_list_line(const std::string& num, bool exists) {
    // Only the list's selected line is touched, and only when it is this intervention; if the
    // record exists the line is rewritten from the server, otherwise it is removed.
    if (f_list_interventions->selected_number() != num) return;
    if (exists)
        f_list_interventions->line_edit(*modele.intervention_liste_num(num));
    else
        f_list_interventions->line_delete();
}

void Tf_detail_interventions::affi_page() {
    // EndOf is read before Read, so the list is brought up to date even when the record has
    // vanished and the throw follows.
    auto record = modele.intervention_num(id_);
    // What the clerk sees in the list follows what another workstation may have changed meanwhile.
    refresh_list_line(id_, !record->EndOf());
    if (!record->Read())
        throw DatabaseError("L'intervention n°" + id_ +
                            " n'existe plus : elle a sans doute été supprimée par un autre utilisateur.");
    // The stored version goes with the update, which lets the server refuse it when another
    // workstation has saved since.
    version_ = record->Get("version");
    auto text = [&](const char* field) { return QString::fromStdString(record->Get(field)); };
    edt_numident->setText(text("num_interv"));
    // Dates come back as text in the regional short date format and are read back with the same
    // format.
    edt_dt->setDate(QDate::fromString(text("date_interv"), date_format()));
    // An intervention recorded without its hours shows midnight, not the hours displayed before.
    auto hour = [&](const char* field) {
        const QTime time = QTime::fromString(text(field), time_format());
        return time.isValid() ? time : QTime(0, 0);
    };
    edt_hdeb->setTime(hour("heure_arr"));
    edt_hfin->setTime(hour("heure_dep"));
    mmo_type->setPlainText(text("objet"));
    edt_numcontratsite->setText(text("num_contrat"));
    edt_numconseiller->setText(text("num_cons"));
    // The advisor number as stored, not as shown, so check_entry can let an intervention keep an
    // advisor who has since retired.
    conseiller_enregistre_ = record->Get("num_cons");
    // The record is released before the look-ups below query the model again.
    record.reset();
    affi_contratsite(edt_numcontratsite->text().toStdString());
    affi_conseiller(edt_numconseiller->text().toStdString());
}

void Tf_detail_interventions::affi_contratsite(const std::string& num) {
    mmo_adressesite->clear();
    mmo_client->clear();
    mmo_installateur->clear();
    // An empty answer from the server means nothing was found, and a placeholder text is shown
    // instead.
    auto shown = [](const std::string& found, const char* unknown) {
        return found.empty() ? QString(unknown) : QString::fromStdString(found);
    };
    mmo_adressesite->setPlainText(shown(modele.intervention_adsite(num), "Adresse non identifiée."));
    mmo_client->setPlainText(shown(modele.intervention_cl(num), "Client inconnu."));
    mmo_installateur->setPlainText(shown(modele.intervention_installateur(num), "Installateur inconnu."));
}

void Tf_detail_interventions::affi_conseiller(const std::string& num) {
    mmo_conseiller->clear();
    auto found = modele.intervention_consinterv(num);
    mmo_conseiller->setPlainText(found.empty() ? QString("Conseiller inconnu.")
                                               : QString::fromStdString(found));
}

// An empty message clears the label and passes. Each failure moves the focus, so in check_entry
// the last failing field checked ends up focused, the number field when it fails too.
bool Tf_detail_interventions::affi_erreur_saisie(const QString& erreur, QLabel* lbl, QWidget* edt) {
    lbl->setText(erreur);
    if (erreur.isEmpty()) return true;
    edt->setFocus();
    return false;
}

void Tf_detail_interventions::edt_Enter(QLineEdit* edit) {
    // One value serves both looked-up fields, since only the field that has the focus can be left.
    oldvaleur_ = edit->text();
}

void Tf_detail_interventions::edt_numidentExit() {
    trimmed_back(edt_numident);
}

void Tf_detail_interventions::edt_numcontratsiteExit() {
    auto num = trimmed_back(edt_numcontratsite);
    // The look-up runs only when the text differs from the text at focus-in, so tabbing through
    // the field queries nothing.
    if (QString::fromStdString(num) != oldvaleur_) affi_contratsite(num);
}

void Tf_detail_interventions::edt_numconseillerExit() {
    auto num = trimmed_back(edt_numconseiller);
    if (QString::fromStdString(num) != oldvaleur_) affi_conseiller(num);
}

// Each check is written as check && valide so it always runs: every error label is set or cleared
// in a single Valider, not only the first failing one.
bool Tf_detail_interventions::check_entry() {
    bool valide = true;
    const auto& lines = f_facture_list->flux();
    if (!lines || lines->Count() == 0) {
        lbl_facture_erreur->setText("La facture doit être renseignée.");
        valide = false;
    } else {
        lbl_facture_erreur->clear();
    }
    // An arrival after the departure is no intervention: said beside the field, as the other checks say it.
    // A date to come is a visit planned.
    valide = affi_erreur_saisie(hours_error(), lbl_hdeb_erreur, edt_hdeb) && valide;

    QString erreur;
    if (edt_numcontratsite->text().isEmpty())
        erreur = "Le numéro contrat doit être rempli.";
    else if (modele.intervention_adsite(edt_numcontratsite->text().toStdString()).empty())
        erreur = "numéro de contrat inexistant.";
    valide = affi_erreur_saisie(erreur, lbl_numcontratsite_erreur, edt_numcontratsite) && valide;

    erreur.clear();
    if (edt_numconseiller->text().isEmpty())
        erreur = "Le numéro conseiller doit être rempli.";
    else if (modele.intervention_consinterv(edt_numconseiller->text().toStdString()).empty())
        erreur = "Aucun conseiller ne porte ce numéro.";
    else if (edt_numconseiller->text().toStdString() != conseiller_enregistre_ &&
             conseiller_retire(edt_numconseiller->text().toStdString()))
        // An intervention keeps the advisor it was saved with, retired since or not; it takes no new one
        // who is.
        erreur = "Ce conseiller est retiré : choisissez-en un autre.";
    valide = affi_erreur_saisie(erreur, lbl_numconseiller_erreur, edt_numconseiller) && valide;

    // Uniqueness of the number matters only when adding: an edited intervention keeps its own
    // number.
    if (id_.empty()) {
        erreur.clear();
        if (edt_numident->text().isEmpty())
            erreur = "Le numéro doit être rempli.";
        else if (!modele.intervention_liste_num(edt_numident->text().toStdString())->EndOf())
            erreur = "Le numéro existe déjà";
        valide = affi_erreur_saisie(erreur, lbl_numident_erreur, edt_numident) && valide;
    }

    return valide;
}

QString Tf_detail_interventions::hours_error() const {
    // Equal times pass; only an arrival after the departure is refused, as with 10:00 to 09:30.
    return edt_hdeb->time() > edt_hfin->time() ? "L'arrivée suit le départ." : "";
}

void Tf_detail_interventions::recheck_hours() {
    // Changing the hours never raises the error before Valider; it only updates or clears an error
    // that is already shown.
    if (!lbl_hdeb_erreur->text().isEmpty()) lbl_hdeb_erreur->setText(hours_error());
}

void Tf_detail_interventions::invoice_changed() {
    const auto& lines = f_facture_list->flux();
    // The invoice error clears as soon as one line exists; it is never set here.
    if (lines && lines->Count() > 0) lbl_facture_erreur->clear();
}

bool Tf_detail_interventions::within_contract_or_confirmed() {
    auto contrat = modele.referentiel_num(fiche_contrat, edt_numcontratsite->text().toStdString());
    // Without a contract record there is no period to check, and the entry goes on to be saved.
    if (!contrat->Read()) return true;
    const QDate debut = QDate::fromString(QString::fromStdString(contrat->Get("date_debut")), date_format());
    const QDate fin = QDate::fromString(QString::fromStdString(contrat->Get("date_fin")), date_format());
    const QDate date = edt_dt->date();
    // A contract without an end runs on.
    if ((!debut.isValid() || date >= debut) && (!fin.isValid() || date <= fin)) return true;
    const QString periode =
        fin.isValid() ? QString("du %1 au %2").arg(debut.toString(date_format()), fin.toString(date_format()))
                      : QString("à partir du %1").arg(debut.toString(date_format()));
    const auto answer = messages().MessageDlg(
        "Intervention hors contrat",
        QString("L'intervention est datée du %1, en dehors de la période du contrat %2 (%3).\rEnregistrer "
                "quand même ?")
            .arg(edt_dt->date().toString(date_format()), edt_numcontratsite->text(), periode),
        QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Yes saves despite the period; No returns to the date field with nothing saved.
    if (answer == QMessageBox::Yes) return true;
    edt_dt->setFocus();
    return false;
}

bool Tf_detail_interventions::conseiller_retire(const std::string& num) const {
    auto fiche = modele.referentiel_num(fiche_conseiller, num);
    // A contributor is retired only when the record exists and its flag is exactly "1".
    return fiche->Read() && fiche->Get("retire") == "1";
}

std::vector<std::string> Tf_detail_interventions::values(const std::string& num_interv) const {
    // The order is the argument order of intervention_insert and intervention_update: number,
    // contract, advisor, date, arrival, departure, type.
    return {num_interv, edt_numcontratsite->text().toStdString(), edt_numconseiller->text().toStdString(),
            // Dates and hours travel in one form, whatever the desktop's regional settings.
            server_date_text(edt_dt->date()).toStdString(), server_time_text(edt_hdeb->time()).toStdString(),
            server_time_text(edt_hfin->time()).toStdString(), type_text()};
}

std::string Tf_detail_interventions::type_text() const {
    // toPlainText would turn the no-break spaces of French typography into plain spaces: the type is saved
    // as typed, only the paragraph breaks written as line feeds.
    return mmo_type->document()->toRawText().replace(QChar::ParagraphSeparator, '\n').toStdString();
}

void Tf_detail_interventions::save() {
    // A new intervention takes the typed number; an existing one always keeps the number it was
    // loaded with.
    const std::string num = id_.empty() ? edt_numident->text().toStdString() : id_;
    try {
        // The intervention and all its lines are written in one transaction and committed
        // together.
        TransactionScope transaction(modele);
        if (id_.empty()) {
            auto v = values(num);
            modele.intervention_insert(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        } else {
            auto v = values(id_);
            modele.intervention_update(v[0], v[1], v[2], v[3], v[4], v[5], v[6], version_);
        }
        // Every line of the invoice, whichever page the list shows; an issued invoice's lines stay as billed.
        if (facture_.empty()) {
            // Lines are replaced wholesale: an existing intervention's stored lines are deleted,
            // then every line in the list is inserted again with its line value.
            if (!id_.empty()) modele.intervention_facture_delete(num);
            auto& lines = *f_facture_list->flux();
            lines.Top();
            while (auto line = lines.Read())
                modele.intervention_facture_insert(num, line->ObtenirValeur(ligne_facture::code),
                                                   quantite_serveur(line->ObtenirValeur(ligne_facture::qte)),
                                                   line->ObtenirValeur(ligne_facture::ligne));
        }
        transaction.commit();
    } catch (const CommitOutcomeUnknown&) {
        // When the lost commit turns out to have been made, control falls through to the list
        // update and hide, as after a normal save.
        if (!settle_lost_commit(num, id_.empty())) return;
    } catch (const DatabaseError& error) {
        // A refused date on a closed day keeps the form open with the focus on the date.
        if (error.code() == field_refused && error.champ() == "date_interv") {
            // A day the office is closed: the server's refusal, with the date to correct.
            messages().MessageDlg("Erreur enregistrement Intervention", QString::fromUtf8(error.what()),
                                  QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
            edt_dt->setFocus();
            return;
        }
        // Other database errors go on to the caller; only the two version conflicts are handled
        // here.
        if (error.code() != record_changed_elsewhere && error.code() != record_deleted_elsewhere) throw;
        refused_by_version(error);
        return;
    }
    // A new intervention gets a new line in the list; an edited one refreshes its line only when
    // select_line finds it there.
    if (id_.empty()) f_list_interventions->line_add(*modele.intervention_liste_num(num));
    // The list may show another search by now (the selection panel stays usable while the form is open):
    // the line refreshed is the intervention's own, wherever it is, and none when the list no longer holds
    // it.
    else if (f_list_interventions->select_line(0, id_))
        f_list_interventions->line_edit(*modele.intervention_liste_num(id_));
    // Hiding the form marks success: save_changes and saved_for_print read it through isVisible.
    hide();
}

void Tf_detail_interventions::refused_by_version(const DatabaseError& refusal) {
    const QString reason = QString::fromUtf8(refusal.what());
    // Deleted elsewhere: the list line is removed if selected, and the form stays open so the
    // entries can be copied.
    if (refusal.code() == record_deleted_elsewhere) {
        refresh_list_line(id_, false);
        messages().MessageDlg("Intervention supprimée par un autre poste",
                              reason +
                                  "\rVotre enregistrement n'a pas été fait. La fiche reste affichée pour que "
                                  "vous puissiez recopier vos saisies.",
                              QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // Modified elsewhere: reloading needs two Yes answers, because edit(id_) discards the entry
    // and reads the new version and a fresh opened_state_.
    const auto choice = messages().MessageDlg(
        "Intervention modifiée par un autre poste",
        reason +
            "\rVotre enregistrement n'a pas été fait.\r\rOui : recharger la fiche telle qu'elle est "
            "maintenant enregistrée (vos modifications seront perdues).\rNon : continuer la saisie, pour "
            "noter vos modifications avant de recharger la fiche.",
        QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (choice != QMessageBox::Yes) return;
    const auto confirmed = messages().MessageDlg(
        "Demande de confirmation",
        "Recharger l'intervention n°" + QString::fromStdString(id_) + " et perdre vos modifications ?",
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (confirmed == QMessageBox::Yes) edit(id_);
}

bool Tf_detail_interventions::stored_as_entered(TLoadDataSet& record, const std::string& num) {
    auto text = [&](const char* field) { return QString::fromStdString(record.Get(field)); };
    auto hour = [&](const char* field) { return QTime::fromString(text(field), time_format()); };
    // Every field is compared as the form would save it. Hours pass through the same time format
    // on both sides, so precision the format does not show cannot cause a mismatch.
    if (text("num_interv").toStdString() != num || text("num_contrat") != edt_numcontratsite->text() ||
        text("num_cons") != edt_numconseiller->text() || record.Get("objet") != type_text() ||
        QDate::fromString(text("date_interv"), date_format()) != edt_dt->date() ||
        hour("heure_arr") != QTime::fromString(edt_hdeb->time().toString(time_format()), time_format()) ||
        hour("heure_dep") != QTime::fromString(edt_hfin->time().toString(time_format()), time_format()))
        return false;
    auto stored = modele.intervention_facture(num);
    auto& entered = *f_facture_list->flux();
    // The lines are compared pairwise, in read order, after their counts match.
    if (stored->Count() != entered.Count()) return false;
    stored->Top();
    entered.Top();
    while (auto line = entered.Read()) {
        auto saved = stored->Read();
        if (saved->ObtenirValeur("code") != line->ObtenirValeur("code")) return false;
        // An empty quantity is saved as one.
        const std::string qte = line->ObtenirValeur("qté");
        // Quantities are compared as numbers, so "2" and "2.0" match, and an empty entered
        // quantity counts as 1.
        if (Conversion(saved->ObtenirValeur("qté")) != (qte.empty() ? 1.0 : Conversion(qte))) return false;
    }
    return true;
}

bool Tf_detail_interventions::settle_lost_commit(const std::string& num, bool inserting) {
    const QString lost = "La connexion au serveur de base de données a été perdue pendant la validation de "
                         "l'intervention n°" +
                         QString::fromStdString(num);
    // Every path below assigns outcome: each branch of the check or the catch.
    enum class Outcome { saved, not_saved, changed_since, unreachable } outcome;
    try {
        // The check makes the connection again, waiting a second at most: the commit already had the whole
        // set wait, and a node that answers does so at once. A save that was made moved the version one
        // step on from the one read (to 1 for a new intervention), with exactly this form's content; any
        // other save needed that same version, so only one of them can have been made.
        modele.with_short_waits(1, [&] {
            auto record = modele.intervention_num(num);
            if (!record->Read()) {
                outcome = Outcome::not_saved;
            } else {
                const auto version_number = [](const std::string& v) {
                    // A missing version counts as 0, the version a new intervention starts from.
                    return v.empty() ? 0UL : std::stoul(v);
                };
                const unsigned long stored = version_number(record->Get("version"));
                const unsigned long read = inserting ? 0 : version_number(version_);
                // Editing a record read at version 4: stored 4 means not saved, 5 means compare
                // the content, 6 means changed since. When inserting, read is 0: a stored 1 is
                // compared, and any other value means changed since.
                if (!inserting && stored == read)
                    outcome = Outcome::not_saved;
                else if (stored == read + 1)
                    outcome = stored_as_entered(*record, num) ? Outcome::saved : Outcome::not_saved;
                else
                    outcome = Outcome::changed_since;
            }
        });
    } catch (const DatabaseError&) {
        // Any database error during the check, the reconnection included, leaves the outcome
        // unknown.
        outcome = Outcome::unreachable;
    }
    // Only a confirmed save returns true; every other case leaves the form open.
    switch (outcome) {
    case Outcome::saved:
        messages().ShowMessage(lost + ", mais l'enregistrement a bien été fait.");
        return true;
    case Outcome::not_saved:
        messages().ShowMessage(lost + " : l'enregistrement n'a pas été fait. Vos saisies sont toujours là : "
                                      "validez à nouveau.");
        return false;
    case Outcome::changed_since:
        messages().ShowMessage(lost +
                               ", et un autre poste l'a enregistrée depuis : il n'est pas possible de "
                               "savoir si votre enregistrement a été fait. Rouvrez l'intervention pour "
                               "voir ce qui est enregistré.");
        return false;
    case Outcome::unreachable:
        break;
    }
    messages().ShowMessage(lost + ", et le serveur ne répond toujours pas : il n'est pas encore possible de "
                                  "savoir si l'enregistrement a été fait. Quand le serveur répondra, rouvrez "
                                  "l'intervention pour le vérifier.");
    return false;
}

void Tf_detail_interventions::warn_after_save() {
    // Runs after every Valider that got past the date commit, whether the save succeeded or not,
    // adding a message for each empty or impossible field.
    if (edt_numident->text().isEmpty()) messages().ShowMessage("Veuilez saisir un numéro d'intervention !");
    if (edt_hdeb->time() > edt_hfin->time()) messages().ShowMessage("Heure impossible !");
    if (edt_numcontratsite->text().isEmpty()) messages().ShowMessage("Veuilez saisir un numéro de contrat !");
    if (edt_numconseiller->text().isEmpty())
        messages().ShowMessage("Veuilez saisir un numéro de conseiller !");
}

void Tf_detail_interventions::btn_validerClick() {
    // A date still being typed is taken, or refused, before anything is checked.
    if (!edt_dt->commit_typing()) return;
    if (check_entry()) {
        if (within_contract_or_confirmed()) save();
    } else
        messages().MessageDlg("Erreur enregistrement Intervention",
                              "La saisie est incorrecte.\rVeuillez corriger la saisie, et validez à nouveau.",
                              QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
    warn_after_save();
}

void Tf_detail_interventions::btn_annulerClick() {
    // Closing writes nothing: the next Init reloads or resets every field.
    hide();
}

void Tf_detail_interventions::btn_retourClick() {
    lbl_client->hide();
    lbl_installateur->hide();
    hide();
}

void Tf_detail_interventions::Delete(const std::string& num_interv) {
    // The line is shown as it is now stored before the clerk confirms, and the deletion is refused if another
    // workstation saves the intervention meanwhile.
    auto record = modele.intervention_num(num_interv);
    // The version read here goes with the deletion, so a save made while the question is open
    // makes the server refuse it.
    refresh_list_line(num_interv, !record->EndOf());
    if (!record->Read())
        throw DatabaseError("L'intervention n°" + num_interv +
                            " n'existe plus : elle a sans doute été supprimée par un autre utilisateur.");
    const std::string version = record->Get("version");
    auto answer = messages().MessageDlg(
        "Demande de confirmation",
        "Confirmez-vous la suppression de l'intervention n°" + QString::fromStdString(num_interv),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    try {
        TransactionScope transaction(modele);
        // The lines are deleted before the intervention, inside the same transaction.
        modele.intervention_facture_delete(num_interv);
        modele.intervention_delete(num_interv, version);
        transaction.commit();
    } catch (const CommitOutcomeUnknown&) {
        // Gone from the server: the deletion was made; still there: it was not, and nothing was changed.
        if (modele.intervention_num(num_interv)->EndOf()) {
            f_list_interventions->line_delete();
            return;
        }
        throw DatabaseError(
            "La connexion au serveur de base de données a été perdue pendant la suppression de "
            "l'intervention n°" +
            num_interv + " : elle n'a pas été faite.");
    } catch (const DatabaseError& error) {
        if (error.code() != record_changed_elsewhere && error.code() != record_deleted_elsewhere) throw;
        // A changed intervention has its line rewritten from the server; a deleted one has its
        // line removed.
        refresh_list_line(num_interv, error.code() == record_changed_elsewhere);
        messages().MessageDlg(error.code() == record_changed_elsewhere
                                  ? "Intervention modifiée par un autre poste"
                                  : "Intervention supprimée par un autre poste",
                              QString::fromUtf8(error.what()) + "\rLa suppression n'a pas été faite.",
                              QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // line_delete removes the selected line of the list.
    f_list_interventions->line_delete();
}

std::string Tf_detail_interventions::saved_for_print() {
    // The read-only view shows what is stored, so there is nothing to save before printing.
    if (affi_) return id_;
    btn_validerClick();
    // A refused entry keeps the form open for correction; a saved one closes it.
    if (isVisible()) return {};
    // After a save the form's number field holds the number in both modes, including a new
    // intervention's.
    return edt_numident->text().toStdString();
}

void Tf_detail_interventions::btn_imprimerClick() {
    const std::string num = saved_for_print();
    if (num.empty()) return;
    // The sheet is read after the save, so it shows what the server now holds.
    const FicheIntervention fiche = fiche_intervention(num);
    // The company settings shared by the office are combined with those loaded on this
    // workstation.
    const CompanySettings societe =
        CompanySettings::shared_by_the_office(*modele.societe_lire(), CompanySettings::load());
    messages().PrintPreview("Fiche d'intervention n°" + QString::fromStdString(num), [&](QPrinter& printer) {
        auto progress = messages().StartProgress("Mise en page de la fiche…", int(fiche.lignes.size()));
        // When painting stops early, as peindre_fiche returning false reports, the print job is
        // aborted.
        if (!peindre_fiche(printer, fiche, societe, [&](int done, int) { return progress->step(done); }))
            printer.abort();
    });
}

void Tf_detail_interventions::btn_pdfClick() {
    const std::string num = saved_for_print();
    if (num.empty()) return;
    const FicheIntervention fiche = fiche_intervention(num);
    // An empty path means the dialog was cancelled; otherwise the name is given the .pdf suffix.
    const QString path = with_suffix(
        messages().SaveFileName("Enregistrer la fiche en PDF",
                                suggested_export_path("intervention " + QString::fromStdString(num), "pdf"),
                                "Documents PDF (*.pdf)"),
        "pdf");
    if (path.isEmpty()) return;
    auto progress = messages().StartProgress("Création du PDF en cours…", int(fiche.lignes.size()));
    const CompanySettings societe =
        CompanySettings::shared_by_the_office(*modele.societe_lire(), CompanySettings::load());
    const bool written =
        ecrire_fiche_pdf(path, fiche, societe, [&](int done, int) { return progress->step(done); });
    // The progress window closes before the final message appears.
    progress.reset();
    messages().ShowMessage(written ? QString("La fiche de l'intervention n°%1 est enregistrée dans « %2 ».")
                                         .arg(QString::fromStdString(num), path)
                                   : QString("Création du PDF annulée : aucun fichier n'a été écrit."));
}

void Tf_detail_interventions::btn_facturerClick() {
    // Already issued: there is nothing more to do, even if the button is reached.
    if (!facture_.empty()) return;
    const QString num = QString::fromStdString(id_);
    if (messages().MessageDlg(
            "Émettre la facture",
            "Émettre la facture de l'intervention n°" + num +
                " ?\nUne fois émise, elle reçoit son numéro et ne se modifie plus : ses "
                "lignes, sa date et son contrat sont figés. Une correction se fera par un avoir.",
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // In edit mode the entry is saved first; a refused save stops here before any number is
    // issued.
    const std::string saved = saved_for_print();
    if (saved.empty()) return;
    const std::string numero = modele.facture_emettre(saved);
    // Reloads the form read-only, so it shows the issued number and a disabled button.
    detail(saved);
    messages().ShowMessage("La facture n° " + QString::fromStdString(numero) + " de l'intervention n°" + num +
                           " est émise.");
}
