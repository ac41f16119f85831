#include "foundation/gpiooutputline.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "foundation/constants.h"
#include "foundation/gpio.h"

GpioOutputLine::~GpioOutputLine() {
    if (fd >= 0)
        close(fd);
}

int GpioOutputLine::open(int pin) {
    ExportGpio(pin);
    SetDirectionOut(pin);
    if (fd >= 0)
        close(fd);
    const std::string value = kGpioPinPrefix + std::to_string(pin) + "/value";
    fd = ::open(value.c_str(), O_WRONLY | O_CLOEXEC);
    return fd < 0 ? fd : 0;
}

int GpioOutputLine::write(const char* level) {
    if (fd < 0)
        return fd;
    // At the start of the file: the line's whole value, however often it is written.
    (void)!pwrite(fd, level, strlen(level), 0);
    return 0;
}
