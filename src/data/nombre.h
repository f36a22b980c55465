#pragma once

#include <string_view>

// Reading numbers from text: the rules that the dataset, the list's sort and the forms share, kept below
// the widgets so that each of them reads a number the same way.

// A blank as the readings below skip it: a space or a tab.
bool is_blank(char c);

// The standard text-to-integer reading: blanks, a sign, a radix prefix ($, x, 0x: 16; %: 2; &: 8), digits,
// and a value that fits in 32 bits (in a radix other than 10, its bits: $FFFFFFFF is -1). False, with
// value untouched, for anything else.
bool text_to_int32(std::string_view text, int& value);

// A value text as a number in the regional format: blanks, a sign, digits with the regional decimal
// separator at most once, an optional exponent, nothing after. False, with value untouched, when the text
// is not such a number (a thousands separator, a full stop where the separator is not one, the empty text).
bool read_number(std::string_view valeur, double& value);
