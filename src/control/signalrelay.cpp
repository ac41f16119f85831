#include "control/signalrelay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "control/systemcontrol.h"
#include "foundation/logging.h"

namespace {

// The pipe's write end, for the handler: set before the handler is installed.
volatile sig_atomic_t relayWriteFd = -1;

}  // namespace

SignalRelay& SignalRelay::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static SignalRelay* instance = new SignalRelay();
    return *instance;
}

void SignalRelay::signalhandler(int signal) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // The write end never blocks: with the pipe full (thousands pending) a signal is dropped.
    const ssize_t written = write(relayWriteFd, &number, 1);
    (void)written;
    errno = savedErrno;
}

int SignalRelay::Install(SystemControl& hub, std::initializer_list<int> signals) {
    std::lock_guard<std::mutex> lock(mutex);
    this->hub = &hub;
    return installHandler(signals);
}

int SignalRelay::Route(int signal, std::function<void()> action) {
    std::lock_guard<std::mutex> lock(mutex);
    routes[signal] = std::move(action);
    return installHandler({signal});
}

int SignalRelay::installHandler(std::initializer_list<int> signals) {
    if (readFd < 0) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            LOG_ERROR("cannot make the signal pipe");
            return -1;
        }
        fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
        readFd = fds[0];
        relayWriteFd = fds[1];
        start();
    }

    struct sigaction action {};
    action.sa_handler = &SignalRelay::signalhandler;
    sigemptyset(&action.sa_mask);
    // Calls interrupted in other threads carry on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : signals)
        sigaction(signal, &action, nullptr);
    return 0;
}

void SignalRelay::run() {
    for (;;) {
        unsigned char number = 0;
        const ssize_t count = read(readFd, &number, 1);
        if (count == 1)
            deliver(number);
        else if (count == 0 || errno != EINTR)
            return;
    }
}

void SignalRelay::deliver(int signal) {
    std::function<void()> action;
    SystemControl* handler = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto route = routes.find(signal);
        if (route != routes.end())
            action = route->second;
        handler = hub;
    }
    if (action)
        action();
    else
        handler->HandleSignal(signal);
}
