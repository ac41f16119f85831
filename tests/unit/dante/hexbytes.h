/*
 * Turns hex text into byte vectors and back, and joins or generates byte runs, so that tests can
 * state packets as readable text.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// "00 0C 11 00" as bytes; blanks are ignored.
inline Bytes hexBytes(const std::string& text) {
    Bytes bytes;
    std::string digits;
    for (char c : text) {
        if (c == ' ' || c == '\n')
            continue;
        digits += c;
        // Digits pair up across blanks, so "1 1" gives 0x11. A last digit without a partner adds
        // no byte.
        if (digits.size() == 2) {
            bytes.push_back(static_cast<uint8_t>(std::stoul(digits, nullptr, 16)));
            digits.clear();
        }
    }
    return bytes;
}

inline std::string hexText(const uint8_t* data, size_t n) {
    std::string text;
    char part[4];
    for (size_t i = 0; i < n; ++i) {
        snprintf(part, sizeof part, i ? " %02X" : "%02X", data[i]);
        text += part;
    }
    return text;
}

inline std::string hexText(const Bytes& bytes) {
    return hexText(bytes.data(), bytes.size());
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// n bytes counting up from first, skipping zero.
inline Bytes nonZeroBytes(size_t n, uint8_t first = 1) {
    Bytes bytes;
    uint8_t value = first;
    for (size_t i = 0; i < n; ++i) {
        // The increment wraps 0xFF to 0, which becomes 1 here: counting from 1, the 255th byte is
        // 0xFF and the 256th is 1 again.
        if (value == 0)
            value = 1;
        bytes.push_back(value++);
    }
    return bytes;
}
