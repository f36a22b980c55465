#pragma once

#include "jours_fermes.h"

#include <QDate>
#include <optional>

// What a contract says of its periodic maintenance visit.
struct TEntretienContrat {
    QDate debut;
    std::optional<QDate> fin;        // none: the contract runs on
    std::optional<int> periode_mois; // none: the contract has no periodic visit
};

// The date by which the contract's next maintenance visit is due: `periode_mois` months after the last visit
// that fulfilled it, or after the contract's start when it never had one. A month without that day gives its
// last day (a visit on 31/01 is due again by 28/02 or 29/02, one on 29/02 by 28/02 the year after). None when
// nothing is owed: no periodic visit, a contract that ended before `aujourdhui`, or one that ends before the
// visit falls due. The server's fn_prochaine_visite applies the same rule to the lists.
std::optional<QDate> prochaine_visite(const TEntretienContrat& contrat, std::optional<QDate> derniere_visite,
                                      QDate aujourdhui);

// Late from the day after the due date: a visit due today is not late yet.
inline bool visite_en_retard(QDate echeance, QDate aujourdhui) {
    return echeance < aujourdhui;
}

// The day « Planifier » proposes for a visit due on `echeance`: that day, or today when the visit is late (or
// its due date unknown), put off to the first day the office is open.
QDate jour_propose(std::optional<QDate> echeance, QDate aujourdhui, const TJoursFermes& fermes);

// The choices of how far ahead the visits due are listed.
enum class THorizon { FinDuMois, Jours30, Jours60, Jours90 };

// The last day of the horizon: the end of the current month, or that many days after today.
QDate fin_horizon(THorizon horizon, QDate aujourdhui);
