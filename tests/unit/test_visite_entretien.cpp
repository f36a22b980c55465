#include "cas_echeances.h"
#include "visite_entretien.h"

#include <QTest>

namespace {

std::optional<QDate> date_of(const char* texte) {
    if (!*texte) return std::nullopt;
    return QDate::fromString(texte, Qt::ISODate);
}

} // namespace

class TestVisiteEntretien : public QObject {
    Q_OBJECT

private slots:
    void due_dates_data() {
        QTest::addColumn<int>("cas");
        for (int i = 0; i < int(std::size(cas_echeances)); ++i)
            QTest::newRow(cas_echeances[i].nom) << i;
    }
    void due_dates() {
        QFETCH(int, cas);
        const TCasEcheance& c = cas_echeances[cas];
        const TEntretienContrat contrat{*date_of(c.debut), date_of(c.fin),
                                        c.periode ? std::optional<int>(c.periode) : std::nullopt};
        const QDate aujourdhui = *date_of(c.aujourdhui);
        const auto echeance = prochaine_visite(contrat, date_of(c.derniere), aujourdhui);
        QCOMPARE(echeance, date_of(c.echeance));
        if (echeance) QCOMPARE(visite_en_retard(*echeance, aujourdhui), c.en_retard);
    }

    void horizons_data() {
        QTest::addColumn<int>("horizon");
        QTest::addColumn<QDate>("aujourdhui");
        QTest::addColumn<QDate>("fin");
        QTest::newRow("this month, in February of a leap year")
            << int(THorizon::FinDuMois) << QDate(2024, 2, 10) << QDate(2024, 2, 29);
        QTest::newRow("this month, on its last day")
            << int(THorizon::FinDuMois) << QDate(2026, 12, 31) << QDate(2026, 12, 31);
        QTest::newRow("30 days, over the year's end")
            << int(THorizon::Jours30) << QDate(2026, 12, 14) << QDate(2027, 1, 13);
        QTest::newRow("90 days") << int(THorizon::Jours90) << QDate(2026, 12, 14) << QDate(2027, 3, 14);
    }
    void horizons() {
        QFETCH(int, horizon);
        QFETCH(QDate, aujourdhui);
        QFETCH(QDate, fin);
        QCOMPARE(fin_horizon(THorizon(horizon), aujourdhui), fin);
    }
};

QTEST_GUILESS_MAIN(TestVisiteEntretien)
#include "test_visite_entretien.moc"
