/*
 * Changes the volume and mute of the outputs. The per-output volume setters validate, commit the
 * change under settingsMutex, write the DSP, and push to the web once the lock is free. The two
 * step setters drive both amplifier outputs as one group and keep the step and its gains in memory
 * only. Because of that, ReapplyOutputVolume stores the held gain when it applies it, and
 * RestoreSystemVolumeAfterVolcRemoval rereads the database to get the earlier gains back. Methods
 * ending in Locked expect the caller to hold settingsMutex.
 */
#include "control/systemcontrol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <mutex>

#include "control/constants.h"
#include "control/ledslots.h"
#include "control/settingtext.h"
#include "control/volumetable.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"
#include "foundation/sqlite3base.h"
#include "foundation/textnumber.h"

namespace {

// The amplifier outputs, which the volume step drives together as output group 0.
constexpr int kAmpOutputs[] = {0, 1};
constexpr int kAmpGroup = 0;
// What an amplifier output's stored gain that is not a number counts as: its default.
constexpr float kDefaultAmpGainDb = -21.0f;

bool validOutput(int output) {
    return OutputSettings::validOutput(output);
}

// The amplifier outputs' volume and group mute as the volume step leaves them (memory only).
void showStep(OutputSettings& part, const std::string& level) {
    part.otherOutputs.write([&](std::vector<OtherOutputSetting>& records) {
        for (const int output : kAmpOutputs)
            records[output].output_gain = level;
    });
}

void setGroupMute(OutputSettings& part, const char* mute) {
    part.groups.write(
        [mute](std::vector<OutputGroupSetting>& groups) { groups[kAmpGroup].output_mute = mute; });
}

}  // namespace

int SystemControl::WriteOutputGroupVolume(int group, float dB) {
    if (!outputHandle)
        return 0;
    return outputHandle->SetOutPutVolume(group, dB, 0);
}

// Binary search over kVolumeTable, which must rise with the step. After the loop low is the first
// step whose dB is not below the request, so only that step and the one under it can be nearest;
// halfway between them the lower one wins. A request equal to kVolumeTable[50] ends with low at 50
// and above at 0, and returns 50.
int OutputsControl::FindVolumeStep(float dB) {
    int low = 0;
    int high = kMaxVolumeStep;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        if (kVolumeTable[middle] < dB)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // A request at or under the lowest entry gives step 0; this also keeps low - 1 from indexing
    // before the table.
    if (low == 0)
        return 0;
    // Louder than the last entry: low has run one past the table, and kVolumeTable[low] must not
    // be read.
    if (low > kMaxVolumeStep)
        return kMaxVolumeStep;
    const float below = std::fabs(dB - kVolumeTable[low - 1]);
    const float above = std::fabs(kVolumeTable[low] - dB);
    return below <= above ? low - 1 : low;
}

int SystemControl::SetOutputVolume(int output, float dB) {
    return SetOutputVolume(std::vector<int>{output}, dB);
}

// Returns 0 on success, -1 for a refused argument and kNotStored when the commit fails. One
// invalid output refuses the whole list before anything is changed.
int SystemControl::SetOutputVolume(const std::vector<int>& targets, float dB) {
    if (!inRange(dB, kVolumeTable[0], 0.0f) ||
        !std::all_of(targets.begin(), targets.end(), validOutput))
        return -1;
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        StoredChange change;
        for (const int output : targets)
            change.set(outputSettings.otherOutputs, output, &OtherOutputSetting::output_gain,
                       decimalText(dB));
        // The commit comes before the DSP writes, so a refused change leaves the sound as it was.
        if (!change.commit())
            return kNotStored;
        for (const int output : targets)
            setOutputVolumeLocked(output, dB);
    }
    pushVolumeChange(targets, dB);
    return 0;
}

// Gain and unmute go into one StoredChange, so a refused commit stores neither of them.
int SystemControl::SetOutputVolumeUnmuted(const std::vector<int>& targets, float dB) {
    if (!inRange(dB, kVolumeTable[0], 0.0f) ||
        !std::all_of(targets.begin(), targets.end(), validOutput))
        return -1;
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        StoredChange change;
        for (const int output : targets) {
            change.set(outputSettings.otherOutputs, output, &OtherOutputSetting::output_gain,
                       decimalText(dB));
            outputSettings.addOutputMute(change, output, 0);
        }
        if (!change.commit())
            return kNotStored;
        for (const int output : targets)
            setOutputVolumeLocked(output, dB);
        // Mutes are lifted after the gains are written; the other order would let an output sound
        // at its old level for a moment.
        for (const int output : targets)
            writeOutputMuteLocked(output, 0);
    }
    pushVolumeChange(targets, dB);
    return 0;
}

