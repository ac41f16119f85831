#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>

#include "foundation/tinythread.h"

class SystemControl;

// Carries signals from their handler to an ordinary thread. The handler only writes the
// signal's number into a pipe, which is all a handler may safely do; the thread reads the
// numbers one at a time and hands each to the hub's HandleSignal, which may log, run
// commands and take locks. Every delivered signal gets its own turn. A signal routed to an
// action of its own (Route) runs that action instead.
class SignalRelay : public TinyThread {
public:
    static SignalRelay& getInstance();

    // Starts the thread (once per process) and installs the handler for the signals, which the
    // hub handles: 0, or -1 when the pipe cannot be made, the signals then keeping their default
    // action.
    int Install(SystemControl& hub, std::initializer_list<int> signals);
    // Runs the action on the relay's thread, in place of the hub's HandleSignal, each time
    // the signal arrives; installs the handler for it as Install does (same result).
    int Route(int signal, std::function<void()> action);

protected:
    void run() override;

private:
    SignalRelay() = default;
    static void signalhandler(int signal);
    // The pipe and the thread, once; the handler for the signals. Under the lock.
    int installHandler(std::initializer_list<int> signals);
    void deliver(int signal);

    // Guards the routes, the hub and the setting up of the pipe.
    std::mutex mutex;
    std::map<int, std::function<void()>> routes;
    SystemControl* hub = nullptr;
    int readFd = -1;
};
