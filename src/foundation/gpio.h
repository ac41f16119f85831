#pragma once

#include <string>

// Single GPIO lines through the kernel's sysfs interface, named by their kernel GPIO number.
// Each call opens, does one write or read, and closes: nothing is cached, so every caller
// sees at once what another wrote. Callers export a pin and set its direction themselves.

// Writes the pin number to the export file; a pin already exported is no error.
void ExportGpio(int pin);
// Writes the pin number to the unexport file; a pin not exported is no error.
void UnexportGpio(int pin);

void SetDirectionOut(int pin);
void SetDirectionIn(int pin);

// Writes the text unchanged to the pin's value file ("1", "0\n", ...).
// Returns -1 when the value file cannot be opened, else 0 (a refused write is logged only).
int WriteGpioValue(int pin, const std::string& text);

// Writes the value as decimal text; returns what WriteGpioValue returns.
int SetGpioValue(int pin, int value);

// The character code of the level ('0' is 48, '1' is 49), or 0 when it cannot be read.
int ReadGpioValue(int pin);
