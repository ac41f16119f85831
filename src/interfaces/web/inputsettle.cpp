#include "interfaces/web/inputsettle.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "control/inputscontrol.h"
#include "foundation/logging.h"

namespace {

// How long after a put the input-change flag stays set, and how much longer input clip
// detection stays off after a mute cycle.
constexpr int kSettleMs = 2000;
constexpr int kClipDetectOffMs = 10000;

}  // namespace

InputSettle& InputSettle::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static InputSettle* instance = new InputSettle();
    return *instance;
}

void InputSettle::connect(InputsControl& hubInputs) {
    std::lock_guard<std::mutex> lock(mutex);
    inputs = &hubInputs;
}

int InputSettle::beginPut() {
    std::lock_guard<std::mutex> lock(mutex);
    // Set under the lock: a step of an earlier put cannot clear it once this ticket is out.
    inputs->SetInputChanging(true);
    return ++putCount;
}

int InputSettle::beginMuteCycle() {
    std::lock_guard<std::mutex> lock(mutex);
    return ++muteCycleCount;
}

void InputSettle::settle(int ticket, int cycleTicket) {
    std::lock_guard<std::mutex> lock(mutex);
    const Clock::TimePoint now = Clock::now();
    flagStep = {true, ticket, now + std::chrono::milliseconds(kSettleMs)};
    if (cycleTicket != 0)
        clipStep = {true, cycleTicket,
                    now + std::chrono::milliseconds(kSettleMs + kClipDetectOffMs)};
    ++generation;
    if (!started) {
        started = start() == 1;
        if (!started) {
            // Neither the flag nor clip detection may stay off for good: both come back now.
            LOG_ERROR("input settle thread not started: %s", strerror(lastStartResult()));
            flagStep.at = clipStep.at = now;
            Clock::TimePoint next;
            takeDueSteps(now, next);
            return;
        }
    }
    wake.notify_one();
}

void InputSettle::run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        const unsigned seen = generation;
        const auto changed = [this, seen] { return generation != seen; };
        const Clock::TimePoint now = Clock::now();
        Clock::TimePoint next;
        if (takeDueSteps(now, next))
            Clock::waitFor(wake, lock, next - now, changed);
        else
            wake.wait(lock, changed);
    }
}

bool InputSettle::takeDueSteps(Clock::TimePoint now, Clock::TimePoint& next) {
    if (flagStep.due && flagStep.at <= now) {
        flagStep.due = false;
        if (flagStep.ticket == putCount)
            inputs->SetInputChanging(false);
    }
    if (clipStep.due && clipStep.at <= now) {
        clipStep.due = false;
        if (clipStep.ticket == muteCycleCount)
            inputs->SetClipDetectEnable(true);
    }
    if (flagStep.due && clipStep.due)
        next = std::min(flagStep.at, clipStep.at);
    else if (flagStep.due || clipStep.due)
        next = flagStep.due ? flagStep.at : clipStep.at;
    return flagStep.due || clipStep.due;
}
