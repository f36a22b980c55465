/*
 * Checks Taux, a VAT rate read from text and held in hundredths of a percent, and calculer_tva,
 * which groups lines excluding tax by rate, rounds the VAT once on each rate's base and sums the
 * excluding-tax, VAT and including-tax totals. The helpers build rates, amounts and lines from
 * French text and render the per-rate breakdown, so that each row states its input and expected
 * result as short strings.
 */
#include "regional_settings.h"
#include "tva.h"

#include <QTest>
#include <algorithm>
#include <cmath>

namespace {

Taux taux(const char* texte) {
    // value() throws std::bad_optional_access on a refused text, so the helpers are only for text
    // that should be valid.
    return Taux::lire(texte).value();
}

Montant euros(const char* texte) {
    return Montant::lire(texte).value();
}

// "20:100,00 5,5:12,34": lines as rate:amount.
std::vector<MontantHt> lignes(const QString& texte) {
    std::vector<MontantHt> resultat;
    for (const QString& ligne : texte.split(' ', Qt::SkipEmptyParts)) {
        // The rate comes before the colon and the amount after it.
        const QStringList parts = ligne.split(':');
        resultat.push_back({euros(qPrintable(parts[1])), taux(qPrintable(parts[0]))});
    }
    return resultat;
}

// "20:base:tva 10:base:tva", highest rate first.
QString ventilation(const TotauxTva& t) {
    QStringList parts;
    // The entries are listed in the order calculer_tva returns them.
    for (const BaseTva& b : t.par_taux)
        parts << QString::fromStdString(b.taux.texte() + ":" + b.base.texte() + ":" + b.tva.texte());
    return parts.join(' ');
}

} // namespace

class TestTva : public QObject {
    Q_OBJECT

private slots:
    // French settings make the comma the decimal separator for rates and amounts.
    void initTestCase() { set_regional(RegionalSettings::french()); }

    void rates_read_as_data_data() {
        QTest::addColumn<QString>("texte");
        // Hundredths of a percent: 5,5 % is 550.
        QTest::addColumn<int>("centiemes"); // -1: refused
        QTest::addColumn<QString>("relu");
        QTest::newRow("whole") << "20" << 2000 << "20";
        QTest::newRow("one decimal") << "5,5" << 550 << "5,5";
        // Trailing zeros are dropped on writing, so 2,10 is written back as "2,1".
        QTest::newRow("two decimals") << "2,10" << 210 << "2,1";
        QTest::newRow("zero") << "0" << 0 << "0";
        QTest::newRow("hundred") << "100" << 10000 << "100";
        // Rates above 100 % are refused.
        QTest::newRow("over a hundred") << "100,01" << -1 << "";
        QTest::newRow("negative") << "-5,5" << -1 << "";
        QTest::newRow("three decimals") << "5,555" << -1 << "";
        QTest::newRow("empty") << "" << -1 << "";
        // Any text after the number, here " %", is refused.
        QTest::newRow("percent sign") << "20 %" << -1 << "";
    }
    void rates_read_as_data() {
        QFETCH(QString, texte);
        QFETCH(int, centiemes);
        QFETCH(QString, relu);
        const auto lu = Taux::lire(texte.toStdString());
        QCOMPARE(lu.has_value(), centiemes >= 0);
        if (!lu) return;
        QCOMPARE(lu->en_centiemes_de_pourcent(), centiemes);
        QCOMPARE(QString::fromStdString(lu->texte()), relu);
    }

