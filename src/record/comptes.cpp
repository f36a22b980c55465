/*
 * Provides the administrator's dialog for people's accounts. Init fills a three-column, read-only
 * table from modele.compte_liste. Choosing a row copies its name and role into the fields that
 * every action reads. Each button goes through act, which clears the message, runs the server
 * call, shows a DatabaseError's text under the fields and reads the list again. Creating an
 * account and asking for a new password show the returned provisional password once, in a message.
 * open_comptes builds the dialog, loads it and runs it modal.
 */
#include "comptes.h"

#include "error_report.h"
#include "errors.h"
#include "messages.h"
#include "modele.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

Tf_comptes::Tf_comptes(QWidget* parent)
    : QDialog(parent), sg_comptes(new QTableWidget(0, 3)), edt_nom(new QLineEdit), cbo_role(new QComboBox),
      lbl_message(new QLabel) {
    setObjectName("f_comptes");
    setWindowTitle("Comptes des personnes");
    // The table is only a picker: no cell is editable, and one whole row is selected at a time.
    sg_comptes->setHorizontalHeaderLabels({"Identifiant", "Rôle", "Actif"});
    sg_comptes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg_comptes->setSelectionBehavior(QAbstractItemView::SelectRows);
    sg_comptes->setSelectionMode(QAbstractItemView::SingleSelection);
    sg_comptes->verticalHeader()->hide();
    sg_comptes->horizontalHeader()->setStretchLastSection(true);
    // Selecting a row sets the combo by text, so these items must match the role texts the server
    // lists; a role not among them leaves the combo's choice unchanged.
    cbo_role->addItems({"saisie", "facturation", "responsable", "administrateur"});
    lbl_message->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow("Identifiant :", edt_nom);
    form->addRow("Rôle :", cbo_role);
    auto* buttons = new QDialogButtonBox;
    btn_creer = buttons->addButton("Créer", QDialogButtonBox::ActionRole);
    btn_mot_de_passe = buttons->addButton("Nouveau mot de passe", QDialogButtonBox::ActionRole);
    btn_role = buttons->addButton("Changer le rôle", QDialogButtonBox::ActionRole);
    btn_desactiver = buttons->addButton("Désactiver", QDialogButtonBox::ActionRole);
    btn_fermer = buttons->addButton("Fermer", QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sg_comptes, 1);
    layout->addLayout(form);
    layout->addWidget(lbl_message);
    layout->addWidget(buttons);
    resize(640, 520);

    // A person chosen in the list fills the fields the actions read.
    on(sg_comptes, &QTableWidget::itemSelectionChanged, this, [this] {
        // No current row happens when the selection is cleared, for instance when Init rebuilds
        // the table; the fields then keep what they hold.
        const int row = sg_comptes->currentRow();
        if (row < 0) return;
        edt_nom->setText(sg_comptes->item(row, 0)->text());
        cbo_role->setCurrentText(sg_comptes->item(row, 1)->text());
    });
    on(btn_creer, &QPushButton::clicked, this, [this] { btn_creerClick(); });
    on(btn_mot_de_passe, &QPushButton::clicked, this, [this] { btn_mot_de_passeClick(); });
    on(btn_role, &QPushButton::clicked, this, [this] { btn_roleClick(); });
    on(btn_desactiver, &QPushButton::clicked, this, [this] { btn_desactiverClick(); });
    on(btn_fermer, &QPushButton::clicked, this, [this] { reject(); });
}

void Tf_comptes::Init() {
    // Rows follow the name column; the role and active columns are read at the same index.
    const auto comptes = modele.compte_liste();
    const auto noms = comptes->Column("nom"), roles = comptes->Column("role"),
               actifs = comptes->Column("actif");
    // Sizing the table to the list first lets each cell be replaced in place; the table takes
    // ownership of the items it is given.
    sg_comptes->setRowCount(static_cast<int>(noms.size()));
    for (int row = 0; row < static_cast<int>(noms.size()); ++row) {
        sg_comptes->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(noms[row])));
        sg_comptes->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(roles[row])));
        sg_comptes->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(actifs[row])));
    }
    sg_comptes->resizeColumnsToContents();
}

std::string Tf_comptes::nom() const {
    // Spaces around the typed identifier are removed before it reaches the server.
    return edt_nom->text().trimmed().toStdString();
}

std::string Tf_comptes::role() const {
    return cbo_role->currentText().toStdString();
}

// Only a DatabaseError is caught and shown; any other exception leaves the function before Init
// runs. After a refusal the list is still read again, so it shows what the server now holds.
template <class F> void Tf_comptes::act(F&& action) {
    lbl_message->clear();
    try {
        action();
    } catch (const DatabaseError& refusal) {
        lbl_message->setText(QString::fromStdString(refusal.what()));
    }
    Init();
}

// The password appears only in this message and is not stored by the dialog.
void Tf_comptes::show_first_password(const std::string& nom, const std::string& mot_de_passe) {
    messages().ShowMessage(
        QString::fromStdString("Mot de passe provisoire de « " + nom + " » : " + mot_de_passe +
                               "\nDonnez-le à la personne : elle le remplacera par le sien à "
                               "sa première connexion. Il ne sera plus affiché."));
}

void Tf_comptes::btn_creerClick() {
    // The name is sent with the chosen role, and the provisional password the server returns is
    // shown with it.
    act([this] { show_first_password(nom(), modele.compte_insert(nom(), role())); });
}

void Tf_comptes::btn_mot_de_passeClick() {
    act([this] { show_first_password(nom(), modele.compte_mot_de_passe(nom())); });
}

void Tf_comptes::btn_roleClick() {
    act([this] { modele.compte_role(nom(), role()); });
}

void Tf_comptes::btn_desactiverClick() {
    // The answer defaults to No, so pressing Enter does not deactivate the account.
    const auto answer = messages().MessageDlg(
        "Désactiver un compte",
        QString::fromStdString(
            "Désactiver le compte « " + nom() +
            " » ? La personne ne pourra plus se connecter ; son nom reste dans l'historique."),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    act([this] { modele.compte_desactiver(nom()); });
}

void open_comptes() {
    // Lives on the stack with the active window as parent; exec blocks until the dialog closes,
    // then it is destroyed.
    Tf_comptes screen(QApplication::activeWindow());
    screen.Init();
    screen.exec();
}
