/*
 * Searches a text for several words through one template for both list types; the list's order
 * decides, so "on off" searched for {"off", "on"} gives 0.
 */
#include "interfaces/text/argumentwords.h"

namespace {

template <class Words>
int firstWordIn(const std::string& text, const Words& words) {
    int index = 0;
    for (const auto& word : words) {
        if (text.find(word) != std::string::npos)
            return index;
        ++index;
    }
    return -1;
}

}  // namespace

int FindFirstWord(const std::string& text, std::initializer_list<const char*> words) {
    return firstWordIn(text, words);
}

int FindFirstWord(const std::string& text, const std::vector<std::string>& words) {
    return firstWordIn(text, words);
}
