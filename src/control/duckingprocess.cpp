#include "control/duckingprocess.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include "control/ledslots.h"
#include "control/systemcontrol.h"
#include "foundation/clock.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"
#include "foundation/textnumber.h"

namespace {

constexpr std::chrono::milliseconds kPassPeriod{10};
// Off the DSP after each power-on and DSP start.
constexpr uint32_t kSettleMs = 200;
// The attenuation step runs once more than its interval has passed since its last run, the web
// push once its interval has.
constexpr uint32_t kStepIntervalMs = 100;
constexpr uint32_t kPushIntervalMs = 1000;
// One detection stands for 20 ms of attack or release time.
constexpr int kMsPerDetection = 20;
// Each attenuation step moves an input in five passes.
constexpr int kPassesPerStep = 5;
constexpr float kInitialAttackThresholdDb = -60.0f;
constexpr float kInitialDetectThresholdDb = -71.0f;
// A stored value by its field's rule; a text that is no number, or out of the rule's range,
// counts as a new device's value.
int storedNumber(const DuckingSetting& setting, std::string DuckingSetting::*member) {
    const SettingField<DuckingSetting>& field = *recordTable<DuckingSetting>().find(member);
    int value = 0;
    if (field.rule.check(setting.*member) != FieldRule::Check::Ok ||
        !parseLeadingInt(setting.*member, value))
        parseLeadingInt(field.defaultText.at(0), value);
    return value;
}

// Truncated toward zero to whole dB, within what an int holds.
int wholeDb(double dB) {
    if (dB >= INT_MAX)
        return INT_MAX;
    if (dB <= INT_MIN)
        return INT_MIN;
    return static_cast<int>(dB);
}

}  // namespace

DuckingProcess::DuckingProcess(SystemControl* owner,
                               std::unique_ptr<DuckingEnvironment> environment)
    : owner(owner), environment(std::move(environment)) {
    attackThresholds.fill(OutputHandle::DbToLinear(kInitialAttackThresholdDb));
    for (auto& threshold : detectThresholds)
        threshold = OutputHandle::DbToLinear(kInitialDetectThresholdDb);
    LOG_DEBUG("init ducking");
}

void DuckingProcess::run() {
    Clock::TimePoint next = Clock::now();
    for (;;) {
        // Taken before the pass looks at the flags, so that a change during the pass ends the
        // wait at once. The power-on sets the DSP-ready flag before its move to On, the
        // power-off clears it after its move to PoweringOff: the two flags change only with a
        // move of the power state.
        const uint64_t changes = environment->PowerChanges();
        if (!Pass(Clock::msOf(next))) {
            environment->WaitForPowerChange(changes);
            next = Clock::now();
            continue;
        }
        // The schedule is absolute: the pass's own time does not put the next one back. A pass
        // that came late (the thread waited for a processor) is followed at once by the next;
        // the passes that one overran entirely (an attenuation step's writes) are let go.
        next += kPassPeriod;
        const Clock::TimePoint now = Clock::now();
        if (now - next >= kPassPeriod)
            next += (now - next) / kPassPeriod * kPassPeriod;
        Clock::sleepUntil(next);
    }
}

void DuckingProcess::SetDetectThreshold(int input, int32_t linear) {
    if (input >= 0 && input < kInputs)
        detectThresholds[input] = linear;
}

int DuckingProcess::GetSignalState(unsigned input) const {
    return input < kInputs ? signalStates[input].load() : 0;
}

void DuckingProcess::ClearSignalState(unsigned input) {
    if (input < kInputs)
        signalStates[input] = 0;
}

bool DuckingProcess::Pass(uint32_t now) {
    if (!environment->IsPowerOn() || !owner->faces().device.IsDspReady()) {
        ready = false;
        return false;
    }
    if (!ready) {
        ready = true;
        readySince = now;
    }
    if (now - readySince < kSettleMs)
        return true;
    environment->CheckVolcStatus();
    // Read outside the lock: a setter never waits for the reading.
    const std::optional<OutputHandle::SignalLevels> levels = ReadLevels();
    if (enabled)
        DuckingHandler(levels, now);

    if (!environment->IsPowerOn()) {
        for (auto& state : signalStates)
            state = 0;
        return false;
    }
    if (levels)
        WatchSignals(*levels);

    if (now - pushTime >= kPushIntervalMs) {
        BoardReports& reports = *owner;
        reports.notifyWebGroup(Concern::Inputs);
        pushTime = now;
    }
    return true;
}

std::optional<OutputHandle::SignalLevels> DuckingProcess::ReadLevels() {
    if (!owner->faces().device.IsDspReady())
        return std::nullopt;
    OutputHandle::SignalLevels levels{};
    owner->GetOutputHandle()->GetSignalLevels(levels);
    return levels;
}

