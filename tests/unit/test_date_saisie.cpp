/*
 * Checks that lire_date_saisie reads a typed date in the day, month and year order of a locale's
 * short date format. It also checks that refus_date_saisie words the refusal with an example in
 * that form. format_of builds the format from RegionalSettings::from_locale, so each case runs as
 * it would on a desktop of that locale.
 */
#include "date_saisie.h"
#include "regional_settings.h"

#include <QLocale>
#include <QTest>

namespace {

// The short date format of a desktop's regional settings, as the program reads them at start.
QString format_of(const QString& locale) {
    // Per the cases below, fr_FR and de_DE put the day first, en_US the month, and fr_CA the year.
    return QString::fromStdString(RegionalSettings::from_locale(QLocale(locale)).short_date_format);
}

} // namespace

// Every date field reads a typed date whole, in the order of the desktop's regional settings, or refuses it:
// never the day of one reading with the month of another.
class TestDateSaisie : public QObject {
    Q_OBJECT

private slots:
    void typed_dates_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("read"); // yyyy-MM-dd; empty: refused
        // Any of '/', '-', '.' or spaces separates the parts, whatever the locale's own sign.
        // Digits may also run together as 8 or 6, where six means a two-digit year, so 311215 is
        // 31/12/2015. Single-digit days and months are read. Only the locale's order is accepted,
        // so 12/31/2015 is refused in fr_FR. These are refused: impossible days such as
        // 29/02/2015, year 0000, a letter or a month name, a missing or extra part, 7 or 9 digits,
        // a three- or five-digit year, and a sign.
        const struct {
            const char *locale, *typed, *read;
        } cases[] = {
            {"fr_FR", "31/12/2015", "2015-12-31"},
            {"fr_FR", "31-12-2015", "2015-12-31"},
            {"fr_FR", "31.12.2015", "2015-12-31"},
            {"fr_FR", " 31 12 2015 ", "2015-12-31"},
            {"fr_FR", "31122015", "2015-12-31"},
            {"fr_FR", "311215", "2015-12-31"},
            {"fr_FR", "31/12/15", "2015-12-31"},
            {"fr_FR", "1/2/2015", "2015-02-01"},
            {"fr_FR", "29/02/2016", "2016-02-29"},
            {"fr_FR", "31/02/2015", ""},
            {"fr_FR", "29/02/2015", ""},
            {"fr_FR", "00/01/2015", ""},
            {"fr_FR", "01/00/2015", ""},
            {"fr_FR", "32/01/2015", ""},
            {"fr_FR", "12/31/2015", ""},
            {"fr_FR", "31/12/0000", ""},
            {"fr_FR", "31/12/2o15", ""},
            {"fr_FR", "31 déc. 2015", ""},
            {"fr_FR", "", ""},
            {"fr_FR", "//", ""},
            {"fr_FR", "31/12", ""},
            {"fr_FR", "31/12/2015/1", ""},
            {"fr_FR", "3112201", ""},
            {"fr_FR", "311220150", ""},
            {"fr_FR", "31/12/20150", ""},
            {"fr_FR", "31/12/215", ""},
            {"fr_FR", "031/12/2015", ""},
            {"fr_FR", "-31/12/2015", ""},
            {"de_DE", "31.12.2015", "2015-12-31"},
            {"de_DE", "31/12/2015", "2015-12-31"},
            {"de_DE", "311215", "2015-12-31"},
            {"de_DE", "1.2.15", "2015-02-01"},
            {"de_DE", "31.02.2015", ""},
            {"de_DE", "31.12.", ""},
            {"en_US", "12/31/2015", "2015-12-31"},
            {"en_US", "12-31-2015", "2015-12-31"},
            {"en_US", "12312015", "2015-12-31"},
            {"en_US", "12/31/15", "2015-12-31"},
            {"en_US", "1/2/2015", "2015-01-02"},
            {"en_US", "31/12/2015", ""},
            {"en_US", "00/01/2015", ""},
            {"en_US", "2/31/2015", ""},
            {"fr_CA", "2015-12-31", "2015-12-31"},
            {"fr_CA", "2015/12/31", "2015-12-31"},
            {"fr_CA", "20151231", "2015-12-31"},
            {"fr_CA", "151231", "2015-12-31"},
            {"fr_CA", "2015-2-1", "2015-02-01"},
            {"fr_CA", "31-12-2015", ""},
            {"fr_CA", "2015-02-31", ""},
            {"fr_CA", "2015-01-00", ""},
        };
        // Each row is named after its locale and typed text, so a failure names the case.
        for (const auto& c : cases)
            QTest::addRow("%s « %s »", c.locale, c.typed) << c.locale << c.typed << c.read;
    }
    void typed_dates() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, read);
        const auto date = lire_date_saisie(typed, format_of(locale));
        // A parsed date is compared in ISO form, and a refusal becomes the empty text the table
        // uses.
        QCOMPARE(date ? date->toString(Qt::ISODate) : QString(), read);
    }

    // The refusal shows the date expected in the desktop's own form.
    void refusal_gives_an_example_in_the_regional_form_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("example");
        // Each example is 31 December 2015, written in the locale's own order and separator.
        QTest::newRow("fr_FR") << "fr_FR"
                               << "31/12/2015";
        QTest::newRow("de_DE") << "de_DE"
                               << "31.12.2015";
        QTest::newRow("en_US") << "en_US"
                               << "12/31/2015";
        QTest::newRow("fr_CA") << "fr_CA"
                               << "2015-12-31";
    }
    void refusal_gives_an_example_in_the_regional_form() {
        QFETCH(QString, locale);
        QFETCH(QString, example);
        // The typed text is quoted without its surrounding spaces, so ' 31/02/2015 ' gives «
        // 31/02/2015 ». Only the example changes with the locale.
        QCOMPARE(refus_date_saisie(" 31/02/2015 ", format_of(locale)),
                 "« 31/02/2015 » n'est pas une date : saisissez le jour, le mois et l'année, par exemple " +
                     example + ".");
    }
};

QTEST_APPLESS_MAIN(TestDateSaisie)
#include "test_date_saisie.moc"
