/*
 * Checks Montant and Quantite, which hold amounts in cents and quantities in hundredths and read
 * them from text under the current regional settings. Each *_data slot fills the rows that its
 * test slot of the same name runs. The settings are global: they are set to the French ones before
 * the run and again after each test, so a row that switches to US or German settings cannot carry
 * over to the next row. Reading is checked both ways, for what is accepted and for what is
 * refused. The last tests cover price times quantity, its single rounding, overflow and exact
 * sums.
 */
#include "montant.h"
#include "regional_settings.h"

#include <QLocale>
#include <QTest>
#include <stdexcept>

namespace {

// The first two fields are the decimal and grouping separators that the rows below depend on; the
// rest are date and time formats and a locale name.
const RegionalSettings french{",", "\u202f", "dd/MM/yyyy", "HH:mm:ss", "fr_FR"};
const RegionalSettings american{".", ",", "M/d/yy", "h:mm:ss AP", "en_US"};
const RegionalSettings german{",", ".", "dd.MM.yy", "HH:mm:ss", "de_DE"};

// Any name other than "us" or "de" gives the French settings, so rows tagged "fr" take that
// fallback.
const RegionalSettings& settings_named(const QString& name) {
    return name == "us" ? american : name == "de" ? german : french;
}

} // namespace

