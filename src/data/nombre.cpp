/*
 * Turns user text into numbers. text_to_int32 reads a 32-bit integer, in decimal or, after a
 * prefix, in hexadecimal, binary or octal. read_number reads a decimal number written with the
 * regional separators. Both skip leading spaces and tabs, take one sign, refuse anything left
 * over, and return false on failure.
 */
#include "nombre.h"

#include "regional_settings.h"

#include <charconv>
#include <cstdint>
#include <string>

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool text_to_int32(std::string_view text, int& value) {
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size()) {
        char c = text[i];
        // A lone '$', 'x' or 'X' marks hexadecimal, as "0x" does; '%' marks binary and '&' octal.
        // For example, "$FF" gives 255 and "%101" gives 5.
        if (c == '$' || c == 'x' || c == 'X') {
            base = 16;
            ++i;
        } else if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            base = 16;
            i += 2;
        } else if (c == '%') {
            base = 2;
            ++i;
        } else if (c == '&') {
            base = 8;
            ++i;
        }
    }
    auto digits = text.substr(i);
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return false;
    if (base == 10) {
        // The decimal range is uneven: "-2147483648" is accepted, while "2147483648" is refused.
        if (magnitude > (negative ? 2147483648ULL : 2147483647ULL)) return false;
        value = static_cast<int>(negative ? -static_cast<std::int64_t>(magnitude) : magnitude);
    } else {
        // The other bases accept any 32-bit pattern, so "$FFFFFFFF" and "-$1" both give -1.
        if (magnitude > 0xFFFFFFFFULL) return false;
        // Negated as bits: -$80000000 is the lowest integer, which a signed negation would overflow.
        const auto bits = static_cast<std::uint32_t>(magnitude);
        value = static_cast<std::int32_t>(negative ? 0U - bits : bits);
    }
    return true;
}

bool read_number(std::string_view valeur, double& value) {
    const auto& settings = regional();
    const std::string& decimal = settings.decimal_separator;
    const std::string& thousands = settings.thousand_separator;
    if (valeur.empty()) return false;
    // A thousands separator is refused rather than skipped. When it is the same as the decimal
    // separator, it is read as the decimal separator.
    if (!thousands.empty() && thousands != decimal && valeur.find(thousands) != std::string_view::npos)
        return false;
    // A point is refused where the decimal separator is not '.', so "1.5" fails where the
    // separator is ','.
    if (decimal != "." && valeur.find('.') != std::string_view::npos) return false;

    // The first regional decimal separator stands for the decimal point.
    std::string text(valeur);
    if (auto at = valeur.find(decimal); !decimal.empty() && at != std::string_view::npos)
        text = std::string(valeur.substr(0, at)) + '.' + std::string(valeur.substr(at + decimal.size()));

    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Digits with at most one point, then an optional exponent, then nothing.
    std::size_t start = i;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    // At least one digit is needed: ".5" passes, while "." and "e5" fail.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        std::size_t exponent_digits = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            ++j;
        if (j == exponent_digits) return false;
        i = j;
    }
    if (i != text.size()) return false;
    // The number is parsed from just after the sign, and the sign is applied afterwards, because
    // from_chars does not accept a leading '+'.
    std::string number = text.substr(start);
    if (auto e = number.find_first_of("eE"); e != std::string::npos && number[e + 1] == '+')
        number.erase(e + 1, 1);
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc()) return false;
    if (negative) value = -value;
    return true;
}
