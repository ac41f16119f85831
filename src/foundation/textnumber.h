#pragma once

#include <string>

// Reads the leading decimal integer of a stored text (blanks and a sign may come first, any
// text may follow: "2.5" reads as 2). False, with the value untouched, when the text does not
// begin with a number or the number does not fit an int.
bool parseLeadingInt(const std::string& text, int& value);
