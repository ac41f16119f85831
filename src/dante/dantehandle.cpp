#include "dante/dantehandle.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dante/constants.h"
#include "dante/link/dante_host.h"
#include "dante/link/link_print.h"
#include "dante/link/uhip_hostcpu.h"
#include "foundation/gpio.h"
#include "foundation/logging.h"
#include "foundation/tools.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The module settles this long before a power change and is held in reset this long.
constexpr milliseconds kSettle{100};
// The module boots this long before its link starts.
constexpr seconds kBoot{5};
// A receive step ends once the module has been silent this long; only then are timers,
// acknowledgements and requests handled.
constexpr seconds kSilence{15};

int realMs(Clock::Duration nominal) {
    const auto ms = std::chrono::ceil<milliseconds>(Clock::real(nominal)).count();
    return ms < 0 ? 0 : static_cast<int>(ms);
}

}  // namespace

DanteHandle& DanteHandle::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static DanteHandle* instance = new DanteHandle();
    return *instance;
}

DanteHandle::DanteHandle() : wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!wake.valid())
        LOG_ERROR("dante: eventfd: %s", strerror(errno));
    InitGpio();
    // Powered and out of reset; the link starts only once Dante_Plugged(1) says so.
    SetPowerGpio(false);
    SetResetGpio(false);
    SetPowerGpio(true);
    Clock::sleepFor(kSettle);
    SetResetGpio(true);
}

void DanteHandle::connect(DeviceControl& device) {
    this->device = &device;
}

void DanteHandle::InitGpio() {
    ExportGpio(kDantePowerGpio);
    SetDirectionOut(kDantePowerGpio);
    // The reset line is taken back from whoever holds it first.
    UnexportGpio(kDanteResetGpio);
    ExportGpio(kDanteResetGpio);
    SetDirectionOut(kDanteResetGpio);
    ExportGpio(kDanteCardDetectGpio);
    SetDirectionIn(kDanteCardDetectGpio);
}

void DanteHandle::SetPowerGpio(bool on) {
    WriteGpioValue(kDantePowerGpio, on ? "1\n" : "0\n");
}

void DanteHandle::SetResetGpio(bool on) {
    WriteGpioValue(kDanteResetGpio, on ? "1\n" : "0\n");
}

void DanteHandle::Dante_Plugged(int on) {
    Clock::sleepFor(kSettle);
    if (on) {
        SetResetGpio(false);
        SetPowerGpio(true);
        Clock::sleepFor(kSettle);
        SetResetGpio(true);
        powered = true;
        LOG_DEBUG("power on dante");
        return;
    }
    SetResetGpio(false);
    SetPowerGpio(false);
    powered = false;
    {
        std::lock_guard<std::mutex> lock(linkMutex);
        stopLink();
    }
    // What the module last reported (its MAC address, the subscriptions) stays: ConnectStatus
    // still tells the last subscription after the card is gone, and a new link overwrites it.
    LOG_DEBUG("power off dante");
}

bool DanteHandle::IsCardInserted() {
    return ReadGpioValue(kDanteCardDetectGpio) == '0';
}

int DanteHandle::start() {
    std::lock_guard<std::mutex> lock(linkMutex);
    if (linkJoinable) {
        // A link that is not ending goes on: a second start changes nothing.
        if (!linkEnded && !stopRequested)
            return 1;
        stopLink();
    }
    uint64_t count = 0;
    while (read(wake.get(), &count, sizeof count) > 0) {
    }
    stopRequested = false;
    linkEnded = false;
    const int error = pthread_create(&link, nullptr, &DanteHandle::linkMain, this);
    if (error != 0) {
        linkEnded = true;
        LOG_ERROR("dante: cannot start the link thread: %s", strerror(error));
        return 0;
    }
    linkJoinable = true;
    // Named from here, so that it carries its name from its first instant.
    pthread_setname_np(link, "dantelink");
    return 1;
}

void* DanteHandle::linkMain(void* handle) {
    auto* self = static_cast<DanteHandle*>(handle);
    self->run();
    self->linkEnded = true;
    return nullptr;
}

void DanteHandle::stopLink() {
    stopRequested = true;
    const uint64_t one = 1;
    (void)!write(wake.get(), &one, sizeof one);
    if (linkJoinable) {
        pthread_join(link, nullptr);
        linkJoinable = false;
    }
}

