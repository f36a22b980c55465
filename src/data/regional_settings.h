#pragma once

#include <string>
#include <string_view>

class QLocale;

// The user's regional conventions for value texts, read once when the program starts.
// Formats use Qt's date and time format letters (dd/MM/yyyy, HH:mm:ss).
struct RegionalSettings {
    std::string decimal_separator;
    std::string thousand_separator;
    std::string short_date_format;
    std::string long_time_format;
    std::string locale_name; // for the collation of texts, e.g. fr_FR

    // French conventions: every text of the application is French, so they stand in where the machine
    // has no regional settings of its own (the C/POSIX locale).
    static RegionalSettings french();
    static RegionalSettings from_locale(const QLocale& locale);
    // The user's settings from the environment (LC_ALL, LC_NUMERIC, LC_TIME, LANG), French when unset or C.
    static RegionalSettings from_environment();
};

// The settings in force for every value text of the program.
const RegionalSettings& regional();
void set_regional(const RegionalSettings& settings);
