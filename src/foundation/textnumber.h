#pragma once

#include <climits>
#include <string>

// The program's one way to read a number out of a text. Three rules:
//   whole    the text is an optional sign and decimal digits, nothing else ("12");
//   leading  the leading decimal integer: blanks and a sign may come first and any text may
//            follow ("  -5 ms" reads as -5, "2.5" as 2), as stored integers are read;
//   decimal  the leading decimal number as strtof reads it (blanks, sign, fraction, exponent;
//            "5.5 ms" reads as 5.5), as stored gains, levels and delays are read.
// A value is only changed when a number within the range was read. NaN and the infinities are
// never numbers, but to parseTypedDecimal.

enum class NumberRead { Ok, NotANumber, OutOfRange };

NumberRead readWholeInt(const std::string& text, long long low, long long high, long long& value);
NumberRead readLeadingInt(const std::string& text, long long low, long long high, long long& value);
NumberRead readDecimal(const std::string& text, float low, float high, float& value);

// The same within what an int (a float) holds.
bool parseWholeInt(const std::string& text, int& value);
bool parseLeadingInt(const std::string& text, int& value);
bool parseDecimal(const std::string& text, float& value);
// The leading decimal number of a text a person typed, NaN and the infinities written out
// included (a command answers them as out of its range); a number beyond what a float holds,
// however small or large, is none.
bool parseTypedDecimal(const std::string& text, float& value);

// Within [low, high]. NaN and the infinities are never within, so a refused value cannot slip
// through as "neither below nor above".
inline bool inRange(double value, double low, double high) {
    return value >= low && value <= high;
}
