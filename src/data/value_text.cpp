/*
 * Turns the server's texts of typed values into display texts. The constructor compiles the
 * regional short date and long time formats once into token lists. date, time and datetime parse
 * the ISO text with read_iso_date and read_iso_time, then hand the numbers to render, which walks
 * a token list and appends each field. decimal and real rewrite numbers with the regional decimal
 * separator. Every method appends to the caller's string rather than replacing it, so one buffer
 * can collect a whole cell or row.
 */
#include "value_text.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

// The whole slice must be consumed by from_chars: "2a" fails because end stops before last, and a
// slice running past the text fails before anything is read.
bool read_int(std::string_view text, std::size_t pos, std::size_t len, int& value) {
    if (pos + len > text.size()) return false;
    auto first = text.data() + pos, last = first + len;
    auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last;
}

// The text may be longer than 10 characters, so the date prefix of a timestamp passes too; date()
// itself insists on exactly 10. Month and day are read but not range-checked here.
bool read_iso_date(std::string_view t, int& y, int& m, int& d) {
    return t.size() >= 10 && t[4] == '-' && t[7] == '-' && read_int(t, 0, 4, y) && read_int(t, 5, 2, m) &&
           read_int(t, 8, 2, d);
}

// "HH:MM:SS" may be followed only by a fraction that starts with '.'; the fraction's digits are
// never read, so "14:05:09.250000" gives 14, 5 and 9.
bool read_iso_time(std::string_view t, int& h, int& m, int& s) {
    return t.size() >= 8 && t[2] == ':' && t[5] == ':' && read_int(t, 0, 2, h) && read_int(t, 3, 2, m) &&
           read_int(t, 6, 2, s) && (t.size() == 8 || t[8] == '.');
}

} // namespace

// Both formats are compiled here once, so converting a large result cell by cell never parses a
// format again.
ValueFormatter::ValueFormatter(const RegionalSettings& settings)
    : decimal_separator_(settings.decimal_separator), date_(compile(settings.short_date_format)),
      time_(compile(settings.long_time_format)) {}

// Qt format letters: a run of one letter is one field; text in single quotes and any other character is
// literal. Month and day names (MMM, ddd) are rendered through Qt on the rare locales that use them.
std::vector<ValueFormatter::Token> ValueFormatter::compile(std::string_view format) {
    std::vector<Token> tokens;
    // Consecutive literal characters merge into one token, so "dd/MM/yyyy" compiles to d(2), "/",
    // M(2), "/", y(4).
    auto literal = [&](std::string_view text) {
        if (tokens.empty() || tokens.back().letter != 0) tokens.push_back({0, 0, {}});
        tokens.back().literal.append(text);
    };
    for (std::size_t i = 0; i < format.size();) {
        char c = format[i];
        // Two quotes in a row give one quote character; an unclosed quote takes the rest of the
        // format as literal text, and i jumps to the end.
        if (c == '\'') {
            auto end = format.find('\'', i + 1);
            if (end == i + 1)
                literal("'");
            else
                literal(format.substr(i + 1, end == std::string_view::npos ? end : end - i - 1));
            i = end == std::string_view::npos ? format.size() : end + 1;
            continue;
        }
        // Only these letters are fields; any other character becomes a one-character literal.
        if (std::string_view("dMyhHmszAapP").find(c) == std::string_view::npos) {
            literal(format.substr(i, 1));
            ++i;
            continue;
        }
        // A run of one letter is a single field whose width is the run's length: "yyyy" is y with
        // width 4.
        std::size_t j = i;
        while (j < format.size() && format[j] == c)
            ++j;
        tokens.push_back({c, static_cast<int>(j - i), {}});
        i = j;
    }
    return tokens;
}

// Pads with zeros up to width but never truncates: 7 with width 2 gives "07", and 123 with width 2
// stays "123".
void ValueFormatter::append_number(std::string& out, int value, int width) {
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    for (int n = static_cast<int>(end - buf); n < width; ++n)
        out.push_back('0');
    out.append(buf, end);
}