// Sends an output's held gain to the DSP again. A held text that is not a number counts as the
// default record's gain; a number outside kVolumeTable[0] to 0 dB changes nothing, and returns
// before the log and the push.
void SystemControl::ReapplyOutputVolume(int output) {
    if (!validOutput(output))
        return;
    StoredNumbers numbers;
    float dB = 0;
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        float fallback = 0;
        parseDecimal(recordTable<OtherOutputSetting>().defaultRecord(output).output_gain, fallback);
        dB = numbers.decimal(outputSettings.otherOutput(output).output_gain, fallback,
                             "output_gain");
        if (!inRange(dB, kVolumeTable[0], 0.0f))
            return;
        // The held text may be the volume step's, held in memory only: it is stored as the
        // power-on applies it. A row that holds the text already is left as it is on the disk.
        StoredChange()
            .set(outputSettings.otherOutputs, output, &OtherOutputSetting::output_gain,
                 decimalText(dB))
            .commit();
        setOutputVolumeLocked(output, dB);
    }
    if (!numbers.ok())
        LOG_INFO("output %d: not a number: %s", output + 1, numbers.errors().c_str());
    pushVolumeChange({output}, dB);
}

void SystemControl::pushVolumeChange(const std::vector<int>& targets, float dB) {
    for (const int output : targets)
        LOG_DEBUG("change channel[%d] volume to %f", output, dB);
    // The group shows every output of the change at once: one push tells them all.
    if (!targets.empty())
        notifyWebGroup(Concern::System);
}

// Without a ready DSP the gain is not written; the setters have stored it by then, and
// ReapplyOutputVolume can send it later.
void SystemControl::setOutputVolumeLocked(int output, float dB) {
    if (OutputHandle* dsp = readyDsp()) {
        LOG_INFO("Set Output%d Volume:%.2f", output + 1, dB);
        dsp->SetChannelVolume(output, dB);
    }
}

int SystemControl::SetOtherOutputMute(int output, int mute) {
    return SetOtherOutputMute(std::vector<int>{output}, mute);
}

int SystemControl::SetOtherOutputMute(const std::vector<int>& targets, int mute) {
    if (!std::all_of(targets.begin(), targets.end(), validOutput))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    return setOtherOutputMuteLocked(targets, mute) ? 1 : kNotStored;
}

// The device-wide mute wins: with deviceMute set, mute 0 still sends 1 to the DSP. The callers
// store the output's own mute beforehand, so it is not lost.
void SystemControl::writeOutputMuteLocked(int output, int mute) {
    if (OutputHandle* dsp = readyDsp())
        dsp->SetOutputMute(output, mute || outputSettings.deviceMute ? 1 : 0);
}

bool SystemControl::setOtherOutputMuteLocked(const std::vector<int>& targets, int mute) {
    if (!storeOutputMutes(targets, mute))
        return false;
    for (const int output : targets)
        writeOutputMuteLocked(output, mute);
    return true;
}

bool SystemControl::storeOutputMutes(const std::vector<int>& targets, int mute) {
    StoredChange change;
    for (const int output : targets)
        outputSettings.addOutputMute(change, output, mute);
    return change.commit();
}

// The mode belongs to a pair of outputs. Clearing the lowest bit finds its even member: output 3
// gives 2, and 2 and 3 are stored together; output 2 gives the same pair. Nothing is sent to the
// DSP here.
int SystemControl::SetOtherOutputMode(int output, const std::string& mode) {
    if (!validOutput(output) || !wordOf<ChannelMode>(mode))
        return 0;
    const int even = output & ~1;
    StoredChange change;
    change.set(outputSettings.otherOutputs, even, &OtherOutputSetting::output_mode, mode)
        .set(outputSettings.otherOutputs, even + 1, &OtherOutputSetting::output_mode, mode);
    return change.commit() ? 1 : kNotStored;
}

