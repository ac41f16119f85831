#include "hardware/powerstate.h"

#include "foundation/logging.h"

namespace {

struct Move {
    PowerState from;
    PowerState to;
};

// Every move the power manager makes.
constexpr Move kMoves[] = {
    {PowerState::Off, PowerState::PoweringOn},
    {PowerState::Off, PowerState::DspOnly},
    {PowerState::Off, PowerState::LowPowerStandby},
    {PowerState::PoweringOn, PowerState::On},
    {PowerState::On, PowerState::PoweringOff},
    {PowerState::PoweringOff, PowerState::Off},
    // The power-off of a low-power standby: the unit stays there until it has resumed.
    {PowerState::PoweringOff, PowerState::LowPowerStandby},
    // Resumed (or a suspend refused): the power-on follows from there.
    {PowerState::LowPowerStandby, PowerState::Off},
    // A power-on during the signal watch: the full sequence, the DSP loaded again.
    {PowerState::DspOnly, PowerState::PoweringOn},
    // The watch's time-out, or network standby asked for during it: the DSP unpowered.
    {PowerState::DspOnly, PowerState::Off},
    {PowerState::DspOnly, PowerState::LowPowerStandby},
};

}  // namespace

const char* powerStateName(PowerState state) {
    switch (state) {
        case PowerState::Off:
            return "off";
        case PowerState::PoweringOn:
            return "powering on";
        case PowerState::On:
            return "on";
        case PowerState::PoweringOff:
            return "powering off";
        case PowerState::LowPowerStandby:
            return "low-power standby";
        case PowerState::DspOnly:
            return "dsp only";
    }
    return "unknown";
}

bool powerTransitionAllowed(PowerState from, PowerState to) {
    for (const Move& move : kMoves) {
        if (move.from == from && move.to == to)
            return true;
    }
    return false;
}

bool PowerStateMachine::transition(PowerState to) {
    const PowerState from = current.load();
    if (!powerTransitionAllowed(from, to)) {
        LOG_ERROR("power state: %s -> %s refused", powerStateName(from), powerStateName(to));
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(moveMutex);
        current.store(to);
        ++moveCount;
    }
    moved.notify_all();
    LOG_INFO("power state: %s -> %s", powerStateName(from), powerStateName(to));
    return true;
}

uint64_t PowerStateMachine::moves() const {
    std::lock_guard<std::mutex> lock(moveMutex);
    return moveCount;
}

void PowerStateMachine::waitForMove(uint64_t seen) const {
    std::unique_lock<std::mutex> lock(moveMutex);
    moved.wait(lock, [&] { return moveCount != seen; });
}