void ValueFormatter::render(const std::vector<Token>& tokens, int y, int mo, int d, int h, int mi, int s,
                            std::string& out) const {
    for (const auto& t : tokens) {
        switch (t.letter) {
        case 0:
            out.append(t.literal);
            break;
        case 'y':
            // "yy" keeps the last two digits (2024 gives "24"); every other width writes at least
            // four digits.
            if (t.width == 2)
                append_number(out, y % 100, 2);
            else
                append_number(out, y, 4);
            break;
        case 'M':
        case 'd':
            // Widths 1 and 2 are numbers; longer runs (MMM, dddd) go to QLocale with the default
            // locale, which renders month or day names.
            if (t.width <= 2) {
                append_number(out, t.letter == 'M' ? mo : d, t.width);
            } else {
                QString field(t.width, QChar(t.letter));
                out.append(QLocale().toString(QDate(y, mo, d), field).toStdString());
            }
            break;
        case 'H':
            // Hours, minutes and seconds cap the width at 2, so "HHH" prints like "HH".
            append_number(out, h, std::min(t.width, 2));
            break;
        case 'h': {
            // The 12-hour clock applies only when the same token list has an A or a token: hour 0
            // shows 12 and 13 shows 1; without one, 'h' prints the 24-hour value.
            bool twelve = std::any_of(tokens.begin(), tokens.end(),
                                      [](const Token& k) { return k.letter == 'A' || k.letter == 'a'; });
            int hour = twelve ? (h % 12 == 0 ? 12 : h % 12) : h;
            append_number(out, hour, std::min(t.width, 2));
            break;
        }
        case 'm':
            append_number(out, mi, std::min(t.width, 2));
            break;
        case 's':
            append_number(out, s, std::min(t.width, 2));
            break;
        case 'z':
            // The fraction is never parsed, so milliseconds always show zero: "zzz" gives "000",
            // "z" gives "0".
            append_number(out, 0, t.width >= 3 ? 3 : 1);
            break;
        case 'A':
        case 'a': {
            // Anything before noon is AM; 'a' writes the same marker in lower case.
            std::string ap = h < 12 ? "AM" : "PM";
            if (t.letter == 'a') ap = h < 12 ? "am" : "pm";
            out.append(ap);
            break;
        }
        default:
            break; // a stray 'p' or 'P' outside "AP": nothing to show
        }
    }
}

// Exactly "YYYY-MM-DD": a timestamp given here is refused.
bool ValueFormatter::date(std::string_view iso, std::string& out) const {
    int y, m, d;
    if (iso.size() != 10 || !read_iso_date(iso, y, m, d)) return false;
    render(date_, y, m, d, 0, 0, 0, out);
    return true;
}

bool ValueFormatter::time(std::string_view iso, std::string& out) const {
    int h, m, s;
    // Only the hour is bounded; date fields get placeholder values, since a time format is not
    // expected to use them.
    if (!read_iso_time(iso, h, m, s) || h > 23) return false;
    render(time_, 0, 1, 1, h, m, s, out);
    return true;
}

bool ValueFormatter::datetime(std::string_view iso, std::string& out) const {
    int h, m, s;
    // The time is checked before date() appends anything, so a malformed time leaves `out`
    // untouched, as the header promises.
    if (iso.size() < 19 || iso[10] != ' ' || !read_iso_time(iso.substr(11), h, m, s)) return false;
    if (!date(iso.substr(0, 10), out)) return false;
    // Midnight is a date alone.
    if (h != 0 || m != 0 || s != 0) {
        out.push_back(' ');
        render(time_, 0, 1, 1, h, m, s, out);
    }
    return true;
}

// Trailing fractional zeros are dropped and the point becomes the regional separator: "12.50"
// gives "12,5", "3.000" gives "3". Text without a point is copied as it is.
void ValueFormatter::decimal(std::string_view text, std::string& out) const {
    auto point = text.find('.');
    if (point == std::string_view::npos) {
        out.append(text);
        return;
    }
    auto fraction = text.substr(point + 1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    auto whole = text.substr(0, point);
    // A negative zero such as "-0.00" would otherwise show as "-0"; it shows as "0".
    if (fraction.empty() && (whole == "-0" || whole == "-")) whole = "0";
    out.append(whole);
    if (!fraction.empty()) {
        out.append(decimal_separator_);
        out.append(fraction);
    }
}

void ValueFormatter::real(std::string_view text, std::string& out) const {
    double value = 0;
    // Text that from_chars cannot read as a double is shown unchanged.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc()) {
        out.append(text);
        return;
    }
    char buf[32];
    // %G keeps 15 significant digits and drops trailing zeros, so 0.30000000000000004 prints
    // "0.3". It switches to an exponent when the exponent is below -4 or at least 15.
    int n = std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string_view shown(buf, n);
    // 1E+20 and 1E-05 are written 1E20 and 1E-5.
    auto e = shown.find('E');
    std::string_view mantissa = shown.substr(0, e);
    auto point = mantissa.find('.');
    out.append(mantissa.substr(0, point));
    if (point != std::string_view::npos) {
        out.append(decimal_separator_);
        out.append(mantissa.substr(point + 1));
    }
    // The '+' sign is dropped, '-' is kept, and leading zeros go while one digit remains: "E-05"
    // becomes "E-5", "E+20" becomes "E20".
    if (e != std::string_view::npos) {
        auto exponent = shown.substr(e + 1);
        out.push_back('E');
        if (exponent.front() == '-') out.push_back('-');
        exponent.remove_prefix(1);
        while (exponent.size() > 1 && exponent.front() == '0')
            exponent.remove_prefix(1);
        out.append(exponent);
    }
}
