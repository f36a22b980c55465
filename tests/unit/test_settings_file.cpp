/*
 * Checks SettingsReader, which reads "name=value" lines for a fixed set of known names, keeps the
 * last value of each and collects warnings that name the file and line. It also checks
 * read_settings, which layers a system-wide file, the user's file and the environment, and
 * ConnectionSettings::from and load, which turn what was read into typed settings or throw a
 * DatabaseError carrying a French message. The held helper renders what a reader keeps so that one
 * string comparison covers a whole row.
 */
#include "connection_settings.h"
#include "errors.h"
#include "settings_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

// What a reader holds for the names it knows, "name=value" a line in the order given.
QString held(const SettingsReader& reader, const QStringList& names) {
    // Names the reader does not hold are left out, so a row whose every line is rejected expects
    // an empty text.
    QStringList lines;
    for (const QString& name : names)
        if (const Setting* setting = reader.find(name.toStdString()))
            lines << name + "=" + QString::fromStdString(setting->value);
    return lines.join('\n');
}

void write(const QString& path, const QByteArray& text) {
    QFile file(path);
    // QVERIFY in a void helper records the failure and returns only from the helper; the test
    // itself carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile destructor closes the file, so it is complete once write returns.
    file.write(text);
}

} // namespace

// The one reader of every settings file: what an office's files look like, once edited from a shared folder
// on Windows or by hand.
class TestSettingsFile : public QObject {
    Q_OBJECT

private slots:
    void lines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("warned"); // a part of each warning, in order

