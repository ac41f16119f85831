#pragma once

#include <initializer_list>

#include "foundation/tinythread.h"

// Carries signals from their handler to an ordinary thread. The handler only writes the
// signal's number into a pipe, which is all a handler may safely do; the thread reads the
// numbers one at a time and hands each to SystemControl::HandleSignal, which may log, run
// commands and take locks. Every delivered signal gets its own turn.
class SignalRelay : public TinyThread {
public:
    static SignalRelay& getInstance();

    // Starts the thread and installs the handler for the signals (once per process; a second
    // call changes nothing): 0, or -1 when the pipe cannot be made, the signals then keeping
    // their default action.
    int Install(std::initializer_list<int> signals);

protected:
    void run() override;

private:
    SignalRelay() = default;
    static void signalhandler(int signal);

    int readFd = -1;
};
