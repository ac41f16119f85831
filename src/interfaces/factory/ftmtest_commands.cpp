// The factory-test commands: the table of codes, names and handlers, and the handlers.
#include "interfaces/factory/ftmtest.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <thread>
#include <vector>

#include "control/ledslots.h"
#include "control/powerrequest.h"
#include "foundation/clock.h"
#include "foundation/gpio.h"
#include "foundation/logging.h"
#include "foundation/textnumber.h"
#include "foundation/tools.h"
#include "interfaces/factory/factorylink.h"

namespace {

constexpr char kOk[] = "OK";
constexpr char kError[] = "ERROR";

// Matches anywhere in the argument, so "10" contains both "1" and "0". Handlers that use it depend
// on the order of their tests; the others compare the whole argument.
bool contains(const std::string& argument, const char* text) {
    return argument.find(text) != std::string::npos;
}

// The inputs (counted from 1) that source's first part names.
const std::map<std::string, std::vector<int>>& sourceInputs() {
    // Built on first use and then only read. The key is compared as text, so "21" names no inputs
    // although "12" does.
    static const std::map<std::string, std::vector<int>> inputs = {
        {"1", {1}},
        {"2", {2}},
        {"3", {3}},
        {"4", {4}},
        {"12", {1, 2}},
        {"34", {3, 4}},
        {"1234", {1, 2, 3, 4}},
    };
    return inputs;
}

const std::map<std::string, AnalogType>& sourceTypes() {
    static const std::map<std::string, AnalogType> types = {
        {"0", AnalogType::Balance}, {"1", AnalogType::Unbalance}, {"2", AnalogType::Microphone}};
    return types;
}

const std::map<std::string, std::string>& triggerOperations() {
    static const std::map<std::string, std::string> operations = {
        {"1", "network_standby"}, {"2", "low_power_standby"}, {"3", "mute"}};
    return operations;
}

}  // namespace

// A row per code. The test station names a command; a name that no row has runs code 0. Code
// 3 has a handler that no name reaches ("default" runs code 60).
const FTMtest::Command FTMtest::kCommands[] = {
    {0, "", &FTMtest::FtmHandshake},
    {1, "ftmver", &FTMtest::FtmVersion},
    {2, "testmode", &FTMtest::FtmTestMode},
    {3, nullptr, &FTMtest::FtmUnreachable},
    {4, "reboot", &FTMtest::FtmReboot},
    {5, "csn", &FTMtest::FtmSerialNumber},
    {6, "swver", &FTMtest::FtmSoftwareVersion},
    {8, "ethmac", &FTMtest::FtmEthMac},
    {14, "ethver", &FTMtest::FtmEthVersion},
    {15, "pwron", &FTMtest::FtmPowerOn},
    {16, "led", &FTMtest::FtmLed},
    {21, "volume", &FTMtest::FtmVolume},
    {43, "source", &FTMtest::FtmSource},
    {45, "type", &FTMtest::FtmType},
    {46, "triggermode", &FTMtest::FtmTriggerMode},
    {47, "premute", &FTMtest::FtmPreMute},
    {48, "ampmute", &FTMtest::FtmAmpMute},
    {49, "ipmode", &FTMtest::FtmIpMode},
    {50, "reset", &FTMtest::FtmReset},
    {51, "audiosensedet", &FTMtest::FtmAudioSenseDetect},
    {52, "temperature", &FTMtest::FtmTemperature},
    {53, "agingmode", &FTMtest::FtmAgingMode},
    {54, "rearled", &FTMtest::FtmRearLed},
    {55, "clearampprotect", &FTMtest::FtmClearAmpProtect},
    {56, "ethip", &FTMtest::FtmEthIp},
    {57, "multi_aux_in", &FTMtest::FtmMultiAuxIn},
    {58, "triggerin", &FTMtest::FtmTriggerIn},
    {59, "velmor_swmode", &FTMtest::FtmSwitchMode},
    {60, "default", &FTMtest::FtmDefault},
};

void FTMtest::InitCommandMap() {
    for (const Command& command : kCommands) {
        // The handshake's empty name is entered like the others, so a bare request finds code 0
        // directly. Calling this again only writes the same values.
        if (command.name)
            commandMap[command.name] = command.code;
    }
}