        // The expected text follows the order of the names passed to held, not the order of the
        // file's lines.
        QTest::newRow("plain") << QByteArray("host=db\nport=3307\n") << "host=db\nport=3307" << QStringList{};
        QTest::newRow("Windows line ends") << QByteArray("host=db\r\nport=3307\r\npassword=x\r\n")
                                           << "host=db\npassword=x\nport=3307" << QStringList{};
        QTest::newRow("byte order mark")
            << QByteArray("\xEF\xBB\xBFhost=bureau\nport=3307") << "host=bureau\nport=3307" << QStringList{};
        QTest::newRow("blanks around =") << QByteArray("  timeout = 30 \n\tpassword\t=\tx y\t\n")
                                         << "password=x y\ntimeout=30" << QStringList{};
        QTest::newRow("comments and blank lines")
            << QByteArray("# serveur\n\n   \n; ancien\nhost=db # pas un commentaire\n")
            << "host=db # pas un commentaire" << QStringList{};
        QTest::newRow("repeated name: the last")
            << QByteArray("host=a\nhost=b\n") << "host=b" << QStringList{};
        // Only the first "=" splits the line, so a value may hold more of them.
        QTest::newRow("value holding =")
            << QByteArray("password=a=b==\n") << "password=a=b==" << QStringList{};
        QTest::newRow("empty value") << QByteArray("password=\n") << "password=" << QStringList{};
        QTest::newRow("name in any case")
            << QByteArray("Password=x\nHOST=db\n") << "host=db\npassword=x" << QStringList{};
        QTest::newRow("unknown name, warned with its line")
            << QByteArray("host=db\npasword=x\nport=3307\n") << "host=db\nport=3307"
            << QStringList{"ligne 2 : paramètre « pasword » inconnu"};
        QTest::newRow("no =, warned without its text")
            << QByteArray("host=db\nmotdepasse secret\n=x\n") << "host=db"
            << QStringList{"ligne 2 : la ligne n'est pas de la forme", "ligne 3 : la ligne n'est pas"};
    }
    void lines() {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QFETCH(QStringList, warned);
        SettingsReader reader({"host", "password", "port", "timeout"});
        // The path is only used in the warnings' text.
        reader.read_text(text.toStdString(), "/bureau/connexion.conf");
        QCOMPARE(held(reader, {"host", "password", "port", "timeout"}), expected);
        // The number of warnings must match exactly, not just contain the expected ones.
        QCOMPARE(reader.warnings().size(), std::size_t(warned.size()));
        for (qsizetype i = 0; i < warned.size(); ++i) {
            const QString warning = QString::fromStdString(reader.warnings()[std::size_t(i)]);
            QVERIFY2(warning.contains(warned[i]) && warning.contains("/bureau/connexion.conf"),
                     qPrintable(warning));
            QVERIFY2(!warning.contains("secret"), qPrintable(warning));
        }
    }

    // The system-wide file, then the user's, then the environment, each over the one before; the system-wide
    // file, which everyone may read, gives no password.
    void order_of_the_sources() {
        QTemporaryDir dir;
        const QString system = dir.filePath("systeme.conf"), user = dir.filePath("connexion.conf");
        write(system, "host=srv-bureau\nport=3310\ndatabase=bureau\npassword=commun\ntimeout=20\n");
        write(user, "port=3311\npassword=perso\n");
        // The variable is set only around read_settings, which reads it there, and unset right
        // after so that it does not reach other tests.
        qputenv("GESTINTERV_DB_TIMEOUT", "45");
        const auto reader = read_settings(system.toStdString(), user.toStdString());
        qunsetenv("GESTINTERV_DB_TIMEOUT");
        const auto settings = ConnectionSettings::from(reader);
        QCOMPARE(settings.host, std::string("srv-bureau"));
        // The user's file overrides the port and password, while the host and database still come
        // from the system-wide file.
        QCOMPARE(settings.port, 3311);
        QCOMPARE(settings.database, std::string("bureau"));
        QCOMPARE(settings.password, std::optional<std::string>("perso"));
        QCOMPARE(settings.timeout, 45);
        QCOMPARE(reader.warnings().size(), std::size_t(1));
        QVERIFY(QString::fromStdString(reader.warnings()[0]).contains("systeme.conf, ligne 4"));

        // Neither file there: the built-in values.
        const auto none = ConnectionSettings::from(
            read_settings(dir.filePath("absent1").toStdString(), dir.filePath("absent2").toStdString()));
        // Missing files are not an error; every field keeps its default.
        QCOMPARE(none.host, ConnectionSettings().host);
        QVERIFY(!none.password);
    }

    // A value that cannot be read stops the reading with a French message naming it and its line; a file
    // that cannot be read says so (not that there is no password).
    void faults_are_named_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("port")
            << QByteArray("host=db\n\nport=33o6\r\n")
            << "Port de connexion invalide : « 33o6 ». À corriger dans le fichier %1, ligne 3.";
        QTest::newRow("timeout")
            << QByteArray("timeout = 0\n")
            << "Délai d'attente du serveur invalide : « 0 » (un nombre de secondes, de 1 à "
               "86400). À corriger dans le fichier %1, ligne 1.";
        QTest::newRow("host")
            << QByteArray("host=a,,b\n")
            << "Liste de serveurs invalide : « a,,b » (un nom vide ; séparez les serveurs par "
               "des virgules). À corriger dans le fichier %1, ligne 1.";
    }
    void faults_are_named() {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("connexion.conf");
        write(path, text);
        try {
            // The system-wide path does not exist, so only the user's file is read.
            ConnectionSettings::from(read_settings(dir.filePath("absent").toStdString(), path.toStdString()));
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            // %1 stands for the path of the user's file.
            QCOMPARE(QString::fromUtf8(e.what()), message.arg(path));
        }
    }

    void unreadable_file_is_said_so_data() {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << true << "c'est un dossier";
        QTest::newRow("no right to read") << false << "vous n'avez pas le droit de le lire";
    }
    void unreadable_file_is_said_so() {
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        // A process running as root can read a file without read permission, so this row cannot
        // fail as expected.
        if (!folder && ::geteuid() == 0) QSKIP("the administrator reads every file");
        QTemporaryDir dir;
        const QString path = dir.filePath("connexion.conf");
        if (folder) {
            QVERIFY(QDir(dir.path()).mkdir("connexion.conf"));
        } else {
            write(path, "password=x\n");
            // Only the owner's write permission is left, so the file cannot be read.
            QFile::setPermissions(path, QFileDevice::WriteOwner);
        }
        try {
            // load takes the one path and reports a file it cannot read, instead of going on
            // without a password.
            ConnectionSettings::load(path.toStdString());
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     "Le fichier de paramètres " + path + " ne peut pas être lu : " + reason + ".");
        }
    }
};

QTEST_APPLESS_MAIN(TestSettingsFile)
#include "test_settings_file.moc"
