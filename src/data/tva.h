#pragma once

#include "montant.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The VAT of an invoice. Rates are data (the catalogue's, as each line keeps it), never constants here: a
// rate is an exact percentage with at most two decimals ("20", "5,5", "2,1", "0").
class Taux {
public:
    constexpr Taux() = default;
    static constexpr Taux centiemes_de_pourcent(long long c) { return Taux(c); }

    // A percentage from 0 to 100 with at most two decimals, read as an amount is read (regional decimal
    // separator); nullopt otherwise.
    static std::optional<Taux> lire(std::string_view texte);
    // Decimals without trailing zeros: "20", "5,5" (regional separator); "20", "5.5" (full stop).
    std::string texte() const;
    std::string canonique() const;

    constexpr long long en_centiemes_de_pourcent() const { return centiemes_; }
    friend constexpr auto operator<=>(Taux, Taux) = default;

    // The VAT of a base at this rate, rounded once to the cent, half away from zero.
    Montant tva(Montant base) const;

private:
    constexpr explicit Taux(long long c) : centiemes_(c) {}
    long long centiemes_ = 0;
};

// What the VAT is computed from: a line's amount before tax and its rate.
struct MontantHt {
    Montant ht;
    Taux taux;
};

// One rate of an invoice: the total of its lines before tax and the VAT on that total.
struct BaseTva {
    Taux taux;
    Montant base;
    Montant tva;
    friend bool operator==(const BaseTva&, const BaseTva&) = default;
};

struct TotauxTva {
    std::vector<BaseTva> par_taux; // highest rate first, one entry per rate the lines use
    Montant ht, tva, ttc;
};

// The VAT of an invoice's lines: per rate, the base is the sum of the lines at that rate and its VAT is
// computed on that sum, rounded once (never line by line, which would drift by cents); then the totals.
// The amounts may be negative (a discount line, a credit note's lines): the result is then the exact
// opposite of the positive one's.
TotauxTva calculer_tva(std::span<const MontantHt> lignes);
