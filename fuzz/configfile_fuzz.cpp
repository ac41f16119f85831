// Bytes as an uploaded configuration file, restored as the web restore does it: read by
// LoadFromJsonFile, then section by section into the settings (a database in memory, the hub's
// records). Afterwards every section of the records holds either what it held before or values
// of the shape and vocabulary the rest of the program relies on; anything else aborts.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "boardhub.h"
#include "control/configpagehandle.h"
#include "control/systemcontrol.h"
#include "foundation/sqlite3base.h"
#include "foundation/textnumber.h"

namespace {

// Each input is written over the one before at this path, and LoadConfig then reads it back by
// name.
constexpr const char* kUpload = "/tmp/fuzz_configfile.bak";
// Used both as the number of entries in each of the five lists and as the length of each mixer's
// gain_in and mute_in.
constexpr size_t kChannels = 6;
constexpr size_t kBands = 5;

// The sections that sound() judges, held by value so that the set taken before a restore can be
// compared with the one taken after it.
struct Records {
    SystemSetting system;
    StandbySetting standby;
    std::vector<InputSetting> inputs;
    std::vector<OtherOutputSetting> otherOutputs;
    std::vector<MixerSetting> mixers;
    std::vector<OutputSetting> outputs;
    std::vector<DuckingSetting> duckings;
    SshSetting ssh;
    TelnetSetting telnet;
    SerialPortSetting serialPort;
};

// The initialisers are matched to the members of Records by position, so a section added to one
// has to be added at the same place in the other.
Records records() {
    const ConfigSnapshot s = ConfigPageHandle::getInstance().Snapshot();
    return Records{s.devInfo,    s.standbyInfo, s.inputInfo, s.otherOutputInfo, s.mixerInfo,
                   s.outputInfo, s.duckingInfo, s.sshInfo,   s.telnetInfo,      s.serialPortInfo};
}

bool oneOf(const std::string& text, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return text == w; });
}

// A failed parse ends the test before the range is looked at; 1 and 65535 pass, 0 and 65536 do
// not.
bool validPort(const std::string& text) {
    int port = 0;
    return parseLeadingInt(text, port) && port >= 1 && port <= 65535;
}

// A field compared as text.
template <class T>
bool same(const T& a, const T& b, std::initializer_list<std::string T::*> fields) {
    // Takes pointers to std::string members only; one differing field is enough to make the
    // records differ.
    return std::all_of(fields.begin(), fields.end(), [&](auto f) { return a.*f == b.*f; });
}

bool sameTrigger(const SystemSetting& a, const SystemSetting& b) {
    return same(
        a, b,
        {&SystemSetting::trigger, &SystemSetting::trigger_mode, &SystemSetting::trigger_operation});
}

bool sameSsh(const SshSetting& a, const SshSetting& b) {
    return same(
        a, b,
        {&SshSetting::enabled, &SshSetting::port, &SshSetting::username, &SshSetting::password});
}

bool sameTelnet(const TelnetSetting& a, const TelnetSetting& b) {
    return same(a, b,
                {&TelnetSetting::enabled, &TelnetSetting::port, &TelnetSetting::username,
                 &TelnetSetting::password, &TelnetSetting::needLogin, &TelnetSetting::timeout});
}

bool sameSerial(const SerialPortSetting& a, const SerialPortSetting& b) {
    return same(
        a, b,
        {&SerialPortSetting::baudrate, &SerialPortSetting::databits, &SerialPortSetting::parity,
         &SerialPortSetting::stopbits, &SerialPortSetting::flowctrl});
}

bool sameMixers(const std::vector<MixerSetting>& a, const std::vector<MixerSetting>& b) {
    // With both ends given, lists of different lengths compare as unequal instead of being read
    // past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.gain_in == y.gain_in && x.mute_in == y.mute_in && x.outputid == y.outputid;
    });
}

