#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "control/duckingenvironment.h"
#include "control/outputhandle.h"
#include "foundation/tinythread.h"

class SystemControl;

// The ducking thread. While a ducking source (an input whose ducking setting is "enable")
// carries signal above its threshold for its attack time, every other input is lowered step by
// step to its depth; once the sources are silent for their release time, they come back step
// by step. The same pass watches all six inputs at a lower threshold for the input LEDs, the
// auto-standby countdown and a once-a-second push of the web input page.
//
// The passes come every 10 ms on an absolute schedule of the program's clock, and each reads
// the six signal levels once, in one bus transfer: the detection and the signal watch judge
// the same reading. The attenuation step runs on the first pass more than 100 ms after the
// last, the web push on the first a second after the last. For 0.2 s after the unit is on with
// its DSP ready, a pass leaves the DSP alone; while the unit is off or the DSP not ready the
// thread sleeps until the power manager's state changes.
//
// Locking: `mutex` guards the detection and attenuation state (held by the thread for a whole
// ducking step and by the hub's ducking setters while they store); it is taken before the
// settings database and the I2C lock, and never together with the hub's `settingsMutex`. The
// flags, detect thresholds and signal states are read and written by other threads without it.
class DuckingProcess final : public TinyThread {
public:
    static constexpr int kInputs = OutputHandle::kSignalInputs;

    DuckingProcess(SystemControl* owner, std::unique_ptr<DuckingEnvironment> environment);

    // One pass of the thread at `now` (milliseconds of the program's clock, Clock::nowMs),
    // without its sleep: whether it found the unit on with its DSP ready, so that the next pass
    // follows on the schedule.
    bool Pass(uint32_t now);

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

    // An input's ducking record as the passes use it, parsed once per change of the records.
    struct Setting {
        // Detections with signal that make a source attacked, without that release it.
        int attackNeeded = 0;
        int releaseNeeded = 0;
        int depth = 0;
        bool source = false;
    };

    // The six levels, or nothing when the DSP-ready flag is clear.
    std::optional<OutputHandle::SignalLevels> ReadLevels();
    // The parsed records, parsed again when they have changed.
    void TakeSettings();
    void DuckingHandler(const std::optional<OutputHandle::SignalLevels>& levels, uint32_t now);
    void DuckingDetect(const OutputHandle::SignalLevels& levels);
    void CheckProcess(uint32_t now);
    void WatchSignals(const OutputHandle::SignalLevels& levels);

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
    // Under `mutex`: the records' version they were parsed from (0: not yet).
    std::array<Setting, kInputs> settings{};
    uint64_t settingsVersion = 0;

    // Consecutive detections with and without signal.
    std::array<int, kInputs> attackCount{};
    std::array<int, kInputs> releaseCount{};
    // Clock times of the attenuation step and the web push: 0 at first, so the first of each
    // happens at once.
    uint32_t stepTime = 0;
    uint32_t pushTime = 0;
    // Whether the passes since readySince (clock time) found the unit powered and the DSP
    // ready, every one of them.
    bool ready = false;
    uint32_t readySince = 0;
};
