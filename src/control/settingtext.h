#pragma once

#include <string>

// Numbers as the settings records hold them: gains, levels and delays as "%f" text.

// "%f" of the value: six decimals (-12.5 is "-12.500000").
std::string decimalText(double value);

// Reads the leading decimal number of a stored text (blanks may come first, any text may
// follow: "5.5 ms" reads as 5.5). False, with the value untouched, when the text does not begin
// with a number or the number is not finite.
bool parseDecimal(const std::string& text, float& value);

// Within [low, high]. NaN and the infinities are never within, so a refused value cannot slip
// through as "neither below nor above".
inline bool inRange(float value, float low, float high) {
    return value >= low && value <= high;
}

// Reads stored number texts for a write to the hardware: a text that is not a number gives the
// caller's default, and its field joins the list the caller logs. A restored configuration may
// hold any text; one bad field must not stop the others from being applied.
class StoredNumbers {
public:
    // The leading whole number ("2.5" reads as 2).
    int whole(const std::string& text, int fallback, const std::string& field);
    // The leading decimal number.
    float decimal(const std::string& text, float fallback, const std::string& field);

    bool ok() const { return failures.empty(); }
    // The fields that were not numbers, as `field "text"` joined by ", ".
    const std::string& errors() const { return failures; }

private:
    void fail(const std::string& field, const std::string& text);

    std::string failures;
};
