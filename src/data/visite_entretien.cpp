#include "visite_entretien.h"

std::optional<QDate> prochaine_visite(const TEntretienContrat& contrat, std::optional<QDate> derniere_visite,
                                      QDate aujourdhui) {
    if (!contrat.periode_mois || *contrat.periode_mois <= 0) return std::nullopt;
    if (contrat.fin && *contrat.fin < aujourdhui) return std::nullopt;
    // QDate::addMonths keeps the day, or takes the month's last day when it has none: MariaDB's
    // DATE_ADD(d, INTERVAL n MONTH) does the same, so the lists and this rule agree.
    const QDate echeance = derniere_visite.value_or(contrat.debut).addMonths(*contrat.periode_mois);
    if (contrat.fin && echeance > *contrat.fin) return std::nullopt;
    return echeance;
}

QDate jour_propose(std::optional<QDate> echeance, QDate aujourdhui, const TJoursFermes& fermes) {
    const bool a_venir = echeance && echeance->isValid() && !visite_en_retard(*echeance, aujourdhui);
    return fermes.premier_jour_ouvert(a_venir ? *echeance : aujourdhui);
}

QDate fin_horizon(THorizon horizon, QDate aujourdhui) {
    switch (horizon) {
    case THorizon::FinDuMois:
        return QDate(aujourdhui.year(), aujourdhui.month(), aujourdhui.daysInMonth());
    case THorizon::Jours30:
        return aujourdhui.addDays(30);
    case THorizon::Jours60:
        return aujourdhui.addDays(60);
    case THorizon::Jours90:
        return aujourdhui.addDays(90);
    }
    return aujourdhui;
}
