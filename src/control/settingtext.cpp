#include "control/settingtext.h"

#include <cstdio>

#include "foundation/textnumber.h"

std::string decimalText(double value) {
    char text[64];
    snprintf(text, sizeof text, "%f", value);
    return text;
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