void FTMtest::AppVelmor_Msg_Handle(int code, const std::string& argument) {
    LOG_DEBUG("FTMComLength: %d", code);
    // A code that no row has, such as 7, falls out of the loop and is not answered.
    for (const Command& command : kCommands) {
        if (command.code == code) {
            (this->*command.handler)(argument);
            return;
        }
    }
}

void FTMtest::reply(const std::string& text) {
    // The size is cast because SendReply takes 16 bits; SendReply also enforces the payload limit.
    SendReply(text.data(), static_cast<uint16_t>(text.size()));
}

void FTMtest::FtmHandshake(const std::string&) {
    LOG_DEBUG("CMD_FTM_HANDSHAKE");
    FTM_MODEM_ENABLED = true;
    reply(kOk);
}

void FTMtest::FtmVersion(const std::string& argument) {
    // A request without "?" is only logged and gets no reply, unlike most other queries here.
    if (!contains(argument, "?")) {
        LOG_DEBUG("no data");
        return;
    }
    LOG_DEBUG("get data");
    reply(std::string("OK,ftmver=") + FTM_VERSION);
}

void FTMtest::FtmTestMode(const std::string& argument) {
    FactoryHardware& hardware = *FactoryLink::hardware();
    // "1" is looked for first, so an argument holding both digits turns the mode on. One with
    // neither, such as "?", reaches the last branch and reads the mode back.
    if (contains(argument, "1")) {
        LOG_DEBUG("CMD_FTM_TURN_ON_MODE is 1 ");
        FTM_TESTMODE = true;
        hardware.SetInputDetectThresholds(kTestModeDetectCount, kTestModeDetectSample);
        reply(kOk);
        // SetFtmMode comes after the reply in both branches, so the station has its answer before
        // the hardware is told of the mode.
        hardware.SetFtmMode(1);
    } else if (contains(argument, "0")) {
        // The thresholds stay lowered until the process ends.
        FTM_TESTMODE = false;
        reply(kOk);
        hardware.SetFtmMode(0);
    } else {
        reply(std::string("OK,testmode=") + (FTM_TESTMODE ? "1" : "0"));
    }
}

void FTMtest::FtmUnreachable(const std::string& argument) {
    if (contains(argument, "1"))
        reply(kOk);
}

void FTMtest::FtmReboot(const std::string& argument) {
    if (!contains(argument, "1")) {
        reply(kError);
        return;
    }
    // The reply must go out first, because the reboot may end the process before a later one could
    // be sent.
    reply(kOk);
    faces.standby.rebootDevice();
}

void FTMtest::FtmSerialNumber(const std::string& argument) {
    // "?" anywhere makes this a query, so a serial number containing one is never written.
    if (contains(argument, "?")) {
        reply("OK,csn=" + Tools::readSerialNumber());
        return;
    }
    // A text the flash field cannot hold whole is refused before anything is written: written,
    // it would leave a cut or unprintable serial number behind its "ERROR".
    if (!Tools::IsValidSerialNumber(argument)) {
        reply(kError);
        return;
    }
    // The number is written, read back after 10 ms and compared as a whole. OK therefore means
    // that the flash returned exactly the text that was sent.
    Tools::writeSerialNumber(argument);
    Clock::sleepMs(kSerialReadBackMs);
    if (Tools::readSerialNumber() != argument) {
        reply(kError);
        return;
    }
    // The hub takes the new number only after the read-back matched, so a failed write does not
    // change what it reports.
    faces.device.UpdateSerialNumber(argument);
    LOG_INFO("ftm wirte sn [%s] success", argument.c_str());
    reply(kOk);
}

void FTMtest::FtmSoftwareVersion(const std::string& argument) {
    if (!contains(argument, "?")) {
        reply(kError);
        return;
    }
    reply("OK,swver=" + faces.device.GetSystemSetting().firmware_version);
}

void FTMtest::FtmEthMac(const std::string& argument) {
    if (contains(argument, "?")) {
        std::string mac = faces.device.GetSystemSetting().macaddress;
        // The colons are taken out for the reply: 00:11:22:33:44:55 is sent as 001122334455.
        mac.erase(std::remove(mac.begin(), mac.end(), ':'), mac.end());
        reply("OK,ethmac=" + mac);
    } else if (argument.empty()) {
        reply(kError);
    } else if (!Tools::IsValidMac(argument)) {
        reply("OK,error ethmac");
    } else {
        // The hub's setting, the reply and the flash write all come before resetDevice, since
        // nothing after that call can be relied on to run.
        faces.device.UpdateMacAddress(argument);
        reply("OK,write ethmac success" + argument);
        Tools::WriteMacAddress(argument);
        faces.standby.resetDevice();
    }
}

