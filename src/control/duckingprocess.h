#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "control/duckingenvironment.h"
#include "foundation/tinythread.h"

class SystemControl;

// The ducking thread. While a ducking source (an input whose ducking setting is "enable")
// carries signal above its threshold for its attack time, every other input is lowered step by
// step to its depth; once the sources are silent for their release time, they come back step
// by step. The same pass watches all six inputs at a lower threshold for the input LEDs, the
// auto-standby countdown and a once-a-second push of the web input page.
//
// The six signal levels are read once every 10 ms, and both watches judge the same reading: a
// pass comes when that reading (10 ms after the last), the attenuation step (100 ms) or the web
// push (1 s) falls due, so each keeps the time it would have with a pass every millisecond, and
// a pass between two readings reads nothing. For 0.2 s after the unit is on with its DSP ready,
// a pass leaves the DSP alone; while the unit is off or the DSP not ready the thread sleeps
// until the power manager's state changes.
//
// Locking: `mutex` guards the detection and attenuation state (held by the thread for a whole
// ducking step and by the hub's ducking setters while they store); it is taken before the
// settings database and the I2C lock, and never together with the hub's `settingsMutex`. The
// flags, detect thresholds and signal states are read and written by other threads without it.
class DuckingProcess final : public TinyThread {
public:
    static constexpr int kInputs = 6;

    DuckingProcess(SystemControl* owner, std::unique_ptr<DuckingEnvironment> environment);

    // One pass of the thread, without its sleep: the time until the next pass is due, or
    // nothing when it found the unit off or the DSP not ready.
    std::optional<std::chrono::milliseconds> Pass();

    // The ducking step runs from now on (the first power-on's re-application sets it).
    void Enable() { enabled = 1; }
    // The linear (8.24) level above which the input counts as carrying signal for its LED.
    void SetDetectThreshold(int input, int32_t linear);
    // 0 or 1; 0 for an input above 5.
    int GetSignalState(unsigned input) const;
    void ClearSignalState(unsigned input);

    // The ducking setters' changes, made under `mutex` once they are stored.
    // Whether any input is a ducking source.
    void SetAnySource(bool any) { anySource = any ? 1 : 0; }
    // The linear (8.24) level above which the input counts as carrying signal for ducking.
    void SetAttackThreshold(int input, int32_t linear) { attackThresholds[input] = linear; }
    // A changed value restarts the input's raise, so that it converges on the new depth rather
    // than stopping at the old one.
    void RestartRaise(int input) { active[input] = 0; }

protected:
    void run() override;

private:
    // The hub's ducking setters hold `mutex` while they store and apply.
    friend class SystemControl;

    // The signal levels of inputs 0..count-1, read in order until the DSP-ready flag dropped.
    struct Levels {
        std::array<int32_t, kInputs> value{};
        int count = 0;
    };

    Levels ReadLevels();
    void DuckingHandler(const std::optional<Levels>& levels);
    void DuckingDetect(const Levels& levels);
    void CheckProcess();
    void WatchSignals(const Levels& levels);
    // The time from now until the next pass is due.
    std::chrono::milliseconds UntilNextPass();

    SystemControl* owner;
    std::unique_ptr<DuckingEnvironment> environment;

    int anySource = 0;
    std::mutex mutex;
    std::array<int32_t, kInputs> attackThresholds{};
    std::array<std::atomic<int32_t>, kInputs> detectThresholds{};
    std::array<int, kInputs> attacked{};
    std::array<int, kInputs> released{};
    std::array<int, kInputs> active{};
    std::array<int, kInputs> attenuation{};
    std::atomic<int> enabled{0};
    std::array<std::atomic<int>, kInputs> signalStates{};

    // Consecutive detections with and without signal.
    std::array<int, kInputs> attackCount{};
    std::array<int, kInputs> releaseCount{};
    // Clock times of the end of the last whole reading of the levels (the last detection),
    // the attenuation step and the web push: 0 at first, so the first of each happens at once.
    uint32_t detectTime = 0;
    uint32_t stepTime = 0;
    uint32_t pushTime = 0;
    // Whether the passes since readySince (clock time) found the unit powered and the DSP
    // ready, every one of them.
    bool ready = false;
    uint32_t readySince = 0;
};
