#pragma once

// The power amplifier's mute lines, and whether the VolC accessory owns its volume. Any thread
// may call it.
class AmpSwitches {
public:
    virtual ~AmpSwitches() = default;

    // Disables (1) or enables (0) the amplifier; the mute LED follows.
    virtual void setAmpMute(int mute) = 0;
    // 1 closes both amplifier output paths, 0 opens the one of the present amplifier mode.
    virtual void setAmpOutputMute(int mute) = 0;
    // The output pre-mute line (1 mutes).
    virtual void muteoutput(int mute) = 0;
    // Set while the VolC accessory is plugged in: its knob owns outputs 0 and 1's volume.
    virtual bool GetVolcConnected() = 0;
};
