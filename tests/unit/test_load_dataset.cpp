/*
 * Exercises TLoadDataSet, the in-memory result set. LoadDataSet copies each record of a
 * MemoryDataSet, and rows are then walked by a cursor counted from 1 through Read, Top, Position
 * and EndOf, with Get reading the current row. Rows are changed through AjouterDesLignes,
 * ModifierDesLignes and SupprimerUneLigne. Rows are shared TRow handles, so a change made through
 * one dataset shows in every dataset holding the row, and a row outlives its dataset. Conversion
 * and SumColumn read numbers by the regional settings, which initTestCase sets to comma decimals.
 */
#include "errors.h"
#include "load_dataset.h"
#include "memory_dataset.h"
#include "regional_settings.h"

#include <QTest>

namespace {

// Rows keyed "k" and "v", with the given values of "v" and k = 1, 2, ...
MemoryDataSet source(const std::vector<std::string>& values) {
    std::vector<MemoryDataSet::Record> records;
    for (std::size_t i = 0; i < values.size(); ++i)
        records.push_back({std::to_string(i + 1), values[i]});
    return MemoryDataSet({"k", "v"}, records);
}

std::unique_ptr<TLoadDataSet> loaded(const std::vector<std::string>& values) {
    // The source dies when this returns, so every test built on it also checks that the loaded
    // rows need no source.
    auto data = source(values);
    auto dataset = std::make_unique<TLoadDataSet>();
    dataset->LoadDataSet(data);
    return dataset;
}

std::vector<std::string> column_v(TLoadDataSet& dataset) {
    return dataset.Column("v");
}

} // namespace

