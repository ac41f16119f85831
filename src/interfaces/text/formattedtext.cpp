/*
 * Formats into the member buffer first, and a second time into the string only when the result
 * does not fit.
 */
#include "interfaces/text/formattedtext.h"

#include <cstdio>

FormattedText::FormattedText(const char* format, va_list args) {
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int needed = vsnprintf(small, sizeof small, format, args);
    // The count leaves out the terminator: 255 characters fit, 256 need 257 bytes.
    if (needed >= static_cast<int>(sizeof small)) {
        large.resize(static_cast<size_t>(needed) + 1);
        vsnprintf(large.data(), large.size(), format, again);
        text = large.data();
    }
    va_end(again);
    length = needed < 0 ? 0 : needed;
}
