#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Exact decimal values of the invoices: an amount or a price is a whole number of cents, a quantity a whole
// number of hundredths, as the server's DECIMAL(…,2) columns hold them. Nothing here goes through a
// floating-point number, so a sum of lines is the cents of its lines and a line's amount is rounded once.
//
// Texts are the regional ones (decimal separator of the user's settings): read from what the user types
// or from the server's value texts, written for the screens.

class Quantite;

class Montant {
public:
    constexpr Montant() = default;
    static constexpr Montant centimes(long long c) { return Montant(c); }

    // A signed number in the regional form with at most two decimals ("1250", "6,8", "-3,05", and the
    // integer part grouped by the regional thousands separator or a blank: "1 250,00"); nullopt otherwise,
    // empty text included. At most thirteen integer digits.
    static std::optional<Montant> lire(std::string_view texte);

    // Fixed notation, exactly two decimals, the regional decimal separator, no thousands separator:
    // "6,80", "1250,00", "-3,05".
    std::string texte() const;
    // The same with a full stop, whatever the regional settings: the form the procedures read ("6.80").
    std::string canonique() const;

    constexpr long long en_centimes() const { return centimes_; }

    constexpr Montant& operator+=(Montant autre) {
        centimes_ += autre.centimes_;
        return *this;
    }
    friend constexpr Montant operator+(Montant a, Montant b) { return a += b; }
    friend constexpr Montant operator-(Montant a, Montant b) { return Montant(a.centimes_ - b.centimes_); }
    friend constexpr bool operator==(Montant a, Montant b) { return a.centimes_ == b.centimes_; }
    friend constexpr bool operator<(Montant a, Montant b) { return a.centimes_ < b.centimes_; }
    friend constexpr bool operator>(Montant a, Montant b) { return b < a; }
    friend constexpr bool operator<=(Montant a, Montant b) { return !(b < a); }

    // A line's amount: price times quantity, rounded once to the cent, half away from zero (as the
    // server's ROUND rounds a DECIMAL). Throws std::overflow_error beyond what a 64-bit count of cents holds.
    friend Montant operator*(Montant tarif, Quantite quantite);

private:
    constexpr explicit Montant(long long c) : centimes_(c) {}
    long long centimes_ = 0;
};

class Quantite {
public:
    constexpr Quantite() = default;
    static constexpr Quantite centiemes(long long c) { return Quantite(c); }
    static constexpr Quantite une() { return Quantite(100); }

    // The same reading as an amount's.
    static std::optional<Quantite> lire(std::string_view texte);
    // A line's quantity as the clerk types it: nothing (or only spaces and tabs) is one; otherwise a positive
    // quantity of at most eight whole digits and two decimals, which is what the server keeps of a line's
    // quantity; the numeric keypad's full stop is read as the regional decimal separator ("1.5" is 1,5).
    // nullopt for anything else.
    static std::optional<Quantite> saisie(std::string_view texte);

    // Decimals without trailing zeros, as the server's quantities read: "2,5", "3", "1,25".
    std::string texte() const;
    // The same with a full stop, whatever the regional settings: the form the procedures read ("2.5").
    std::string canonique() const;

    constexpr long long en_centiemes() const { return centiemes_; }
    friend constexpr bool operator==(Quantite a, Quantite b) { return a.centiemes_ == b.centiemes_; }
    friend constexpr bool operator<(Quantite a, Quantite b) { return a.centiemes_ < b.centiemes_; }
    friend constexpr bool operator>(Quantite a, Quantite b) { return b < a; }
    friend constexpr bool operator<=(Quantite a, Quantite b) { return !(b < a); }

private:
    constexpr explicit Quantite(long long c) : centiemes_(c) {}
    long long centiemes_ = 0;
};

class TLoadDataSet;

// Rewrites the amounts of every row under these keys with their two decimals ("6,80" where the server's
// value text reads "6,8"), so that money reads alike wherever it came from. Values that are not amounts
// stay as they are. The cursor is left on the first row.
void montants_a_deux_decimales(TLoadDataSet& lignes, std::initializer_list<std::string_view> cles);
