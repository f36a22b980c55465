#pragma once

#include <QDate>
#include <QTime>
#include <optional>

// The hours of an intervention on the planning: from its arrival to its departure, on one day.
struct TCreneau {
    QTime arrivee;
    QTime depart;

    bool operator==(const TCreneau&) const = default;
};

// The slot moved to begin at `arrivee`, the same length: none when it would end past midnight (an
// intervention holds on one day).
std::optional<TCreneau> creneau_deplace(const TCreneau& creneau, QTime arrivee);

// A time dropped on the planning, to the nearest quarter of an hour (never past 23:45).
QTime au_quart_d_heure(QTime heure);

// The Monday of the week of `jour`: a week of the planning runs from Monday to Sunday.
QDate debut_semaine(QDate jour);