// Moves both amplifier outputs to a step, clamped into the table's range. A step above 0 also
// unmutes them and step 0 mutes them, and that mute is stored; the step and its gains are only
// held in memory. While an active trigger input mutes the amplifier, the mutes are left alone.
int SystemControl::SetSystemVolume(int step) {
    step = std::clamp(step, 0, kMaxVolumeStep);
    const std::vector<int> ampOutputs(std::begin(kAmpOutputs), std::end(kAmpOutputs));
    const std::string stepText = std::to_string(step);
    const bool triggerMute =
        wordOf<TriggerOperation>(systemSettings.field(&SystemSetting::trigger_operation)) ==
            TriggerOperation::Mute &&
        TriggerInputActive();
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        OutputHandle* dsp = readyDsp();
        if (triggerMute) {
            // The trigger holds the amplifier muted: only the level follows.
            if (dsp)
                dsp->SetOutPutVolume(kAmpGroup, step, 0);
        } else if (step > 0) {
            // Stored first: on kNotStored the method leaves before amplifier, LED, DSP or held
            // step have changed.
            if (!storeOutputMutes(ampOutputs, 0))
                return kNotStored;
            links.amp->setAmpOutputMute(0);
            ShowMuteLed(0, MuteLed::Named, 0);
            for (const int output : ampOutputs)
                writeOutputMuteLocked(output, 0);
            setGroupMute(outputSettings, "off");
            if (dsp)
                dsp->SetOutPutVolume(kAmpGroup, step, 0);
        } else {
            if (!storeOutputMutes(ampOutputs, 1))
                return kNotStored;
            links.amp->setAmpOutputMute(1);
            for (const int output : ampOutputs)
                writeOutputMuteLocked(output, 1);
            ShowMuteLed(0, MuteLed::Named, 1);
            setGroupMute(outputSettings, "on");
        }
        // The held step and both gains follow in all three cases, so at step 50 each amplifier
        // output shows the table's -21.18 dB.
        systemSettings.hold(&SystemSetting::volume, stepText);
        showStep(outputSettings, decimalText(kVolumeTable[step]));
    }
    if (!links.power->IsAmpProtected())
        links.leds->SetLedState(kLevelLedSlot, step);
    notifyWebGroup(Concern::System);
    notifyWebGroup(Concern::OtherOutputs);
    LOG_DEBUG("change amp output volume to %d", step);
    return 0;
}

// The knob's counterpart of SetSystemVolume: nothing is written to the database, so there is no
// kNotStored result, and the stored gains survive for RestoreSystemVolumeAfterVolcRemoval to read
// back.
int SystemControl::SetSystemVolumeByVolc(int step) {
    step = std::clamp(step, 0, kMaxVolumeStep);
    const std::string stepText = std::to_string(step);
    const bool triggerMute =
        wordOf<TriggerOperation>(systemSettings.field(&SystemSetting::trigger_operation)) ==
            TriggerOperation::Mute &&
        TriggerInputActive();
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        OutputHandle* dsp = readyDsp();
        // A power-on in progress sets the output mutes itself.
        const bool setOutputMutes = !links.power->IsPowerOnRunning();
        if (triggerMute) {
            if (dsp)
                dsp->SetOutPutVolume(kAmpGroup, step, 0);
        } else {
            const int mute = step > 0 ? 0 : 1;
            links.amp->setAmpOutputMute(mute);
            ShowMuteLed(0, MuteLed::Named, mute);
            if (step > 0) {
                if (dsp)
                    dsp->SetOutPutVolume(kAmpGroup, step, 0);
                setGroupMute(outputSettings, "off");
            }
            if (setOutputMutes) {
                // The knob's mute reaches the DSP but is never stored.
                if (dsp) {
                    for (const int output : kAmpOutputs)
                        dsp->SetOutputMute(output, mute);
                }
                outputSettings.outputs.write([mute](std::vector<OutputSetting>& records) {
                    for (const int output : kAmpOutputs)
                        records[output].atte_mute = mute ? "mute" : "unmute";
                });
            }
        }
        systemSettings.hold(&SystemSetting::volume, stepText);
        showStep(outputSettings, decimalText(kVolumeTable[step]));
    }
    if (!links.power->IsAmpProtected())
        links.leds->SetLedState(kLevelLedSlot, step);
    // Whole dB, truncated toward zero: step 50 (-21.18 dB) is announced as -21.
    const int wholeDb = static_cast<int>(kVolumeTable[step]);
    if (links.texts) {
        // The announced word is the output_gain column's textWord. Outputs count from 1 in the
        // line, so output 0 at step 50 yields that word followed by 1 and -21.
        const char* const kGainWord =
            recordTable<OtherOutputSetting>().find(&OtherOutputSetting::output_gain)->textWord;
        for (const int output : kAmpOutputs) {
            char line[48];
            snprintf(line, sizeof line, "%s %d %d\r\n", kGainWord, output + 1, wholeDb);
            links.texts->Announce(line);
        }
    }
    if (BroadcastEnabled()) {
        notifyWebGroup(Concern::Eq);
        notifyWebGroup(Concern::System);
        notifyWebGroup(Concern::OtherOutputs);
    }
    LOG_DEBUG("change amp output volume to %d", step);
    return 0;
}

