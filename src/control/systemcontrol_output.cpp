#include "control/systemcontrol.h"

#include <mutex>

#include "control/constants.h"
#include "control/settingtext.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"
#include "foundation/sqlite3base.h"
#include "foundation/textnumber.h"

namespace {

using Filter = OutputSettings::Filter;

// The limiter is not stored: the amplifier mode sets it.
constexpr float kMinLimiterDb = -80.0f;

const SettingField<OutputSetting>& outputField(std::string OutputSetting::*member) {
    return *recordTable<OutputSetting>().find(member);
}

const FieldRule& bandRule(std::string EqBandSetting::*member) {
    return recordTable<EqBandSetting>().find(member)->rule;
}

// The value a new device's output has.
std::string outputDefault(std::string OutputSetting::*member) {
    return outputField(member).defaultText.at(0);
}

// A new device's band of an output.
EqBandSetting defaultBand(int output, int band) {
    return recordTable<EqBandSetting>().defaultRecord(output * kEqBandsPerOutput + band);
}

// How the stored delay reaches the DSP, at its change and again at power-on: as the number its
// text reads as (a text that is none counts as 0 ms; `numbers` notes it).
void applyDelay(OutputHandle& dsp, int output, const OutputSetting& setting,
                StoredNumbers& numbers) {
    dsp.SetDelay(output, numbers.decimal(setting.delay, 0.0f, "delay"));
}

bool validOutput(int output) {
    return OutputSettings::validOutput(output);
}

bool validBand(int band) {
    return OutputSettings::validBand(band);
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
        std::string EqBandSetting::*member = nullptr;
        if (key == "freq") {
            format = "Set Output%d EQ%d Cut-off Freq:%s";
            member = &EqBandSetting::freq;
        } else if (key == "quratio") {
            format = "Set Output%d EQ%d Qratio:%s";
            member = &EqBandSetting::quratio;
        } else if (key == "gain") {
            format = "Set Output%d EQ%d Gain:%s";
            member = &EqBandSetting::gain;
        } else {
            return 0;
        }
        int number = 0;
        if (!parseLeadingInt(value, number)) {
            LOG_DEBUG("parse error: %s", ("not a number: " + value).c_str());
            return 0;
        }
        if (!bandRule(member).allows(number))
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
    outputSettings.addEqBandField(change, output, band, column, value);
    return change.commit() ? 0 : kNotStored;
}

void SystemControl::applyOutputEqBandLocked(int output, int band) {
    OutputHandle* dsp = readyDsp();
    if (!dsp)
        return;
    const EqBandSetting setting = outputSettings.output(output).bands[band];
    StoredNumbers numbers;
    OutputSettings::applyBand(*dsp, output, band, setting, numbers);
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
            outputSettings.addEqBandField(change, output, band,
                                          recordTable<EqBandSetting>().find(member)->column,
                                          defaults.*member);
        }
    }
    if (!change.commit())
        return kNotStored;
    for (int band = 0; band < kEqBandsPerOutput; ++band) {
        if (OutputHandle* dsp = readyDsp())
            OutputSettings::applyResetBand(*dsp, output, band);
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
    const Filter& filter = highPass ? OutputSettings::kHighPass : OutputSettings::kLowPass;
    std::string OutputSetting::*field = nullptr;
    if (key == "enabled") {
        if (outputField(filter.enabled).rule.check(value) != FieldRule::Check::Ok)
            return 0;
        field = filter.enabled;
    } else {
        int number = 0;
        // A gain has no range, but it must be a number the DSP can take.
        if ((key == "slope" || key == "freq" || key == "gain") && !parseLeadingInt(value, number)) {
            LOG_DEBUG("parse error: %s", ("not a number: " + value).c_str());
            return 0;
        }
        if (key == "slope")
            field = filter.slope;
        else if (key == "freq")
            field = filter.freq;
        else if (key == "gain")
            field = filter.gain;
        else
            return 0;
        if (!outputField(field).rule.allows(number))
            return 0;
    }

    std::lock_guard<std::mutex> lock(settingsMutex);
    const OutputSetting present = outputSettings.output(output);
    if (present.*field == value)
        return 0;
    // Changing a disabled filter's slope, frequency or gain switches it on.
    StoredChange change;
    if (field != filter.enabled &&
        wordOf<FilterSwitch>(present.*filter.enabled) != FilterSwitch::Enable)
        change.set(outputSettings.outputs, output, filter.enabled, textOf(FilterSwitch::Enable));
    change.set(outputSettings.outputs, output, field, value);
    if (!change.commit())
        return kNotStored;
    applyOutputFilter(output, highPass);
    return 1;
}

void SystemControl::applyOutputFilter(int output, bool highPass) {
    OutputHandle* dsp = readyDsp();
    if (!dsp)
        return;
    StoredNumbers numbers;
    OutputSettings::applyFilter(*dsp, output, outputSettings.output(output),
                                highPass ? OutputSettings::kHighPass : OutputSettings::kLowPass,
                                numbers);
    if (!numbers.ok())
        LOG_DEBUG("parse error: %s", numbers.errors().c_str());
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
    const Filter& filter = highPass ? OutputSettings::kHighPass : OutputSettings::kLowPass;
    std::lock_guard<std::mutex> lock(settingsMutex);
    StoredChange change;
    for (const auto member : {filter.enabled, filter.slope, filter.freq, filter.gain})
        change.set(outputSettings.outputs, output, member, outputDefault(member));
    if (!change.commit())
        return kNotStored;
    applyOutputFilter(output, highPass);
    return 0;
}