bool DanteHandle::waitUnlessStopped(Clock::Duration nominal) {
    const Clock::TimePoint deadline = Clock::now() + nominal;
    while (!stopRequested) {
        const Clock::Duration left = deadline - Clock::now();
        if (left <= Clock::Duration::zero())
            return true;
        pollfd fd{wake.get(), POLLIN, 0};
        poll(&fd, 1, realMs(left));
    }
    return false;
}

void DanteHandle::run() {
    if (!waitUnlessStopped(kBoot)) {
        LOG_DEBUG("dante thread stop running");
        return;
    }
    if (!Tools::DanDetActive()) {
        LOG_INFO("dante card is not inserted");
        return;
    }
    OpenUart();
    if (uhip_hostcpu_transport_init(this) != 1)
        link_printf("FATAL ERROR - unable to initialise hostcpu transport\n");
    dante_host_start();
    while (powered && !stopRequested) {
        dante_host_process_timers();
        dante_host_process_tx();
        dante_host_process_rx();
    }
    CloseUart();
    LOG_DEBUG("dante thread stop running");
}

void DanteHandle::OpenUart() {
    if (uart.OpenDev(kDanteUart) != 0)
        return;
    uart.SetSpeed(kDanteBaudRate);
    uart.set_Parity(8, 1, 'N', 0);
}

void DanteHandle::CloseUart() {
    uart.Close();
}

int DanteHandle::UartWrite(const uint8_t* bytes, int length) {
    int done = 0;
    while (done < length) {
        const int n = uart.Write(bytes + done, length - done);
        if (n <= 0)
            return -1;
        done += n;
    }
    return done;
}

int DanteHandle::UartRead(uint8_t* buffer, int size) {
    const Clock::TimePoint deadline = Clock::now() + kSilence;
    // A port that is closed or broken (its other end gone) has nothing to wait on: the rest
    // of the silence period is waited out on the wake-up descriptor alone.
    bool usable = uart.descriptor() >= 0;
    while (!stopRequested) {
        const Clock::Duration left = deadline - Clock::now();
        if (left <= Clock::Duration::zero())
            return 0;
        pollfd fds[2] = {{wake.get(), POLLIN, 0}, {uart.descriptor(), POLLIN, 0}};
        if (poll(fds, usable ? 2 : 1, realMs(left)) <= 0 || !usable)
            continue;
        if (fds[1].revents & POLLIN) {
            const int n = uart.Read(buffer, size);
            if (n > 0)
                return n;
            usable = false;
        } else if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            usable = false;
        }
    }
    return 0;
}

namespace {

// The answer to a refused request; the request is logged.
int refusal(DanteQueueResult result, const char* what, int rxChannel) {
    const bool busy = result == DanteQueueResult::kQueueFull;
    LOG_INFO("%s refused: rx channel %d, %s", what, rxChannel,
             busy ? "too many requests waiting" : "it cannot be sent");
    return busy ? DanteHandle::kRequestBusy : DanteHandle::kRequestInvalid;
}

}  // namespace

int DanteHandle::ConnectChannel(const std::string& txDevice, const std::string& txChannel,
                                int rxChannel) {
    const DanteQueueResult result =
        dante_host_subscribe(rxChannel, txDevice.c_str(), txChannel.c_str());
    return result == DanteQueueResult::kQueued ? 1 : refusal(result, "ConnectChannel", rxChannel);
}

int DanteHandle::DisconnectChannel(int rxChannel) {
    const DanteQueueResult result = dante_host_unsubscribe(rxChannel);
    return result == DanteQueueResult::kQueued ? 0
                                               : refusal(result, "DisconnectChannel", rxChannel);
}

std::string DanteHandle::GetConnectStatus(unsigned channel) {
    if (channel != 1 && channel != 2)
        LOG_DEBUG("GetConnectStatus: Invalid channel number %d, must be 1 or 2",
                  static_cast<int>(channel));
    return reply.connectStatus(channel);
}

std::string DanteHandle::GetDanteMacString() {
    const std::string model = device.load()->GetSystemSetting().devicemodel;
    const DanteReplyState::Mac mac = reply.macAddress();
    char tail[8];
    snprintf(tail, sizeof tail, "%02x%02x%02x", mac[3], mac[4], mac[5]);
    const std::string name = model + "-" + tail;
    LOG_DEBUG("set dante friendly name: %s", name.c_str());
    return name;
}

int DanteHandle::GetElapsedMs() {
    // Each thread measures from its own first call.
    thread_local const uint32_t start = Clock::nowMs();
    return static_cast<int>(Clock::nowMs() - start);
}
