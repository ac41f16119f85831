#pragma once

// What the standby and trigger policy's decisions (control/standbydecision.h) ask of the power
// manager beside power requests. Any thread may call it.
class PowerActions {
public:
    virtual ~PowerActions() = default;

    // Powers the unit on on the calling thread.
    virtual void powerOnNow() = 0;
    // The trigger's whole-device mute: outputs, amplifier paths, mute LED.
    virtual void deviceMute(bool mute) = 0;
    // Arms the auto-standby countdown for the seconds; arming again keeps the count.
    virtual void armCountdown(int seconds) = 0;
    // Disarms the countdown and clears its count.
    virtual void disarmCountdown() = 0;
};
