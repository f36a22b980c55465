#include "facture_ajout.h"

#include "controls.h"
#include "docking.h"
#include "error_report.h"
#include "facture_list.h"
#include "feuille_style.h"
#include "ligne_facture.h"
#include "messages.h"
#include "modele.h"
#include "montant.h"
#include "regional_settings.h"

#include <QCollator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <set>

Tf_facture_ajout* f_facture_ajout = nullptr;
std::shared_ptr<TLoadDataSet> flux_prest;

namespace {

// The largest quantity the server keeps for a line: eight whole digits and two decimals.
constexpr Quantite quantite_max = Quantite::centiemes(9'999'999'999);

// A line's quantity: empty means one; otherwise a positive number in the regional format with at most two
// decimals and eight whole digits.
std::optional<Quantite> lire_quantite(std::string_view texte) {
    if (texte.find_first_not_of(" \t") == std::string_view::npos) return Quantite::une();
    auto quantite = Quantite::lire(texte);
    if (!quantite || *quantite <= Quantite() || *quantite > quantite_max) return std::nullopt;
    return quantite;
}

// Price times quantity, rounded to the cent once, as the server rounds a saved line.
std::string montant_ligne(const std::string& tarif, Quantite quantite) {
    return (Montant::lire(tarif).value_or(Montant()) * quantite).texte();
}

std::string ascii_lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Removes from a list every item that is, letter case aside, one of the values.
void remove_items(QComboBox* cbo, const std::set<std::string>& values) {
    for (int i = cbo->count() - 1; i >= 0; --i)
        if (values.count(ascii_lower(cbo->itemText(i).toStdString()))) cbo->removeItem(i);
}

void fill(QComboBox* cbo, const std::vector<std::string>& values) {
    // In the order of the user's language: "Électrode" among the E, not after the Z.
    QStringList items;
    for (const auto& value : values)
        items << QString::fromStdString(value);
    QCollator collator{QLocale(QString::fromStdString(regional().locale_name))};
    std::stable_sort(items.begin(), items.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    cbo->addItems(items);
    // Filling a list makes its first item the current one: nothing is chosen until the user chooses.
    cbo->setCurrentIndex(-1);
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
    cbo_prest_code->setGeometry(16, 30, 112, 24);
    lbl_prest_type = label("lbl_prest_type", "Type de l'opération", 16, 62);
    cbo_prest_type = new TPickComboBox("cbo_prest_type", pnl_detail);
    cbo_prest_type->setGeometry(16, 86, 200, 24);
    lbl_prest_qte = label("lbl_prest_qte", "Quantité", 240, 6);
    mskedt_prest_qte = new QLineEdit(pnl_detail);
    mskedt_prest_qte->setObjectName("mskedt_prest_qte");
    mskedt_prest_qte->setGeometry(240, 30, 64, 24);
    btn_prest_valider = new QPushButton("Valider", pnl_detail);
    btn_prest_valider->setObjectName("btn_prest_valider");
    btn_prest_valider->setGeometry(232, 62, 80, 24);
    btn_prest_annuler = new QPushButton("Annuler", pnl_detail);
    btn_prest_annuler->setObjectName("btn_prest_annuler");
    btn_prest_annuler->setGeometry(232, 92, 80, 24);

    on(cbo_prest_code, &TPickComboBox::closeUp, this, [this] { cbo_prest_codeCloseUp(); });
    on(cbo_prest_type, &TPickComboBox::closeUp, this, [this] { cbo_prest_typeCloseUp(); });
    on(btn_prest_valider, &QPushButton::clicked, this, [this] { btn_prest_validerClick(); });
    on(btn_prest_annuler, &QPushButton::clicked, this, [this] { btn_prest_annulerClick(); });
    // Enter confirms a change of quantity; while adding, the quantity is read when a service is picked.
    on(mskedt_prest_qte, &QLineEdit::returnPressed, this, [this] {
        if (ligne_modifiee_) btn_prest_validerClick();
    });
}

void Tf_facture_ajout::Init() {
    ::style.panel_selection(pnl_titre);
    ::style.panel_travail(pnl_detail);
    for (auto* cbo : {cbo_prest_code, cbo_prest_type}) {
        cbo->clear();
        cbo->setPlaceholderText({});
        ::style.combo(cbo);
    }
    flux_prest = modele.intervention_prestation_tous();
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
    fill(cbo_prest_code, flux_prest->Column(catalogue::code));
    remove_items(cbo_prest_code, codes);
    fill(cbo_prest_type, flux_prest->Column(catalogue::libelle));
    remove_items(cbo_prest_type, libelles);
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
    btn_prest_valider->hide();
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
    cbo_prest_code->setPlaceholderText(
        QString::fromStdString(ligne_modifiee_->ObtenirValeur(ligne_facture::code)));
    cbo_prest_type->setPlaceholderText(
        QString::fromStdString(ligne_modifiee_->ObtenirValeur(ligne_facture::designation)));
    pnl_titre->setCaption("Modification d'une prestation");
    mskedt_prest_qte->setText(QString::fromStdString(ligne_modifiee_->ObtenirValeur(ligne_facture::qte)));
    btn_prest_valider->show();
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
    add_prest_to_facture(std::string(catalogue::code), cbo_prest_code);
}

void Tf_facture_ajout::cbo_prest_typeCloseUp() {
    add_prest_to_facture(std::string(catalogue::libelle), cbo_prest_type);
}

std::optional<Quantite> Tf_facture_ajout::quantite_saisie() {
    const QString texte = mskedt_prest_qte->text();
    if (auto quantite = lire_quantite(texte.toStdString())) return quantite;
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

void Tf_facture_ajout::add_prest_to_facture(const std::string& cle, QComboBox* cbo) {
    if (cbo->currentIndex() >= 0) {
        const auto quantite = quantite_saisie();
        if (!quantite) {
            // The entry stays open for a better quantity; the same service can be picked again.
            cbo->setCurrentIndex(-1);
            return;
        }
        if (flux_prest && flux_prest->Position(cle, cbo->currentText().toStdString())) {
            const auto prest = flux_prest->Read();
            const auto tarif = Montant::lire(prest->ObtenirValeur(catalogue::tarif)).value_or(Montant());
            namespace l = ligne_facture;
            f_facture_list->line_add(std::vector<std::string>{
                std::string(l::code), prest->ObtenirValeur(catalogue::code), std::string(l::designation),
                prest->ObtenirValeur(catalogue::libelle), std::string(l::tarif), tarif.texte(),
                std::string(l::qte), quantite->texte(), std::string(l::type),
                prest->ObtenirValeur(catalogue::unite), std::string(l::montant),
                (tarif * *quantite).texte()});
            f_facture_list->affi_total();
        }
    }
    close_entry();
}

void Tf_facture_ajout::btn_prest_validerClick() {
    if (!ligne_modifiee_) return;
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
