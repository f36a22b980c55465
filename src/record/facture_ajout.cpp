#include "facture_ajout.h"

#include "controls.h"
#include "docking.h"
#include "error_report.h"
#include "facture_list.h"
#include "facture_totaux.h"
#include "feuille_style.h"
#include "ligne_facture.h"
#include "messages.h"
#include "modele.h"
#include "montant.h"
#include "regional_settings.h"

#include <QCollator>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <set>

Tf_facture_ajout* f_facture_ajout = nullptr;
std::shared_ptr<TLoadDataSet> flux_prest;

namespace {

// Price times quantity, rounded to the cent once, as the server rounds a saved line.
std::string montant_ligne(const std::string& tarif, Quantite quantite) {
    return (Montant::lire(tarif).value_or(Montant()) * quantite).texte();
}

std::string ascii_lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// One item of a list: what it shows and the code of its service.
struct Item {
    QString text, code;
};

// Removes from a list every item whose code or text is, letter case aside, one of those of the invoice.
void remove_items(QComboBox* cbo, const std::set<std::string>& codes, const std::set<std::string>& texts) {
    for (int i = cbo->count() - 1; i >= 0; --i)
        if (codes.count(ascii_lower(cbo->itemData(i).toString().toStdString())) ||
            texts.count(ascii_lower(cbo->itemText(i).toStdString())))
            cbo->removeItem(i);
}

void fill(QComboBox* cbo, std::vector<Item> items) {
    // In the order of the user's language: "Électrode" among the E, not after the Z.
    QCollator collator{QLocale(QString::fromStdString(regional().locale_name))};
    std::stable_sort(items.begin(), items.end(),
                     [&](const Item& a, const Item& b) { return collator.compare(a.text, b.text) < 0; });
    for (const auto& item : items)
        cbo->addItem(item.text, item.code);
    // Filling a list makes its first item the current one: nothing is chosen until the user chooses.
    cbo->setCurrentIndex(-1);
    cbo->clearEditText();
}

// A list searched by typing: what is typed is looked for anywhere in the items, letter case aside, and the
// items that hold it are offered below.
void searchable(QComboBox* cbo) {
    cbo->setEditable(true);
    cbo->setInsertPolicy(QComboBox::NoInsert);
    auto* completer = new QCompleter(cbo->model(), cbo);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    cbo->setCompleter(completer);
    // An item is read whole in the drop-downs, wider than the list itself where need be.
    for (auto* view : {static_cast<QWidget*>(cbo->view()), static_cast<QWidget*>(completer->popup())})
        view->setMinimumWidth(340);
}

// "PIE09 – Joints et raccords – 6,80 €/u": what the clerk needs to tell the services apart.
QString code_item(TTableauAssociatif& prest) {
    const auto tarif = Montant::lire(prest.ObtenirValeur(catalogue::tarif));
    const std::string unite = prest.ObtenirValeur(catalogue::unite);
    return QString::fromStdString(prest.ObtenirValeur(catalogue::code) + " – " +
                                  prest.ObtenirValeur(catalogue::libelle) + " – " +
                                  (tarif ? tarif->texte() + " €" + (unite.empty() ? "" : "/" + unite) : ""));
}

} // namespace

Tf_facture_ajout::Tf_facture_ajout(QWidget* parent) : QWidget(parent) {
    setObjectName("f_facture_ajout");
    resize(320, 160);
    auto* rows = flush_layout(new QVBoxLayout(this));
    pnl_titre = new TPanel("pnl_titre", this);
    pnl_titre->setFixedHeight(34);
    pnl_titre->setCaption("Ajout d'une prestation à l'intervention");
    pnl_detail = new TPanel("pnl_detail", this);
    rows->addWidget(pnl_titre);
    rows->addWidget(pnl_detail, 1);

    auto label = [this](const char* name, const QString& text, int x, int y) {
        auto* lbl = new QLabel(text, pnl_detail);
        lbl->setObjectName(name);
        lbl->move(x, y);
        return lbl;
    };
    lbl_prest_code = label("lbl_prest_code", "Code", 16, 6);
    cbo_prest_code = new TPickComboBox("cbo_prest_code", pnl_detail);
    cbo_prest_code->setGeometry(16, 30, 200, 24);
    lbl_prest_type = label("lbl_prest_type", "Type de l'opération", 16, 62);
    cbo_prest_type = new TPickComboBox("cbo_prest_type", pnl_detail);
    cbo_prest_type->setGeometry(16, 86, 200, 24);
    lbl_prest_qte = label("lbl_prest_qte", "Quantité", 240, 6);
    mskedt_prest_qte = new QLineEdit(pnl_detail);
    mskedt_prest_qte->setObjectName("mskedt_prest_qte");
    mskedt_prest_qte->setGeometry(240, 30, 64, 24);
    btn_prest_valider = new QPushButton("Ajouter", pnl_detail);
    btn_prest_valider->setObjectName("btn_prest_valider");
    btn_prest_valider->setGeometry(232, 62, 80, 24);
    btn_prest_annuler = new QPushButton("Annuler", pnl_detail);
    btn_prest_annuler->setObjectName("btn_prest_annuler");
    btn_prest_annuler->setGeometry(232, 92, 80, 24);

    // Chosen from the drop-down, or from the items that hold what was typed.
    on(cbo_prest_code, &QComboBox::activated, this, [this] { cbo_prest_codeCloseUp(); });
    on(cbo_prest_type, &QComboBox::activated, this, [this] { cbo_prest_typeCloseUp(); });
    on(btn_prest_valider, &QPushButton::clicked, this, [this] { btn_prest_validerClick(); });
    on(btn_prest_annuler, &QPushButton::clicked, this, [this] { btn_prest_annulerClick(); });
}

