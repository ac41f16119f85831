#include "control/settingtext.h"

#include <cmath>
#include <cstdio>

#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "foundation/textnumber.h"

std::string decimalText(double value) {
    char text[64];
    snprintf(text, sizeof text, "%f", value);
    return text;
}

float sixDecimals(float value) {
    // The product is exact in double (a float's 24 bits times 10^6, 14 bits and a power of two,
    // fit in 53), and no number of six decimals lies near enough to a midpoint between two
    // floats for the quotient's rounding to double to move it across: the float is strtof's.
    return static_cast<float>(std::nearbyint(static_cast<double>(value) * 1e6) / 1e6);
}

bool decimalToWrite(const char* what, const std::string& text, float& value) {
    if (parseDecimal(text, value))
        return true;
    LOG_ERROR("%s: \"%s\" is not a number, nothing written", what, LogExcerpt(text).c_str());
    return false;
}

int StoredNumbers::whole(const std::string& text, int fallback, const std::string& field) {
    int value = 0;
    if (parseLeadingInt(text, value))
        return value;
    fail(field, text);
    return fallback;
}

float StoredNumbers::decimal(const std::string& text, float fallback, const std::string& field) {
    float value = 0;
    if (parseDecimal(text, value))
        return value;
    fail(field, text);
    return fallback;
}

void StoredNumbers::fail(const std::string& field, const std::string& text) {
    if (!failures.empty())
        failures += ", ";
    failures += field;
    failures += " \"" + text + "\"";
}
