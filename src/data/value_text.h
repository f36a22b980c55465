#pragma once

#include "regional_settings.h"

#include <string>
#include <string_view>
#include <vector>

// Turns the server's texts of typed values (ISO dates and times, numbers with a full stop) into the
// application's value texts: dates in the short date format, times in the long time format, numbers in the
// general format with the regional decimal separator. Formats are compiled once: a large result is
// converted cell by cell.
class ValueFormatter {
public:
    explicit ValueFormatter(const RegionalSettings& settings);

    // Each appends to `out` and returns false when the server text is not of the expected shape,
    // in which case `out` is left as it was.
    bool date(std::string_view iso, std::string& out) const;     // YYYY-MM-DD
    bool time(std::string_view iso, std::string& out) const;     // HH:MM:SS[.ffffff]
    bool datetime(std::string_view iso, std::string& out) const; // YYYY-MM-DD HH:MM:SS[.ffffff]
    void decimal(std::string_view text, std::string& out) const; // exact decimal: trailing zeros dropped
    void real(std::string_view text, std::string& out) const;    // floating point: 15 significant digits

private:
    struct Token {
        char letter; // 0 for a literal
        int width;
        std::string literal;
    };
    static std::vector<Token> compile(std::string_view format);
    static void append_number(std::string& out, int value, int width);
    void render(const std::vector<Token>& tokens, int y, int mo, int d, int h, int mi, int s,
                std::string& out) const;

    std::string decimal_separator_;
    std::vector<Token> date_;
    std::vector<Token> time_;
};
