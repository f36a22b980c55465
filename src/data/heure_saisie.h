#pragma once

#include <QString>
#include <QTime>
#include <optional>

// A time as the clerk types it into an hour field, read whole: hours and minutes on a 24-hour clock,
// separated by ":", "h" or "." ("14:15", "14h15", "9.05"), or run together ("1415", "915"), or the hour
// alone ("14", "14h"). Minutes always have two digits: "9:5" could be 9:05 or 9:50, so it is refused.
// nullopt for anything that is not such a time; part of a text is never taken.
std::optional<QTime> lire_heure_saisie(const QString& texte);
