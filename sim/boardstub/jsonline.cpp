/*
 * Turns byte strings into ASCII-only JSON text. jsonString takes one code point at a time from
 * sequenceLength and writes it plainly, as a short escape or through appendEscape. jsonArray
 * quotes its items, while jsonObject quotes only the names and inserts the values untouched, so
 * the output of one call can be nested in another.
 */
#include "jsonline.h"

#include <cstdint>

namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0 where none starts there.
size_t sequenceLength(const std::string& text, size_t at, uint32_t& codePoint) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char first = byte(0);
    if (first < 0x80) {
        codePoint = first;
        return 1;
    }
    size_t length = 0;
    // The bounds of the second byte, narrowed for four lead bytes: after e0 and f0 to refuse
    // overlong forms, after ed to refuse surrogates, after f4 to stay within U+10FFFF. So ed a0 80
    // is refused, as a0 is above 9f.
    unsigned char low = 0x80, high = 0xbf;
    if (first >= 0xc2 && first <= 0xdf) {
        length = 2;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3;
        if (first == 0xe0)
            low = 0xa0;
        else if (first == 0xed)
            high = 0x9f;
    } else if (first >= 0xf0 && first <= 0xf4) {
        length = 4;
        if (first == 0xf0)
            low = 0x90;
        else if (first == 0xf4)
            high = 0x8f;
    } else {
        // Stray continuation bytes, c0, c1 and f5 upward cannot start a sequence.
        return 0;
    }
    if (at + length > text.size())
        return 0;
    // The mask keeps the lead byte's payload bits. For c3 a9 it is 0x1f, leaving 3; the loop then
    // makes (3 << 6) | 0x29 = 0xe9.
    codePoint = first & (0x7f >> length);
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xbf))
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3f);
    }
    return length;
}

// A UTF-16 code unit as \uXXXX, lower-case hex.
void appendEscape(std::string& out, uint32_t unit) {
    constexpr const char* kHex = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0xf];
}

}  // namespace

std::string jsonString(const std::string& bytes) {
    std::string out = "\"";
    for (size_t at = 0; at < bytes.size();) {
        uint32_t codePoint = 0;
        size_t length = sequenceLength(bytes, at, codePoint);
        if (length == 0) {
            codePoint = 0xdc00 + static_cast<unsigned char>(bytes[at]);
            length = 1;
        }
        at += length;
        switch (codePoint) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (codePoint >= 0x20 && codePoint <= 0x7e) {
                    out += static_cast<char>(codePoint);
                } else if (codePoint > 0xffff) {
                    const uint32_t offset = codePoint - 0x10000;
                    appendEscape(out, 0xd800 + (offset >> 10));
                    appendEscape(out, 0xdc00 + (offset & 0x3ff));
                } else {
                    appendEscape(out, codePoint);
                }
        }
    }
    return out + "\"";
}

std::string jsonArray(const JsonStrings& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? ", " : "") + jsonString(items[i]);
    return out + "]";
}

std::string jsonObject(const JsonFields& fields) {
    std::string out = "{";
    // Fields keep the caller's order, and a repeated name is written again.
    for (size_t i = 0; i < fields.size(); ++i)
        out += (i ? ", " : "") + jsonString(fields[i].first) + ": " + fields[i].second;
    return out + "}";
}
