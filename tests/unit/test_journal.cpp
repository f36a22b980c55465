/*
 * Starts the journal in a temporary folder and logs through Qt's categories to check what reaches
 * the file. That means the start line, the program's info messages, warnings but not info messages
 * from other categories, and rotation into a ".1" file once the size limit is passed. The file
 * must not be readable by group or others. journal_path is checked against XDG_STATE_HOME first,
 * then HOME.
 */
#include "journal.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

Q_LOGGING_CATEGORY(other_part, "autre.partie")

namespace {

QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The journal a support person asks for: the program's categories and every warning, in a file that stays
// small.
class TestJournal : public QObject {
    Q_OBJECT

private slots:
    void writes_the_program_s_categories_and_rotates() {
        QTemporaryDir dir;
        const QString path = dir.filePath("etat/gestinterv/journal.log");
        // The limit here is 2000; below, each file may reach 2100 but no more.
        start_journal(path, 2000);
        QVERIFY(read(path).contains("[gestinterv.demarrage] GESTINTERV"));
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());

        qCInfo(journal_connexion, "connecté à serveur-a:3306");
        qCWarning(other_part, "avertissement d'ailleurs");
        qCInfo(other_part, "bavardage d'ailleurs");
        const QString first = read(path);
        QVERIFY(first.contains("info [gestinterv.connexion] connecté à serveur-a:3306\n"));
        QVERIFY(first.contains("avertissement [autre.partie] avertissement d'ailleurs\n"));
        QVERIFY(!first.contains("bavardage"));

        // A hundred warnings from the program's own category force a rotation.
        for (int i = 0; i < 100; ++i)
            qCWarning(journal_serveur, "erreur n° %d", 1000 + i);
        QVERIFY(QFile::exists(path + ".1"));
        QVERIFY(QFile(path).size() <= 2100);
        QVERIFY(QFile(path + ".1").size() <= 2100);
        // The newest lines are kept.
        QVERIFY(read(path).contains("erreur n° 1099\n"));
    }

    void path_follows_the_state_folder() {
        qputenv("XDG_STATE_HOME", "/srv/etat");
        QCOMPARE(journal_path(), QString("/srv/etat/gestinterv/journal.log"));
        qunsetenv("XDG_STATE_HOME");
        qputenv("HOME", "/home/agnes");
        QCOMPARE(journal_path(), QString("/home/agnes/.local/state/gestinterv/journal.log"));
    }
};

QTEST_APPLESS_MAIN(TestJournal)
#include "test_journal.moc"
