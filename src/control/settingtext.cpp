#include "control/settingtext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/textnumber.h"

std::string decimalText(double value) {
    char text[64];
    snprintf(text, sizeof text, "%f", value);
    return text;
}

bool parseDecimal(const std::string& text, float& value) {
    const char* start = text.c_str();
    char* end = nullptr;
    // Too large a number reads as an infinity; too small a one as (nearly) zero, which it is.
    const float number = strtof(start, &end);
    if (end == start || !std::isfinite(number))
        return false;
    value = number;
    return true;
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
