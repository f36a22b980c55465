/*
 * Checks TTableauAssociatif, an ordered row of key and value pairs looked up by key or by
 * position. Adding an existing key replaces its value in place, a position outside the row throws
 * ListIndexError and leaves the row as it was, and rows built on one shared key list copy it
 * before changing it.
 */
#include "errors.h"
#include "tableau_associatif.h"

#include <QTest>

class TestTableauAssociatif : public QObject {
    Q_OBJECT

private slots:
    void empty_row() {
        TTableauAssociatif row;
        QCOMPARE(row.GetCount(), 0);
        QVERIFY(!row.RechercheElem("a"));
        // A missing key gives an empty string, while a position out of range throws.
        QCOMPARE(row.ObtenirValeur("a"), std::string());
        QVERIFY_THROWS_EXCEPTION(ListIndexError, row.ObtenirValeur(0));
        try {
            row.ObtenirValeur(0);
        } catch (const ListIndexError& e) {
            // The message carries the position that was asked for.
            QCOMPARE(std::string(e.what()), std::string("List index (0) out of bounds"));
        }
    }

    void update_keeps_position() {
        TTableauAssociatif row;
        row.AjoutElement("a", "1");
        row.AjoutElement("b", "2");
        row.AjoutElement("c", "3");
        // The existing key keeps its place: the count stays 3 and "b" is still at position 1.
        row.AjoutElement("b", "deux");
        QCOMPARE(row.GetCount(), 3);
        QCOMPARE(row.Key(1), std::string("b"));
        QCOMPARE(row.ObtenirValeur(1), std::string("deux"));
        QCOMPARE(row.ObtenirValeur(2), std::string("3"));
        // A longer and then a shorter value in the middle leave the neighbours intact.
        row.AjoutElement(1, "une valeur bien plus longue");
        row.AjoutElement(0, "");
        QCOMPARE(row.ObtenirValeur("a"), std::string());
        QCOMPARE(row.ObtenirValeur("b"), std::string("une valeur bien plus longue"));
        QCOMPARE(row.ObtenirValeur("c"), std::string("3"));
    }

    void keys_are_exact() {
        TTableauAssociatif row;
        row.AjoutElement("Nom", "x");
        // Keys are compared case-sensitively, and an empty key is a key like any other.
        row.AjoutElement("nom", "y");
        row.AjoutElement("", "vide");
        row.AjoutElement("k", "");
        QCOMPARE(row.GetCount(), 4);
        QCOMPARE(row.ObtenirValeur(""), std::string("vide"));
        // The empty key was the third one added, so it is at position 2.
        QCOMPARE(row.RechercheElem("").position(), 2);
        // A missing key and an empty value read alike; only the lookup tells them apart.
        QCOMPARE(row.ObtenirValeur("k"), row.ObtenirValeur("absent"));
        QVERIFY(row.RechercheElem("k"));
        QVERIFY(!row.RechercheElem("absent"));
    }

    void positions_out_of_range_data() {
        QTest::addColumn<int>("position");
        // The count itself is one past the last valid position.
        QTest::newRow("count") << 2;
        QTest::newRow("negative") << -1;
    }
    void positions_out_of_range() {
        QFETCH(int, position);
        TTableauAssociatif row;
        row.AjoutElement("a", "1");
        row.AjoutElement("b", "2");
        QVERIFY_THROWS_EXCEPTION(ListIndexError, row.AjoutElement(position, "x"));
        QVERIFY_THROWS_EXCEPTION(ListIndexError, row.Key(position));
        // After the failed calls the row still has its two pairs, unchanged.
        QCOMPARE(row.GetCount(), 2);
        QCOMPARE(row.ObtenirValeur(1), std::string("2"));
    }

    void shared_keys_are_copied_on_write() {
        // Both rows below point to this one list of keys.
        auto keys = std::make_shared<const TTableauAssociatif::Keys>(TTableauAssociatif::Keys{"a", "b"});
        // Each row takes the shared keys and its own values, given in the keys' order.
        TTableauAssociatif first(keys, {"1", "2"}), second(keys, {"3", "4"});
        // Adding a key to the first row must leave the second row's keys as they were, which the
        // checks below confirm.
        first.AjoutElement("c", "5");
        QCOMPARE(first.GetCount(), 3);
        QCOMPARE(second.GetCount(), 2);
        QVERIFY(!second.RechercheElem("c"));
        QCOMPARE(second.ObtenirValeur("b"), std::string("4"));
    }
};

QTEST_APPLESS_MAIN(TestTableauAssociatif)
#include "test_tableau_associatif.moc"
