#pragma once

#include <QDate>
#include <QString>
#include <optional>

// A date as the clerk types it into a date field, read whole: the day, the month and the year in the order of
// the regional short date format (dd/MM/yyyy, M/d/yyyy, yyyy-MM-dd...), whatever that format's separators.
// They are separated by "/", "-", "." or a blank ("31/12/2015", "31-12-2015", "31.12.2015", "1/2/2015"), or
// run together with two digits for the day and the month ("31122015", "311215"). A year of two digits is of
// this century ("31/12/15" is 2015): offices type dates of their own work, never of the last century.
// nullopt for anything that is not a calendar date (31/02/2015, 00/01/2015); part of a text is never taken.
std::optional<QDate> lire_date_saisie(const QString& texte, const QString& format);

// The message that refuses a typed text that is no date, with an example in the format.
QString refus_date_saisie(const QString& texte, const QString& format);
