/*
 * Stores VAT rates in hundredths of a percent and computes VAT in integer arithmetic. calculer_tva
 * sums the line amounts per rate, orders the rates from highest to lowest, computes the VAT once
 * per rate on its summed base, then adds up the totals.
 */
#include "tva.h"

#include <algorithm>
#include <stdexcept>

std::optional<Taux> Taux::lire(std::string_view texte) {
    // The same reading as an amount's: hundredths of a unit, here of a percent.
    const auto lu = Quantite::lire(texte);
    // Only rates from 0 to 100.00 percent are accepted.
    if (!lu || lu->en_centiemes() < 0 || lu->en_centiemes() > 100'00) return std::nullopt;
    return Taux(lu->en_centiemes());
}

std::string Taux::texte() const {
    return Quantite::centiemes(centiemes_).texte();
}

std::string Taux::canonique() const {
    return Quantite::centiemes(centiemes_).canonique();
}

Montant Taux::tva(Montant base) const {
    // cents × hundredths of a percent = ten-thousandths of a cent.
    const __int128 produit = static_cast<__int128>(base.en_centimes()) * centiemes_;
    const __int128 grandeur = produit < 0 ? -produit : produit;
    // Rounding the magnitude makes halves round away from zero. For example, 1000 cents at 20.00
    // percent gives 1000 × 2000 = 2,000,000, and (2,000,000 + 5,000) / 10,000 = 200 cents.
    const __int128 arrondi = (grandeur + 5'000) / 10'000;
    if (arrondi > static_cast<__int128>(9'223'372'036'854'775'807LL))
        throw std::overflow_error("Montant trop élevé.");
    const long long centimes = static_cast<long long>(arrondi);
    return Montant::centimes(produit < 0 ? -centimes : centimes);
}

TotauxTva calculer_tva(std::span<const MontantHt> lignes) {
    TotauxTva totaux;
    for (const MontantHt& ligne : lignes) {
        auto base = std::ranges::find(totaux.par_taux, ligne.taux, &BaseTva::taux);
        if (base == totaux.par_taux.end()) base = totaux.par_taux.insert(base, {ligne.taux, {}, {}});
        base->base += ligne.ht;
    }
    std::ranges::sort(totaux.par_taux, std::greater{}, &BaseTva::taux);
    for (BaseTva& base : totaux.par_taux) {
        base.tva = base.taux.tva(base.base);
        totaux.ht += base.base;
        totaux.tva += base.tva;
    }
    totaux.ttc = totaux.ht + totaux.tva;
    return totaux;
}
