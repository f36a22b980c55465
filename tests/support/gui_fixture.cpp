#include "gui_fixture.h"

#include "admin_connection.h"
#include "connection_settings.h"
#include "connexion.h"
#include "controls.h"
#include "detail_interventions.h"
#include "facture_ajout.h"
#include "facture_list.h"
#include "forms.h"
#include "gabarit.h"
#include "list_interventions.h"
#include "liste.h"
#include "modele.h"
#include "regional_settings.h"
#include "sample_people.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

std::string signing_in_role = "responsable";

// What a person does in the sign-in dialog: types their name and password and confirms.
bool sign_in_through_dialog() {
    const SamplePerson& person = sample_person(signing_in_role);
    TConnexion dialog;
    dialog.edt_identifiant->setText(QString::fromStdString(person.name));
    dialog.edt_mot_de_passe->setText(QString::fromStdString(person.password));
    dialog.btn_valider->click();
    if (dialog.result() != QDialog::Accepted)
        qWarning("sign-in refused: %s", qPrintable(dialog.lbl_message->text()));
    return dialog.result() == QDialog::Accepted;
}

} // namespace

void sign_in_as(const std::string& role) {
    signing_in_role = role;
    // Signing in again, as at start-up: the screens then show what the role allows.
    if (f_gabarit) f_gabarit->FormShow();
}

void start_application(const RegionalSettings& settings) {
    if (f_gabarit) return;
    // The screens' tests record interventions dated today, whatever day they run on: the office of the test
    // database is open every day (the sample company closes on Sunday), and the tests of the closed days
    // close the ones they need.
    admin().run("UPDATE societe SET jours_fermes = ''");
    set_regional(settings);
    recorder();
    modele.set_sign_in(sign_in_through_dialog);
    create_forms();
    f_gabarit->show();
    if (!QTest::qWaitFor(forms_created)) qFatal("the forms were not made once the main window was drawn");
    if (!recorder().shown.isEmpty())
        qFatal("the application did not start: %s", qPrintable(recorder().shown.join("; ")));
}

AdminConnection& admin() {
    static const std::unique_ptr<AdminConnection> connection = [] {
        auto opened = std::make_unique<AdminConnection>();
        opened->run("USE `" + ConnectionSettings::load().database + "`");
        return opened;
    }();
    return *connection;
}

bool test_server_running() {
    return !qEnvironmentVariableIsEmpty("GESTINTERV_TEST_SOCKET");
}

std::string sql_text(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') quoted += c;
        quoted += c;
    }
    return quoted + "'";
}

void insert_intervention(const TestIntervention& i) {
    admin().run(
        "INSERT INTO intervention (num_interv, date_interv, heure_arr, heure_dep, objet, num_contrat, "
        "num_cons) VALUES (" +
        sql_text(i.num) + ", " + sql_text(i.date) + ", " + sql_text(i.arrivee) + ", " + sql_text(i.depart) +
        ", " + sql_text(i.objet) + ", " + sql_text(i.contrat) + ", " + sql_text(i.conseiller) + ")");
}

void insert_line(const std::string& num, const std::string& code, const std::string& qte) {
    admin().run("INSERT INTO ligne_facture (num_interv, code_prest, libelle, tarif, unite, qte, montant, "
                "taux_tva) SELECT " +
                sql_text(num) + ", code_prest, libelle, tarif, unite, " + qte + ", ROUND(tarif * " + qte +
                ", 2), 20 FROM prestation WHERE code_prest = " + sql_text(code));
}

void remove_interventions(const std::string& prefix) {
    const std::string like = " WHERE num_interv LIKE " + sql_text(prefix + "%");
    admin().run("DELETE FROM ligne_facture" + like);
    admin().run("DELETE FROM intervention" + like);
}

void back_to_interventions() {
    recorder().clear();
    // Closed first, whatever the last test left in it: the menu would ask what becomes of an entry.
    f_detail_interventions->hide();
    f_gabarit->mnu_item_Click(f_gabarit->item_interventions);
    activate();
}

void verify_no_message() {
    QVERIFY2(recorder().shown.isEmpty(), qPrintable(recorder().shown.join("; ")));
}

void activate() {
    f_gabarit->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(f_gabarit));
}

void enter(QWidget* field) {
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
}

Tf_detail_interventions* fd() {
    return f_detail_interventions;
}

void open_intervention(const QString& mode, const std::string& num) {
    auto* list = f_list_interventions;
    if (mode == "add") {
        list->affi_data(modele.intervention_liste_tous());
        list->btn_line_add->click();
    } else {
        list->affi_data(modele.intervention_liste_num(num));
        list->sg_liste->setRow(1);
        (mode == "edit" ? list->btn_line_edit : list->btn_line_detail)->click();
    }
    QVERIFY(f_detail_interventions->isVisible());
}

void wait_until_loaded() {
    // A search on a busy machine may still be reading long after the test's own steps.
    QTRY_VERIFY_WITH_TIMEOUT(!f_list_interventions->loading(), 60000);
}

QString list_line(int row) {
    QStringList cells;
    for (int col = 0; col < f_list_interventions->sg_liste->ColCount(); ++col)
        cells << f_list_interventions->sg_liste->Cells(col, row);
    return cells.join('|');
}

void pick(TPickComboBox* cbo, const QString& text) {
    // A code is offered with its label and price: "PIE09 – Joints et raccords – 6,80 €/u".
    int index = cbo->findText(text);
    if (index < 0) index = cbo->findText(text + " – ", Qt::MatchStartsWith);
    QVERIFY2(index >= 0, qPrintable(text + " is not offered"));
    cbo->showPopup();
    QVERIFY(cbo->view()->isVisible());
    cbo->view()->setCurrentIndex(cbo->model()->index(index, 0));
    QTest::keyClick(cbo->view(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

void close_without_choice(TPickComboBox* cbo) {
    cbo->showPopup();
    QVERIFY(cbo->view()->isVisible());
    QTest::keyClick(cbo->view(), Qt::Key_Escape);
    QCoreApplication::processEvents();
}

void add_service(const QString& code, const QString& qte) {
    f_facture_list->btn_line_add->click();
    pick(f_facture_ajout->cbo_prest_code, code);
    f_facture_ajout->mskedt_prest_qte->setText(qte);
    f_facture_ajout->btn_prest_valider->click();
    activate();
}
