/*
 * Lets a test run the real hub while what it asks of the hardware ends up as text lines in a
 * single list. HubTest owns that list and the FakeHardware, connects the hub to it, and hands over
 * a FakeDsp and a FakeInputStage that write to the same list, so the order holds across devices.
 * What the hub reads back comes from fixed answers or from FakeHardware's public fields, which a
 * test may set; queries such as IsPowerOn() leave no line. The hub outlives the fixture, so
 * TearDown has to take the chain away and connect the board again before the fakes are destroyed.
 */
#pragma once

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../foundation/boardfiles.h"
#include "control/dantemodule.h"
#include "control/duckingprocess.h"
#include "foundation/clock.h"
#include "foundation/constants.h"
#include "foundation/settingtables.h"
#include "hubtest.h"

// Stand-ins for the hardware the hub's setters reach: the signal processor, the input stage and
// the power manager with its LEDs, and the Dante module. Each records every call it is asked for
// as one line ("SetInputGain 2 -10") in one list, so a test sees what reached the hardware and in
// which order.
namespace hubfakes {

using Calls = std::vector<std::string>;

// The output delay, as the text and web handlers name it to the outputs' number setter.
inline const SettingField<OutputSetting>& outputDelay() {
    return settingOf(&OutputSetting::delay);
}

// The overloads decide how an argument looks in a line. An unsigned or a double fits int and float
// equally well and makes the call ambiguous, so callers convert such values first.
inline std::string arg(int value) {
    return std::to_string(value);
}
// With %g a whole number has no decimals: -10 is written as "-10" and -12.5 as "-12.5". Expected
// lines have to be written the same way; the database texts have six decimals instead.
inline std::string arg(float value) {
    char text[32];
    snprintf(text, sizeof text, "%g", value);
    return text;
}
inline std::string arg(const std::string& value) {
    return value;
}
inline std::string arg(const char* value) {
    return value;
}

// Puts a space before each argument, from left to right: the name SetInputGain with 2 and -10
// gives "SetInputGain 2 -10", and a name without arguments stays bare. only() relies on both
// forms.
template <class... Args>
std::string line(const char* name, Args... args) {
    std::string text = name;
    ((text += " " + arg(args)), ...);
    return text;
}

// Holds no settings: a value that was set can be found in the list alone.
class FakeDsp : public OutputHandle {
public:
    // Keeps a reference to the list, not a copy, so the list must outlive this object.
    explicit FakeDsp(Calls& calls) : calls(calls) {}

    int SetInputGain(int input, float dB) override { return record(0, "SetInputGain", input, dB); }
    // Answers 1, where the other setters that return a number answer 0.
    int SetInputTrim(int input, float dB) override { return record(1, "SetInputTrim", input, dB); }
    void SetInputMute(int input, int mute) override { record(0, "SetInputMute", input, mute); }
    void SetDuckingGain(int input, float dB) override { record(0, "SetDuckingGain", input, dB); }
    void SetStereoMode(int input, int stereo) override {
        record(0, "SetStereoMode", input, stereo);
    }
    // Inputs and outputs are bit masks here, not indexes: 21 and 4 mean inputs 0, 2 and 4 on
    // output 2.
    void SetMatrixGain(int inputs, int outputs, float dB) override {
        record(0, "SetMatrixGain", inputs, outputs, dB);
    }
    void SetMatrixMute(int inputs, int outputs, int mute) override {
        record(0, "SetMatrixMute", inputs, outputs, mute);
    }
    void SetEQ(int output, int band, int freq, int q, int gain, int enable) override {
        record(0, "SetEQ", output, band, freq, q, gain, enable);
    }
    int SetHighPassFilter(int output, int freq, int gain, int slope, int enable) override {
        return record(0, "SetHighPassFilter", output, freq, gain, slope, enable);
    }
    int SetLowPassFilter(int output, int freq, int gain, int slope, int enable) override {
        return record(0, "SetLowPassFilter", output, freq, gain, slope, enable);
    }
    void SetDelay(int output, float ms) override { record(0, "SetDelay", output, ms); }
    void SetAttenuator(int output, float dB, int mute) override {
        record(0, "SetAttenuator", output, dB, mute);
    }
    void SetLimiter(int output, float dB) override { record(0, "SetLimiter", output, dB); }
    void SetOutputMute(int output, int mute) override { record(0, "SetOutputMute", output, mute); }
    void SetChannelVolume(int output, float dB) override {
        record(0, "SetChannelVolume", output, dB);
    }
    // The third argument is left out of the line, so a test can't check it.
    int SetOutPutVolume(int group, float level, int) override {
        return record(0, "SetOutPutVolume", group, level);
    }
    int SetBalance(int group, float value, int flag) override {
        return record(0, "SetBalance", group, value, flag);
    }
    // No signal on any input.
    void GetSignalLevels(SignalLevels& levels) override { levels.fill(0); }

private:
    // Takes the answer first and hands it back, so that a setter can record and return in one
    // statement.
    template <class... Args>
    int record(int result, const char* name, Args... args) {
        calls.push_back(line(name, args...));
        return result;
    }

