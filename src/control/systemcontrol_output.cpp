#include "control/systemcontrol.h"

#include <mutex>

#include "control/constants.h"
#include "control/settingtext.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/sqlite3base.h"
#include "foundation/textnumber.h"

namespace {

constexpr int kMinFreq = 20;
constexpr int kMaxFreq = 20000;
constexpr int kMinQ = 1;
constexpr int kMaxQ = 15;
constexpr int kMinEqGain = -36;
constexpr int kMaxEqGain = 12;
// Slopes are whole sections of 6 dB per octave: 6 to 30.
constexpr int kSlopeStep = 6;
constexpr int kMaxSlope = 35;
constexpr float kMaxDelayMs = 30.0f;
constexpr float kMinLevelDb = -80.0f;

// What a disabled band is written as.
constexpr int kFlatFreq = 20;
constexpr int kFlatQ = 1;

// The fields and DSP write of one of an output's two filters.
struct Filter {
    std::string OutputSetting::*enabled;
    std::string OutputSetting::*slope;
    std::string OutputSetting::*freq;
    std::string OutputSetting::*gain;
    int (OutputHandle::*apply)(int, int, int, int, int);
};
const Filter kHighPass{&OutputSetting::h_enabled, &OutputSetting::h_slope, &OutputSetting::h_freq,
                       &OutputSetting::h_gain, &OutputHandle::SetHighPassFilter};
const Filter kLowPass{&OutputSetting::l_enabled, &OutputSetting::l_slope, &OutputSetting::l_freq,
                      &OutputSetting::l_gain, &OutputHandle::SetLowPassFilter};

const SettingField<OutputSetting>& outputField(std::string OutputSetting::*member) {
    return *recordTable<OutputSetting>().find(member);
}

// The value a new device's output has.
std::string outputDefault(std::string OutputSetting::*member) {
    return outputField(member).defaultText.at(0);
}

// A new device's band of an output.
EqBandSetting defaultBand(int output, int band) {
    return recordTable<EqBandSetting>().defaultRecord(output * kEqBandsPerOutput + band);
}

// A stored whole number of a band, or its default when the text is none.
int storedWhole(int output, int band, const EqBandSetting& setting,
                std::string EqBandSetting::*member, StoredNumbers& numbers) {
    const SettingField<EqBandSetting>& field = *recordTable<EqBandSetting>().find(member);
    int fallback = 0;
    parseLeadingInt(field.access.get(defaultBand(output, band)), fallback);
    return numbers.whole(setting.*member, fallback, field.column);
}

// A stored whole number of an output, or its default when the text is none.
int storedWhole(const OutputSetting& setting, std::string OutputSetting::*member,
                StoredNumbers& numbers) {
    int fallback = 0;
    parseLeadingInt(outputDefault(member), fallback);
    return numbers.whole(setting.*member, fallback, outputField(member).column);
}

bool validOutput(int output) {
    return output >= 0 && output < kOutputCount;
}

bool validBand(int band) {
    return band >= 0 && band < kEqBandsPerOutput;
}

// A filter's stored values as the DSP takes them.
struct FilterValues {
    int freq;
    int gain;
    int slope;
    int enable;
};
FilterValues filterValues(const OutputSetting& setting, const Filter& filter,
                          StoredNumbers& numbers) {
    return {storedWhole(setting, filter.freq, numbers), storedWhole(setting, filter.gain, numbers),
            storedWhole(setting, filter.slope, numbers),
            setting.*filter.enabled == "enable" ? 1 : 0};
}

// Writes one stored band: enabled bands as stored, others flat.
void applyBand(OutputHandle& dsp, int output, int band, const EqBandSetting& setting,
               StoredNumbers& numbers) {
    if (setting.enabled != "enable") {
        dsp.SetEQ(output, band, kFlatFreq, kFlatQ, 0, 0);
        return;
    }
    dsp.SetEQ(output, band, storedWhole(output, band, setting, &EqBandSetting::freq, numbers),
              storedWhole(output, band, setting, &EqBandSetting::quratio, numbers),
              storedWhole(output, band, setting, &EqBandSetting::gain, numbers), 1);
}

}  // namespace

