#include "montant.h"

#include "load_dataset.h"
#include "regional_settings.h"

#include <stdexcept>

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Blanks around a typed number, the no-break spaces of French typography included.
std::string_view trimmed(std::string_view t) {
    static constexpr std::string_view blanks[] = {" ", "\t", "\u00a0", "\u202f"};
    for (bool again = true; again && !t.empty();) {
        again = false;
        for (auto b : blanks) {
            if (t.starts_with(b)) t.remove_prefix(b.size()), again = true;
            if (t.ends_with(b)) t.remove_suffix(b.size()), again = true;
        }
    }
    return t;
}

// The length of the digit-group separator at the start of `t`, 0 when there is none: the regional one, or
// a blank, which is how people group digits whatever their settings.
std::size_t group_separator(std::string_view t, const RegionalSettings& settings) {
    const std::string& thousands = settings.thousand_separator;
    if (!thousands.empty() && thousands != settings.decimal_separator && t.starts_with(thousands))
        return thousands.size();
    for (std::string_view b : {" ", "\u00a0", "\u202f"})
        if (t.starts_with(b)) return b.size();
    return 0;
}

constexpr int max_integer_digits = 13;

// A number in hundredths: optional minus sign, integer part (grouped by threes or not), optional regional
// decimal separator and at most two decimals.
std::optional<long long> read_hundredths(std::string_view texte) {
    const RegionalSettings& settings = regional();
    std::string_view t = trimmed(texte);
    bool negative = false;
    if (!t.empty() && t.front() == '-') {
        negative = true;
        t.remove_prefix(1);
    }
    long long whole = 0;
    int digits = 0;
    int group = 0;        // digits since the last separator
    bool grouped = false; // a separator was met
    while (!t.empty()) {
        if (is_digit(t.front())) {
            if (++digits > max_integer_digits) return std::nullopt;
            whole = whole * 10 + (t.front() - '0');
            ++group;
            t.remove_prefix(1);
            continue;
        }
        const std::size_t separator = group_separator(t, settings);
        if (separator == 0) break;
        // Groups of three after the first, which has one to three digits.
        if (group == 0 || group > 3 || (grouped && group != 3)) return std::nullopt;
        grouped = true;
        group = 0;
        t.remove_prefix(separator);
    }
    if (grouped && group != 3) return std::nullopt;

    long long fraction = 0;
    int decimals = 0;
    const std::string& point = settings.decimal_separator;
    if (!point.empty() && t.starts_with(point)) {
        t.remove_prefix(point.size());
        while (!t.empty() && is_digit(t.front())) {
            if (++decimals > 2) return std::nullopt;
            fraction = fraction * 10 + (t.front() - '0');
            t.remove_prefix(1);
        }
        if (decimals == 1) fraction *= 10;
    }
    if (!t.empty() || digits + decimals == 0) return std::nullopt;
    const long long value = whole * 100 + fraction;
    return negative ? -value : value;
}

// Hundredths written with a decimal separator: always two decimals, or only those that count.
std::string write_hundredths(long long value, bool two_decimals, const std::string& point) {
    const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
    std::string texte = value < 0 ? "-" : "";
    texte += std::to_string(magnitude / 100);
    const unsigned tenths = magnitude % 100 / 10, hundredths = magnitude % 10;
    if (!two_decimals && tenths == 0 && hundredths == 0) return texte;
    texte += point;
    texte += static_cast<char>('0' + tenths);
    if (two_decimals || hundredths != 0) texte += static_cast<char>('0' + hundredths);
    return texte;
}

} // namespace

std::optional<Montant> Montant::lire(std::string_view texte) {
    if (auto c = read_hundredths(texte)) return Montant(*c);
    return std::nullopt;
}

std::string Montant::texte() const {
    return write_hundredths(centimes_, true, regional().decimal_separator);
}

std::string Montant::canonique() const {
    return write_hundredths(centimes_, true, ".");
}

Montant operator*(Montant tarif, Quantite quantite) {
    const __int128 product = static_cast<__int128>(tarif.centimes_) * quantite.en_centiemes();
    const __int128 magnitude = product < 0 ? -product : product;
    const __int128 rounded = (magnitude + 50) / 100;
    if (rounded > static_cast<__int128>(9'223'372'036'854'775'807LL))
        throw std::overflow_error("Montant trop élevé.");
    const long long cents = static_cast<long long>(rounded);
    return Montant(product < 0 ? -cents : cents);
}

std::optional<Quantite> Quantite::lire(std::string_view texte) {
    if (auto c = read_hundredths(texte)) return Quantite(*c);
    return std::nullopt;
}

namespace {

// The numeric keypad's decimal key types a full stop whatever the regional separator: a full stop followed
// by one or two last digits, in a text without the regional separator, is that separator. Three digits
// after it are a group of thousands where the full stop groups them.
std::string keypad_point_read(std::string_view texte) {
    std::string t(trimmed(texte));
    const std::string& point = regional().decimal_separator;
    if (point == "." || t.find(point) != std::string::npos) return t;
    const std::size_t at = t.rfind('.');
    const std::size_t decimals = at == std::string::npos ? 0 : t.size() - at - 1;
    if (decimals < 1 || decimals > 2 || t.find('.') != at) return t;
    for (std::size_t i = at + 1; i < t.size(); ++i)
        if (!is_digit(t[i])) return t;
    return t.replace(at, 1, point);
}

} // namespace

std::optional<Quantite> Quantite::saisie(std::string_view texte) {
    constexpr Quantite plus_grande = centiemes(9'999'999'999);
    if (texte.find_first_not_of(" \t") == std::string_view::npos) return une();
    auto quantite = lire(keypad_point_read(texte));
    if (!quantite || *quantite <= Quantite() || *quantite > plus_grande) return std::nullopt;
    return quantite;
}

std::string Quantite::texte() const {
    return write_hundredths(centiemes_, false, regional().decimal_separator);
}

std::string Quantite::canonique() const {
    return write_hundredths(centiemes_, false, ".");
}

void montants_a_deux_decimales(TLoadDataSet& lignes, std::initializer_list<std::string_view> cles) {
    lignes.Top();
    while (auto ligne = lignes.Read())
        for (auto cle : cles)
            if (ligne->RechercheElem(cle))
                if (auto valeur = Montant::lire(ligne->ObtenirValeur(cle)))
                    ligne->AjoutElement(cle, valeur->texte());
    // The rows are read again from the first, as loading leaves them.
    lignes.Top();
}