    Calls& calls;
};

class FakeInputStage : public HARDWARE_INPUT_OPT {
public:
    explicit FakeInputStage(Calls& calls) : calls(calls) {}

    int init() override { return record("init"); }
    int init_only_dsp() override { return record("init_only_dsp"); }
    int MuteInputStage() override { return record("MuteInputStage"); }
    int UnmuteInputStage() override { return record("UnmuteInputStage"); }
    int RestartClipDetect() override { return record("RestartClipDetect"); }
    int ResumeClipDetect() override { return record("ResumeClipDetect"); }
    // Recorded although it is a query, and answers 0, so no clip flag is set.
    int GetClipFlags() override { return record("GetClipFlags"); }
    // Builds its line here because this class's record() takes a bare name without arguments.
    int SetInputVolume(int input, float dB) override {
        calls.push_back(line("SetInputVolume", input, dB));
        return 0;
    }
    int AnalogInputModeSet(int input, int mode) override {
        calls.push_back(line("AnalogInputModeSet", input, mode));
        return 0;
    }

private:
    int record(const char* name) {
        calls.push_back(name);
        return 0;
    }

    Calls& calls;
};

// The ducking thread's surroundings when no test drives it: the unit off for good.
class IdleDuckingEnvironment : public DuckingEnvironment {
public:
    bool IsPowerOn() override { return false; }
    uint64_t PowerChanges() override { return 0; }
    // Doesn't return: the condition is always false, and nothing else can reach the local
    // condition variable to wake it. A thread that called this could not be joined, which is why
    // it suits only a ducking process without a running thread.
    void WaitForPowerChange(uint64_t) override {
        std::mutex mutex;
        std::condition_variable never;
        std::unique_lock<std::mutex> lock(mutex);
        never.wait(lock, [] { return false; });
    }
    int ClipBits() override { return 0; }
    void CheckVolcStatus() override {}
    void UpdateInputStat(int) override {}
    void SetLedState(int, int) override {}
};

// One object plays all eight roles, so power, amplifier, LED and Dante calls stand in the list in
// the order in which they were made.
class FakeHardware : public PowerManager,
                     public PowerRequestQueue,
                     public PowerActions,
                     public AmpSwitches,
                     public InputStageSwitches,
                     public PanelLeds,
                     public AudioChainMaker,
                     public DanteModule {
public:
    explicit FakeHardware(Calls& calls) : calls(calls) {}

    // The hub's links to this fake, and to the board's text, web and front-end layers.
    HubLinks links() {
        // Starts from the daemon's own links, so whatever isn't replaced below still leads to the
        // board's layers. The replaced ones point to this object, which has to live until the hub
        // is connected elsewhere.
        HubLinks fake = daemonHubLinks();
        fake.power = this;
        fake.powerRequests = this;
        fake.powerActions = this;
        fake.amp = this;
        fake.inputStage = this;
        fake.leds = this;
        fake.audioChain = this;
        fake.dante = this;
        return fake;
    }

    bool IsPowerOn() override { return powered; }
    bool IsPowerOnRunning() override { return powerOnRunning; }
    bool IsAmpProtected() override { return ampProtected; }
    // Just recorded: powered doesn't change, so after device_poweroff() IsPowerOn() still answers
    // what the test has set.
    int device_poweron() override { return record("device_poweron"); }
    int device_poweroff() override { return record("device_poweroff"); }
    void powerOnNow() override { record("powerOnNow"); }
    void deviceMute(bool mute) override { record("deviceMute", mute ? 1 : 0); }
    void armCountdown(int seconds) override { record("armCountdown", seconds); }
    void disarmCountdown() override { record("disarmCountdown"); }
    void SetClipDetectEnable(bool on) override { record("SetClipDetectEnable", on ? 1 : 0); }
    void clearClipChannel(unsigned input) override {
        // Converted because arg() has no overload for unsigned.
        record("clearClipChannel", static_cast<int>(input));
    }
    void setAmpMute(int mute) override { record("setAmpMute", mute); }
    void setAmpOutputMute(int mute) override { record("setAmpOutputMute", mute); }
    void muteoutput(int mute) override { record("muteoutput", mute); }
    void SetAmpPhantomPower(int input, int on) override {
        record("SetAmpPhantomPower", input, on);
        // Changes one bit and keeps the others: input 3 switched on turns mask 0 into 8, and
        // switched off turns it back into 0. Any value of on other than 0 sets the bit.
        phantomMask = on ? phantomMask | 1 << input : phantomMask & ~(1 << input);
    }
    int GetAmpPhantomPower() override { return phantomMask; }
    bool GetVolcConnected() override { return volcConnected; }
    void SetSleepInProgress(bool on) override { record("SetSleepInProgress", on ? 1 : 0); }
    void sendEvent(int state) override { record("sendEvent", state); }
    void SetLedState(int slot, int value) override { record("SetLedState", slot, value); }
    void PanelBlinkChanged() override { record("PanelBlinkChanged"); }
    void Dante_Plugged(int on) override { record("Dante_Plugged", on); }
    bool IsCardInserted() override { return cardInserted; }
    void StartDanteLink() override { record("StartDanteLink"); }
    int ConnectChannel(const std::string& txDevice, const std::string& txChannel,
                       int rxChannel) override {
        record("ConnectChannel", txDevice, txChannel, rxChannel);
        // An accepted connection answers 1 and a refused one the refusal's code.
        // DisconnectChannel() differs: it answers 0 when accepted.
        return danteRefusal ? danteRefusal : 1;
    }
    int DisconnectChannel(int rxChannel) override {
        record("DisconnectChannel", rxChannel);
        return danteRefusal;
    }
    std::string GetConnectStatus(unsigned channel) override {
        record("GetConnectStatus", static_cast<int>(channel));
        // Receive channels count from 1 here. Channels other than the first report an empty
        // status.
        return channel == 1 ? connectStatus : "";
    }
    // A chain that the hub asks for itself writes to the same list as the one given to it in
    // SetUp.
    std::unique_ptr<OutputHandle> CreateOutputHandle() override {
        return std::make_unique<FakeDsp>(calls);
    }
    std::unique_ptr<HARDWARE_INPUT_OPT> CreateInputHandle() override {
        return std::make_unique<FakeInputStage>(calls);
    }
    // There is no readings object behind the fake, so the caller gets null.
    std::unique_ptr<AdcReadings> CreateAdcReadings() override { return nullptr; }
    std::unique_ptr<DuckingEnvironment> CreateDuckingEnvironment() override {
        return std::make_unique<IdleDuckingEnvironment>();
    }

    bool powered = true;
    bool powerOnRunning = false;
    bool ampProtected = false;
    bool cardInserted = false;
    int phantomMask = 0;
    bool volcConnected = false;
    // Receive channel 1's subscription as the module reported it.
    std::string connectStatus;
    // What the module link answers to requests: 0 to take them, or one of its refusals.
    int danteRefusal = 0;

private:
    // The 0 it returns serves as the answer of the power actions.
    template <class... Args>
    int record(const char* name, Args... args) {
        calls.push_back(line(name, args...));
        return 0;
    }

    Calls& calls;
};

// The lines of the calls whose names are given, in order.
inline Calls only(const Calls& calls, std::initializer_list<const char*> names) {
    // Keeps the order in which the calls were made, whatever the order of the names.
    Calls kept;
    for (const std::string& call : calls) {
        for (const char* name : names) {
            // The space after the name makes it match as a whole word: "init" doesn't pick up
            // "init_only_dsp". A call without arguments has no space, hence the second comparison.
            if (call.compare(0, strlen(name) + 1, std::string(name) + " ") == 0 || call == name)
                kept.push_back(call);
        }
    }
    return kept;
}

// The gpio-keys report of the idle board with the trigger input at the level given; the file
// is put back when the test ends.
class TriggerInput {
public:
    void set(int level) {
        // Writes the whole report anew; trig_in is the one value that varies.
        writeFile(kGpioKeysPath, "btn dan_det 1 btn trig_in " + std::to_string(level) +
                                     " btn trig_det 1 btn input_detect3 1 btn input_detect4 1\n"
                                     "btn ipreset_key 1 btn acdet 1 btn protect 1 btn sw_100v 1 "
                                     "btn sw_70v 1 btn sw_8o 0 btn sw_4o 1\n");
    }

private:
    // Keeps the file's content from the moment the object is created, so create it before anything
    // else changes the file.
    KeepFile keep{kGpioKeysPath};
};

// The hub as a new device's start-up leaves it, with the fakes in place of the hardware, the
// DSP ready and a ducking process that runs no thread. The program's time runs fast: its waits
// (a fade, a power cycle, a reboot delay) take no real time worth waiting for.
class HubTest : public testing::Test {
protected:
    // A wait of one second takes about ten milliseconds; TearDown goes back to speed 1.
    static constexpr int kClockSpeed = 100;

