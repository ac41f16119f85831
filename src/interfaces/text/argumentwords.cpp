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