// The name has a row, so the request is accepted rather than run as a handshake, but it gets no
// reply.
void FTMtest::FtmEthVersion(const std::string&) {}

void FTMtest::FtmPowerOn(const std::string& argument) {
    StandbyControl& standby = faces.standby;
    // The digits are tested in the order 1, 0, 2, so "12" powers on and never reaches deep sleep.
    if (contains(argument, "1")) {
        // The trigger is set to off and the amplifier's protected state to 0 before the power-on
        // event is sent, so the event is handled with both already in place.
        standby.SetTrigger("off");
        FactoryLink::hardware()->SetAmpProtected(0);
        standby.sendEvent(PowerRequest::kPowerOn);
        reply(kOk);
    } else if (contains(argument, "0")) {
        standby.sendEvent(PowerRequest::kNetworkStandby);
        reply(kOk);
    } else if (contains(argument, "2")) {
        // This branch answers before it acts, because deep sleep may suspend the unit with the
        // reply still unsent.
        reply(kOk);
        FactoryLink::hardware()->forceDeepSleep();
    } else {
        reply(kError);
    }
}

void FTMtest::FtmLed(const std::string& argument) {
    FactoryHardware& hardware = *FactoryLink::hardware();
    if (argument == "1")
        hardware.TestStatusLeds();
    else if (argument == "2")
        hardware.TestAllLeds();
    else if (argument == "3")
        hardware.TestLevelBar();
    else if (argument == "0")
        hardware.SetAllLeds(0);
    else {
        // The argument must match exactly; anything else returns here, so the OK below is shared
        // by the four valid ones.
        reply(kError);
        return;
    }
    reply(kOk);
}

void FTMtest::FtmVolume(const std::string& argument) {
    int step = 0;
    // The range is tested only when the parse succeeded. "30" sets step 30, while "130" is
    // answered with ERROR and leaves the volume alone.
    if (!parseWholeInt(argument, step) || !inRange(step, 0, 100)) {
        reply(kError);
        return;
    }
    faces.outputs.SetSystemVolume(step);
    reply(kOk);
}

void FTMtest::FtmSource(const std::string& argument) {
    const std::vector<std::string> parts = Tools::SplitString(argument, ',');
    // Exactly two parts are needed, which also makes parts[0] and parts[1] valid below.
    if (parts.size() != 2) {
        LOG_DEBUG("ftm set source params is error");
        reply(kError);
        return;
    }
    // For "12,1" the inputs are 1 and 2 and the type is Unbalance. Both parts are looked up before
    // anything is switched, so a bad half changes nothing.
    const auto type = sourceTypes().find(parts[1]);
    const auto inputs = sourceInputs().find(parts[0]);
    if (type == sourceTypes().end() || inputs == sourceInputs().end()) {
        reply(kError);
        return;
    }
    faces.inputs.SwitchInputAnalogType(inputs->second, type->second);
    reply(kOk);
}

void FTMtest::FtmType(const std::string& argument) {
    if (!contains(argument, "?")) {
        reply(kError);
        return;
    }
    reply("OK,model type=" + faces.device.GetSystemSetting().devicemodel);
}

void FTMtest::FtmTriggerMode(const std::string& argument) {
    // The query returns the stored operation's name, not the digit that sets it: after "3" it is
    // the text "mute".
    if (contains(argument, "?")) {
        reply("OK,triggermode:" + faces.device.GetSystemSetting().trigger_operation);
        return;
    }
    const auto operation = triggerOperations().find(argument);
    if (operation == triggerOperations().end()) {
        reply(kError);
        return;
    }
    StandbyControl& standby = faces.standby;
    // ReconsiderTrigger comes last, so that it works with the new operation, mode and trigger
    // state together rather than with a mix of old and new.
    standby.SetTriggerOperation(operation->second);
    standby.SetTriggerMode("no");
    standby.SetTrigger("on");
    standby.ReconsiderTrigger();
    reply(kOk);
}

