/*
 * Table-driven check of lire_heure_saisie, which reads a typed time into an optional value. Each
 * row pairs a text with the expected HH:mm, or with an empty text when nothing must come back. The
 * accepted rows join hours and minutes by a colon, h, H or full stop, or run three or four digits
 * together; they allow blanks around and take an hour alone with or without h. Hours past 23,
 * minutes past 59, one-digit minutes, seconds, five digits, letters, an empty text and a separator
 * without an hour are all refused.
 */
#include "heure_saisie.h"

#include <QTest>

// A typed time is taken whole or refused: never the hours of one text with the minutes of another.
class TestHeureSaisie : public QObject {
    Q_OBJECT

private slots:
    void typed_times_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("read"); // HH:mm; empty: refused
        QTest::newRow("colon") << "14:15"
                               << "14:15";
        QTest::newRow("run together") << "1415"
                                      << "14:15";
        // Three digits split after the first and four after the second, so 915 is 9 and 15.
        QTest::newRow("three digits") << "915"
                                      << "09:15";
        QTest::newRow("French h") << "14h15"
                                  << "14:15";
        QTest::newRow("capital H, blanks around") << " 8H30 "
                                                  << "08:30";
        QTest::newRow("keypad full stop") << "9.05"
                                          << "09:05";
        QTest::newRow("hour alone") << "14"
                                    << "14:00";
        QTest::newRow("hour and h") << "7h"
                                    << "07:00";
        QTest::newRow("midnight") << "00:00"
                                  << "00:00";
        QTest::newRow("last minute") << "23:59"
                                     << "23:59";
        QTest::newRow("one-digit minutes") << "9:5"
                                           << "";
        QTest::newRow("hour 24") << "24:00"
                                 << "";
        QTest::newRow("minute 60") << "10:60"
                                   << "";
        QTest::newRow("five digits") << "14150"
                                     << "";
        QTest::newRow("seconds") << "14:15:00"
                                 << "";
        QTest::newRow("letters") << "midi"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("separator alone") << ":"
                                         << "";
        QTest::newRow("minutes alone") << ":15"
                                       << "";
    }
    void typed_times() {
        QFETCH(QString, typed);
        QFETCH(QString, read);
        const auto time = lire_heure_saisie(typed);
        // A refused text gives an empty optional, compared here as the empty QString.
        QCOMPARE(time ? time->toString("HH:mm") : QString(), read);
    }
};

QTEST_APPLESS_MAIN(TestHeureSaisie)
#include "test_heure_saisie.moc"
