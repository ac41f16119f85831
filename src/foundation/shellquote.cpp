#include "foundation/shellquote.h"

std::string shellQuote(const std::string& text) {
    std::string word = "'";
    for (const char c : text) {
        // A command line is a C string: a NUL byte would end it inside the quotes.
        if (c == '\0')
            break;
        // A quote cannot appear inside single quotes: close, add it escaped, reopen.
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    word += '\'';
    return word;
}
