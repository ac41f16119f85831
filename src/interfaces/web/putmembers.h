#pragma once

#include <string>

struct cJSON;

// Reading the members of a settings group's put. A member is looked up as the dispatcher looks
// up request keys (letter case ignored); one of another JSON kind counts as absent.

// The member's text: false (text untouched) when it is absent or not a string.
bool PutText(const cJSON* object, const std::string& key, std::string& text);
// The member when it is an object, else null.
const cJSON* PutObject(const cJSON* object, const std::string& key);

// The leading whole number of a put's text ("-15 dB" is -15); throws std::invalid_argument for
// a text that holds none, which ends the put.
int PutWholeNumber(const std::string& text);
// The leading decimal number of a put's text; throws std::invalid_argument for a text that holds
// none (NaN and the infinities included).
float PutDecimal(const std::string& text);