class TestLoadDataSet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Comma decimals and a thousands separator that is neither a blank nor a full stop.
        set_regional({",", "'", "dd/MM/yyyy", "HH:mm:ss", "fr_FR"});
    }

    void load_copies_every_record() {
        MemoryDataSet data({"a", "b", "a"}, {{"1", std::nullopt, "3"}, {"4", "5", "6"}});
        TLoadDataSet dataset;
        dataset.LoadDataSet(data);
        // MemoryDataSet counts its opens and closes: loading uses the source once and closes it.
        QCOMPARE(data.opened, 1);
        QCOMPARE(data.closed, 1);
        QCOMPARE(dataset.Count(), 2);
        // Loading leaves the cursor on row 1; Read then returns that row and makes it the one Get
        // reads.
        QCOMPARE(dataset.cursor(), 1);
        auto first = dataset.Read();
        // Repeated name: the first field's position, the last field's value; NULL is the empty text.
        QCOMPARE(first->GetCount(), 2);
        QCOMPARE(first->Key(0), std::string("a"));
        QCOMPARE(first->ObtenirValeur(0), std::string("3"));
        QCOMPARE(first->ObtenirValeur("b"), std::string());
        QCOMPARE(dataset.Get("a"), std::string("3"));
    }

    // Rows of a long result share blocks of storage: a row kept after its dataset is gone, a row changed in
    // place and a row too long for a block all keep their values, and their neighbours keep theirs.
    void rows_share_storage_safely() {
        std::vector<std::string> values;
        for (int i = 0; i < 3000; ++i)
            values.push_back(i == 1500 ? std::string(40000, 'x') : "valeur " + std::to_string(i));
        auto dataset = loaded(values);
        QVERIFY(dataset->Position(1000));
        // Position(1000) followed by three Reads gives rows 1000 to 1002. v counts from 0 and k
        // from 1, hence "valeur 999" in row 1000.
        TRow kept = dataset->Read();
        TRow changed = dataset->Read();
        TRow next = dataset->Read();
        changed->AjoutElement("v", "une valeur bien plus longue que celle qu'elle remplace");
        changed->AjoutElement("ajoutée", "oui");
        // This copy by value is taken after both changes and must keep the longer text.
        TTableauAssociatif copy = *changed;
        dataset->Position(1501);
        TRow long_row = dataset->Read();
        // Only the TRow handles remain after this, and each must still read its own values.
        dataset.reset();
        QCOMPARE(kept->ObtenirValeur("v"), std::string("valeur 999"));
        QCOMPARE(kept->GetCount(), 2);
        QCOMPARE(next->ObtenirValeur("v"), std::string("valeur 1001"));
        QCOMPARE(changed->ObtenirValeur("k"), std::string("1001"));
        QCOMPARE(changed->ObtenirValeur("ajoutée"), std::string("oui"));
        QCOMPARE(copy.ObtenirValeur("v"),
                 std::string("une valeur bien plus longue que celle qu'elle remplace"));
        QCOMPARE(long_row->ObtenirValeur("v"), values[1500]);
    }

    void empty_load() {
        auto dataset = loaded({});
        QCOMPARE(dataset->Count(), 0);
        QVERIFY(dataset->EndOf());
        QVERIFY(!dataset->Top());
        QVERIFY(!dataset->Read());
        QVERIFY(dataset->Column("v").empty());
        QCOMPARE(dataset->SumColumn("v"), 0.0);
        QCOMPARE(dataset->SumColumn(0), 0.0);
        QCOMPARE(dataset->Get("v"), std::string());
    }

    void reload_replaces_content() {
        auto dataset = loaded({"a", "b", "c"});
        auto data = source({"x"});
        // A second load drops the three rows before copying rather than appending to them.
        dataset->LoadDataSet(data);
        QCOMPARE(dataset->Count(), 1);
        QCOMPARE(column_v(*dataset), std::vector<std::string>{"x"});
    }

    void cursor_moves() {
        auto dataset = loaded({"a", "b"});
        QVERIFY(dataset->Position(2));
        QCOMPARE(dataset->Read()->ObtenirValeur("v"), std::string("b"));
        QVERIFY(!dataset->Read());
        QCOMPARE(dataset->Get("v"), std::string("b")); // a failed Read changes nothing
        // Positions run from 1 to Count; 3 is past two rows and is refused.
        QVERIFY(!dataset->Position(3));
        QVERIFY(dataset->Top());
        QCOMPARE(dataset->cursor(), 1);
    }

    void search_by_value() {
        auto dataset = loaded({"x", "y", "z", "y", "z"});
        QVERIFY(dataset->Position("v", "z"));
        // A found row is left at the cursor and made current, so Get and the next Read both give
        // row 3, the first "z"; the later "z" at row 5 is not reached.
        QCOMPARE(dataset->cursor(), 3);
        QCOMPARE(dataset->Get("k"), std::string("3"));
        QCOMPARE(dataset->Read()->ObtenirValeur("k"), std::string("3"));

        QVERIFY(!dataset->Position("v", "Z")); // letter case counts
        // A failed search runs to the end, leaving the last row current.
        QVERIFY(dataset->EndOf());
        QCOMPARE(dataset->Get("k"), std::string("5"));
    }

    void search_on_a_column_the_first_row_lacks() {
        auto dataset = loaded({"x", "y"});
        dataset->AjouterDesLignes(std::vector<std::string>{"autre", "w"});
        // The search stops at row 1, which has no "autre", so the matching third row is never
        // seen. The cursor ends just past row 1, and Get still reads that row.
        QVERIFY(!dataset->Position("autre", "w"));
        QCOMPARE(dataset->cursor(), 2);
        QCOMPARE(dataset->Get("k"), std::string("1"));

        TLoadDataSet empty;
        QVERIFY(!empty.Position("v", "x"));
        QCOMPARE(empty.cursor(), 1);
    }

    void column_and_sums() {
        auto dataset = loaded({"1,5", "2,25", "abc", ""});
        dataset->AjouterDesLignes(std::vector<std::string>{"k", "5"}); // no "v": counts as empty
        // Column gives one value per row, with an empty text where the row lacks the key, and
        // leaves the cursor at the end.
        QCOMPARE(dataset->Column("v"), (std::vector<std::string>{"1,5", "2,25", "abc", "", ""}));
        QVERIFY(dataset->EndOf());
        // Texts that are not numbers add nothing: 1,5 + 2,25 = 3.75.
        QCOMPARE(dataset->SumColumn("v"), 3.75);
        // Index 0 is k in every row and is the appended row's only element: 1 + 2 + 3 + 4 + 5 =
        // 15.
        QCOMPARE(dataset->SumColumn(0), 15.0);
        QVERIFY_THROWS_EXCEPTION(ListIndexError, dataset->SumColumn(1)); // the last row has one element
        QCOMPARE(dataset->Count(), 5);
    }

    void appended_rows_are_shared() {
        auto a = loaded({"a1"});
        auto b = loaded({"b1", "b2"});
        a->Read();
        // Appending reads b to its end, so b's cursor goes to 3, and it leaves a's cursor and
        // current row as they were.
        a->AjouterDesLignes(*b);
        QCOMPARE(a->Count(), 3);
        QCOMPARE(a->cursor(), 2);
        QCOMPARE(a->Get("v"), std::string("a1"));
        QCOMPARE(b->cursor(), 3);
        b->Position(1);
        // The row changed through b is the very row a holds, not a copy of it.
        b->Read()->AjoutElement("v", "changé");
        QCOMPARE(column_v(*a), (std::vector<std::string>{"a1", "changé", "b2"}));
        // A row outlives the dataset it came from while another one holds it.
        b.reset();
        QCOMPARE(column_v(*a), (std::vector<std::string>{"a1", "changé", "b2"}));

        TTableauAssociatif own;
        own.AjoutElement("v", "copie");
        // A TTableauAssociatif is copied in, so later changes to own stay out of a.
        a->AjouterDesLignes(own);
        own.AjoutElement("v", "modifiée");
        QCOMPARE(column_v(*a).back(), std::string("copie"));
    }

    void append_self() {
        auto a = loaded({"x", "y"});
        // Only the two rows a held before the call are appended; the rows it adds are not read
        // again.
        a->AjouterDesLignes(*a);
        QCOMPARE(column_v(*a), (std::vector<std::string>{"x", "y", "x", "y"}));
    }

    void pairs_data() {
        QTest::addColumn<QStringList>("pairs");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("three pairs") << QStringList{"a", "x", "b", "y", "c", "z"}
                                     << QStringList{"a", "b", "c"} << QStringList{"x", "y", "z"};
        // A lone last key without a value is dropped.
        QTest::newRow("odd count") << QStringList{"a", "x", "b", "y", "c"} << QStringList{"a", "b"}
                                   << QStringList{"x", "y"};
        // A key that reads as an integer names a position instead: "0" sets the value of element
        // 0, so a becomes z and no key is added.
        QTest::newRow("integer key sets a position")
            << QStringList{"a", "x", "0", "z"} << QStringList{"a"} << QStringList{"z"};
        // "$1" reads as hexadecimal 1 and replaces b's value.
        QTest::newRow("hexadecimal key")
            << QStringList{"a", "x", "b", "y", "$1", "z"} << QStringList{"a", "b"} << QStringList{"x", "z"};
        QTest::newRow("blanks then sign")
            << QStringList{"a", "x", " +0", "z"} << QStringList{"a"} << QStringList{"z"};
        // "1a" and "0 " are not whole integers, so they stay keys.
        QTest::newRow("not an integer")
            << QStringList{"1a", "x", "0 ", "y"} << QStringList{"1a", "0 "} << QStringList{"x", "y"};
        QTest::newRow("empty") << QStringList{} << QStringList{} << QStringList{};
    }
    void pairs() {
        QFETCH(QStringList, pairs);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, values);
        TLoadDataSet dataset;
        std::vector<std::string> texts;
        for (const auto& p : pairs)
            texts.push_back(p.toStdString());
        dataset.AjouterDesLignes(texts);
        QCOMPARE(dataset.Count(), 1);
        dataset.Top();
        auto row = dataset.Read();
        QCOMPARE(row->GetCount(), keys.size());
        for (int i = 0; i < keys.size(); ++i) {
            QCOMPARE(QString::fromStdString(row->Key(i)), keys[i]);
            QCOMPARE(QString::fromStdString(row->ObtenirValeur(i)), values[i]);
        }
    }

    void pairs_with_unfilled_position() {
        TLoadDataSet dataset;
        // A position past the row's elements throws, both on an empty row and at 1 when only
        // element 0 exists; the failed row is not added.
        QVERIFY_THROWS_EXCEPTION(ListIndexError,
                                 dataset.AjouterDesLignes(std::vector<std::string>{"0", "z"}));
        QVERIFY_THROWS_EXCEPTION(ListIndexError,
                                 dataset.AjouterDesLignes(std::vector<std::string>{"a", "x", "1", "z"}));
        QCOMPARE(dataset.Count(), 0);
    }

    void replace_rows() {
        auto dataset = loaded({"a", "b", "c"});
        auto edit = loaded({"x", "y"});
        // Replacement starts at row 3 and stops at the last row. Only x fits, so y stays unread in
        // edit (cursor 2), the count stays 3 and the cursor ends on row 3.
        dataset->ModifierDesLignes(3, *edit);
        QCOMPARE(dataset->Count(), 3);
        QCOMPARE(dataset->cursor(), 3);
        QCOMPARE(column_v(*dataset), (std::vector<std::string>{"a", "b", "x"}));
        QCOMPARE(edit->cursor(), 2);

        auto more = loaded({"p", "q"});
        dataset->ModifierDesLignes(1, *more);
        QCOMPARE(column_v(*dataset), (std::vector<std::string>{"p", "q", "x"}));
    }

    void delete_row_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("current");
        QTest::newRow("first") << 1 << QStringList{"b", "c"} << "c";
        QTest::newRow("middle") << 2 << QStringList{"a", "c"} << "c";
        QTest::newRow("last") << 3 << QStringList{"a", "b"} << "a";
    }
    void delete_row() {
        QFETCH(int, position);
        QFETCH(QStringList, left);
        QFETCH(QString, current);
        auto dataset = loaded({"a", "b", "c"});
        dataset->Read(); // current row "a"
        // Each case ends with the cursor past the end; which row Get then reads depends on the
        // deleted position, as the data rows give.
        dataset->SupprimerUneLigne(position);
        QCOMPARE(dataset->Count(), 2);
        QVERIFY(dataset->EndOf());
        QCOMPARE(QString::fromStdString(dataset->Get("v")), current);
        auto values = column_v(*dataset);
        QCOMPARE(QString::fromStdString(values[0]), left[0]);
        QCOMPARE(QString::fromStdString(values[1]), left[1]);
    }

    void delete_outside_the_rows() {
        auto dataset = loaded({"a"});
        // Positions run from 1 to Count, so 2 and 0 throw and leave the row in place.
        QVERIFY_THROWS_EXCEPTION(ListIndexError, dataset->SupprimerUneLigne(2));
        QVERIFY_THROWS_EXCEPTION(ListIndexError, dataset->SupprimerUneLigne(0));
        QCOMPARE(dataset->Count(), 1);
    }

    void conversion_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "12,50" << 12.5;
        // Under the comma settings, a full stop, a trailing blank, the thousands separator, a
        // second comma or an exponent without digits make the text invalid. An invalid text reads
        // as 0, not as an error.
        QTest::newRow("full stop") << "12.50" << 0.0;
        // Exponents are read with either letter case and a signed power.
        QTest::newRow("exponent") << "1e2" << 100.0;
        QTest::newRow("exponent with sign") << "-2,5E-1" << -0.25;
        QTest::newRow("leading blank") << " 7" << 7.0;
        QTest::newRow("leading tab and sign") << "\t+7" << 7.0;
        QTest::newRow("trailing blank") << "7 " << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("thousands separator") << "1'000" << 0.0;
        QTest::newRow("two decimal separators") << "1,2,3" << 0.0;
        QTest::newRow("no digit") << "," << 0.0;
        QTest::newRow("leading comma") << ",5" << 0.5;
        QTest::newRow("exponent without digits") << "1e" << 0.0;
        QTest::newRow("letters") << "douze" << 0.0;
    }
    void conversion() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(Conversion(text.toStdString()), value);
    }

    void conversion_with_full_stop_decimals() {
        auto saved = regional();
        set_regional({".", ",", "M/d/yy", "h:mm:ss AP", "en_US"});
        QCOMPARE(Conversion("12.5"), 12.5);
        QCOMPARE(Conversion("1,000"), 0.0);
        QCOMPARE(Conversion("12,5"), 0.0);
        // Restored so the comma settings from initTestCase hold again.
        set_regional(saved);
    }
};

QTEST_APPLESS_MAIN(TestLoadDataSet)
#include "test_load_dataset.moc"