class TestMontant : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { set_regional(french); }
    // QtTest calls cleanup after every data row, so a row that calls set_regional is undone before
    // the next one.
    void cleanup() { set_regional(french); }

    // What is read, in cents, then what is written back; nothing written back: refused.
    void reading_and_writing_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qlonglong>("cents");
        QTest::addColumn<QString>("written");
        QTest::newRow("whole") << "fr"
                               << "58" << 5800LL << "58,00";
        // One decimal is padded on writing: 6,8 reads as 680 cents and is written "6,80".
        QTest::newRow("server's decimal without trailing zero") << "fr"
                                                                << "6,8" << 680LL << "6,80";
        QTest::newRow("two decimals") << "fr"
                                      << "20,40" << 2040LL << "20,40";
        QTest::newRow("negative") << "fr"
                                  << "-3,05" << -305LL << "-3,05";
        // Minus zero is zero cents and is written without a sign.
        QTest::newRow("minus zero") << "fr"
                                    << "-0" << 0LL << "0,00";
        QTest::newRow("no whole digit") << "fr"
                                        << ",5" << 50LL << "0,50";
        QTest::newRow("blanks around") << "fr"
                                       << " \u00a012,5\t" << 1250LL << "12,50";
        // Under French settings a plain space is accepted as grouping, besides the regional
        // separator, and grouping is dropped on writing.
        QTest::newRow("grouped by a blank") << "fr"
                                            << "1 250,00" << 125000LL << "1250,00";
        QTest::newRow("grouped by the regional separator")
            << "fr"
            << "12\u202f345\u202f678" << 1234567800LL << "12345678,00";
        QTest::newRow("us grouping") << "us"
                                     << "1,250.5" << 125050LL << "1250.50";
        QTest::newRow("de grouping") << "de"
                                     << "1.250,5" << 125050LL << "1250,50";
        // Thirteen whole digits and two decimals is the upper bound; the fourteen-digit row at the
        // end is refused.
        QTest::newRow("largest") << "fr"
                                 << "9999999999999,99" << 999999999999999LL << "9999999999999,99";

        // An empty "written" marks a row that must be refused; its cents value is then not
        // checked.
        QTest::newRow("empty") << "fr"
                               << "" << -1LL << "";
        QTest::newRow("blank") << "fr"
                               << "  " << -1LL << "";
        QTest::newRow("sign alone") << "fr"
                                    << "-" << -1LL << "";
        QTest::newRow("separator alone") << "fr"
                                         << "," << -1LL << "";
        QTest::newRow("three decimals") << "fr"
                                        << "1,255" << -1LL << "";
        QTest::newRow("full stop under French settings") << "fr"
                                                         << "1.5" << -1LL << "";
        QTest::newRow("comma under US settings") << "us"
                                                 << "1,5" << -1LL << "";
        QTest::newRow("de full stop is no decimal point") << "de"
                                                          << "1.5" << -1LL << "";
        // Each group after the first must have three digits, and the first group at most three.
        QTest::newRow("group of two") << "fr"
                                      << "1 25,00" << -1LL << "";
        QTest::newRow("first group of four") << "fr"
                                             << "1250 000" << -1LL << "";
        QTest::newRow("letters") << "fr"
                                 << "12a" << -1LL << "";
        QTest::newRow("exponent") << "fr"
                                  << "1e2" << -1LL << "";
        QTest::newRow("two signs") << "fr"
                                   << "--1" << -1LL << "";
        QTest::newRow("two separators") << "fr"
                                        << "1,2,3" << -1LL << "";
        QTest::newRow("fourteen digits") << "fr"
                                         << "10000000000000" << -1LL << "";
    }
    void reading_and_writing() {
        QFETCH(QString, settings);
        QFETCH(QString, typed);
        QFETCH(qlonglong, cents);
        QFETCH(QString, written);
        set_regional(settings_named(settings));
        // The same text is read both as an amount and as a quantity, and the two must agree on
        // whether it is accepted.
        const auto montant = Montant::lire(typed.toStdString());
        const auto quantite = Quantite::lire(typed.toStdString());
        if (written.isEmpty()) {
            QVERIFY(!montant);
            QVERIFY(!quantite);
            return;
        }
        QVERIFY(montant);
        QCOMPARE(montant->en_centimes(), cents);
        QCOMPARE(QString::fromStdString(montant->texte()), written);
        // A quantity's hundredths equal the amount's cents for the same text, so one column serves
        // both.
        QCOMPARE(quantite->en_centiemes(), cents);
        // What the procedures are sent reads the same whatever the desktop's separators.
        QCOMPARE(QString::fromStdString(montant->canonique()), QString(written).replace(",", "."));
    }

    // Unlike Montant::texte, which always writes two decimals (5800 gives "58,00"),
    // Quantite::texte drops trailing zeros (300 gives "3").
    void quantities_drop_trailing_zeros_data() {
        QTest::addColumn<qlonglong>("hundredths");
        QTest::addColumn<QString>("written");
        QTest::newRow("whole") << 300LL << "3";
        QTest::newRow("one decimal") << 250LL << "2,5";
        QTest::newRow("two decimals") << 125LL << "1,25";
        QTest::newRow("hundredths only") << 5LL << "0,05";
    }
    void quantities_drop_trailing_zeros() {
        QFETCH(qlonglong, hundredths);
        QFETCH(QString, written);
        QCOMPARE(QString::fromStdString(Quantite::centiemes(hundredths).texte()), written);
    }

    // What the clerk may type as a line's quantity (hundredths; -1: refused).
    void a_line_quantity_as_typed_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qlonglong>("hundredths");
        // Quantite::saisie differs from lire: nothing typed means one, zero and negatives are
        // refused, and at most eight whole digits are kept.
        QTest::newRow("nothing is one") << "" << 100LL;
        QTest::newRow("blanks are one") << " \t " << 100LL;
        QTest::newRow("decimal") << "2,5" << 250LL;
        QTest::newRow("blanks around") << " 3 " << 300LL;
        QTest::newRow("smallest") << "0,01" << 1LL;
        QTest::newRow("largest the server keeps") << "99999999,99" << 9999999999LL;
        QTest::newRow("nine whole digits") << "100000000" << -1LL;
        QTest::newRow("zero") << "0" << -1LL;
        QTest::newRow("negative") << "-1" << -1LL;
        QTest::newRow("three decimals") << "1,125" << -1LL;
        // Under French settings saisie takes a full stop as the decimal point, where lire refuses
        // "1.5".
        QTest::newRow("the keypad's full stop where the comma is the separator") << "2.5" << 250LL;
        QTest::newRow("keypad full stop, two decimals") << "1.25" << 125LL;
        QTest::newRow("keypad full stop, three decimals") << "1.125" << -1LL;
        QTest::newRow("two full stops") << "1.2.5" << -1LL;
        QTest::newRow("full stop and comma") << "1.2,5" << -1LL;
        QTest::newRow("not a number") << "deux" << -1LL;
        // Under German settings a full stop followed by one or two digits reads as the decimal
        // point, but one followed by three digits groups thousands: "1.5" is 150 and "1.500" is
        // 150000.
        QTest::newRow("de: full stop, two decimals") << "de:1.5" << 150LL;
        QTest::newRow("de: full stop grouping thousands") << "de:1.500" << 150000LL;
        QTest::newRow("us: full stop") << "us:2.5" << 250LL;
        QTest::newRow("us: comma grouping") << "us:1,500" << 150000LL;
    }
    void a_line_quantity_as_typed() {
        QFETCH(QString, typed);
        QFETCH(qlonglong, hundredths);
        // "us:…": typed under other regional settings than the French ones.
        if (typed.size() > 3 && typed[2] == ':') {
            set_regional(settings_named(typed.left(2)));
            typed = typed.mid(3);
        }
        const auto quantite = Quantite::saisie(typed.toStdString());
        // A refused text maps to -1 so that it compares with the column's marker.
        QCOMPARE(quantite ? quantite->en_centiemes() : -1LL, hundredths);
    }

    // Price times quantity is rounded once, half away from zero, as the server rounds a saved line.
    void a_line_amount_is_rounded_once_data() {
        QTest::addColumn<qlonglong>("price");
        QTest::addColumn<qlonglong>("quantity");
        QTest::addColumn<qlonglong>("amount");
        QTest::newRow("exact") << 3500LL << 250LL << 8750LL;
        // 2850 × 125 = 356250 cent-hundredths, that is 3562,5 cents, rounded up to 3563.
        QTest::newRow("half a cent up") << 2850LL << 125LL << 3563LL;       // 35,625
        // 333 × 101 = 33633, that is 336,33 cents, rounded down to 336.
        QTest::newRow("below half down") << 333LL << 101LL << 336LL;        // 3,3633
        QTest::newRow("negative half away") << -2850LL << 125LL << -3563LL; // a credit line
        // 0,65 per kilometre for 48 km: 65 × 4800 / 100 = 3120 cents.
        QTest::newRow("kilometres") << 65LL << 4800LL << 3120LL;
        // The intermediate product, about 10^20, is past the largest long long, while the rounded
        // amount, about 10^18, fits.
        QTest::newRow("large") << 9999999999LL << 9999999999LL << 999999999800000000LL; // 99999999,99²
    }
    void a_line_amount_is_rounded_once() {
        QFETCH(qlonglong, price);
        QFETCH(qlonglong, quantity);
        QFETCH(qlonglong, amount);
        QCOMPARE((Montant::centimes(price) * Quantite::centiemes(quantity)).en_centimes(), amount);
    }

    // Here even the rounded result, about 10^28 cents, does not fit, so the product throws instead
    // of wrapping.
    void an_amount_beyond_the_cents_a_number_holds_is_refused() {
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Montant::centimes(999999999999999LL) *
                                                          Quantite::centiemes(999999999999999LL));
    }

    // Tenths of a cent never pile up: ten lines of 0,10 make 1,00 exactly, where 0.1 added ten times in
    // binary floating point does not.
    void sums_are_exact() {
        // A default Montant is zero, so that ten additions of 10 cents give 100.
        Montant total;
        for (int i = 0; i < 10; ++i)
            total += *Montant::lire("0,10");
        QCOMPARE(total, Montant::centimes(100));
        QCOMPARE(QString::fromStdString(total.texte()), QString("1,00"));
        QCOMPARE((Montant::centimes(30) - Montant::centimes(45)).texte(), std::string("-0,15"));
        // A default Montant also compares as zero in ordering, so that minus one cent sorts below
        // it.
        QVERIFY(Montant::centimes(-1) < Montant());
    }
};

// QTEST_APPLESS_MAIN creates no QApplication, so these tests must not need widgets or an event
// loop.
QTEST_APPLESS_MAIN(TestMontant)
#include "test_montant.moc"
