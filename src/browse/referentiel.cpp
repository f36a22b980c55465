/*
 * Builds the list and the search panel for one kind of reference data from its TReferentiel
 * description. The search panel reads its visible criteria, asks the model for matching rows and
 * hands them to the list. Before showing any rows, the list rewrites its amount columns with two
 * decimals. It does this for a full search and also for the single row fetched after a save. Both
 * classes keep a reference to the TReferentiel, so the description must outlive them.
 */
#include "referentiel.h"

#include "controls.h"
#include "error_report.h"
#include "feuille_style.h"
#include "montant.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

Tf_liste_referentiel::Tf_liste_referentiel(const TReferentiel& ref, QWidget* parent)
    : Tf_liste("f_liste_" + ref.nom, parent), ref_(ref) {
    resize(926, 702);
    pnl_titre->setCaption("  " + ref.titre_liste);
    // Grid columns follow the order of ref.colonnes, and only amount columns are right-aligned.
    for (int c = 0; c < static_cast<int>(ref.colonnes.size()); ++c) {
        const auto& colonne = ref.colonnes[c];
        sg_liste->setColumn(c, colonne.titre, colonne.largeur,
                            colonne.montant ? Qt::AlignRight : Qt::AlignLeft);
    }
    sg_liste->setFont(field_font());
}

void Tf_liste_referentiel::Init() {
    ::style.panel_travail(pnl_titre);
    ::style.panel_travail(pnl_btn);
    ::style.panel_travail(pnl_affi);
    ::style.grille(sg_liste);
    // Right alignment is set again after the grid style has been applied, so amount columns keep
    // it whatever that style sets.
    for (int c = 0; c < static_cast<int>(ref_.colonnes.size()); ++c)
        if (ref_.colonnes[c].montant) sg_liste->setColumnAlignment(c, Qt::AlignRight);
}

// Columns are matched to fields by position: column c takes the key of field c of the first row,
// and each amount column's key goes to montants_a_deux_decimales. With 3 columns and rows of 5
// fields, c runs 0 to 2; with 5 columns and 3 fields it also stops at 2. An empty dataset is left
// as it is.
void Tf_liste_referentiel::montants(TLoadDataSet& lignes) const {
    if (lignes.Top()) {
        const auto premiere = lignes.Read();
        for (int c = 0; c < static_cast<int>(ref_.colonnes.size()) && c < premiere->GetCount(); ++c)
            if (ref_.colonnes[c].montant) montants_a_deux_decimales(lignes, {premiere->key_at(c)});
    }
    // Read again from the first row by whoever takes them.
    lignes.Top();
}

void Tf_liste_referentiel::affi_data(std::shared_ptr<TLoadDataSet> lignes) {
    // A null dataset is passed on to the base list unchanged.
    if (lignes) montants(*lignes);
    Tf_liste::affi_data(std::move(lignes));
}

void Tf_liste_referentiel::add_record_line(const std::string& num) {
    // The number is the only criterion sent; name and town go empty.
    std::shared_ptr<TLoadDataSet> ligne = modele.referentiel_liste(*ref_.fiche, num, "", "");
    montants(*ligne);
    // Added before any search: the list shows the new record alone.
    if (!flux())
        Tf_liste::affi_data(ligne);
    else
        line_add(*ligne);
    // Selects the last row, where the new record ends up in both branches.
    sg_liste->setRow(sg_liste->RowCount() - 1);
}

void Tf_liste_referentiel::refresh_record_line(const std::string& num) {
    auto ligne = modele.referentiel_liste(*ref_.fiche, num, "", "");
    montants(*ligne);
    // As the header says, this overwrites the selected line, so that line must be the record's
    // own.
    line_edit(*ligne);
}

Tf_select_referentiel::Tf_select_referentiel(const TReferentiel& ref, Tf_liste_referentiel* liste,
                                             QWidget* parent)
    : QWidget(parent), ref_(ref), liste_(liste) {
    setObjectName("f_select_" + ref.nom);
    resize(280, 715);
    auto* rows = flush_layout(new QVBoxLayout(this));
    pnl_titre = new TPanel("pnl_titre", this);
    pnl_titre->setFixedHeight(50);
    pnl_titre->setCaption("  Recherche");
    pnl_criteres = new TPanel("pnl_criteres", this);
    rows->addWidget(pnl_titre);
    rows->addWidget(pnl_criteres, 1);

    auto* fields = new QVBoxLayout(pnl_criteres);
    fields->setContentsMargins(14, 12, 14, 12);
    fields->setSpacing(4);
    // Builds one label and field pair. An empty caption hides both, and the search treats a hidden
    // field as empty.
    auto critere = [&](const char* name, const QString& caption, QLabel*& label, QLineEdit*& edit) {
        label = new QLabel(caption, pnl_criteres);
        label->setObjectName(QString("lbl_") + name);
        label->setFont(field_font());
        edit = new QLineEdit(pnl_criteres);
        edit->setObjectName(QString("edt_") + name);
        edit->setFont(field_font());
        // Removes QLineEdit's default length limit.
        edit->setMaxLength(std::numeric_limits<int>::max());
        edit->setMinimumHeight(30);
        fields->addWidget(label);
        fields->addWidget(edit);
        fields->addSpacing(8);
        label->setVisible(!caption.isEmpty());
        edit->setVisible(!caption.isEmpty());
    };
    critere("num", ref.critere_num, lbl_num, edt_num);
    make_upper_case(edt_num);
    critere("nom", ref.critere_nom, lbl_nom, edt_nom);
    critere("ville", ref.critere_ville, lbl_ville, edt_ville);
    auto* hint = new QLabel("Sans critère : tous.", pnl_criteres);
    hint->setObjectName("lbl_tous");
    hint->setFont(field_font());
    fields->addWidget(hint);
    btn_rechercher = new QPushButton("Rechercher", pnl_criteres);
    btn_rechercher->setObjectName("btn_rechercher");
    btn_rechercher->setMinimumHeight(33);
    fields->addWidget(btn_rechercher, 0, Qt::AlignRight);
    fields->addStretch(1);

    on(btn_rechercher, &QPushButton::clicked, this, [this] { btn_rechercherClick(); });
}

void Tf_select_referentiel::Init() {
    ::style.panel_selection(pnl_titre);
    ::style.panel_selection(pnl_criteres);
    // Every label child turns white, the "Sans critère" hint included.
    for (auto* label : findChildren<QLabel*>()) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(p);
    }
    // A light button on the dark panel, its text dark.
    ::style.fonte_defaut(btn_rechercher);
    btn_rechercher->setFont(field_font());
    for (auto* edit : {edt_num, edt_nom, edt_ville}) {
        QPalette p = edit->palette();
        p.setColor(QPalette::Text, Qt::black);
        p.setColor(QPalette::Base, Qt::white);
        edit->setPalette(p);
    }
}

void Tf_select_referentiel::btn_rechercherClick() {
    // A hidden criterion sends an empty string whatever text its field holds.
    auto texte = [](const QLineEdit* edit) {
        return edit->isHidden() ? std::string() : edit->text().toStdString();
    };
    liste_->affi_data(
        modele.referentiel_liste(*ref_.fiche, texte(edt_num), texte(edt_nom), texte(edt_ville)));
}

void Tf_select_referentiel::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, which is masked off. Any other modifier, such as
    // Shift, leaves the key to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        btn_rechercher->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
