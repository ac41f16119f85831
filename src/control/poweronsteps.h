#pragma once

#include "control/outputscontrol.h"

// What the power manager's sequences have the hub do (systemcontrol_reapply.cpp,
// systemcontrol_output.cpp, systemcontrol_volume.cpp, systemcontrol_power.cpp): the start of the
// ducking thread, the DSP's readiness, the power-on's re-apply phases in their order, the
// amplifier mode's limiters and the trigger's device mute. Called on the power manager's threads.
class PowerOnSteps {
public:
    virtual ~PowerOnSteps() = default;

    // Starts the ducking thread: 1, or 0 when it cannot be started.
    virtual int StartDuckingProcess() = 0;
    // Set from the end of the power-on's DSP start to the power-off: the hub writes to the
    // signal processor only while it is set.
    virtual void SetDspReady(bool ready) = 0;
    // Whether every power-on and power-off downloads the DSP's program anew, so that no power
    // cycle keeps it loaded (the system row's auto-on method "0").
    virtual bool ReloadDspEveryPower() = 0;
    // Every stored output value to the DSP at power-on. 1.
    virtual int OutputAdjustmentsInit() = 0;
    // At power-on: the output's held volume to the DSP, stored as its "%f" text. A store that
    // fails is logged, and the volume applied all the same. A held text that is no number counts
    // as the output's default; one out of range is left.
    virtual void ReapplyOutputVolume(int output) = 0;
    // Power-on re-application of every stored input, mixer and ducking value, input by input;
    // then the ducking step runs. 0.
    virtual int DuckingInit() = 0;
    // At every power-on, once the amplifier's mode is set: what the stored policy asks of the
    // unit as it comes on.
    virtual void reapplyPolicy() = 0;
    // The network-audio card's detect line: plugged (nonzero) or not.
    virtual void SetDantePlugged(int plugged) = 0;
    // 1 lit or 0 dark by the rule, once the mute has been set.
    virtual int MuteLedState(OutputsControl::MuteLed rule, int mute) = 0;
    // -80..0 dB to the DSP, not stored. 0.
    virtual int SetOutputLimiter(int output, float dB) = 0;
    // The trigger's whole-device mute (1) or its release (0): every output muted in the DSP
    // over its own mute, which stays stored as it is; releasing writes the stored mutes again.
    // While it holds, the outputs' mute changes are stored but the DSP keeps them muted.
    virtual void SetDeviceMute(int status) = 0;
};
