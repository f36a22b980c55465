/*
 * Moves a planning slot to another start, rounds a time to the nearest quarter hour and finds a
 * week's Monday, all in whole seconds.
 */
#include "creneau.h"

#include <algorithm>

// The slot 09:00–10:30 moved to 23:00 would end at 00:30 and is refused; a departure before its
// arrival gives a negative length and is refused too.
std::optional<TCreneau> creneau_deplace(const TCreneau& creneau, QTime arrivee) {
    const int duree = creneau.arrivee.secsTo(creneau.depart);
    const int fin = arrivee.msecsSinceStartOfDay() / 1000 + duree;
    if (duree < 0 || fin >= 24 * 3600) return std::nullopt;
    return TCreneau{arrivee, QTime::fromMSecsSinceStartOfDay(fin * 1000)};
}

QTime au_quart_d_heure(QTime heure) {
    // Adding 450 s rounds to the nearest 900 s: 10:07:29 gives 10:00, 10:07:30 gives 10:15; 23:55
    // makes quarter 96, held to 95 (23:45).
    const int quarts = (heure.msecsSinceStartOfDay() / 1000 + 450) / 900;
    return QTime::fromMSecsSinceStartOfDay(std::min(quarts, 95) * 900 * 1000);
}

// dayOfWeek counts Monday as 1 and Sunday as 7, so a Sunday goes back six days.
QDate debut_semaine(QDate jour) {
    return jour.addDays(1 - jour.dayOfWeek());
}