void FTMtest::FtmPreMute(const std::string& argument) {
    if (argument != "1" && argument != "0") {
        reply(kError);
        return;
    }
    // The check above leaves only "1" and "0", so this comparison gives exactly 1 or 0.
    const int mute = argument == "1";
    faces.outputs.muteoutput(mute);
    reply(mute ? "OK,pre mute" : "OK,pre unmute");
}

void FTMtest::FtmAmpMute(const std::string& argument) {
    if (argument != "1" && argument != "0") {
        reply(kError);
        return;
    }
    const int mute = argument == "1";
    faces.outputs.setAmpMute(mute);
    reply(mute ? "OK,amp mute" : "OK,amp unmute");
}

void FTMtest::FtmIpMode(const std::string& argument) {
    if (argument != "1") {
        reply(kError);
        return;
    }
    // Only switching DHCP on is offered; "0" is refused like any other argument.
    faces.network.setNetWorkDhcpEnable();
    reply(kOk);
}

void FTMtest::FtmReset(const std::string& argument) {
    if (argument != "1") {
        reply(kError);
        return;
    }
    // Answered first, because the reset may end the process. The argument must be exactly "1"
    // here, while the default command accepts any text containing it.
    reply(kOk);
    faces.standby.resetDevice();
}

void FTMtest::FtmAudioSenseDetect(const std::string& argument) {
    if (!contains(argument, "?")) {
        reply(kError);
        return;
    }
    bool input1 = false;
    bool input2 = false;
    // Twenty samples with 19 pauses of 10 ms take at least 190 ms, and the calling thread is busy
    // for all of it. When that is the reader, the port is not read meanwhile.
    for (int sample = 0; sample < kAudioSenseSamples; ++sample) {
        if (sample > 0)
            Clock::sleepMs(kAudioSensePauseMs);
        int detect4 = 0, detect3 = 0, trigIn = 0, trigDet = 0;
        Tools::ReadTriggerAndInputKeys(detect4, detect3, trigIn, trigDet);
        // Once seen, a detection is kept: a single sample of 1 is enough to report true, so a
        // signal that comes and goes is still found. Input 1 follows detect4 and input 2 follows
        // detect3.
        input1 = input1 || detect4 == 1;
        input2 = input2 || detect3 == 1;
    }
    reply(std::string("OK,input1: ") + (input1 ? "true" : "false") +
          ", input2: " + (input2 ? "true" : "false"));
}

void FTMtest::FtmTemperature(const std::string& argument) {
    // Only the sensor written as 0 is answered, and the reply repeats that number: a reading of 45
    // gives "OK,temper_val=0,45".
    if (!contains(argument, "0,?")) {
        reply(kError);
        return;
    }
    const int temperature = faces.device.GetTemperature();
    // -1 stands for a failed reading, so it is answered with ERROR and never reported as a
    // temperature.
    reply(temperature == -1 ? kError : "OK,temper_val=0," + std::to_string(temperature));
}

void FTMtest::FtmAgingMode(const std::string& argument) {
    // The model type is passed on as the tone for both channels, when they are started and when
    // they are stopped.
    const int tone = faces.device.GetModelType();
    if (argument == "1") {
        LOG_DEBUG("set aging mode 1");
        // Both standby settings are disabled before the tones start, so that a long run is not cut
        // short by standby.
        faces.standby.SetNetworkStandby("disabled");
        faces.standby.SetLowPowerStandby("disabled");
        faces.device.SetLedState(kLevelLedSlot, 100);
        FactoryLink::hardware()->SineWaveSwitch(0, 1, tone);
        FactoryLink::hardware()->SineWaveSwitch(1, 1, tone);
    } else if (argument == "0") {
        LOG_DEBUG("set aging mode 0");
        // Only the two tones are stopped. The standby settings and the level LED stay as mode 1
        // left them.
        FactoryLink::hardware()->SineWaveSwitch(0, 0, tone);
        FactoryLink::hardware()->SineWaveSwitch(1, 0, tone);
    } else {
        reply(kError);
        return;
    }
    reply(kOk);
}

