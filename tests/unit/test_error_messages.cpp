/*
 * Feeds error codes and English texts, numbered as in the MySQL headers, to french_message and
 * checks the French sentence each code leads to. Each case checks the start of the message and
 * checks that the server's own words are absent. A code with no known sentence gives a generic one
 * with its number. The procedures' own refusals, raised with SIGNAL, come back as written.
 */
#include "error_messages.h"

#include <QTest>
#include <errmsg.h>
#include <mysqld_error.h>

// What the server and the client library say (in English) reaches the user in French, the server's words
// kept for the journal only.
class TestErrorMessages : public QObject {
    Q_OBJECT

private slots:
    void french_only_data() {
        QTest::addColumn<unsigned>("code");
        QTest::addColumn<QString>("server_text");
        QTest::addColumn<QString>("start");

        // Two server codes, a full table and a full disk, lead to the same sentence.
        QTest::newRow("full disk") << unsigned(ER_RECORD_FILE_FULL) << "The table 'ligne_facture' is full"
                                   << "Le disque du serveur de base de données est plein";
        QTest::newRow("disk full") << unsigned(ER_DISK_FULL) << "Disk full (./ibdata1); waiting for someone"
                                   << "Le disque du serveur de base de données est plein";
        // CR_ codes come from the client library and ER_ codes from the server, and both kinds are
        // mapped.
        QTest::newRow("cut while opening the session")
            << unsigned(CR_SERVER_HANDSHAKE_ERR) << "Lost connection to server at 'handshake'"
            << "Le serveur de base de données a répondu puis coupé la connexion";
        QTest::newRow("wrong password") << unsigned(ER_ACCESS_DENIED_ERROR)
                                        << "Access denied for user 'appli'@'localhost' (using password: YES)"
                                        << "Identifiant ou mot de passe incorrect.";
        QTest::newRow("disabled account") << unsigned(ER_ACCOUNT_HAS_BEEN_LOCKED)
                                          << "Access denied for user 'marc'@'10.0.0.2'. Account is locked."
                                          << "Connexion refusée : ce compte est désactivé.";
        QTest::newRow("too many wrong passwords")
            << unsigned(ER_USER_IS_BLOCKED)
            << "User is blocked because of too many credential errors; unblock with 'FLUSH PRIVILEGES'"
            << "Connexion refusée : ce compte est bloqué après trop de mots de passe erronés.";
        QTest::newRow("no right") << unsigned(ER_PROCACCESS_DENIED_ERROR)
                                  << "execute command denied to user 'appli'@'%' for routine 'b.priv_x'"
                                  << "Opération refusée : votre rôle ne le permet pas.";
        QTest::newRow("database too old")
            << unsigned(ER_SP_DOES_NOT_EXIST) << "PROCEDURE b.sp_x does not exist"
            << "La base de données n'est pas à jour";
        QTest::newRow("certificate") << unsigned(CR_SSL_CONNECTION_ERROR)
                                     << "SSL connection error: unknown CA"
                                     << "La connexion chiffrée au serveur de base de données a échoué";
        // 1234 has no sentence of its own, so its number appears in the generic message.
        QTest::newRow("any other") << 1234u << "Something unexpected"
                                   << "Erreur n° 1234 du serveur de base de données";
        QTest::newRow("lost") << unsigned(CR_SERVER_LOST) << "Lost connection to server during query"
                              << "La connexion au serveur de base de données a été perdue";
    }
    void french_only() {
        QFETCH(unsigned, code);
        QFETCH(QString, server_text);
        QFETCH(QString, start);
        // fromStdString reads the returned bytes as UTF-8, so the accented French compares as
        // written.
        const QString message = QString::fromStdString(french_message(code, server_text.toStdString()));
        // On failure, the actual message is printed.
        QVERIFY2(message.startsWith(start), qPrintable(message));
        // Searching for the first 12 characters, such as 'Access denie', catches the English text
        // whether it is copied whole or only its opening.
        QVERIFY2(!message.contains(server_text.left(12)), qPrintable(message));
    }

    // The procedures' refusals are written for the user: they pass unchanged.
    void refusals_pass_unchanged() {
        // ER_SIGNAL_EXCEPTION carries text written for the user, so it is returned byte for byte.
        QCOMPARE(french_message(ER_SIGNAL_EXCEPTION, "Le numéro existe déjà"),
                 std::string("Le numéro existe déjà"));
    }
};

QTEST_APPLESS_MAIN(TestErrorMessages)
#include "test_error_messages.moc"
