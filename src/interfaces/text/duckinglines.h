#pragma once

#include <string>

#include "foundation/recordtable.h"
#include "foundation/settingrecords.h"

// The text lines that show an input's ducking settings, on the text connections and in the
// lines the web pages' changes announce there: the word, the input number and the value.

// The source switch's line shows 1 for "enable", else 0.
inline constexpr const char* kDuckingEnabledWord = "DuckingEnabled";

// The word of a field's line: "Ducking" and the field's text word capitalised ("DuckingDepth").
std::string duckingLineWord(const SettingField<DuckingSetting>& field);
