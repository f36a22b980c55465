/*
 * Checks maintenance-visit scheduling: prochaine_visite finds the next due date from a contract
 * (start, optional end, optional period) and the last visit, and visite_en_retard says whether
 * that date is late. jour_propose picks the day to offer, moving past closed days that
 * TJoursFermes::lire reads from the server's text. fin_horizon gives the last day of a planning
 * horizon. The due-date rows come from the cas_echeances table, one row for each entry.
 */
#include "cas_echeances.h"
#include "visite_entretien.h"

#include <QTest>

namespace {

std::optional<QDate> date_of(const char* texte) {
    // An empty string stands for no date, and anything else is parsed as ISO.
    if (!*texte) return std::nullopt;
    return QDate::fromString(texte, Qt::ISODate);
}

} // namespace

class TestVisiteEntretien : public QObject {
    Q_OBJECT

private slots:
    void due_dates_data() {
        QTest::addColumn<int>("cas");
        // Each row carries only the entry's index, and due_dates reads the entry itself.
        for (int i = 0; i < int(std::size(cas_echeances)); ++i)
            QTest::newRow(cas_echeances[i].nom) << i;
    }
    void due_dates() {
        QFETCH(int, cas);
        const TCasEcheance& c = cas_echeances[cas];
        const TEntretienContrat contrat{*date_of(c.debut), date_of(c.fin),
                                        c.periode ? std::optional<int>(c.periode) : std::nullopt};
        // Both debut and aujourdhui are dereferenced, so every table entry must give them.
        const QDate aujourdhui = *date_of(c.aujourdhui);
        const auto echeance = prochaine_visite(contrat, date_of(c.derniere), aujourdhui);
        QCOMPARE(echeance, date_of(c.echeance));
        // Lateness is checked only when a due date exists.
        if (echeance) QCOMPARE(visite_en_retard(*echeance, aujourdhui), c.en_retard);
    }

    // « Planifier » proposes the due date, or today for a late visit, on a day the office is open.
    void proposed_days_data() {
        QTest::addColumn<QDate>("echeance"); // invalid: none read
        QTest::addColumn<QDate>("aujourdhui");
        QTest::addColumn<QString>("fermes"); // as the server writes them
        QTest::addColumn<QDate>("propose");
        const QDate mardi(2026, 12, 15), samedi(2026, 12, 19), dimanche(2026, 12, 20), lundi(2026, 12, 21);
        QTest::newRow("due on an open day") << samedi << mardi << "dimanche" << samedi;
        QTest::newRow("due on a closed Sunday: the Monday") << dimanche << mardi << "dimanche" << lundi;
        QTest::newRow("due on a closed weekend: the Monday") << samedi << mardi << "samedi,dimanche" << lundi;
        QTest::newRow("no closed day") << dimanche << mardi << "" << dimanche;
        QTest::newRow("late: today") << mardi.addDays(-30) << mardi << "dimanche" << mardi;
        QTest::newRow("late on a closed day: the next open one")
            << samedi.addDays(-30) << dimanche << "lundi,samedi,dimanche" << mardi.addDays(7);
        QTest::newRow("due today") << mardi << mardi << "" << mardi;
        // With no due date the offer starts from today, a closed Tuesday, so it moves to
        // Wednesday.
        QTest::newRow("no due date: today") << QDate() << mardi << "mardi" << mardi.addDays(1);
        QTest::newRow("closed days over the year's end")
            << QDate(2026, 12, 31) << mardi << "jeudi,vendredi,samedi,dimanche" << QDate(2027, 1, 4);
    }
    void proposed_days() {
        QFETCH(QDate, echeance);
        QFETCH(QDate, aujourdhui);
        QFETCH(QString, fermes);
        QFETCH(QDate, propose);
        const auto jours = TJoursFermes::lire(fermes.toStdString());
        // Reading the closed days and writing them back must give the server's text unchanged,
        // including the empty string.
        QCOMPARE(jours.texte(), fermes.toStdString());
        QCOMPARE(jour_propose(echeance.isValid() ? std::optional(echeance) : std::nullopt, aujourdhui, jours),
                 propose);
    }

    void horizons_data() {
        // The horizon is carried as an int and cast back to THorizon in horizons().
        QTest::addColumn<int>("horizon");
        QTest::addColumn<QDate>("aujourdhui");
        QTest::addColumn<QDate>("fin");
        QTest::newRow("this month, in February of a leap year")
            << int(THorizon::FinDuMois) << QDate(2024, 2, 10) << QDate(2024, 2, 29);
        QTest::newRow("this month, on its last day")
            << int(THorizon::FinDuMois) << QDate(2026, 12, 31) << QDate(2026, 12, 31);
        // 30 days from 14 December is 17 days to the 31st plus 13 into January, giving 13 January.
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

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication.
QTEST_GUILESS_MAIN(TestVisiteEntretien)
#include "test_visite_entretien.moc"
