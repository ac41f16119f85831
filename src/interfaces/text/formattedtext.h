#pragma once

#include <cstdarg>
#include <string>

// printf-style text for one reply or broadcast line: short lines stay on the stack.
class FormattedText {
public:
    FormattedText(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    FormattedText(const FormattedText&) = delete;
    FormattedText& operator=(const FormattedText&) = delete;

    const char* data() const { return text; }
    int size() const { return length; }

private:
    char small[256];
    std::string large;
    const char* text = small;
    int length = 0;
};