    void SetUp() override {
        Clock::setSpeed(kClockSpeed);
        hardware = std::make_unique<FakeHardware>(calls);
        hub.connect(hardware->links());
        // The chain is in place before the DSP is reported ready, since setters reach for the DSP
        // once it is.
        hub.SetAudioChain(
            std::make_unique<FakeDsp>(calls), std::make_unique<FakeInputStage>(calls),
            std::make_unique<DuckingProcess>(&hub, std::make_unique<IdleDuckingEnvironment>()));
        daemonBoardHub().powerOn.SetDspReady(true);
    }
    void TearDown() override {
        // Undoes SetUp from the end: first the DSP counts as not ready, then the chain goes, and
        // then the board's links replace those to the fake, which is destroyed with the fixture.
        daemonBoardHub().powerOn.SetDspReady(false);
        hub.SetAudioChain(nullptr, nullptr, nullptr);
        connectBoard(hub);
        // The login flag is held in the hub's memory, so it would carry over into the next test.
        setWebLogin(hub, false);
        Clock::setSpeed(1);
    }

    // Runs while the fixture is constructed, before any SetUp, so a derived fixture also finds the
    // settings loaded. It refers to the shared hub and doesn't own it.
    SystemControl& hub = freshHub();
    // Declared before hardware, so it is destroyed after the object that refers to it.
    Calls calls;
    std::unique_ptr<FakeHardware> hardware;
};

}  // namespace hubfakes