// Each section as it was, or as the program can use it. The logins and the telnet time-out
// never change: the file does not carry them.
bool sound(const Records& before, const Records& after) {
    // A section is taken whole: once one of the three fields differs, all three must be in the
    // vocabulary. If trigger goes from "off" to "on" while trigger_mode stays at a word outside
    // "no" and "nc", the section fails.
    const bool system =
        sameTrigger(before.system, after.system) ||
        (oneOf(after.system.trigger, {"on", "off"}) &&
         oneOf(after.system.trigger_mode, {"no", "nc"}) &&
         oneOf(after.system.trigger_operation, {"network_standby", "low_power_standby", "mute"}));
    // There is no "as before" way out here, so the lists must have six entries even after a
    // refused file, and so already before the first input.
    const bool lists = after.inputs.size() == kChannels && after.otherOutputs.size() == kChannels &&
                       after.mixers.size() == kChannels && after.outputs.size() == kChannels &&
                       after.duckings.size() == kChannels;
    // all_of is true for an empty list; the size check in lists is what rejects that case.
    const bool mixers =
        sameMixers(before.mixers, after.mixers) ||
        std::all_of(after.mixers.begin(), after.mixers.end(), [](const MixerSetting& m) {
            return m.gain_in.size() == kChannels && m.mute_in.size() == kChannels;
        });
    const bool outputs =
        std::all_of(after.outputs.begin(), after.outputs.end(),
                    [](const OutputSetting& o) { return o.bands.size() == kBands; });
    // A new port such as 2222 passes, but a new username or password fails both branches.
    const bool ssh =
        sameSsh(before.ssh, after.ssh) ||
        (oneOf(after.ssh.enabled, {"enabled", "disabled"}) && validPort(after.ssh.port) &&
         after.ssh.username == before.ssh.username && after.ssh.password == before.ssh.password);
    const bool telnet =
        sameTelnet(before.telnet, after.telnet) ||
        (oneOf(after.telnet.enabled, {"enabled", "disabled"}) && validPort(after.telnet.port) &&
         after.telnet.username == before.telnet.username &&
         after.telnet.password == before.telnet.password &&
         after.telnet.timeout == before.telnet.timeout);
    // The baud rate is checked against NetworkControl's own rule, so this check follows the
    // program when that rule changes.
    const bool serial =
        sameSerial(before.serialPort, after.serialPort) ||
        (NetworkControl::IsAllowedSerialValue(&SerialPortSetting::baudrate,
                                              after.serialPort.baudrate) &&
         after.serialPort.databits == "8" && oneOf(after.serialPort.parity, {"N", "E", "O"}) &&
         oneOf(after.serialPort.stopbits, {"1", "2"}) &&
         after.serialPort.flowctrl == before.serialPort.flowctrl);
    return system && lists && mixers && outputs && ssh && telnet && serial;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // boardHub() runs first, so the board check, the database and the loaded settings are in place
    // before the handler gets the hub.
    ConfigPageHandle::getInstance().connect(boardHub());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = fopen(kUpload, "wb");
    if (!file)
        abort();
    fwrite(data, 1, size, file);
    // Closing flushes the buffered bytes, so it has to come before LoadConfig opens the file.
    fclose(file);

    // Taken anew for each input, because nothing here resets the hub: what one input restores is
    // the starting point of the next.
    const Records before = records();
    const int result = ConfigPageHandle::getInstance().LoadConfig(kUpload, "");
    const Records after = records();
    if (!sound(before, after)) {
        fprintf(stderr, "the restore left records the program cannot use\n");
        abort();
    }
    // A file that is no configuration changes nothing at all.
    if (result == -1 &&
        !(sameTrigger(before.system, after.system) && sameMixers(before.mixers, after.mixers) &&
          sameSsh(before.ssh, after.ssh) && sameTelnet(before.telnet, after.telnet) &&
          sameSerial(before.serialPort, after.serialPort))) {
        // Stricter than sound(), which accepts any usable new value: a telnet port going from 23
        // to 2323 passes there, but aborts here when the result was -1.
        fprintf(stderr, "a refused file changed the records\n");
        abort();
    }
    return 0;
}
