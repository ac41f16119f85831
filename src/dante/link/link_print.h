#pragma once

// The module link's printouts on standard output: what it sends, what the module answers and
// what goes wrong, for whoever watches the console. What the module sends decides how much
// is printed, so a module that floods the link would fill the console and whatever keeps it:
// lines beyond a burst of kLinkPrintBurst are held back, one more allowed each
// kLinkPrintIntervalMs of the program's time, and the next line shown is preceded by the count
// of those held back. A line may be printed in pieces; the first piece decides for the line.
// A format ends a line only with its last character, and then with exactly one line end, so
// that the lines counted are the lines printed.
inline constexpr unsigned kLinkPrintBurst = 400;
inline constexpr unsigned kLinkPrintIntervalMs = 50;

void link_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
