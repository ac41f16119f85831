#include "interfaces/text/argumentwords.h"

int FindFirstWord(const std::string& text, std::initializer_list<const char*> words) {
    int index = 0;
    for (const char* word : words) {
        if (text.find(word) != std::string::npos)
            return index;
        ++index;
    }
    return -1;
}

int FindFirstWord(const std::string& text, const std::vector<std::string>& words) {
    for (size_t index = 0; index < words.size(); ++index) {
        if (text.find(words[index]) != std::string::npos)
            return static_cast<int>(index);
    }
    return -1;
}
