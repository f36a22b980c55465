#pragma once

#include <QDate>
#include <array>
#include <string>

// The days of the week the office is closed, from its settings shared on the server: no intervention is
// dated or moved to one of them (the server refuses it), the planning greys them and the days the
// workstation proposes skip them.
class TJoursFermes {
public:
    // The days' names as the server writes them, Monday first: Qt's day d is noms[d - 1].
    static constexpr std::array<const char*, 7> noms = {"lundi",    "mardi",  "mercredi", "jeudi",
                                                        "vendredi", "samedi", "dimanche"};

    // From the server's text, the names separated by commas ("samedi,dimanche"); empty: none closed.
    static TJoursFermes lire(const std::string& texte);
    // The server's text, Monday first.
    std::string texte() const;

    // Days as Qt numbers them: 1 for Monday to 7 for Sunday.
    bool ferme(int jour_de_semaine) const { return fermes_[jour_de_semaine - 1]; }
    bool ferme(QDate jour) const { return ferme(jour.dayOfWeek()); }
    void fermer(int jour_de_semaine, bool ferme) { fermes_[jour_de_semaine - 1] = ferme; }

    // `jour` when the office is open that day, else the first day after it when it is.
    QDate premier_jour_ouvert(QDate jour) const;

    bool operator==(const TJoursFermes&) const = default;

private:
    std::array<bool, 7> fermes_{};
};
