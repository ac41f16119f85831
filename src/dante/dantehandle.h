#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "control/dantemodule.h"
#include "foundation/tinythread.h"

// The owner of the optional Dante module and of its link thread (control/dantemodule.h).
//
// Placeholder until the module link lands: powering the module on and off keeps the powered
// flag and its log lines but drives no line, and the link thread, once it finds a card, only
// waits until the module is powered off. Subscription requests reach no module, and the
// status of the receive channels stays empty, as before a module's first report.
class DanteHandle : public TinyThread, public DanteModule {
public:
    static DanteHandle& getInstance();

    void Dante_Plugged(int on) override;
    bool IsCardInserted() override;
    void StartDanteLink() override { start(); }

    int ConnectChannel(const std::string& txDevice, const std::string& txChannel,
                       int rxChannel) override;
    int DisconnectChannel(int rxChannel) override;
    std::string GetConnectStatus(unsigned channel) override;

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
