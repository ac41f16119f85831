/*
 * Makes client text fit for one line of output by escaping control bytes, and for the log also
 * cuts it short.
 */
#include "foundation/printabletext.h"

#include <cstdio>

std::string PrintableText(const std::string& text) {
    std::string printable;
    printable.reserve(text.size());
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            printable.push_back(c);
            continue;
        }
        // Room for a backslash, an x, two hex digits and the closing zero: byte 0x0a becomes \x0a.
        char escaped[5];
        snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        printable += escaped;
    }
    return printable;
}

std::string LogExcerpt(const std::string& text) {
    if (text.size() <= kLogExcerptBytes)
        return PrintableText(text);
    return PrintableText(text.substr(0, kLogExcerptBytes)) + "... (" + std::to_string(text.size()) +
           " bytes)";
}
