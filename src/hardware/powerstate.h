#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The unit's power states, one at a time.
//
//   Off              network standby: the controller runs, the audio chain is unpowered
//   PoweringOn       the power-on sequence until the amplifier is up
//   On               powered; also while the power-on sequence applies the stored settings
//   PoweringOff      the power-off sequence, until the chain is unpowered
//   LowPowerStandby  low-power standby or the factory test's deep sleep: from the power-off
//                    through every suspend to RAM until the board has resumed
//   DspOnly          only the DSP powered, listening for a signal on the inputs
enum class PowerState { Off, PoweringOn, On, PoweringOff, LowPowerStandby, DspOnly };

const char* powerStateName(PowerState state);

// Whether the power manager goes from one state straight to the other.
bool powerTransitionAllowed(PowerState from, PowerState to);

// The power manager's state. Any thread reads it; only the holder of the power manager's power
// lock changes it, through transition. A thread with nothing to do while the unit is in some
// states sleeps until the next move instead of looking again and again.
class PowerStateMachine {
public:
    PowerState state() const { return current.load(); }
    // Moves to the state when the move is allowed, logging "power state: FROM -> TO" (info); a
    // move that is not allowed changes nothing and is logged at error level. Whether it moved.
    bool transition(PowerState to);

    // The moves made so far.
    uint64_t moves() const;
    // Returns once a move has followed the count `seen` of moves(): at once when one has.
    void waitForMove(uint64_t seen) const;

private:
    std::atomic<PowerState> current{PowerState::Off};
    mutable std::mutex moveMutex;
    mutable std::condition_variable moved;
    uint64_t moveCount = 0;
};
