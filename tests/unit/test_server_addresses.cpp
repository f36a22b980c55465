/*
 * Checks server_addresses, which splits the host setting at commas into host and port pairs with a
 * default port, and ConnectionSettings::tls_required. Malformed lists must throw a DatabaseError
 * whose message contains "invalide".
 */
#include "connection_settings.h"
#include "errors.h"

#include <QTest>

// The `host` setting names one server or the nodes of a cluster.
class TestServerAddresses : public QObject {
    Q_OBJECT

private slots:
    void lists_data() {
        QTest::addColumn<QString>("hosts");
        QTest::addColumn<QString>("expected"); // host|port, one server a line

        QTest::newRow("one name") << "db.bureau.local"
                                  << "db.bureau.local|3306";
        QTest::newRow("name and port") << "127.0.0.1:3307"
                                       << "127.0.0.1|3307";
        // Blanks around each entry are trimmed, and an entry without a port takes the default.
        QTest::newRow("three nodes, blanks around") << "127.0.0.1:3306, 127.0.0.1:3307 ,noeud3"
                                                    << "127.0.0.1|3306\n127.0.0.1|3307\nnoeud3|3306";
        // An unbracketed IPv6 address is taken whole as the host; a port can follow only a
        // bracketed one.
        QTest::newRow("bare IPv6") << "::1"
                                   << "::1|3306";
        // The brackets are removed from the host that is returned.
        QTest::newRow("bracketed IPv6 with port") << "[fd00::5]:3310,[::1]"
                                                  << "fd00::5|3310\n::1|3306";
    }
    void lists() {
        QFETCH(QString, hosts);
        QFETCH(QString, expected);
        QStringList read;
        // The second argument is the port used when an entry gives none.
        for (const auto& server : server_addresses(hosts.toStdString(), 3306))
            read << QString::fromStdString(server.host) + "|" + QString::number(server.port);
        // The pairs are joined into one text so that the whole list, with its order, is compared
        // at once.
        QCOMPARE(read.join('\n'), expected);
    }

    void malformed_data() {
        QTest::addColumn<QString>("hosts");
        QTest::newRow("empty") << "";
        QTest::newRow("empty entry") << "127.0.0.1:3306,,127.0.0.1:3307";
        QTest::newRow("trailing comma") << "127.0.0.1:3306,";
        QTest::newRow("port not a number") << "127.0.0.1:trois";
        // A port above 65535 is refused.
        QTest::newRow("port out of range") << "127.0.0.1:70000";
        QTest::newRow("no name") << ":3307";
        QTest::newRow("unclosed bracket") << "[::1:3307";
        QTest::newRow("text after bracket") << "[::1]3307";
    }
    void malformed() {
        QFETCH(QString, hosts);
        try {
            server_addresses(hosts.toStdString(), 3306);
            // Reached only when no exception was thrown.
            QFAIL("accepted");
        } catch (const DatabaseError& e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.contains("invalide"), e.what());
        }
    }

    // Encryption is required as soon as one node is on another machine.
    void encryption_follows_every_node_data() {
        QTest::addColumn<QString>("hosts");
        QTest::addColumn<bool>("required");
        QTest::newRow("all on loopback") << "127.0.0.1:3306,localhost:3307,[::1]:3308" << false;
        QTest::newRow("one elsewhere") << "127.0.0.1:3306,192.168.1.20:3306" << true;
    }
    void encryption_follows_every_node() {
        QFETCH(QString, hosts);
        QFETCH(bool, required);
        // All other fields keep their defaults; only the host list decides here.
        ConnectionSettings settings;
        settings.host = hosts.toStdString();
        QCOMPARE(settings.tls_required(), required);
    }
};

QTEST_APPLESS_MAIN(TestServerAddresses)
#include "test_server_addresses.moc"
