#pragma once

// What the factory tests (the serial port's commands and the network test server) drive below
// the hub besides the hub's links: the power manager's test mode, deep sleep and protection, the
// front panel's test patterns, the DSP's test tone and its signal levels. The board's is
// BoardFactoryHardware (src/hardware), which main hands to the factory tests (FactoryLink) before
// they run. Any thread may call any operation; the power operations run on the calling thread.
class FactoryHardware {
public:
    virtual ~FactoryHardware() = default;

    // The input-detect debounce's thresholds: events in a window, and samples of one detector.
    virtual void SetInputDetectThresholds(int count, int sample) = 0;
    // The power manager's factory-test mode (1 on).
    virtual void SetFtmMode(int mode) = 0;
    // One suspend with the trigger's wake-up armed, then the power-on.
    virtual void forceDeepSleep() = 0;
    // Low-power standby: the power-off, then suspend to RAM while the trigger holds it.
    virtual void device_powersleep() = 0;
    // Amplifier protection: its flag, and the factory test's clear with its power cycle.
    virtual void SetAmpProtected(int flag) = 0;
    virtual void ClearAmpProtect() = 0;

    // Front-panel test patterns, each on the caller's thread for a few seconds.
    virtual void TestStatusLeds() = 0;
    virtual void TestAllLeds() = 0;
    virtual void TestLevelBar() = 0;
    // Every LED lit (nonzero) or dark.
    virtual void SetAllLeds(int on) = 0;

    // The DSP's test tone on tone channel 0 or 1 (on nonzero) with the model's tone (0 or 1).
    virtual void SineWaveSwitch(int channel, int on, int tone) = 0;
    // 1 when input 0..5's level on the DSP (8.24) is above the threshold, else 0 (also for any
    // other input).
    virtual int IsSignalAbove(int input, int threshold) = 0;
};
