#pragma once

#include <string>

#include "foundation/textnumber.h"

// Numbers as the settings records hold them: gains, levels and delays as "%f" text.

// "%f" of the value: six decimals (-12.5 is "-12.500000").
std::string decimalText(double value);
// The number decimalText's text of the value reads as: the value to six decimals, halves to
// even as printf rounds them (NaN and the infinities as they are). A level written as it is set
// makes the same DSP word as the same level written again from its stored text.
float sixDecimals(float value);

// Reads a stored or received number text for a write to the hardware: false, and a log line
// with what it was for ("balance: "x" is not a number, nothing written"), when the text holds
// none; the caller then writes nothing.
bool decimalToWrite(const char* what, const std::string& text, float& value);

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
