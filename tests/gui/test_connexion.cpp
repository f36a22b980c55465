// The sign-in dialog against the test server's accounts: what a wrong, unknown, hostile, disabled or blocked
// sign-in is told, and a first password replaced by the person's own, kept exactly as typed.

#include "admin_connection.h"
#include "comptes.h"
#include "connection_settings.h"
#include "connexion.h"
#include "error_report.h"
#include "gui_fixture.h"
#include "modele.h"
#include "sample_people.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

const QString wrong = "Identifiant ou mot de passe incorrect.";

// An account of the test's own with the role saisie, as the users screen makes one.
void make_account(const std::string& name, const std::string& password, const std::string& options = "") {
    const std::string account = sql_text(name) + "@'%'";
    const std::string role = "`" + ConnectionSettings::load().database + "_saisie`";
    admin().run("CREATE OR REPLACE USER " + account + " IDENTIFIED BY " + sql_text(password) + " " + options);
    admin().run("GRANT " + role + " TO " + account);
    admin().run("SET DEFAULT ROLE " + role + " FOR " + account);
    admin().run("INSERT INTO compte (nom, role) VALUES (" + sql_text(name) +
                ", 'saisie') ON DUPLICATE KEY UPDATE actif = 1");
}

void drop_account(const std::string& name) {
    admin().run("DROP USER IF EXISTS " + sql_text(name) + "@'%'");
}

// Types a name and a password and confirms; the dialog's answer.
QString sign_in(TConnexion& dialog, const QString& user, const QString& password) {
    dialog.edt_identifiant->setText(user);
    dialog.edt_mot_de_passe->setText(password);
    dialog.btn_valider->click();
    return dialog.lbl_message->text();
}

} // namespace

