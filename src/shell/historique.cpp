/*
 * Reads a record's change history from the model and shows it as a four-column table, or a plain
 * message when nothing is stored.
 */
#include "historique.h"

#include "messages.h"
#include "modele.h"

void show_history(const QString& title, const std::string& table, const std::string& cle) {
    const auto entries = modele.historique(table, cle);
    const auto column = [&](std::string_view name) { return entries->Column(name); };
    const auto when = column("quand"), who = column("compte"), kind = column("genre"),
               fields = column("champs");
    std::vector<QStringList> rows;
    // The row count follows the "quand" column, and the other three columns are read at the same
    // index, so each must be at least as long.
    for (std::size_t i = 0; i < when.size(); ++i)
        rows.push_back({QString::fromStdString(when[i]), QString::fromStdString(who[i]),
                        QString::fromStdString(kind[i]), QString::fromStdString(fields[i])});
    if (rows.empty()) {
        messages().ShowMessage("Aucune modification n'est enregistrée pour cette fiche.");
        return;
    }
    messages().ShowTable(title, {"Quand", "Qui", "Changement", "Champs (avant → après)"}, rows);
}
