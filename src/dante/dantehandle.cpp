#include "dante/dantehandle.h"

#include <chrono>

#include "dante/constants.h"
#include "foundation/clock.h"
#include "foundation/gpio.h"
#include "foundation/logging.h"
#include "foundation/tools.h"

namespace {

// The module settles this long before a power change.
constexpr std::chrono::milliseconds kSettle{100};
// The module boots this long before its link starts.
constexpr std::chrono::seconds kBoot{5};

}  // namespace

DanteHandle& DanteHandle::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static DanteHandle* instance = new DanteHandle();
    return *instance;
}

void DanteHandle::Dante_Plugged(int on) {
    Clock::sleepFor(kSettle);
    {
        std::lock_guard<std::mutex> lock(mutex);
        powered = on != 0;
    }
    if (on) {
        LOG_DEBUG("power on dante");
    } else {
        LOG_DEBUG("power off dante");
        poweredOff.notify_all();
    }
}

bool DanteHandle::IsCardInserted() {
    return ReadGpioValue(kDanteCardDetectGpio) == '0';
}

int DanteHandle::ConnectChannel(const std::string&, const std::string&, int) {
    return 1;
}

int DanteHandle::DisconnectChannel(int) {
    return 0;
}

std::string DanteHandle::GetConnectStatus(unsigned channel) {
    if (channel != 1 && channel != 2)
        LOG_DEBUG("GetConnectStatus: Invalid channel number %d, must be 1 or 2",
                  static_cast<int>(channel));
    return "";
}

void DanteHandle::run() {
    if (running.exchange(true))
        return;
    Clock::sleepFor(kBoot);
    if (!Tools::DanDetActive()) {
        running = false;
        LOG_INFO("dante card is not inserted");
        return;
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        poweredOff.wait(lock, [this] { return !powered; });
    }
    running = false;
    LOG_DEBUG("dante thread stop running");
}