int SystemControl::SetOutputEQ(int output, int band, const std::string& key,
                               const std::string& value) {
    if (!validOutput(output) || !validBand(band))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    const int result = updateOutputEqInfoLocked(output, band, key, value);
    if (result == 1)
        applyOutputEqBandLocked(output, band);
    return result;
}

int SystemControl::UpdateOutputEqInfo(int output, int band, const std::string& key,
                                      const std::string& value) {
    if (!validOutput(output) || !validBand(band))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    return updateOutputEqInfoLocked(output, band, key, value);
}

int SystemControl::updateOutputEqInfoLocked(int output, int band, const std::string& key,
                                            const std::string& value) {
    const char* format = nullptr;
    if (key == "enabled") {
        format = "Set Output%d EQ%d %s";
    } else {
        int low = 0;
        int high = 0;
        if (key == "freq") {
            format = "Set Output%d EQ%d Cut-off Freq:%s";
            low = kMinFreq;
            high = kMaxFreq;
        } else if (key == "quratio") {
            format = "Set Output%d EQ%d Qratio:%s";
            low = kMinQ;
            high = kMaxQ;
        } else if (key == "gain") {
            format = "Set Output%d EQ%d Gain:%s";
            low = kMinEqGain;
            high = kMaxEqGain;
        } else {
            return 0;
        }
        int number = 0;
        if (!parseLeadingInt(value, number)) {
            LOG_DEBUG("parse error: %s", ("not a number: " + value).c_str());
            return 0;
        }
        if (number < low || number > high)
            return 0;
    }
    if (SetEqBandField(output, band, key, value) != 0)
        return kNotStored;
    LOG_DEBUG(format, output + 1, band + 1, value.c_str());
    return 1;
}

int SystemControl::SetEqBandField(int output, int band, const std::string& column,
                                  const std::string& value) {
    if (!validOutput(output) || !validBand(band) || !recordTable<EqBandSetting>().find(column))
        return 0;
    StoredChange change;
    addEqBandField(change, output, band, column, value);
    return change.commit(recordsMutex) ? 0 : kNotStored;
}

void SystemControl::addEqBandField(StoredChange& change, int output, int band,
                                   const std::string& column, const std::string& value) {
    change.setRow(outputs[output].bands[band], output * kEqBandsPerOutput + band, column, value);
}

void SystemControl::applyOutputEqBandLocked(int output, int band) {
    OutputHandle* dsp = readyDsp();
    if (!dsp)
        return;
    const EqBandSetting setting = withRecords([&] { return outputs[output].bands[band]; });
    StoredNumbers numbers;
    applyBand(*dsp, output, band, setting, numbers);
    if (!numbers.ok())
        LOG_DEBUG("parse error: %s", numbers.errors().c_str());
}

int SystemControl::ApplyOutputEqBand(int output, int band) {
    if (validOutput(output) && validBand(band)) {
        std::lock_guard<std::mutex> lock(settingsMutex);
        applyOutputEqBandLocked(output, band);
    }
    return 0;
}

int SystemControl::ApplyOutputEqBandOff(int output, int band) {
    if (!validOutput(output) || !validBand(band))
        return -1;
    std::lock_guard<std::mutex> lock(settingsMutex);
    if (OutputHandle* dsp = readyDsp())
        dsp->SetEQ(output, band, kFlatFreq, kFlatQ, 0, 0);
    return 0;
}

int SystemControl::ApplyOutputEq(int output) {
    if (!validOutput(output))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    // The five bands' defaults in one store.
    StoredChange change;
    for (int band = 0; band < kEqBandsPerOutput; ++band) {
        const EqBandSetting defaults = defaultBand(output, band);
        for (const auto member : {&EqBandSetting::enabled, &EqBandSetting::freq,
                                  &EqBandSetting::quratio, &EqBandSetting::gain}) {
            addEqBandField(change, output, band, recordTable<EqBandSetting>().find(member)->column,
                           defaults.*member);
        }
    }
    if (!change.commit(recordsMutex))
        return kNotStored;
    for (int band = 0; band < kEqBandsPerOutput; ++band) {
        const EqBandSetting defaults = defaultBand(output, band);
        if (OutputHandle* dsp = readyDsp()) {
            StoredNumbers numbers;
            dsp->SetEQ(output, band,
                       storedWhole(output, band, defaults, &EqBandSetting::freq, numbers),
                       storedWhole(output, band, defaults, &EqBandSetting::quratio, numbers), 0, 0);
        }
    }
    return 1;
}

