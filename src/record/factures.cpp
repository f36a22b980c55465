/*
 * Three docked forms handle issued invoices. The search panel filters invoices and credit notes
 * into the list, and exports the sales journal as CSV or a period's documents as Factur-X files.
 * The list acts on the selected document: preview and print, save as Factur-X, record a payment,
 * or issue a credit note. After a payment or a credit note, it reloads every document and
 * reselects the one concerned. The legal-settings form loads the company's mentions and closed
 * days and sends them back with the version it read. Every server access goes through modele.
 * create_factures_forms must run first, because the handlers use the global form pointers without
 * a check.
 */
#include "factures.h"

#include "company_settings.h"
#include "controls.h"
#include "csv_export.h"
#include "date_saisie.h"
#include "docking.h"
#include "error_report.h"
#include "errors.h"
#include "export_factures.h"
#include "facture_pdf.h"
#include "feuille_style.h"
#include "journal_ventes.h"
#include "jours_fermes.h"
#include "messages.h"
#include "modele.h"
#include "regional_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

Tf_select_factures* f_select_factures = nullptr;
Tf_liste_factures* f_liste_factures = nullptr;
Tf_mentions_legales* f_mentions_legales = nullptr;

namespace {

QPushButton* bouton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

QLineEdit* champ(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QString format_date() {
    return QString::fromStdString(regional().short_date_format);
}

// A typed date in the regional format: nullopt for an empty field, an invalid date for a text that is none.
std::optional<QDate> date_tapee(const QLineEdit* edit) {
    // Blank means "not given", which callers treat as an open bound or a missing date.
    if (edit->text().trimmed().isEmpty()) return std::nullopt;
    // A text that does not parse gives an invalid QDate, so callers can tell a refused date from
    // an absent one.
    return lire_date_saisie(edit->text(), format_date()).value_or(QDate());
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Search panel
// ---------------------------------------------------------------------------------------------------------

Tf_select_factures::Tf_select_factures(QWidget* parent) : QWidget(parent) {
    setObjectName("f_select_factures");
    auto* rows = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Each label is placed above its field.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    edt_numero = champ("edt_numero", this);
    edt_client = champ("edt_client", this);
    edt_du = champ("edt_du", this);
    edt_au = champ("edt_au", this);
    cbx_etat = new QComboBox(this);
    cbx_etat->setObjectName("cbx_etat");
    // Index 0, "tous", means no state filter. The text of any other item is sent as the state.
    cbx_etat->addItems({"tous", "à payer", "payée partiellement", "payée", "en retard", "avoir"});
    form->addRow("Numéro", edt_numero);
    form->addRow("Client (numéro ou nom)", edt_client);
    form->addRow("Émise du", edt_du);
    form->addRow("au", edt_au);
    form->addRow("État", cbx_etat);
    rows->addLayout(form);
    lbl_erreur = new QLabel(this);
    lbl_erreur->setObjectName("lbl_erreur");
    lbl_erreur->setWordWrap(true);
    rows->addWidget(lbl_erreur);
    btn_rechercher = bouton("btn_rechercher", "Rechercher", this);
    btn_retards = bouton("btn_retards", "Factures en retard", this);
    btn_journal = bouton("btn_journal", "Journal des ventes (CSV)", this);
    btn_exporter_pdf = bouton("btn_exporter_pdf", "Factures en PDF", this);
    btn_mentions = bouton("btn_mentions", "Mentions légales", this);
    for (auto* button : {btn_rechercher, btn_retards, btn_journal, btn_exporter_pdf, btn_mentions})
        rows->addWidget(button);
    rows->addStretch(1);
    btn_journal->setToolTip("le journal des ventes de la période, pour le comptable");
    btn_exporter_pdf->setToolTip("les factures et avoirs de la période en Factur-X, dans un dossier");
    on(btn_rechercher, &QPushButton::clicked, this, [this] { btn_rechercherClick(); });
    on(btn_retards, &QPushButton::clicked, this, [this] { btn_retardsClick(); });
    on(btn_journal, &QPushButton::clicked, this, [this] { btn_journalClick(); });
    on(btn_exporter_pdf, &QPushButton::clicked, this, [this] { btn_exporter_pdfClick(); });
    on(btn_mentions, &QPushButton::clicked, this, [this] { btn_mentionsClick(); });
    for (auto* edit : {edt_numero, edt_client, edt_du, edt_au})
        on(edit, &QLineEdit::returnPressed, this, [this] { btn_rechercherClick(); });
}

void Tf_select_factures::Init() {
    ::style.label_erreur(lbl_erreur);
    lbl_erreur->clear();
    const QDate today = QDate::currentDate();
    // These are placeholders only: an empty field still counts as no bound.
    edt_du->setPlaceholderText(today.addMonths(-1).toString(format_date()));
    edt_au->setPlaceholderText(today.toString(format_date()));
}

std::optional<std::pair<std::string, std::string>> Tf_select_factures::periode() {
    std::pair<std::string, std::string> dates;
    // "du" is checked before "au", and the first bad date stops the check with its field focused.
    for (auto [edit, out] : {std::pair{edt_du, &dates.first}, std::pair{edt_au, &dates.second}}) {
        const auto date = date_tapee(edit);
        if (date && !date->isValid()) {
            lbl_erreur->setText(refus_date_saisie(edit->text(), format_date()));
            edit->setFocus();
            return std::nullopt;
        }
        // An empty field leaves its string empty. For example, with an empty "du" and a valid
        // "au", the result is {"", ISO of au}.
        if (date) *out = date->toString(Qt::ISODate).toStdString();
    }
    return dates;
}

std::optional<std::pair<QDate, QDate>> Tf_select_factures::periode_fermee() {
    // periode runs first so that a badly typed date is reported as such, before the missing-date
    // message.
    if (!periode()) return std::nullopt;
    const auto du = date_tapee(edt_du), au = date_tapee(edt_au);
    if (!du || !au) {
        lbl_erreur->setText("Indiquez la période : les dates « du » et « au ».");
        (du ? edt_au : edt_du)->setFocus();
        return std::nullopt;
    }
    return std::pair{*du, *au};
}

void Tf_select_factures::btn_rechercherClick() {
    lbl_erreur->clear();
    const auto dates = periode();
    if (!dates) return;
    const std::string etat =
        cbx_etat->currentIndex() == 0 ? std::string() : cbx_etat->currentText().toStdString();
    f_liste_factures->affi_data(modele.facture_liste(edt_numero->text().trimmed().toStdString(),
                                                     edt_client->text().trimmed().toStdString(), dates->first,
                                                     dates->second, etat));
    // The mentions form is hidden so the list takes its place in the dock.
    f_mentions_legales->hide();
    show_docked(f_liste_factures);
}

void Tf_select_factures::btn_retardsClick() {
    lbl_erreur->clear();
    // Only the state filters this search, since the other fields are cleared just below.
    cbx_etat->setCurrentText("en retard");
    for (auto* edit : {edt_numero, edt_client, edt_du, edt_au})
        edit->clear();
    btn_rechercherClick();
}

void Tf_select_factures::btn_journalClick() {
    lbl_erreur->clear();
    const auto dates = periode_fermee();
    if (!dates) return;
    const QString nom = "journal des ventes " + dates->first.toString(Qt::ISODate) + " au " +
                        dates->second.toString(Qt::ISODate);
    const QString path =
        with_suffix(messages().SaveFileName("Enregistrer le journal des ventes",
                                            suggested_export_path(nom, "csv"), "Fichiers CSV (*.csv)"),
                    "csv");
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    auto lignes = modele.facture_journal(dates->first.toString(Qt::ISODate).toStdString(),
                                         dates->second.toString(Qt::ISODate).toStdString());
    // The journal is built from every row the server returns for the closed period.
    const JournalVentes journal = journal_ventes(*lignes);
    ecrire_journal_ventes(path, journal);
    messages().ShowMessage(QString("Le journal des ventes (%1 documents) est enregistré dans « %2 ».")
                               .arg(journal.lignes.size())
                               .arg(path));
}

void Tf_select_factures::btn_exporter_pdfClick() {
    lbl_erreur->clear();
    const auto dates = periode_fermee();
    if (!dates) return;
    const QString dossier = messages().ExistingDirectory("Dossier des factures en PDF", QDir::homePath());
    if (dossier.isEmpty()) return;
    // The count shown is the number of files exporter_factures reports as written.
    const int ecrits = exporter_factures(modele, dates->first, dates->second, dossier);
    messages().ShowMessage(
        QString("%1 factures et avoirs enregistrés en Factur-X dans « %2 ».").arg(ecrits).arg(dossier));
}

void Tf_select_factures::btn_mentionsClick() {
    // The mentions are reloaded from the server each time the form is opened.
    f_mentions_legales->Init();
    f_liste_factures->hide();
    show_docked(f_mentions_legales);
}

// ---------------------------------------------------------------------------------------------------------
// List
// ---------------------------------------------------------------------------------------------------------

Tf_liste_factures::Tf_liste_factures(QWidget* parent) : Tf_liste("f_liste_factures", parent) {
    FormCreate();
    pnl_titre->setCaption("  Factures et avoirs");
    // The columns of sp_facture_liste but the last (the invoice a credit note corrects).
    const std::tuple<const char*, int, Qt::Alignment> colonnes[] = {
        {"Numéro", 120, Qt::AlignLeft},   {"Date", 95, Qt::AlignLeft}, {"Échéance", 95, Qt::AlignLeft},
        {"Client", 230, Qt::AlignLeft},   {"TTC", 90, Qt::AlignRight}, {"Réglé", 90, Qt::AlignRight},
        {"Reste dû", 90, Qt::AlignRight}, {"État", 150, Qt::AlignLeft}};
    for (int c = 0; c < int(std::size(colonnes)); ++c) {
        const auto& [titre, largeur, alignement] = colonnes[c];
        sg_liste->setColumn(c, titre, largeur, alignement);
    }
    sg_liste->setFont(field_font());
    pnl_actions = new TPanel("pnl_actions", this);
    auto* lignes = new QVBoxLayout(pnl_actions);
    auto* document = new QHBoxLayout;
    auto* reglement = new QHBoxLayout;
    auto* correction = new QHBoxLayout;
    for (auto* rangee : {document, reglement, correction})
        lignes->addLayout(rangee);
    btn_apercu = bouton("btn_apercu", "Aperçu et impression", pnl_actions);
    btn_pdf = bouton("btn_pdf", "Factur-X (PDF)", pnl_actions);
    edt_date_reglement = champ("edt_date_reglement", pnl_actions);
    edt_date_reglement->setFixedWidth(110);
    edt_montant = champ("edt_montant", pnl_actions);
    edt_montant->setFixedWidth(90);
    edt_montant->setPlaceholderText("montant");
    cbx_mode = new QComboBox(pnl_actions);
    cbx_mode->setObjectName("cbx_mode");
    cbx_mode->addItems({"chèque", "virement", "espèces", "carte"});
    btn_regler = bouton("btn_regler", "Enregistrer le règlement", pnl_actions);
    cbx_ligne = new QComboBox(pnl_actions);
    cbx_ligne->setObjectName("cbx_ligne");
    cbx_ligne->setMinimumContentsLength(18);
    edt_qte = champ("edt_qte", pnl_actions);
    edt_qte->setFixedWidth(60);
    edt_qte->setPlaceholderText("qté");
    btn_avoir = bouton("btn_avoir", "Émettre l'avoir", pnl_actions);
    auto rangee = [this](QHBoxLayout* row, const QString& titre, std::initializer_list<QWidget*> widgets) {
        row->addWidget(new QLabel(titre, pnl_actions));
        for (QWidget* w : widgets)
            row->addWidget(w);
        row->addStretch(1);
    };
    rangee(document, "Document :", {btn_apercu, btn_pdf});
    rangee(reglement, "Règlement reçu le", {edt_date_reglement, edt_montant, cbx_mode, btn_regler});
    rangee(correction, "Avoir sur", {cbx_ligne, edt_qte, btn_avoir});
    // The actions panel is placed only when the list's own layout is a QVBoxLayout; otherwise it
    // is left out of any layout.
    if (auto* own = qobject_cast<QVBoxLayout*>(layout())) own->addWidget(pnl_actions);
    // The inherited line buttons are hidden, because every action here goes through pnl_actions.
    for (auto* button : {btn_line_detail, btn_line_add, btn_line_edit, btn_line_delete})
        button->hide();
    on(btn_apercu, &QPushButton::clicked, this, [this] { btn_apercuClick(); });
    on(btn_pdf, &QPushButton::clicked, this, [this] { btn_pdfClick(); });
    on(btn_regler, &QPushButton::clicked, this, [this] { btn_reglerClick(); });
    on(btn_avoir, &QPushButton::clicked, this, [this] { btn_avoirClick(); });
    // Each change of selection refills the credit note line chooser.
    on(sg_liste, &QTableWidget::itemSelectionChanged, this, [this] { selection_changed(); });
}

void Tf_liste_factures::Init() {
    for (auto* panel : {pnl_titre, pnl_btn, pnl_affi, pnl_actions})
        ::style.panel_travail(panel);
    ::style.grille(sg_liste);
    // The payment date starts at today and is kept after each payment.
    edt_date_reglement->setText(QDate::currentDate().toString(format_date()));
    // No filter is applied, so every invoice and credit note is shown.
    affi_data(modele.facture_liste({}, {}, {}, {}, {}));
}

void Tf_liste_factures::affi_page() {
    // The three amount columns get their two decimals on each page, before the base class draws
    // it.
    if (const auto& lignes = flux()) montants_a_deux_decimales(*lignes, {"TTC", "réglé", "reste dû"});
    Tf_liste::affi_page();
}

std::string Tf_liste_factures::choisie() {
    const std::string numero = selected_number();
    // An empty number is returned after the message, and each caller stops on it.
    if (numero.empty()) messages().ShowMessage("Choisissez d'abord une facture ou un avoir dans la liste.");
    return numero;
}

void Tf_liste_factures::rafraichir(const std::string& numero) {
    // The reload has no filter, so the search fields no longer apply after a payment or a credit
    // note.
    affi_data(modele.facture_liste({}, {}, {}, {}, {}));
    select_line(0, numero);
}

void Tf_liste_factures::selection_changed() {
    cbx_ligne->clear();
    const std::string numero = selected_number();
    // The first item carries empty data, which btn_avoirClick reads as the whole invoice.
    cbx_ligne->addItem("toute la facture", QString());
    // Only numbers starting with 'F' get their lines listed; any other selection leaves just the
    // first item.
    if (numero.empty() || numero[0] != 'F') return;
    // Errors while loading lines are reported without leaving the slot, and the items already
    // added stay.
    report_errors([&] {
        auto lignes = modele.facture_lignes(numero);
        while (auto ligne = lignes->Read())
            cbx_ligne->addItem(QString::fromStdString(ligne->ObtenirValeur("code") + " – " +
                                                      ligne->ObtenirValeur("désignation")),
                               QString::fromStdString(ligne->ObtenirValeur("ligne")));
    });
}

void Tf_liste_factures::btn_apercuClick() {
    const std::string numero = choisie();
    if (numero.empty()) return;
    const FactureEmise facture = modele.facture_emise(numero);
    messages().PrintPreview(QString::fromStdString((facture.avoir() ? "Avoir " : "Facture ") + numero),
                            [&](QPrinter& printer) {
                                // A failed painting aborts the print job instead of leaving it
                                // half finished.
                                if (!peindre_facture(printer, facture)) printer.abort();
                            });
}

void Tf_liste_factures::btn_pdfClick() {
    const std::string numero = choisie();
    if (numero.empty()) return;
    const QString path =
        with_suffix(messages().SaveFileName("Enregistrer la facture en Factur-X",
                                            suggested_export_path(QString::fromStdString(numero), "pdf"),
                                            "Documents PDF (*.pdf)"),
                    "pdf");
    if (path.isEmpty()) return;
    // The document is read again from the server and written whole, or ecrire_facturx throws.
    ecrire_facturx(path, modele.facture_emise(numero));
    messages().ShowMessage(
        QString("Le document %1 est enregistré dans « %2 ».").arg(QString::fromStdString(numero), path));
}

void Tf_liste_factures::btn_reglerClick() {
    const std::string numero = choisie();
    if (numero.empty()) return;
    const auto date = date_tapee(edt_date_reglement);
    // An empty date and an unreadable one are both refused with the same message.
    if (!date || !date->isValid()) {
        messages().ShowMessage(refus_date_saisie(edt_date_reglement->text(), format_date()));
        edt_date_reglement->setFocus();
        return;
    }
    try {
        // The amount is sent as typed, and the server checks it.
        modele.paiement_enregistrer(numero, date->toString(Qt::ISODate).toStdString(),
                                    edt_montant->text().toStdString(), cbx_mode->currentText().toStdString());
    } catch (const DatabaseError& refus) {
        messages().ShowMessage(QString::fromUtf8(refus.what()));
        (refus.champ() == "montant" ? edt_montant : edt_date_reglement)->setFocus();
        return;
    }
    // The amount is cleared after a recorded payment, but the date and mode stay for the next one.
    edt_montant->clear();
    rafraichir(numero);
}

void Tf_liste_factures::btn_avoirClick() {
    const std::string numero = choisie();
    if (numero.empty()) return;
    // Builds the question's wording. No line means what remains of the whole invoice, a line with
    // no quantity means what remains of that line, and otherwise it is the quantity of that line.
    // For example, "2" on line "X – Y" gives "2 de la ligne « X – Y »".
    const QString quoi =
        cbx_ligne->currentData().toString().isEmpty()
            ? "tout ce qui reste de la facture"
            : (edt_qte->text().trimmed().isEmpty() ? "tout ce qui reste de la ligne « "
                                                   : edt_qte->text().trimmed() + " de la ligne « ") +
                  cbx_ligne->currentText() + " »";
    if (messages().MessageDlg("Émettre un avoir",
                              "Émettre un avoir sur la facture " + QString::fromStdString(numero) + " pour " +
                                  quoi + " ?\nUn avoir émis reçoit son numéro et ne se modifie plus.",
                              QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return;
    // The server returns the new credit note's number, and the list then selects it.
    const std::string avoir = modele.avoir_emettre(numero, cbx_ligne->currentData().toString().toStdString(),
                                                   edt_qte->text().trimmed().toStdString());
    edt_qte->clear();
    rafraichir(avoir);
    messages().ShowMessage("L'avoir " + QString::fromStdString(avoir) + " est émis.");
}

// ---------------------------------------------------------------------------------------------------------
// Legal settings
// ---------------------------------------------------------------------------------------------------------

namespace {

// In the order sp_societe_update takes them, before the closed days.
const std::pair<const char*, const char*> mentions[] = {
    {"raison_sociale", "Raison sociale"},
    {"forme_juridique", "Forme juridique (SARL, SAS…)"},
    {"adresse", "Adresse"},
    {"cp", "Code postal"},
    {"ville", "Ville"},
    {"tel", "Téléphone"},
    {"siret", "SIRET"},
    {"rcs_ville", "Ville du RCS"},
    {"capital", "Capital social (€)"},
    {"tva_intracom", "N° de TVA intracommunautaire"},
    {"delai_paiement", "Délai de paiement (jours)"},
    {"taux_penalites", "Taux des pénalités de retard (%)"}};

} // namespace

Tf_mentions_legales::Tf_mentions_legales(QWidget* parent) : QWidget(parent) {
    setObjectName("f_mentions_legales");
    setAutoFillBackground(true);
    auto* rows = new QVBoxLayout(this);
    auto* titre = new QLabel("Mentions légales de la société, imprimées sur chaque facture", this);
    titre->setObjectName("lbl_titre");
    rows->addWidget(titre);
    auto* form = new QFormLayout;
    // The fields are created in the order of mentions, which the index loops below depend on.
    for (const auto& [cle, libelle] : mentions) {
        champs.push_back(champ(QString("edt_") + cle, this));
        form->addRow(libelle, champs.back());
    }
    rows->addLayout(form);
    auto* fermeture =
        new QGroupBox("Jours de fermeture du bureau : aucune intervention n'y est datée ni déplacée", this);
    fermeture->setObjectName("grp_jours_fermes");
    auto* jours = new QHBoxLayout(fermeture);
    // Days run from 1 to 7 and are stored at d - 1, the same index used for TJoursFermes::noms.
    for (int d = 1; d <= 7; ++d) {
        chk_jours_fermes[d - 1] = new QCheckBox(TJoursFermes::noms[d - 1], fermeture);
        chk_jours_fermes[d - 1]->setObjectName(QString("chk_") + TJoursFermes::noms[d - 1]);
        jours->addWidget(chk_jours_fermes[d - 1]);
    }
    jours->addStretch(1);
    rows->addWidget(fermeture);
    lbl_erreur = new QLabel(this);
    lbl_erreur->setObjectName("lbl_erreur");
    lbl_erreur->setWordWrap(true);
    rows->addWidget(lbl_erreur);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btn_valider = bouton("btn_valider", "Valider", this);
    btn_annuler = bouton("btn_annuler", "Annuler", this);
    buttons->addWidget(btn_valider);
    buttons->addWidget(btn_annuler);
    rows->addLayout(buttons);
    rows->addStretch(1);
    on(btn_valider, &QPushButton::clicked, this, [this] { btn_validerClick(); });
    on(btn_annuler, &QPushButton::clicked, this, [this] { btn_annulerClick(); });
}

void Tf_mentions_legales::Init() {
    ::style.label_erreur(lbl_erreur);
    lbl_erreur->clear();
    auto societe = modele.societe_lire();
    const TRow ligne = societe->Read();
    // With no company row, Init throws and no field is filled.
    if (!ligne) throw DatabaseError("Les mentions légales de la société sont introuvables sur le serveur.");
    for (std::size_t i = 0; i < champs.size(); ++i)
        champs[i]->setText(QString::fromStdString(ligne->ObtenirValeur(mentions[i].first)));
    const auto fermes = TJoursFermes::lire(ligne->ObtenirValeur("jours_fermes"));
    for (int d = 1; d <= 7; ++d)
        chk_jours_fermes[d - 1]->setChecked(fermes.ferme(d));
    // The version read here is sent back with the update.
    version_ = ligne->ObtenirValeur("version");
    // Before the first invoice, the name and address the printed sheets took from the settings file.
    if (champs[0]->text().isEmpty()) {
        const CompanySettings fichier = CompanySettings::load();
        champs[0]->setText(QString::fromStdString(fichier.nom));
        if (!fichier.adresse.empty()) champs[2]->setText(QString::fromStdString(fichier.adresse[0]));
    }
}

void Tf_mentions_legales::btn_validerClick() {
    lbl_erreur->clear();
    std::vector<std::string> valeurs;
    for (auto* edit : champs)
        valeurs.push_back(edit->text().toStdString());
    TJoursFermes fermes;
    for (int d = 1; d <= 7; ++d)
        fermes.fermer(d, chk_jours_fermes[d - 1]->isChecked());
    // The closed days are sent after the twelve mentions, as their text form.
    valeurs.push_back(fermes.texte());
    try {
        modele.societe_update(valeurs, version_);
    } catch (const DatabaseError& refus) {
        // A refusal that names no field is rethrown unchanged.
        if (refus.champ().empty()) throw;
        lbl_erreur->setText(QString::fromUtf8(refus.what()));
        for (std::size_t i = 0; i < champs.size(); ++i)
            if (refus.champ() == mentions[i].first) champs[i]->setFocus();
        if (refus.champ() == "jours_fermes") chk_jours_fermes[0]->setFocus();
        return;
    }
    // Reloading brings back what was stored, including the new version.
    Init();
    messages().ShowMessage("Les mentions légales et les jours de fermeture sont enregistrés.");
}

void Tf_mentions_legales::btn_annulerClick() {
    // The edits are dropped; the next Init reloads them from the server.
    hide();
    show_docked(f_liste_factures);
}

void create_factures_forms() {
    // The three forms are created with no parent and hidden. show_docked places each one when it
    // is shown.
    f_select_factures = new Tf_select_factures;
    f_liste_factures = new Tf_liste_factures;
    f_mentions_legales = new Tf_mentions_legales;
    f_select_factures->hide();
    f_liste_factures->hide();
    f_mentions_legales->hide();
}