int SystemControl::SetOutputDelay(int output, float ms) {
    if (!validOutput(output) || !outputField(&OutputSetting::delay).rule.allows(ms))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    // Compared as a decimal: 5.5 ms after 5 ms is a change. A stored text that is not a number
    // never equals the new delay.
    float present = 0;
    if (parseDecimal(outputSettings.output(output).delay, present) && present == ms)
        return 0;
    StoredChange change;
    if (!change.set(outputSettings.outputs, output, &OutputSetting::delay, decimalText(ms))
             .commit())
        return kNotStored;
    if (OutputHandle* dsp = readyDsp()) {
        StoredNumbers numbers;
        applyDelay(*dsp, output, outputSettings.output(output), numbers);
    }
    return 1;
}

int SystemControl::SetOutputAttenuator(int output, float dB) {
    if (!validOutput(output) || !outputField(&OutputSetting::atte_level).rule.allows(dB))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    return setOutputAttenuatorLocked(output, dB);
}

int SystemControl::setOutputAttenuatorLocked(int output, float dB) {
    const OutputSetting stored = outputSettings.output(output);
    const bool muted = wordOf<MuteState>(stored.atte_mute) != MuteState::Unmute;
    float present = 0;
    const bool number = parseDecimal(stored.atte_level, present);
    if (!number)
        LOG_DEBUG("stored atte_level \"%s\" of output %d is not a number",
                  stored.atte_level.c_str(), output + 1);
    const bool changed = !number || present != dB;
    if (changed) {
        StoredChange change;
        if (!change.set(outputSettings.outputs, output, &OutputSetting::atte_level, decimalText(dB))
                 .commit())
            return kNotStored;
    }
    // Written even when the level is unchanged.
    if (OutputHandle* dsp = readyDsp())
        dsp->SetAttenuator(output, dB, muted || outputSettings.deviceMute ? 1 : 0);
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
    if (outputSettings.output(output).atte_mute != text) {
        StoredChange change;
        if (!change.set(outputSettings.outputs, output, &OutputSetting::atte_mute, text).commit())
            return kNotStored;
    }
    writeAttenuatorLocked(output, mute);
    return 1;
}

void SystemControl::SetDeviceMute(int status) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    outputSettings.deviceMute = status != 0;
    for (int output = 0; output < kOutputCount; ++output) {
        const bool stored =
            wordOf<MuteState>(outputSettings.output(output).atte_mute) == MuteState::Mute;
        writeAttenuatorLocked(output, stored ? 1 : 0);
    }
}

void SystemControl::writeAttenuatorLocked(int output, int mute) {
    if (OutputHandle* dsp = readyDsp()) {
        // The level as stored, decimals and all.
        StoredNumbers numbers;
        const float level =
            numbers.decimal(outputSettings.output(output).atte_level, 0.0f, "atte_level");
        if (!numbers.ok())
            LOG_DEBUG("parse error: %s", numbers.errors().c_str());
        dsp->SetAttenuator(output, level, mute || outputSettings.deviceMute ? 1 : 0);
    }
}

int SystemControl::SetOutputLimiter(int output, float dB) {
    if (!validOutput(output))
        return 0;
    LOG_DEBUG("SetOutputLimiter gain: %lf", dB);
    if (!inRange(dB, kMinLimiterDb, 0.0f))
        return 0;
    if (OutputHandle* dsp = readyDsp())
        dsp->SetLimiter(output, dB);
    return 0;
}

int SystemControl::OutputAdjustmentsInit() {
    LOG_INFO("init output ajustments");
    const FieldRule& levelRule = outputField(&OutputSetting::atte_level).rule;
    for (int output = 0; output < kOutputCount; ++output) {
        std::lock_guard<std::mutex> lock(settingsMutex);
        OutputHandle* dsp = readyDsp();
        if (!dsp)
            break;
        const OutputSetting setting = outputSettings.output(output);
        const bool stereo =
            wordOf<ChannelMode>(inputSettings.get(output).input_mode) == ChannelMode::Stereo;
        StoredNumbers numbers;
        dsp->SetStereoMode(output, stereo ? 1 : 0);
        for (const Filter* filter : {&OutputSettings::kHighPass, &OutputSettings::kLowPass})
            OutputSettings::applyFilter(*dsp, output, setting, *filter, numbers);
        applyDelay(*dsp, output, setting, numbers);
        setOutputAttenuatorMuteLocked(
            output, wordOf<MuteState>(setting.atte_mute) == MuteState::Mute ? 1 : 0);
        const float level = numbers.decimal(setting.atte_level, 0.0f, "atte_level");
        if (levelRule.allows(level))
            setOutputAttenuatorLocked(output, level);
        for (int band = 0; band < kEqBandsPerOutput; ++band)
            OutputSettings::applyBand(*dsp, output, band, setting.bands[band], numbers);
        if (!numbers.ok())
            LOG_INFO(
                "failed to OutputAdjustmentsInit, %s",
                ("output " + std::to_string(output + 1) + ": not a number: " + numbers.errors())
                    .c_str());
    }
    return 1;
}

void SystemControl::LoadOutputSettings() {
    outputSettings.load(Sqlite3Base::GetInstance());
}

OutputSetting SystemControl::GetOutputSetting(int output) {
    return outputSettings.output(output);
}

std::vector<OutputSetting> SystemControl::GetOutputSettings() {
    return outputSettings.outputs.get();
}

OtherOutputSetting SystemControl::GetOtherOutputSetting(int output) {
    return outputSettings.otherOutput(output);
}

std::vector<OtherOutputSetting> SystemControl::GetOtherOutputSettings() {
    return outputSettings.otherOutputs.get();
}

std::vector<std::string> SystemControl::TurnOnOutputGroups() {
    return outputSettings.turnOnGroups();
}