class TestConnexion : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        REQUIRE_TEST_SERVER();
        make_account("gi_cx_bon", "Bon-mot-2");
        make_account("gi_cx_parti", "Parti-mot-2", "ACCOUNT LOCK");
    }
    void cleanupTestCase() {
        if (!test_server_running()) return;
        for (const char* name : {"gi_cx_bon", "gi_cx_parti", "gi_cx_bloque", "gi_cx_nouveau", "gi.ecran"})
            drop_account(name);
        admin().run("FLUSH PRIVILEGES");
    }

    // Whether the account exists or not, the same words; a disabled account is told so. Hostile names reach
    // the server as names and nothing else.
    void refused_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "gi_cx_bon"
                                        << "Mauvais" << wrong;
        QTest::newRow("unknown account") << "gi_cx_personne"
                                         << "Bon-mot-2" << wrong;
        QTest::newRow("empty password") << "gi_cx_bon"
                                        << "" << wrong;
        QTest::newRow("quotes") << "gi_cx_bon' OR '1'='1"
                                << "' OR '1'='1" << wrong;
        QTest::newRow("4-byte characters") << "gi_cx_\U0001F600"
                                           << "mot\U0001F600" << wrong;
        QTest::newRow("10 000 characters") << QString(10000, 'a') << QString(10000, 'b') << wrong;
        QTest::newRow("disabled account")
            << "gi_cx_parti"
            << "Parti-mot-2"
            << "Connexion refusée : ce compte est désactivé. Adressez-vous à l'administrateur.";
        QTest::newRow("no name") << "  "
                                 << "x"
                                 << "Saisissez votre identifiant.";
    }
    void refused() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        TConnexion dialog;
        // On a cluster, the servers tried follow.
        const QString said = sign_in(dialog, user, password);
        QVERIFY2(said.startsWith(message), qPrintable(said));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.edt_nouveau->isHidden());
    }

    void signs_in() {
        TConnexion dialog;
        sign_in(dialog, "gi_cx_bon", "Bon-mot-2");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(modele.user(), std::string("gi_cx_bon"));
        QCOMPARE(modele.role(), std::string("saisie"));
    }

    // The server's own limit on wrong passwords: then even the right one is refused, and told why.
    void repeated_wrong_passwords_block_the_account() {
        make_account("gi_cx_bloque", "Bloque-mot-2");
        TConnexion dialog;
        for (int i = 0; i < 5; ++i)
            QVERIFY(sign_in(dialog, "gi_cx_bloque", "Faux").startsWith(wrong));
        QVERIFY(sign_in(dialog, "gi_cx_bloque", "Bloque-mot-2")
                    .startsWith("Connexion refusée : ce compte est bloqué"));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // A first password opens nothing: the dialog asks for the person's own, twice, then signs in with it. A
    // password of quotes, backslashes, 4-byte characters and 10 000 characters is kept exactly.
    void first_password_is_replaced() {
        make_account("gi_cx_nouveau", "Provisoire-1", "PASSWORD EXPIRE");
        TConnexion dialog;
        QVERIFY(sign_in(dialog, "gi_cx_nouveau", "Provisoire-1")
                    .startsWith("Votre mot de passe est provisoire : choisissez-en un nouveau."));
        QVERIFY(!dialog.edt_nouveau->isHidden());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        const QString own = "l'a\\\"b\U0001F600" + QString(10000, 'z');
        dialog.edt_nouveau->setText(own);
        dialog.edt_confirmation->setText(own + "x");
        dialog.btn_valider->click();
        QCOMPARE(dialog.lbl_message->text(),
                 QString("Les deux saisies du nouveau mot de passe diffèrent : tapez-le à nouveau."));
        dialog.edt_confirmation->setText(own);
        dialog.btn_valider->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(modele.user(), std::string("gi_cx_nouveau"));

        TConnexion again;
        QVERIFY(sign_in(again, "gi_cx_nouveau", "Provisoire-1").startsWith(wrong));
        sign_in(again, "gi_cx_nouveau", own);
        QCOMPARE(again.result(), int(QDialog::Accepted));
    }

    // The accounts screen, as an administrator uses it when someone arrives, changes job and leaves: the
    // first password shown once and replaced at the first sign-in; a name that is not an identifier refused.
    void accounts_screen_from_arrival_to_departure() {
        recorder();
        const SamplePerson& administrator = sample_person("administrateur");
        TConnexion as_administrator;
        sign_in(as_administrator, QString::fromStdString(administrator.name),
                QString::fromStdString(administrator.password));
        QCOMPARE(as_administrator.result(), int(QDialog::Accepted));

        Tf_comptes screen;
        screen.Init();
        QVERIFY(!screen.sg_comptes->findItems("admin", Qt::MatchExactly).isEmpty());

        screen.edt_nom->setText("x'@'%' IDENTIFIED BY 'y");
        screen.btn_creer->click();
        QVERIFY2(screen.lbl_message->text().startsWith("Identifiant refusé"),
                 qPrintable(screen.lbl_message->text()));
        QVERIFY(recorder().shown.isEmpty());

        screen.edt_nom->setText("gi.ecran");
        screen.cbo_role->setCurrentText("saisie");
        screen.btn_creer->click();
        QCOMPARE(screen.lbl_message->text(), QString());
        QCOMPARE(recorder().shown.size(), 1);
        const QString first = recorder().shown.takeFirst().section(" : ", 1).section('\n', 0, 0);
        QCOMPARE(first.size(), 16);
        const auto row = screen.sg_comptes->findItems("gi.ecran", Qt::MatchExactly);
        QCOMPARE(row.size(), 1);
        QCOMPARE(screen.sg_comptes->item(row.front()->row(), 1)->text(), QString("saisie"));

        screen.sg_comptes->selectRow(row.front()->row());
        screen.cbo_role->setCurrentText("facturation");
        screen.btn_role->click();
        QCOMPARE(admin().scalar("SELECT role FROM compte WHERE nom = 'gi.ecran'"),
                 std::string("facturation"));

        // On this workstation, the newcomer's first sign-in, then the administrator's again.
        TConnexion arriving;
        QVERIFY(sign_in(arriving, "gi.ecran", first)
                    .startsWith("Votre mot de passe est provisoire : choisissez-en un nouveau."));
        TConnexion back;
        sign_in(back, QString::fromStdString(administrator.name),
                QString::fromStdString(administrator.password));
        QCOMPARE(back.result(), int(QDialog::Accepted));

        recorder().answers.push_back(QMessageBox::Yes);
        screen.edt_nom->setText("gi.ecran");
        screen.btn_desactiver->click();
        QCOMPARE(recorder().dialogs.size(), std::size_t(1));
        QCOMPARE(screen.sg_comptes
                     ->item(screen.sg_comptes->findItems("gi.ecran", Qt::MatchExactly).front()->row(), 2)
                     ->text(),
                 QString("non"));
        TConnexion leaving;
        QVERIFY(
            sign_in(leaving, "gi.ecran", first).startsWith("Connexion refusée : ce compte est désactivé."));
        recorder().clear();
    }
};

GESTINTERV_GUI_TEST_MAIN(TestConnexion)
#include "test_connexion.moc"