int SystemControl::SetOutputHpbf(int output, const std::string& key, const std::string& value) {
    return setOutputFilter(output, true, key, value);
}

int SystemControl::SetOutputLpbf(int output, const std::string& key, const std::string& value) {
    return setOutputFilter(output, false, key, value);
}

int SystemControl::setOutputFilter(int output, bool highPass, const std::string& key,
                                   const std::string& value) {
    if (!validOutput(output))
        return 0;
    const Filter& filter = highPass ? kHighPass : kLowPass;
    std::string OutputSetting::*field = nullptr;
    if (key == "enabled") {
        if (value != "enable" && value != "disable")
            return 0;
        field = filter.enabled;
    } else {
        int number = 0;
        // A gain has no range, but it must be a number the DSP can take.
        if ((key == "slope" || key == "freq" || key == "gain") && !parseLeadingInt(value, number)) {
            LOG_DEBUG("parse error: %s", ("not a number: " + value).c_str());
            return 0;
        }
        if (key == "slope") {
            if (number < 1 || number > kMaxSlope || number % kSlopeStep != 0)
                return 0;
            field = filter.slope;
        } else if (key == "freq") {
            if (number < kMinFreq || number > kMaxFreq)
                return 0;
            field = filter.freq;
        } else if (key == "gain") {
            field = filter.gain;
        } else {
            return 0;
        }
    }

    std::lock_guard<std::mutex> lock(settingsMutex);
    bool enabled = false;
    const bool unchanged = withRecords([&] {
        enabled = outputs[output].*filter.enabled == "enable";
        return outputs[output].*field == value;
    });
    if (unchanged)
        return 0;
    // Changing a disabled filter's slope, frequency or gain switches it on.
    StoredChange change;
    if (field != filter.enabled && !enabled)
        change.set(outputs, output, filter.enabled, "enable");
    change.set(outputs, output, field, value);
    if (!change.commit(recordsMutex))
        return kNotStored;
    applyOutputFilter(output, highPass);
    return 1;
}

void SystemControl::applyOutputFilter(int output, bool highPass) {
    OutputHandle* dsp = readyDsp();
    if (!dsp)
        return;
    const Filter& filter = highPass ? kHighPass : kLowPass;
    const OutputSetting setting = withRecords([&] { return outputs[output]; });
    StoredNumbers numbers;
    const FilterValues values = filterValues(setting, filter, numbers);
    if (!numbers.ok())
        LOG_DEBUG("parse error: %s", numbers.errors().c_str());
    (dsp->*filter.apply)(output, values.freq, values.gain, values.slope, values.enable);
}

int SystemControl::SaveOutputHpf(int output) {
    return resetOutputFilter(output, true);
}

int SystemControl::SaveOutputLpf(int output) {
    return resetOutputFilter(output, false);
}

int SystemControl::resetOutputFilter(int output, bool highPass) {
    if (!validOutput(output))
        return 0;
    const Filter& filter = highPass ? kHighPass : kLowPass;
    std::lock_guard<std::mutex> lock(settingsMutex);
    StoredChange change;
    for (const auto member : {filter.enabled, filter.slope, filter.freq, filter.gain})
        change.set(outputs, output, member, outputDefault(member));
    if (!change.commit(recordsMutex))
        return kNotStored;
    applyOutputFilter(output, highPass);
    return 0;
}

int SystemControl::SetOutputDelay(int output, float ms) {
    if (!validOutput(output) || !inRange(ms, 0.0f, kMaxDelayMs))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    // Compared as a decimal: 5.5 ms after 5 ms is a change. A stored text that is not a number
    // never equals the new delay.
    float present = 0;
    if (parseDecimal(withRecords([&] { return outputs[output].delay; }), present) && present == ms)
        return 0;
    if (!storeSetting(outputs, output, &OutputSetting::delay, decimalText(ms)))
        return kNotStored;
    if (OutputHandle* dsp = readyDsp())
        dsp->SetDelay(output, ms);
    return 1;
}

int SystemControl::SetOutputAttenuator(int output, float dB) {
    if (!validOutput(output) || !inRange(dB, kMinLevelDb, 0.0f))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    return setOutputAttenuatorLocked(output, dB);
}

