#include "jours_fermes.h"

#include <sstream>

TJoursFermes TJoursFermes::lire(const std::string& texte) {
    TJoursFermes jours;
    std::istringstream noms_lus(texte);
    std::string nom;
    // The server checks what it keeps: a name it would not write is no day.
    while (std::getline(noms_lus, nom, ','))
        for (int d = 1; d <= 7; ++d)
            if (nom == noms[d - 1]) jours.fermer(d, true);
    return jours;
}

std::string TJoursFermes::texte() const {
    std::string texte;
    for (int d = 1; d <= 7; ++d)
        if (ferme(d)) texte += (texte.empty() ? "" : ",") + std::string(noms[d - 1]);
    return texte;
}

QDate TJoursFermes::premier_jour_ouvert(QDate jour) const {
    // The server never keeps a week closed every day; were it so, the day stays as it is.
    for (int n = 0; n < 7; ++n)
        if (!ferme(jour.addDays(n))) return jour.addDays(n);
    return jour;
}
