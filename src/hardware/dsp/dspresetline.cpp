/*
 * Drives the reset line high, then blocks the caller for the settling pause.
 */
#include "hardware/dsp/dspresetline.h"

#include "foundation/clock.h"

namespace {

constexpr int kReleaseSettleMs = 500;

}  // namespace

void DspResetLine::dsp_ReleaseReset() {
    if (line.write("1\n") < 0)
        return;
    Clock::sleepMs(kReleaseSettleMs);
}
