#pragma once

// One GPIO line the program drives: exported, set as an output, and its sysfs value file kept
// open for writing, so each change of level is one write.
class GpioOutputLine {
public:
    GpioOutputLine() = default;
    ~GpioOutputLine();
    GpioOutputLine(const GpioOutputLine&) = delete;
    GpioOutputLine& operator=(const GpioOutputLine&) = delete;

    // Exports the pin as an output and opens its value file in place of one kept from before:
    // 0, or the open's negative result (the line then stays closed).
    int open(int pin);
    // Writes the level's text ("0\n", "1\n") over the value file: 0, or the negative
    // descriptor when the line is not open (nothing is written then).
    int write(const char* level);

private:
    int fd = -1;
};
