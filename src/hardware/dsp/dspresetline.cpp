#include "hardware/dsp/dspresetline.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "foundation/clock.h"
#include "foundation/constants.h"
#include "foundation/gpio.h"

namespace {

constexpr char kReleased[] = "1\n";
constexpr int kReleaseSettleMs = 500;

}  // namespace

DspResetLine::~DspResetLine() {
    if (fd >= 0)
        close(fd);
}

int DspResetLine::set_dsp_reset_gpio(int gpio) {
    ExportGpio(gpio);
    SetDirectionOut(gpio);
    if (fd >= 0)
        close(fd);
    const std::string value = kGpioPinPrefix + std::to_string(gpio) + "/value";
    fd = open(value.c_str(), O_WRONLY | O_CLOEXEC);
    return fd < 0 ? fd : 0;
}

void DspResetLine::dsp_ReleaseReset() {
    if (fd <= 0)
        return;
    // At the start of the file: the line's whole value, however often it is written.
    (void)!pwrite(fd, kReleased, sizeof kReleased - 1, 0);
    Clock::sleepMs(kReleaseSettleMs);
}
