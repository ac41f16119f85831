/*
 * Turns a field's text word into its line word.
 */
#include "interfaces/text/duckinglines.h"

#include <cctype>

std::string duckingLineWord(const SettingField<DuckingSetting>& field) {
    std::string word = field.textWord;
    // The cast matters because toupper accepts only unsigned char values and EOF.
    word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    return "Ducking" + word;
}
