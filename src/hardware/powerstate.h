#pragma once

#include <atomic>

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
// lock changes it, through transition.
class PowerStateMachine {
public:
    PowerState state() const { return current.load(); }
    // Moves to the state when the move is allowed, logging "power state: FROM -> TO" (info); a
    // move that is not allowed changes nothing and is logged at error level. Whether it moved.
    bool transition(PowerState to);

private:
    std::atomic<PowerState> current{PowerState::Off};
};
