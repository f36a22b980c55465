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

} // namespace

RegionalSettings RegionalSettings::french() {
    return from_locale(QLocale(QLocale::French, QLocale::France));
}

RegionalSettings RegionalSettings::from_locale(const QLocale& locale) {
    if (locale.language() == QLocale::C) return french();
    return {locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString(),
            locale.dateFormat(QLocale::ShortFormat).toStdString(),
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