void Tf_facture_ajout::keyPressEvent(QKeyEvent* event) {
    // The keys of the entry stay here: they do not reach the intervention form around it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter || event->key() == Qt::Key_Escape) {
        report_errors([&] {
            if (!enter)
                btn_prest_annulerClick();
            else if (cbo_prest_code->isAncestorOf(focusWidget()) ||
                     cbo_prest_type->isAncestorOf(focusWidget()) || focusWidget() == cbo_prest_code ||
                     focusWidget() == cbo_prest_type)
                // Enter in a list takes the service shown; the quantity comes next, then "Ajouter".
                mskedt_prest_qte->setFocus();
            else
                btn_prest_validerClick();
        });
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Tf_facture_ajout::Init() {
    ::style.panel_selection(pnl_titre);
    ::style.panel_travail(pnl_detail);
    for (auto* cbo : {cbo_prest_code, cbo_prest_type}) {
        cbo->clear();
        cbo->setPlaceholderText({});
        ::style.combo(cbo);
        searchable(cbo);
    }
    flux_prest = modele.intervention_prestation_tous();
    taux_lisibles(*flux_prest, catalogue::tva);
}

void Tf_facture_ajout::prepare() {
    try {
        Init();
    } catch (...) {
        // The entry does not open: the invoice list keeps its line buttons, and the error goes on to the
        // error report.
        close_entry();
        throw;
    }
}

void Tf_facture_ajout::fill_lists() {
    // Every line of the invoice counts, not only those of the page shown.
    std::set<std::string> codes, libelles;
    if (const auto& lignes = f_facture_list->flux()) {
        lignes->Top();
        while (auto ligne = lignes->Read()) {
            if (ligne->GetCount() > 0) codes.insert(ascii_lower(std::string(ligne->value_at(0))));
            if (ligne->GetCount() > 1) libelles.insert(ascii_lower(std::string(ligne->value_at(1))));
        }
    }
    std::vector<Item> par_code, par_libelle;
    flux_prest->Top();
    while (auto prest = flux_prest->Read()) {
        const QString code = QString::fromStdString(prest->ObtenirValeur(catalogue::code));
        par_code.push_back({code_item(*prest), code});
        par_libelle.push_back({QString::fromStdString(prest->ObtenirValeur(catalogue::libelle)), code});
    }
    fill(cbo_prest_code, std::move(par_code));
    remove_items(cbo_prest_code, codes, {});
    fill(cbo_prest_type, std::move(par_libelle));
    remove_items(cbo_prest_type, {}, libelles);
}

void Tf_facture_ajout::show_service(QComboBox* cbo, const QString& code) {
    const QSignalBlocker blocker(cbo);
    cbo->setCurrentIndex(cbo->findData(code));
}

QString Tf_facture_ajout::chosen_code() const {
    const int i = cbo_prest_code->findText(cbo_prest_code->currentText());
    return i < 0 ? QString() : cbo_prest_code->itemData(i).toString();
}

void Tf_facture_ajout::add() {
    prepare();
    ligne_modifiee_.reset();
    cbo_prest_code->setEnabled(true);
    cbo_prest_type->setEnabled(true);
    pnl_titre->setCaption("Ajout d'une prestation");
    // Each new line starts from an empty quantity (one), not from the last one typed.
    mskedt_prest_qte->clear();
    fill_lists();
    btn_prest_valider->setText("Ajouter");
    show_docked(this);
    cbo_prest_code->setFocus();
}

void Tf_facture_ajout::modif() {
    auto ligne = f_facture_list->selected_row();
    if (!ligne) {
        // No line selected: nothing to change.
        close_entry();
        return;
    }
    prepare();
    ligne_modifiee_ = std::move(ligne);
    fill_lists();
    // The service of a line stays; its quantity is what changes. The lists show which line it is.
    cbo_prest_code->setEnabled(false);
    cbo_prest_type->setEnabled(false);
    cbo_prest_code->setEditText(QString::fromStdString(ligne_modifiee_->ObtenirValeur(ligne_facture::code)));
    cbo_prest_type->setEditText(
        QString::fromStdString(ligne_modifiee_->ObtenirValeur(ligne_facture::designation)));
    pnl_titre->setCaption("Modification d'une prestation");
    mskedt_prest_qte->setText(QString::fromStdString(ligne_modifiee_->ObtenirValeur(ligne_facture::qte)));
    btn_prest_valider->setText("Valider");
    show_docked(this);
    mskedt_prest_qte->setFocus();
    mskedt_prest_qte->selectAll();
}

void Tf_facture_ajout::Delete() {
    if (!f_facture_list->selected_row()) return;
    f_facture_list->line_delete();
    f_facture_list->affi_total();
}

void Tf_facture_ajout::cbo_prest_codeCloseUp() {
    if (cbo_prest_code->currentIndex() < 0) return;
    show_service(cbo_prest_type, cbo_prest_code->currentData().toString());
    mskedt_prest_qte->setFocus();
    mskedt_prest_qte->selectAll();
}

void Tf_facture_ajout::cbo_prest_typeCloseUp() {
    if (cbo_prest_type->currentIndex() < 0) return;
    show_service(cbo_prest_code, cbo_prest_type->currentData().toString());
    mskedt_prest_qte->setFocus();
    mskedt_prest_qte->selectAll();
}

std::optional<Quantite> Tf_facture_ajout::quantite_saisie() {
    const QString texte = mskedt_prest_qte->text();
    if (auto quantite = Quantite::saisie(texte.toStdString())) return quantite;
    const QString exemple = "2" + QString::fromStdString(regional().decimal_separator) + "5";
    // Whatever was pasted, the message quotes only its beginning, so that it stays readable.
    qsizetype debut = 30;
    if (texte.size() > debut && texte.at(debut - 1).isHighSurrogate()) --debut; // a character stays whole
    const QString cite = texte.size() > debut ? texte.left(debut) + "…" : texte;
    messages().ShowMessage(
        QString("La quantité « %1 » n'est pas valable : saisissez un nombre positif, avec deux "
                "décimales au plus (par exemple 1 ou %2).")
            .arg(cite, exemple));
    mskedt_prest_qte->setFocus();
    mskedt_prest_qte->selectAll();
    return std::nullopt;
}

void Tf_facture_ajout::add_prest_to_facture() {
    const QString code = chosen_code();
    if (code.isEmpty()) {
        messages().ShowMessage("Choisissez une prestation dans la liste des codes ou des types, puis "
                               "cliquez sur « Ajouter ».");
        cbo_prest_code->setFocus();
        return;
    }
    // The entry stays open for a better quantity.
    const auto quantite = quantite_saisie();
    if (!quantite) return;
    if (flux_prest && flux_prest->Position(catalogue::code, code.toStdString())) {
        const auto prest = flux_prest->Read();
        const auto tarif = Montant::lire(prest->ObtenirValeur(catalogue::tarif)).value_or(Montant());
        namespace l = ligne_facture;
        f_facture_list->line_add(std::vector<std::string>{
            std::string(l::code), prest->ObtenirValeur(catalogue::code), std::string(l::designation),
            prest->ObtenirValeur(catalogue::libelle), std::string(l::tarif), tarif.texte(),
            std::string(l::qte), quantite->texte(), std::string(l::type),
            prest->ObtenirValeur(catalogue::unite), std::string(l::montant), (tarif * *quantite).texte(),
            std::string(l::tva), prest->ObtenirValeur(catalogue::tva)});
        f_facture_list->affi_total();
    }
    close_entry();
}

void Tf_facture_ajout::btn_prest_validerClick() {
    if (!ligne_modifiee_) {
        add_prest_to_facture();
        return;
    }
    const auto quantite = quantite_saisie();
    if (!quantite) return;
    ligne_modifiee_->AjoutElement(ligne_facture::qte, quantite->texte());
    ligne_modifiee_->AjoutElement(
        ligne_facture::montant,
        montant_ligne(ligne_modifiee_->ObtenirValeur(ligne_facture::tarif), *quantite));
    f_facture_list->line_changed();
    f_facture_list->affi_total();
    close_entry();
}

void Tf_facture_ajout::btn_prest_annulerClick() {
    close_entry();
}

void Tf_facture_ajout::close_entry() {
    ligne_modifiee_.reset();
    hide();
    emit closed();
}
