#include "dante/link/link_print.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "dante/link/printbudget.h"
#include "foundation/clock.h"

namespace {

// Guards the budget and the line state; held while a piece is printed, so lines stay whole.
std::mutex printMutex;
PrintBudget budget(kLinkPrintBurst, kLinkPrintIntervalMs);
bool atLineStart = true;
bool showing = true;

}  // namespace

void link_printf(const char* format, ...) {
    std::lock_guard<std::mutex> lock(printMutex);
    if (atLineStart) {
        showing = budget.allow(Clock::nowMs());
        if (showing) {
            if (const unsigned held = budget.takeHeldBack())
                printf("[%u lines of the module link not printed]\n", held);
        }
    }
    // The formats end a line, never the texts they carry.
    const size_t length = strlen(format);
    atLineStart = length > 0 && format[length - 1] == '\n';
    if (!showing)
        return;
    va_list arguments;
    va_start(arguments, format);
    vprintf(format, arguments);
    va_end(arguments);
}