void DuckingProcess::WatchSignals(const OutputHandle::SignalLevels& levels) {
    bool anyPresent = false;
    for (int i = 0; i < kInputs; ++i) {
        if (!owner->faces().device.IsDspReady())
            continue;
        const int present = detectThresholds[i] < levels[i] ? 1 : 0;
        anyPresent = anyPresent || present != 0;
        // A clipping input's LED shows the clip, not the signal.
        const bool clipping = (environment->ClipBits() & (1 << i)) != 0;
        if (present == signalStates[i]) {
            if (clipping)
                signalStates[i] = 0;
        } else if (!owner->IsInputChanging() && !clipping) {
            signalStates[i] = present;
            environment->SetLedState(i + kFirstInputLedSlot, present);
        }
    }
    environment->UpdateInputStat(anyPresent ? 1 : 0);
}

void DuckingProcess::TakeSettings() {
    std::vector<DuckingSetting> records;
    if (!owner->duckingSettings.getIfChanged(settingsVersion, records))
        return;
    for (int i = 0; i < kInputs; ++i) {
        const DuckingSetting& record = records[static_cast<size_t>(i)];
        Setting& setting = settings[static_cast<size_t>(i)];
        setting.attackNeeded = storedNumber(record, &DuckingSetting::attack_time) / kMsPerDetection;
        setting.releaseNeeded =
            storedNumber(record, &DuckingSetting::release_time) / kMsPerDetection;
        setting.depth = storedNumber(record, &DuckingSetting::depth);
        setting.source = wordOf<FilterSwitch>(record.enabled) == FilterSwitch::Enable;
    }
}

void DuckingProcess::DuckingHandler(const std::optional<OutputHandle::SignalLevels>& levels,
                                    uint32_t now) {
    std::lock_guard<std::mutex> lock(mutex);
    TakeSettings();
    if (levels)
        DuckingDetect(*levels);
    CheckProcess(now);
}

void DuckingProcess::DuckingDetect(const OutputHandle::SignalLevels& levels) {
    for (int i = 0; i < kInputs; ++i) {
        const Setting& setting = settings[static_cast<size_t>(i)];
        const bool signal = attackThresholds[i] < levels[i];
        if (attacked[i]) {
            releaseCount[i] = signal ? 0 : releaseCount[i] + 1;
            if (releaseCount[i] >= setting.releaseNeeded) {
                attacked[i] = 0;
                released[i] = 1;
                attackCount[i] = 0;
                LOG_DEBUG("***Input %d Released!", i + 1);
            }
        } else {
            attackCount[i] = signal ? attackCount[i] + 1 : 0;
            if (attackCount[i] >= setting.attackNeeded) {
                attacked[i] = 1;
                released[i] = 0;
                releaseCount[i] = 0;
                LOG_DEBUG("***Input %d Attacked!", i + 1);
            }
        }
    }
}

void DuckingProcess::CheckProcess(uint32_t now) {
    if (now - stepTime <= kStepIntervalMs)
        return;
    stepTime = now;

    const auto depth = [this](int k) { return settings[static_cast<size_t>(k)].depth; };
    const auto source = [this](int k) { return settings[static_cast<size_t>(k)].source; };
    std::array<double, kInputs> step{};
    for (int k = 0; k < kInputs; ++k)
        step[k] = depth(k) == 0 ? 1.0 : depth(k) / 5.0;

    const auto lower = [&](int k) {
        attenuation[k] = wholeDb(attenuation[k] - step[k]);
        if (attenuation[k] <= 0) {
            attenuation[k] = 0;
            active[k] = 0;
            LOG_INFO("Input%d Ducking Recovered", k + 1);
        }
        owner->SetInputDuckingGain(k, static_cast<float>(attenuation[k]));
    };
    const auto raise = [&](int k) {
        attenuation[k] = wholeDb(attenuation[k] + step[k]);
        if (attenuation[k] >= depth(k)) {
            attenuation[k] = depth(k);
            active[k] = 1;
            LOG_INFO("Input%d Ducking Started", k + 1);
        }
        owner->SetInputDuckingGain(k, static_cast<float>(attenuation[k]));
    };
    const auto passes = [](const auto& move) {
        for (int pass = 0; pass < kPassesPerStep; ++pass) {
            for (int k = 0; k < kInputs; ++k)
                move(k);
        }
    };

    if (!anySource) {
        passes([&](int k) {
            if (attenuation[k] > 0)
                lower(k);
        });
        return;
    }
    // A source that was ducked before it became one comes back first.
    passes([&](int k) {
        if (source(k) && active[k] && attenuation[k] > 0)
            lower(k);
    });
    bool anyAttacked = false;
    bool anyReleased = false;
    for (int k = 0; k < kInputs; ++k) {
        anyAttacked = anyAttacked || (source(k) && attacked[k]);
        anyReleased = anyReleased || (source(k) && released[k]);
    }
    if (anyAttacked) {
        passes([&](int k) {
            if (!source(k) && !active[k])
                raise(k);
        });
    } else if (anyReleased) {
        passes([&](int k) {
            if (!source(k) && active[k])
                lower(k);
        });
    }
}
