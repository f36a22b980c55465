#include "regional_settings.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

RegionalSettings& current() {
    static RegionalSettings settings = RegionalSettings::from_environment();
    return settings;
}

// Qt's long time format ends with the time zone ("t"); the value texts carry none.
std::string without_time_zone(QString format) {
    static const QRegularExpression zone(QStringLiteral("\\s*t+"));
    return format.remove(zone).trimmed().toStdString();
}

// A short date format with a two-digit year ("M/d/yy", "dd.MM.yy") gets four digits: a date typed or shown
// in a list names its century, and reads back as the same day.
std::string with_full_year(QString format) {
    static const QRegularExpression short_year(QStringLiteral("(?<!y)yy(?!y)"));
    return format.replace(short_year, QStringLiteral("yyyy")).toStdString();
}

} // namespace

RegionalSettings RegionalSettings::french() {
    return from_locale(QLocale(QLocale::French, QLocale::France));
}

RegionalSettings RegionalSettings::from_locale(const QLocale& locale) {
    if (locale.language() == QLocale::C) return french();
    return {locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString(),
            with_full_year(locale.dateFormat(QLocale::ShortFormat)),
            without_time_zone(locale.timeFormat(QLocale::LongFormat)), locale.name().toStdString()};
}

RegionalSettings RegionalSettings::from_environment() {
    // QLocale::system() reads LC_ALL, LC_NUMERIC, LC_TIME and LANG; "C" and "POSIX" give QLocale::C.
    return from_locale(QLocale::system());
}

const RegionalSettings& regional() {
    return current();
}

void set_regional(const RegionalSettings& settings) {
    current() = settings;
}