int SystemControl::setOutputAttenuatorLocked(int output, float dB) {
    std::string level;
    const bool muted = withRecords([&] {
        level = outputs[output].atte_level;
        return outputs[output].atte_mute != "unmute";
    });
    float present = 0;
    const bool number = parseDecimal(level, present);
    if (!number)
        LOG_DEBUG("stored atte_level \"%s\" of output %d is not a number", level.c_str(),
                  output + 1);
    const bool changed = !number || present != dB;
    if (changed && !storeSetting(outputs, output, &OutputSetting::atte_level, decimalText(dB)))
        return kNotStored;
    // Written even when the level is unchanged.
    if (OutputHandle* dsp = readyDsp())
        dsp->SetAttenuator(output, dB, muted || deviceMute ? 1 : 0);
    return changed ? 1 : 0;
}

int SystemControl::SetOutputAttenuatorMute(int output, int mute) {
    if (!validOutput(output))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    return setOutputAttenuatorMuteLocked(output, mute);
}

int SystemControl::setOutputAttenuatorMuteLocked(int output, int mute) {
    const std::string text = mute ? "mute" : "unmute";
    if (withRecords([&] { return outputs[output].atte_mute != text; }) &&
        !storeSetting(outputs, output, &OutputSetting::atte_mute, text))
        return kNotStored;
    writeAttenuatorLocked(output, mute);
    return 1;
}

void SystemControl::SetDeviceMute(int status) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    deviceMute = status != 0;
    for (int output = 0; output < kOutputCount; ++output) {
        const bool stored = withRecords([&] { return outputs[output].atte_mute == "mute"; });
        writeAttenuatorLocked(output, stored ? 1 : 0);
    }
}

void SystemControl::writeAttenuatorLocked(int output, int mute) {
    if (OutputHandle* dsp = readyDsp()) {
        // The level as stored, decimals and all.
        StoredNumbers numbers;
        const float level = numbers.decimal(withRecords([&] { return outputs[output].atte_level; }),
                                            0.0f, "atte_level");
        if (!numbers.ok())
            LOG_DEBUG("parse error: %s", numbers.errors().c_str());
        dsp->SetAttenuator(output, level, mute || deviceMute ? 1 : 0);
    }
}

int SystemControl::SetOutputLimiter(int output, float dB) {
    if (!validOutput(output))
        return 0;
    LOG_DEBUG("SetOutputLimiter gain: %lf", dB);
    if (!inRange(dB, kMinLevelDb, 0.0f))
        return 0;
    if (OutputHandle* dsp = readyDsp())
        dsp->SetLimiter(output, dB);
    return 0;
}

int SystemControl::OutputAdjustmentsInit() {
    LOG_INFO("init output ajustments");
    for (int output = 0; output < kOutputCount; ++output) {
        std::lock_guard<std::mutex> lock(settingsMutex);
        OutputHandle* dsp = readyDsp();
        if (!dsp)
            break;
        OutputSetting setting;
        withRecords([&] { setting = outputs[output]; });
        const bool stereo = inputSettings.get(output).input_mode == "stereo";
        StoredNumbers numbers;
        dsp->SetStereoMode(output, stereo ? 1 : 0);
        for (const Filter* filter : {&kHighPass, &kLowPass}) {
            const FilterValues values = filterValues(setting, *filter, numbers);
            (dsp->*filter->apply)(output, values.freq, values.gain, values.slope, values.enable);
        }
        dsp->SetDelay(output, numbers.decimal(setting.delay, 0.0f, "delay"));
        setOutputAttenuatorMuteLocked(output, setting.atte_mute == "mute" ? 1 : 0);
        const float level = numbers.decimal(setting.atte_level, 0.0f, "atte_level");
        if (inRange(level, kMinLevelDb, 0.0f))
            setOutputAttenuatorLocked(output, level);
        for (int band = 0; band < kEqBandsPerOutput; ++band)
            applyBand(*dsp, output, band, setting.bands[band], numbers);
        if (!numbers.ok())
            LOG_INFO(
                "failed to OutputAdjustmentsInit, %s",
                ("output " + std::to_string(output + 1) + ": not a number: " + numbers.errors())
                    .c_str());
    }
    return 1;
}
