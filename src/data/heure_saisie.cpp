/*
 * Reads a typed time against two patterns that never match the same text, then refuses hours above
 * 23 or minutes above 59.
 */
#include "heure_saisie.h"

#include <QRegularExpression>

std::optional<QTime> lire_heure_saisie(const QString& texte) {
    static const QRegularExpression separated("^([0-9]{1,2})(?:[:hH.]([0-9]{2})?)?$");
    static const QRegularExpression run_together("^([0-9]{1,2})([0-9]{2})$");
    const QString t = texte.trimmed();
    auto match = run_together.match(t);
    if (!match.hasMatch()) match = separated.match(t);
    if (!match.hasMatch()) return std::nullopt;
    const int hours = match.captured(1).toInt();
    // An hour alone ("14", "14h") leaves the minutes empty, and they count as 0.
    const int minutes = match.captured(2).isEmpty() ? 0 : match.captured(2).toInt();
    if (hours > 23 || minutes > 59) return std::nullopt;
    return QTime(hours, minutes);
}
