#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "control/dantemodule.h"
#include "control/devicecontrol.h"
#include "dante/link/dantehostport.h"
#include "dante/link/dantereplystate.h"
#include "foundation/clock.h"
#include "foundation/ttybase.h"
#include "foundation/uniquefd.h"

// The owner of the optional Dante module: its power and reset lines, the card-detect input, the
// UART "/dev/ttyS6", what the module reports (its MAC address, the subscription of receive
// channels 1 and 2) and the link thread, which runs the host side of the module protocol while
// the module is powered and a card is present. The hub drives it as its DanteModule.
//
// One link thread at most: it is started and joined under one lock, and powering the module
// off ends it at once (it waits on the UART and a wake-up descriptor, never polls), so a card
// taken out and put back never leaves the module without a link or with two.
class DanteHandle : public DanteModule, public DanteHostPort {
public:
    static DanteHandle& getInstance();

    // The hub's device face, whose model names the module: main hands it over before the hub
    // is given the module.
    void connect(DeviceControl& device);

    // Powers the module on (non-zero; a module already on gets a 100 ms reset pulse) or off.
    // Powering off ends the link thread and waits for it; what the module reported stays.
    void Dante_Plugged(int on) override;
    // True while the card-detect input reads 0.
    bool IsCardInserted() override;
    void StartDanteLink() override { start(); }
    // Starts the link thread unless one is running: 1, or 0 when no thread could be made. The
    // thread waits 5 s, ends when no card is present, and otherwise links the module until it
    // is powered off.
    int start();

    // Queued to be carried out once a link runs, after the requests before them.
    int ConnectChannel(const std::string& txDevice, const std::string& txChannel,
                       int rxChannel) override;
    int DisconnectChannel(int rxChannel) override;
    std::string GetConnectStatus(unsigned channel) override;

    // The module's friendly name: the device model, "-" and the last three bytes of its MAC
    // address in lower-case hexadecimal.
    std::string GetDanteMacString() override;
    // Milliseconds of the program's time since the calling thread first asked.
    int GetElapsedMs() override;
    int UartWrite(const uint8_t* bytes, int length) override;
    int UartRead(uint8_t* buffer, int size) override;
    DanteReplyState& replyState() override { return reply; }

private:
    DanteHandle();

    static void* linkMain(void* handle);
    void run();
    void InitGpio();
    void SetPowerGpio(bool on);
    void SetResetGpio(bool on);
    void OpenUart();
    void CloseUart();
    // Asks the link thread to end and waits for it. Called with linkMutex held.
    void stopLink();
    // Waits until the nominal time has passed (true) or the link is asked to end (false).
    bool waitUnlessStopped(Clock::Duration nominal);

    std::atomic<DeviceControl*> device{nullptr};
    TtyBase uart;
    DanteReplyState reply;
    // Set while Dante_Plugged has the module powered; the link runs only meanwhile.
    std::atomic<bool> powered{false};

    // Serialises starting and joining the link thread.
    std::mutex linkMutex;
    pthread_t link{};
    // Set from the link thread's start until it is joined; guarded by linkMutex.
    bool linkJoinable = false;
    // Set once the link thread has left run().
    std::atomic<bool> linkEnded{true};
    // Set when the link thread must end; an eventfd that wakes it from its waits.
    std::atomic<bool> stopRequested{false};
    UniqueFd wake;
};