void SystemControl::RestoreSystemVolumeAfterVolcRemoval() {
    LOG_INFO("RestoreSystemVolumeAfterVolcRemoval");
    // The stored gains replace the knob's.
    std::vector<OtherOutputSetting> stored = outputSettings.otherOutputs.get();
    Sqlite3Base::GetInstance().readOtherOutputTable(stored);
    outputSettings.otherOutputs.set(stored);
    StoredNumbers numbers;
    float gains[2];
    for (const int output : kAmpOutputs)
        gains[output] =
            numbers.decimal(stored[output].output_gain, kDefaultAmpGainDb, "output_gain");
    if (!numbers.ok())
        LOG_INFO("RestoreSystemVolumeAfterVolcRemoval: not a number: %s", numbers.errors().c_str());
    // The louder output decides: gains equal to kVolumeTable[50] and kVolumeTable[0] give step 50,
    // and without the trigger's mute both outputs are unmuted and driven at it.
    const int step = std::max(FindVolumeStep(gains[0]), FindVolumeStep(gains[1]));
    const bool triggerMute =
        wordOf<TriggerOperation>(systemSettings.field(&SystemSetting::trigger_operation)) ==
            TriggerOperation::Mute &&
        TriggerInputActive();
    // settingsMutex is not held in this branch: SetOutputVolume takes it itself, and a thread must
    // not lock a std::mutex it already holds. Each output gets its own stored gain here, not the
    // common step.
    if (triggerMute) {
        LOG_INFO("RestoreSystemVolumeAfterVolcRemoval: trigger Mute operation");
        for (const int output : kAmpOutputs)
            SetOutputVolume(std::vector<int>{output}, gains[output]);
    } else {
        std::lock_guard<std::mutex> lock(settingsMutex);
        const int mute = step > 0 ? 0 : 1;
        links.amp->setAmpOutputMute(mute);
        ShowMuteLed(0, MuteLed::Named, mute);
        if (OutputHandle* dsp = readyDsp()) {
            for (const int output : kAmpOutputs)
                dsp->SetOutputMute(output, mute);
            if (step > 0)
                dsp->SetOutPutVolume(kAmpGroup, step, 0);
        }
    }
    // The web page shows the step in force again, not the knob's.
    systemSettings.hold(&SystemSetting::volume, std::to_string(step));
    if (!links.power->IsAmpProtected())
        links.leds->SetLedState(kLevelLedSlot, step);
    notifyWebGroup(Concern::System);
    notifyWebGroup(Concern::OtherOutputs);
    LOG_DEBUG("change amp output volume to %d", step);
}

// Named passes the caller's mute through as 0 or 1. BothMuted ignores it and asks whether the
// amplifier outputs are muted. SpeakerLine uses the caller's mute in 70V or 100V mode or when
// output 0 is paired in stereo, and otherwise answers as BothMuted does. In 70V mode, mute 1 gives
// 1 whatever the other output's mute is.
int SystemControl::MuteLedState(MuteLed rule, int mute) {
    switch (rule) {
        case MuteLed::Named:
            break;
        case MuteLed::BothMuted:
            return outputSettings.ampOutputsMuted() ? 1 : 0;
        case MuteLed::SpeakerLine: {
            const std::string mode = GetDeviceState().ampMode;
            const bool oneLine =
                mode == "70V" || mode == "100V" || outputSettings.pairStereo(kAmpOutputs[0]);
            if (!oneLine)
                return outputSettings.ampOutputsMuted() ? 1 : 0;
            break;
        }
    }
    return mute ? 1 : 0;
}

// A call for an output outside kAmpOutputs, or made without links.leds, leaves the LED as it is.
void SystemControl::ShowMuteLed(int output, MuteLed rule, int mute) {
    if (std::find(std::begin(kAmpOutputs), std::end(kAmpOutputs), output) ==
            std::end(kAmpOutputs) ||
        !links.leds)
        return;
    links.leds->SetLedState(kMuteLedSlot, MuteLedState(rule, mute));
}
