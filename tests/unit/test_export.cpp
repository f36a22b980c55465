/*
 * Checks the CSV export: how one field is quoted, and how CsvWriter turns numbers and dates from
 * the machine's regional forms into French ones. It checks that write_csv_file writes a file a
 * spreadsheet reads back unchanged, and that a cancelled or failing export leaves nothing behind.
 * It also checks how an export's file name is suggested. The walk helper turns a table of strings
 * into the RowWalk that write_csv_file pulls rows from. init resets the French settings before
 * each test.
 */
#include "csv_export.h"
#include "document_readers.h"
#include "file_write.h"
#include "regional_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The walk keeps a reference to rows, so the table must outlive it. A visitor returning false
// stops the walk and makes it return false.
RowWalk walk(const Rows& rows) {
    return [&rows](const auto& visit) {
        for (const auto& row : rows) {
            // Each row is passed as views on its strings, which are valid only during the visit.
            std::vector<std::string_view> values(row.begin(), row.end());
            if (!visit(values)) return false;
        }
        return true;
    };
}

QStringList qt(const std::vector<std::string>& texts) {
    QStringList list;
    for (const auto& text : texts)
        list << QString::fromStdString(text);
    return list;
}

// An unreadable file reads as empty.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // Runs before every test, undoing the English settings that one test sets.
    void init() { set_regional(RegionalSettings::french()); }

    // With ';' as separator, a field is quoted only for ';', a quote, LF or CR, and any quotes
    // inside are doubled. A comma and non-ASCII text go through as they are.
    void fields_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Lyon"
                               << "Lyon";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("separator") << "a;b"
                                   << "\"a;b\"";
        QTest::newRow("quotes doubled") << "dit \"non\""
                                        << "\"dit \"\"non\"\"\"";
        QTest::newRow("line feed") << "ligne\nsuite"
                                   << "\"ligne\nsuite\"";
        QTest::newRow("carriage return") << "a\rb"
                                         << "\"a\rb\"";
        QTest::newRow("comma and emoji untouched") << "1,5 🔥 é"
                                                   << "1,5 🔥 é";
    }
    void fields() {
        QFETCH(QString, value);
        // QTEST compares the result with the row's 'field' column.
        QTEST(QString::fromStdString(CsvWriter::field(value.toStdString())), "field");
    }

    // Values come in the regional forms of the machine; the file has the French ones.
    void numbers_and_dates_in_french_forms() {
        // Starting from the French settings keeps every other setting, so only the decimal,
        // thousand and date forms differ.
        RegionalSettings english = RegionalSettings::french();
        english.decimal_separator = ".";
        english.thousand_separator = ",";
        english.short_date_format = "MM/dd/yyyy";
        set_regional(english);
        CsvWriter writer({"n°", "tarif", "le", "mêlée", "note"});
        const Rows rows = {{"00123", "3.5", "12/31/2015", "12/31/2015", "1.5"},
                           {"7", "-10", "01/02/2016", "2.5", "1.5 h"},
                           {"", "", "", "", ""}};
        // Every row is surveyed before head and record are called.
        for (const auto& row : rows)
            writer.survey({row.begin(), row.end()});
        // The header starts with a byte order mark and, like every line, ends with CR LF.
        QCOMPARE(QString::fromStdString(writer.head()), QString("\uFEFFn°;tarif;le;mêlée;note\r\n"));
        // In tarif, 3.5 becomes 3,5, and in le, 12/31/2015 becomes 31/12/2015. mêlée, which mixes
        // a date and a number, and note, which holds '1.5 h', keep their texts as typed. 00123
        // keeps its zeros, and the empty row gives bare separators.
        const char* expected[] = {"00123;3,5;31/12/2015;12/31/2015;1.5\r\n", "7;-10;02/01/2016;2.5;1.5 h\r\n",
                                  ";;;;\r\n"};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QString::fromStdString(writer.record({rows[i].begin(), rows[i].end()})),
                     QString(expected[i]));
    }

    // A spreadsheet user reads back exactly the texts of the list, whatever they hold.
    void hostile_texts_read_back_identically() {
        // The titles are hostile too, holding the separator and quotes.
        const std::vector<std::string> titles = {"n°", "client; \"nom\"", "montant"};
        const std::vector<std::string> hostile = {"Dupont; Fils",
                                                  "Le \"Bon\" Coin",
                                                  "ligne 1\nligne 2",
                                                  "fin\r\nde ligne",
                                                  "\"",
                                                  ";",
                                                  "  espaces  ",
                                                  "🔧🏠 Chauffage",
                                                  "",
                                                  "=SOMME(A1)"};
        Rows rows;
        // Enough rows for the file to be written in several pieces.
        for (int i = 0; i < 3000; ++i)
            rows.push_back({std::to_string(i), hostile[i % hostile.size()], std::to_string(i % 97) + ",25"});
        const QString path = dir.filePath("hostile.csv");
        // The progress callback never cancels.
        QVERIFY(write_csv_file(path, titles, int(rows.size()), walk(rows), [](int, int) { return true; }));

        // The file opens with the UTF-8 byte order mark.
        QVERIFY(contents(path).startsWith("\xEF\xBB\xBF"));
        const auto records = csv_records(path);
        // There is one record more than there are rows, for the title line.
        QCOMPARE(records.size(), rows.size() + 1);
        QCOMPARE(records[0], qt(titles));
        for (std::size_t i = 0; i < rows.size(); ++i)
            QCOMPARE(records[i + 1], qt(rows[i]));
    }

    // With 10 rows the callback is told 20 steps in all. The row names place step 3 during the
    // reading and step 12 during the writing, and step 20 is the very last one.
    void cancelled_export_leaves_no_file_data() {
        QTest::addColumn<int>("cancel_at");
        QTest::addColumn<bool>("file_existed");
        QTest::newRow("while reading the rows") << 3 << false;
        QTest::newRow("while writing") << 12 << false;
        QTest::newRow("last step") << 20 << false;
        QTest::newRow("over an older export") << 15 << true;
    }
    void cancelled_export_leaves_no_file() {
        QFETCH(int, cancel_at);
        QFETCH(bool, file_existed);
        Rows rows;
        for (int i = 0; i < 10; ++i)
            rows.push_back({std::to_string(i), "x"});
        // Each case writes its own file name, because the temporary folder is shared by all the
        // tests.
        const QString path = dir.filePath(QString("cancelled-%1.csv").arg(cancel_at));
        if (file_existed) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("ancien export");
        }
        int last = 0, steps = 0;
        // The callback accepts steps below cancel_at and refuses cancel_at itself, so the export
        // returns false.
        QVERIFY(!write_csv_file(path, {"n°", "texte"}, 10, walk(rows), [&](int done, int total) {
            last = done;
            steps = total;
            return done < cancel_at;
        }));
        // The refused step is the last one reported, and the total stays 20.
        QCOMPARE(last, cancel_at);
        QCOMPARE(steps, 20);
        // Cancelling leaves either no file or the older export with its old bytes.
        QCOMPARE(QFile::exists(path), file_existed);
        if (file_existed) QCOMPARE(contents(path), QByteArray("ancien export"));
        // Nothing of the temporary file stays beside it either.
        QCOMPARE(QDir(dir.path()).entryList({"cancelled-*"}, QDir::Files).size(), file_existed ? 1 : 0);
    }

    void unwritable_place_is_told_in_french() {
        const Rows rows = {{"1"}};
        // The folder 'absent' is never created, so the write must fail.
        const QString path = dir.filePath("absent/liste.csv");
        try {
            write_csv_file(path, {"n°"}, 1, walk(rows), [](int, int) { return true; });
            // Reached only when no FileWriteError was thrown.
            QFAIL("no error");
        } catch (const FileWriteError& error) {
            // The message quotes the whole path.
            QCOMPARE(QString::fromUtf8(error.what()), "Le fichier « " + path +
                                                          " » n'a pas pu être écrit : le dossier n'existe "
                                                          "pas ou vous n'avez pas le droit d'y écrire.");
        }
    }

    void suggested_names() {
        QCOMPARE(QFileInfo(suggested_export_path("Liste des interventions", "csv")).fileName(),
                 QString("Liste des interventions.csv"));
        // '/', ':' and '"' each become '-', so 'contrats 2015/2016 : "A"' gives 'contrats
        // 2015-2016 - -A-'.
        QCOMPARE(QFileInfo(suggested_export_path("contrats 2015/2016 : \"A\"", "csv")).fileName(),
                 QString("contrats 2015-2016 - -A-.csv"));
        // A blank title falls back to 'liste'.
        QCOMPARE(QFileInfo(suggested_export_path("  ", "csv")).fileName(), QString("liste.csv"));
        QCOMPARE(with_suffix("/tmp/export", "csv"), QString("/tmp/export.csv"));
        // A path that already has a suffix keeps it, and an empty path stays empty.
        QCOMPARE(with_suffix("/tmp/export.txt", "csv"), QString("/tmp/export.txt"));
        QCOMPARE(with_suffix("", "csv"), QString());
    }
};

// QTEST_GUILESS_MAIN creates a core application without GUI, which is enough for writing files.
QTEST_GUILESS_MAIN(TestExport)
#include "test_export.moc"
