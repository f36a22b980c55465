/*
 * Checks with table-driven Qt tests that creneau_deplace moves a slot to a new start while keeping
 * its length. It must refuse a move that would pass midnight and a slot that runs backwards. It
 * also checks that au_quart_d_heure rounds to the nearest quarter and that debut_semaine gives the
 * Monday of a date's week.
 */
#include "creneau.h"

#include <QTest>

// Moving an intervention on the planning keeps its length on one day, at a quarter of an hour.
class TestCreneau : public QObject {
    Q_OBJECT

private slots:
    void moved_data() {
        QTest::addColumn<QTime>("arrivee");
        QTest::addColumn<QTime>("depart");
        QTest::addColumn<QTime>("nouvelle");
        QTest::addColumn<QTime>("depart_deplace"); // invalid: refused
        QTest::newRow("later the same length")
            << QTime(9, 0) << QTime(10, 30) << QTime(14, 15) << QTime(15, 45);
        QTest::newRow("earlier") << QTime(14, 0) << QTime(15, 0) << QTime(7, 0) << QTime(8, 0);
        // A length of 1 h 59 min from 22:00 ends exactly at 23:59, which is still accepted.
        QTest::newRow("ends at 23:59") << QTime(9, 0) << QTime(10, 59) << QTime(22, 0) << QTime(23, 59);
        // 9:00 to 11:00 lasts two hours, so a start at 22:30 would end at 00:30 the next day:
        // refused.
        QTest::newRow("would end past midnight") << QTime(9, 0) << QTime(11, 0) << QTime(22, 30) << QTime();
        QTest::newRow("departure before arrival") << QTime(11, 0) << QTime(9, 0) << QTime(8, 0) << QTime();
    }
    void moved() {
        QFETCH(QTime, arrivee);
        QFETCH(QTime, depart);
        QFETCH(QTime, nouvelle);
        QFETCH(QTime, depart_deplace);
        const auto moved = creneau_deplace({arrivee, depart}, nouvelle);
        // A refused move gives no value, which matches an invalid expected departure.
        QCOMPARE(moved.has_value(), depart_deplace.isValid());
        if (moved) QCOMPARE(*moved, (TCreneau{nouvelle, depart_deplace}));
    }

    void quarters_and_weeks() {
        // Half a quarter is 7 min 30 s, so 9:07:29 rounds down and 9:07:30 rounds up. 23:58 would
        // round to midnight, so it gives 23:45 instead.
        QCOMPARE(au_quart_d_heure(QTime(9, 7, 29)), QTime(9, 0));
        QCOMPARE(au_quart_d_heure(QTime(9, 7, 30)), QTime(9, 15));
        QCOMPARE(au_quart_d_heure(QTime(23, 58)), QTime(23, 45));
        // 14 December 2026 is a Monday and stays. Sunday 3 January 2027 goes back to Monday 28
        // December, across the year boundary.
        QCOMPARE(debut_semaine(QDate(2026, 12, 14)), QDate(2026, 12, 14));
        QCOMPARE(debut_semaine(QDate(2027, 1, 3)), QDate(2026, 12, 28));
    }
};

// No application object is needed, so the appless main runs the slots.
QTEST_APPLESS_MAIN(TestCreneau)
#include "test_creneau.moc"