    // Lines, then per rate base:VAT (highest rate first), then HT, TVA, TTC.
    void vat_per_rate_data() {
        QTest::addColumn<QString>("lignes");
        QTest::addColumn<QString>("par_taux");
        QTest::addColumn<QString>("ht");
        QTest::addColumn<QString>("tva");
        QTest::addColumn<QString>("ttc");
        QTest::newRow("one line") << "20:184,25"
                                  << "20:184,25:36,85"
                                  << "184,25"
                                  << "36,85"
                                  << "221,10";
        QTest::newRow("half a cent rounds up") << "20:0,05"
                                               << "20:0,05:0,01"
                                               << "0,05"
                                               << "0,01"
                                               << "0,06";
        QTest::newRow("5,5 % rounding down") << "5,5:10,09"
                                             << "5,5:10,09:0,55"
                                             << "10,09"
                                             << "0,55"
                                             << "10,64";
        QTest::newRow("5,5 % on a half cent") << "5,5:0,10"
                                              << "5,5:0,10:0,01"
                                              << "0,10"
                                              << "0,01"
                                              << "0,11";
        // Three lines of 0,33 € at 5,5 %: 0,0182 each, 0,02 once rounded per line (0,06 in all), but the
        // rate's total is 0,99 €, whose VAT is 0,05.
        QTest::newRow("rounded once per rate, not per line") << "5,5:0,33 5,5:0,33 5,5:0,33"
                                                             << "5,5:0,99:0,05"
                                                             << "0,99"
                                                             << "0,05"
                                                             << "1,04";
        // 20 %: 95,00 + 21,00 = 116,00, giving 23,20; 10 %: 45,50 + 68,25 = 113,75, giving 11,375
        // rounded to 11,38; a 0 % rate still gets its own entry.
        QTest::newRow("several rates, mixed order")
            << "10:45,50 20:95,00 5,5:120,00 20:21,00 0:12,00 10:68,25"
            << "20:116,00:23,20 10:113,75:11,38 5,5:120,00:6,60 0:12,00:0,00"
            << "361,75"
            << "41,18"
            << "402,93";
        QTest::newRow("a discount line") << "20:100,00 20:-15,00"
                                         << "20:85,00:17,00"
                                         << "85,00"
                                         << "17,00"
                                         << "102,00";
        // A credit note's negative amounts: exactly the opposite of the invoice's, half cents included.
        QTest::newRow("negative lines") << "20:-0,05 5,5:-10,09 5,5:-0,01"
                                        << "20:-0,05:-0,01 5,5:-10,10:-0,56"
                                        << "-10,15"
                                        << "-0,57"
                                        << "-10,72";
        QTest::newRow("2,1 % on cents") << "2,1:23,81"
                                        << "2,1:23,81:0,50"
                                        << "23,81"
                                        << "0,50"
                                        << "24,31";
        QTest::newRow("no line") << ""
                                 << ""
                                 << "0,00"
                                 << "0,00"
                                 << "0,00";
        QTest::newRow("large amounts") << "20:9999999999999,99 20:0,01"
                                       << "20:10000000000000,00:2000000000000,00"
                                       << "10000000000000,00"
                                       << "2000000000000,00"
                                       << "12000000000000,00";
    }
    void vat_per_rate() {
        QFETCH(QString, lignes);
        QFETCH(QString, par_taux);
        QFETCH(QString, ht);
        QFETCH(QString, tva);
        QFETCH(QString, ttc);
        // The local QString named lignes hides the helper, so the helper is reached through ::.
        const TotauxTva t = calculer_tva(::lignes(lignes));
        QCOMPARE(ventilation(t), par_taux);
        QCOMPARE(QString::fromStdString(t.ht.texte()), ht);
        QCOMPARE(QString::fromStdString(t.tva.texte()), tva);
        QCOMPARE(QString::fromStdString(t.ttc.texte()), ttc);
    }

    // Many lines at many cents: the VAT is always that of each rate's sum, whatever the lines' order.
    void many_lines_in_any_order() {
        std::vector<MontantHt> l;
        const Taux rates[] = {taux("20"), taux("10"), taux("5,5"), taux("0")};
        for (int i = 1; i <= 1000; ++i)
            l.push_back({Montant::centimes(i * 37 % 10007 - 500), rates[i % 4]});
        const TotauxTva avant = calculer_tva(l);
        // Reversing the lines must give the same breakdown, order of entries included.
        std::reverse(l.begin(), l.end());
        const TotauxTva apres = calculer_tva(l);
        QCOMPARE(apres.par_taux, avant.par_taux);
        QCOMPARE(avant.par_taux.size(), std::size_t(4));
        long long ht = 0;
        for (const MontantHt& m : l)
            ht += m.ht.en_centimes();
        QCOMPARE(avant.ht.en_centimes(), ht);
        long long tva = 0;
        for (const BaseTva& b : avant.par_taux) {
            // base × rate / 100, rounded half away from zero, here in floating point to cross-check.
            const double exact =
                double(b.base.en_centimes()) * double(b.taux.en_centiemes_de_pourcent()) / 1e4;
            // std::llround rounds halves away from zero, as the rule under test does.
            QCOMPARE(b.tva.en_centimes(), (long long)std::llround(exact));
            tva += b.tva.en_centimes();
        }
        QCOMPARE(avant.tva.en_centimes(), tva);
        // The including-tax total is the excluding-tax sum plus the per-rate VAT, with no further
        // rounding.
        QCOMPARE(avant.ttc.en_centimes(), ht + tva);
    }
};

QTEST_APPLESS_MAIN(TestTva)
#include "test_tva.moc"
