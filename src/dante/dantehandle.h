#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "foundation/tinythread.h"

// The owner of the optional Dante module and of its link thread.
//
// Placeholder until the module link lands: powering the module on and off keeps the powered
// flag and its log lines but drives no line, and the link thread, once it finds a card, only
// waits until the module is powered off. Subscription requests reach no module, and the
// status of the receive channels stays empty, as before a module's first report.
class DanteHandle : public TinyThread {
public:
    static DanteHandle& getInstance();

    // Powers the module on (nonzero) or off.
    void Dante_Plugged(int on);
    // True while the card-detect input shows a module.
    bool IsCardInserted();

    // Subscribes receive channel rxChannel to the stream txChannel@txDevice: 1. The link acts
    // on channels 1 and 2; the number is passed on as it is.
    int ConnectChannel(const std::string& txDevice, const std::string& txChannel, int rxChannel);
    // Removes the receive channel's subscription: 0.
    int DisconnectChannel(int rxChannel);
    // Receive channel 1's or 2's subscription as the module last reported it ("channel@device",
    // empty for none); empty for any other channel.
    std::string GetConnectStatus(unsigned channel);

protected:
    // Returns at once while another run is under way.
    void run() override;

private:
    DanteHandle() = default;

    std::mutex mutex;
    std::condition_variable poweredOff;
    // Set while the module is powered; the link runs only meanwhile. Guarded by `mutex`.
    bool powered = false;
    std::atomic<bool> running{false};
};