void FTMtest::FtmRearLed(const std::string& argument) {
    if (argument != "1" && argument != "0") {
        reply(kError);
        return;
    }
    // Both LEDs are driven together; the comparison gives the pin value 1 for "1" and 0 for "0".
    for (const int pin : kRearLedGpios)
        SetGpioValue(pin, argument == "1");
    reply(kOk);
}

void FTMtest::FtmClearAmpProtect(const std::string& argument) {
    if (argument != "1") {
        reply(kError);
        return;
    }
    FactoryLink::hardware()->ClearAmpProtect();
    reply(kOk);
}

void FTMtest::FtmEthIp(const std::string& argument) {
    const std::string address = faces.network.GetNetworkInfo().ipAddress;
    // Without an address the query is answered with ERROR, so the station never receives an empty
    // one.
    if (!contains(argument, "?") || address.empty()) {
        reply(kError);
        return;
    }
    reply("OK,ethip=" + address);
}

void FTMtest::FtmMultiAuxIn(const std::string& argument) {
    // The form is one digit, a comma and "?", as in "3,?". The size is tested first, which keeps
    // the three index accesses in range.
    const bool request = argument.size() == 3 && argument[0] >= '0' && argument[0] <= '9' &&
                         argument[1] == ',' && argument[2] == '?';
    if (!request) {
        // An argument of another form that starts with 1 to 4 gets no reply; an empty one or any
        // other start is answered with ERROR.
        if (argument.empty() || argument[0] < '1' || argument[0] > '4')
            reply(kError);
        return;
    }
    // The request counts inputs from 1 and the detection from 0, so "3,?" tests input 2.
    const int input = argument[0] - '1';
    // Held over both the test and the setting of the flag, so two requests at the same moment
    // cannot each start a thread.
    std::lock_guard<std::mutex> lock(detect_mutex);
    if (detect_thread_running) {
        // A request during a detection gets no reply of its own; the next answer belongs to the
        // detection already running.
        LOG_DEBUG("detect thread is running, please wait for a while");
        return;
    }
    detect_thread_running = true;
    try {
        // The detection can take seconds, so it runs on its own thread and the caller returns at
        // once. The detached thread may use this freely because the one instance is never
        // destroyed.
        std::thread([this, input] { SignalDetectTask(input); }).detach();
    } catch (const std::system_error& error) {
        LOG_ERROR("signal detection thread not started: %s", error.what());
        // Without this the flag would stay set with no thread to clear it, and every later request
        // would be turned away.
        detect_thread_running = false;
        reply(kError);
        return;
    }
    LOG_DEBUG("start new thread to detect signal");
}

void FTMtest::SignalDetectTask(int input) {
    FactoryHardware* hardware = FactoryLink::hardware();
    int run = 0;
    // Five rounds in a row end the loop early, after 40 ms of pauses at the soonest. Without
    // signal all 500 rounds run, with 499 pauses or about 5 seconds.
    for (int round = 0; round < kSignalDetectRounds && run < kSignalDetectRuns; ++round) {
        if (round > 0)
            Clock::sleepMs(kSignalDetectPauseMs);
        // A single round below the level puts the run back to 0, so four hits, a miss and four
        // more hits are not enough. Null hardware counts as no signal and ends in ERROR.
        run = hardware && hardware->IsSignalAbove(input, kSignalDetectLevel) ? run + 1 : 0;
    }
    // The run is tested rather than the round count, because the fifth hit may fall in the very
    // last round.
    reply(run >= kSignalDetectRuns ? kOk : kError);
    // Cleared after the reply, so a new detection cannot start while this one still has its answer
    // to send.
    detect_thread_running = false;
}

void FTMtest::FtmTriggerIn(const std::string& argument) {
    if (!contains(argument, "?")) {
        reply(kError);
        return;
    }
    ReportTriggerIn();
}

void FTMtest::FtmSwitchMode(const std::string& argument) {
    if (!contains(argument, "?")) {
        reply(kError);
        return;
    }
    // The switches are read anew for each query, so the reply shows their position at this moment.
    ReportSwitchMode(Tools::ReadOutputModeSwitches());
}

void FTMtest::FtmDefault(const std::string& argument) {
    if (!contains(argument, "1")) {
        reply(kError);
        return;
    }
    // The reply precedes the reset for the same reason as in FtmReset.
    reply(kOk);
    faces.standby.resetDevice();
}
