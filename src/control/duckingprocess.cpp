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

// The longest time between two passes: the input LEDs and the VolC detect follow within it.
constexpr uint32_t kPassPeriodMs = 10;
// The shortest: work that is overdue waits this long for its pass.
constexpr uint32_t kMinPassGapMs = 1;
// Off the DSP after each power-on and DSP start.
constexpr uint32_t kSettleMs = 200;
// The levels are read (and the detection runs) and the attenuation step runs once more than
// their interval has passed since their last run, the web push once its interval has.
constexpr uint32_t kDetectIntervalMs = 9;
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
    for (;;) {
        // Taken before the pass looks at the flags, so that a change during the pass ends the
        // wait at once. The power-on sets the DSP-ready flag before its move to On, the
        // power-off clears it after its move to PoweringOff: the two flags change only with a
        // move of the power state.
        const uint64_t changes = environment->PowerChanges();
        if (const auto next = Pass())
            Clock::sleepFor(*next);
        else
            environment->WaitForPowerChange(changes);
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

std::optional<std::chrono::milliseconds> DuckingProcess::Pass() {
    if (!environment->IsPowerOn() || !owner->IsDspReady()) {
        ready = false;
        return std::nullopt;
    }
    const uint32_t start = environment->NowMs();
    if (!ready) {
        ready = true;
        readySince = start;
    }
    if (start - readySince < kSettleMs)
        return std::chrono::milliseconds(std::min(kSettleMs - (start - readySince), kPassPeriodMs));
    environment->CheckVolcStatus();
    // Read outside the lock: a setter never waits for the six reads.
    std::optional<Levels> levels;
    if (environment->NowMs() - detectTime > kDetectIntervalMs)
        levels = ReadLevels();
    if (enabled)
        DuckingHandler(levels);

    if (!environment->IsPowerOn()) {
        for (auto& state : signalStates)
            state = 0;
        return std::nullopt;
    }
    if (levels)
        WatchSignals(*levels);

    const uint32_t now = environment->NowMs();
    if (now - pushTime >= kPushIntervalMs) {
        owner->notifyWebPageInfo(SystemControl::UpdateWebPageType, "input_settings");
        pushTime = now;
    }
    return UntilNextPass();
}

DuckingProcess::Levels DuckingProcess::ReadLevels() {
    Levels levels;
    for (; levels.count < kInputs && owner->IsDspReady(); ++levels.count) {
        const int i = levels.count;
        owner->GetOutputHandle()->GetSignalLevel(i, detectThresholds[i], &levels.value[i]);
    }
    // A reading cut short by the DSP going away is taken again at the next pass.
    if (levels.count == kInputs)
        detectTime = environment->NowMs();
    return levels;
}

void DuckingProcess::WatchSignals(const Levels& levels) {
    bool anyPresent = false;
    for (int i = 0; i < levels.count; ++i) {
        if (!owner->IsDspReady())
            continue;
        const int present = detectThresholds[i] < levels.value[i] ? 1 : 0;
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

std::chrono::milliseconds DuckingProcess::UntilNextPass() {
    const uint32_t now = environment->NowMs();
    // What is left of an interval that began at `since`; 0 once it is over.
    const auto left = [now](uint32_t since, uint32_t interval) {
        const uint32_t passed = now - since;
        return passed >= interval ? 0u : interval - passed;
    };
    uint32_t wait = std::min(
        {kPassPeriodMs, left(detectTime, kDetectIntervalMs + 1), left(pushTime, kPushIntervalMs)});
    if (enabled)
        wait = std::min(wait, left(stepTime, kStepIntervalMs + 1));
    return std::chrono::milliseconds(std::max(wait, kMinPassGapMs));
}

void DuckingProcess::DuckingHandler(const std::optional<Levels>& levels) {
    std::lock_guard<std::mutex> lock(mutex);
    if (levels)
        DuckingDetect(*levels);
    CheckProcess();
}

void DuckingProcess::DuckingDetect(const Levels& levels) {
    std::array<int, kInputs> attackNeeded{};
    std::array<int, kInputs> releaseNeeded{};
    const std::vector<DuckingSetting> settings = owner->GetDuckingSettings();
    for (int i = 0; i < kInputs; ++i) {
        attackNeeded[i] = storedNumber(settings[i], &DuckingSetting::attack_time) / kMsPerDetection;
        releaseNeeded[i] =
            storedNumber(settings[i], &DuckingSetting::release_time) / kMsPerDetection;
    }
    for (int i = 0; i < levels.count; ++i) {
        const bool signal = attackThresholds[i] < levels.value[i];
        if (attacked[i]) {
            releaseCount[i] = signal ? 0 : releaseCount[i] + 1;
            if (releaseCount[i] >= releaseNeeded[i]) {
                attacked[i] = 0;
                released[i] = 1;
                attackCount[i] = 0;
                LOG_DEBUG("***Input %d Released!", i + 1);
            }
        } else {
            attackCount[i] = signal ? attackCount[i] + 1 : 0;
            if (attackCount[i] >= attackNeeded[i]) {
                attacked[i] = 1;
                released[i] = 0;
                releaseCount[i] = 0;
                LOG_DEBUG("***Input %d Attacked!", i + 1);
            }
        }
    }
}

void DuckingProcess::CheckProcess() {
    const uint32_t now = environment->NowMs();
    if (now - stepTime <= kStepIntervalMs)
        return;
    stepTime = now;

    std::array<int, kInputs> depth{};
    std::array<bool, kInputs> source{};
    const std::vector<DuckingSetting> settings = owner->GetDuckingSettings();
    for (int k = 0; k < kInputs; ++k) {
        depth[k] = storedNumber(settings[k], &DuckingSetting::depth);
        source[k] = wordOf<FilterSwitch>(settings[k].enabled) == FilterSwitch::Enable;
    }
    std::array<double, kInputs> step{};
    for (int k = 0; k < kInputs; ++k)
        step[k] = depth[k] == 0 ? 1.0 : depth[k] / 5.0;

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
        if (attenuation[k] >= depth[k]) {
            attenuation[k] = depth[k];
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
        if (source[k] && active[k] && attenuation[k] > 0)
            lower(k);
    });
    bool anyAttacked = false;
    bool anyReleased = false;
    for (int k = 0; k < kInputs; ++k) {
        anyAttacked = anyAttacked || (source[k] && attacked[k]);
        anyReleased = anyReleased || (source[k] && released[k]);
    }
    if (anyAttacked) {
        passes([&](int k) {
            if (!source[k] && !active[k])
                raise(k);
        });
    } else if (anyReleased) {
        passes([&](int k) {
            if (!source[k] && active[k])
                lower(k);
        });
    }
}
