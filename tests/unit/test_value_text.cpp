/*
 * Checks that RegionalSettings built from a Qt locale picks the expected date, time and separator
 * formats, and that ValueFormatter rewrites server text (ISO dates, 24-hour times, dot-decimal
 * numbers) in the style of given settings. Two fixed settings, french and american, feed
 * data-driven rows, and values() sends each row to the formatter method its kind names. date, time
 * and datetime return a success flag, while decimal and real are judged only on their output. A
 * last test checks that badly shaped times and dates are refused.
 */
#include "regional_settings.h"
#include "value_text.h"

#include <QLocale>
#include <QTest>

namespace {

// Fixed settings keep the rows independent of the machine's locale; french writes a two-digit day
// and month, a four-digit year and a 24-hour clock.
const RegionalSettings french{",", "\u202f", "dd/MM/yyyy", "HH:mm:ss", "fr_FR"};
// Unlike the en_US settings read by from_locale, this keeps a two-digit year, which is why the
// "date us" row expects 3/4/15.
const RegionalSettings american{".", ",", "M/d/yy", "h:mm:ss AP", "en_US"};

} // namespace

class TestValueText : public QObject {
    Q_OBJECT

private slots:
    void regional_settings_from_locale() {
        // The C locale is expected to give the french-style settings: comma decimal, dd/MM/yyyy
        // and HH:mm:ss.
        auto c = RegionalSettings::from_locale(QLocale::c());
        QCOMPARE(c.short_date_format, std::string("dd/MM/yyyy"));
        QCOMPARE(c.long_time_format, std::string("HH:mm:ss"));
        QCOMPARE(c.decimal_separator, std::string(","));
        auto us = RegionalSettings::from_locale(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(us.long_time_format, std::string("h:mm:ss AP")); // no time zone
        QCOMPARE(us.decimal_separator, std::string("."));
    }

    // A two-digit year would read back in another century: the short date format always names four.
    void regional_settings_date_format_data() {
        // The locale decides order and separators, as in de_DE's dots and fr_CA's year-first
        // order, while the year is always expected with four digits.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("format");
        QTest::newRow("fr_FR") << "fr_FR"
                               << "dd/MM/yyyy";
        QTest::newRow("de_DE") << "de_DE"
                               << "dd.MM.yyyy";
        QTest::newRow("en_US") << "en_US"
                               << "M/d/yyyy";
        QTest::newRow("fr_CA") << "fr_CA"
                               << "yyyy-MM-dd";
    }
    void regional_settings_date_format() {
        QFETCH(QString, locale);
        QFETCH(QString, format);
        // The QLocale is built from the row's name, and only short_date_format is compared.
        QCOMPARE(QString::fromStdString(RegionalSettings::from_locale(QLocale(locale)).short_date_format),
                 format);
    }

    void values_data() {
        // us picks american over french, kind picks the formatter method, server is the text as
        // received and shown is the expected output.
        QTest::addColumn<bool>("us");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date") << false << "date"
                              << "2015-03-04"
                              << "04/03/2015";
        QTest::newRow("date us") << true << "date"
                                 << "2015-03-04"
                                 << "3/4/15";
        QTest::newRow("time") << false << "time"
                              << "08:05:09"
                              << "08:05:09";
        QTest::newRow("time us afternoon") << true << "time"
                                           << "14:05:09"
                                           << "2:05:09 PM";
        // Hour 00 on the 12-hour clock reads as 12 AM, so 00:30:00 becomes 12:30:00 AM.
        QTest::newRow("time us midnight") << true << "time"
                                          << "00:30:00"
                                          << "12:30:00 AM";
        // Fractional seconds are dropped because HH:mm:ss has no field for them.
        QTest::newRow("time fraction") << false << "time"
                                       << "08:05:09.250000"
                                       << "08:05:09";
        QTest::newRow("datetime") << false << "datetime"
                                  << "2015-03-04 17:30:00"
                                  << "04/03/2015 17:30:00";
        // A datetime exactly at midnight is shown as the date alone, with no time part.
        QTest::newRow("datetime at midnight") << false << "datetime"
                                              << "2015-03-04 00:00:00"
                                              << "04/03/2015";
        // Trailing zeros and a bare separator are dropped and the dot becomes the locale's
        // separator: 125.50 gives 125,5 and 125.00 gives 125.
        QTest::newRow("decimal") << false << "decimal"
                                 << "125.50"
                                 << "125,5";
        QTest::newRow("decimal whole") << false << "decimal"
                                       << "125.00"
                                       << "125";
        QTest::newRow("decimal negative") << false << "decimal"
                                          << "-0.50"
                                          << "-0,5";
        QTest::newRow("decimal integer") << false << "decimal"
                                         << "42"
                                         << "42";
        QTest::newRow("decimal us") << true << "decimal"
                                    << "3.25"
                                    << "3.25";
        QTest::newRow("real") << false << "real"
                              << "0.1"
                              << "0,1";
        // Very large and very small reals come out in exponent form with a capital E, and the
        // mantissa still uses the locale's separator.
        QTest::newRow("real large") << false << "real"
                                    << "1e20"
                                    << "1E20";
        QTest::newRow("real small") << false << "real"
                                    << "1.5e-7"
                                    << "1,5E-7";
        QTest::newRow("real whole") << false << "real"
                                    << "3"
                                    << "3";
    }
    void values() {
        QFETCH(bool, us);
        QFETCH(QString, kind);
        QFETCH(QString, server);
        QFETCH(QString, shown);
        ValueFormatter formatter(us ? american : french);
        std::string out, in = server.toStdString();
        // ok starts true so the decimal and real rows, whose return values are not read, pass
        // QVERIFY and are judged on out alone.
        bool ok = true;
        if (kind == "date")
            ok = formatter.date(in, out);
        else if (kind == "time")
            ok = formatter.time(in, out);
        else if (kind == "datetime")
            ok = formatter.datetime(in, out);
        else if (kind == "decimal")
            formatter.decimal(in, out);
        else
            formatter.real(in, out);
        QVERIFY(ok);
        QCOMPARE(QString::fromStdString(out), shown);
    }

    void out_of_format_values_are_refused() {
        ValueFormatter formatter(french);
        std::string out;
        // 838 hours is more than a day holds, so a time of that size is refused, as are a negative
        // time and a date without zero padding.
        QVERIFY(!formatter.time("838:59:59", out));
        QVERIFY(!formatter.time("-01:00:00", out));
        QVERIFY(!formatter.date("2015-3-4", out));
        // None of the refused calls writes anything into out.
        QVERIFY(out.empty());
    }
};

// QTEST_APPLESS_MAIN runs the tests without creating any application object.
QTEST_APPLESS_MAIN(TestValueText)
#include "test_value_text.moc"
