/*
 * Moves the hub's settings to and from configuration files, applies stored trims and offsets at
 * power-on, and switches the network interface by running shell commands. Both load methods share
 * restoreFile, which parses the whole file before the hub is asked to change anything;
 * restoreUpload adds the name and digest checks before it and a power cycle after it. The hub
 * pointer set by connect is used by nearly all of this, so connect has to come first.
 */
#include "control/configpagehandle.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "control/constants.h"
#include "control/plainfilename.h"
#include "control/powerrequest.h"
#include "control/settingtext.h"
#include "control/systemcontrol.h"
#include "foundation/clock.h"
#include "foundation/config_manager.h"
#include "foundation/logging.h"
#include "foundation/settingwords.h"
#include "foundation/shellcommand.h"
#include "foundation/textnumber.h"

namespace {

// Between the power-off and the power-on that apply a restore.
constexpr int kPowerCycleMs = 1000;

// False for any failure of stat, a denied path included, not just for a missing file.
bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// The first line of the command's output, however long.
std::string firstOutputLine(const char* command) {
    std::string output;
    runShellCommand(command, output);
    // Without a line break find gives npos, and substr then keeps the whole output. Empty output
    // gives an empty line, from which processIds reads no ids.
    return output.substr(0, output.find('\n'));
}

// The process ids of a pidof line: every blank-separated word that is a whole decimal number
// from 1 up, each once. A word that is anything else is no process id.
std::vector<pid_t> processIds(const std::string& line) {
    std::vector<pid_t> pids;
    std::set<pid_t> seen;
    size_t start = 0;
    while ((start = line.find_first_not_of(" \t\n", start)) != std::string::npos) {
        // The last word has no blank after it: find_first_of gives npos, which min turns into the
        // line's length.
        const size_t end = std::min(line.find_first_of(" \t\n", start), line.size());
        const std::string word = line.substr(start, end - start);
        start = end;
        long long number = 0;
        // The ids go to kill, where 0 would signal the caller's whole process group and a negative
        // number another group, so only plain digits from 1 up pass. For example, "812 x7 0 812"
        // yields just 812: x7 is not all digits, 0 is below the range and the second 812 is
        // already in the set.
        if (word.find_first_not_of("0123456789") != std::string::npos ||
            readWholeInt(word, 1, INT_MAX, number) != NumberRead::Ok)
            continue;
        if (seen.insert(static_cast<pid_t>(number)).second)
            pids.push_back(static_cast<pid_t>(number));
    }
    return pids;
}

// Runs one step of the network change; a failure is logged and the change goes on.
void runNetworkStep(const std::string& command) {
    const int status = runShellCommand(command);
    if (status != 0)
        LOG_ERROR("network step failed (%d): %s", status, command.c_str());
}

// Ends the DHCP clients that a switch to the static address leaves running.
void terminateDhcpClients() {
    for (const pid_t pid : processIds(firstOutputLine(kDhcpClientLookup))) {
        // A client that ended after the lookup makes kill fail and is passed over without a log
        // line.
        if (kill(pid, SIGTERM) == 0)
            LOG_DEBUG("Terminated existing udhcpc process (PID: %d).", static_cast<int>(pid));
    }
}

// The file's MD5 digest as lower-case hexadecimal, or empty when it cannot be read.
std::string fileMd5(const std::string& path) {
    std::string output;
    if (runShellCommand(shellCommand(kMd5Command, {path}), output) != 0)
        return "";
    // md5sum prints the digest, then blanks and the file name, so the text before the first blank
    // is the digest.
    return output.substr(0, output.find(' '));
}

bool sameDigest(const std::string& computed, const std::string& given) {
    // An empty computed digest means the file could not be read. It is refused first, as it would
    // otherwise equal an empty given one.
    return !computed.empty() && strcasecmp(computed.c_str(), given.c_str()) == 0;
}

}  // namespace

ConfigPageHandle& ConfigPageHandle::getInstance() {
    // Allocated once and never deleted, so no destructor runs at exit while another thread may
    // still be using it.
    static ConfigPageHandle* instance = new ConfigPageHandle();
    return *instance;
}

void ConfigPageHandle::connect(SystemControl& hub) {
    this->hub = &hub;
}

int ConfigPageHandle::initDevicePreset() {
    LOG_DEBUG("init device preset");
    std::vector<std::string> trims;
    for (const InputSetting& input : hub->faces().inputs.GetInputSettings())
        trims.push_back(input.input_level_trim);
    // Called before the readiness test below, because the turn-on volumes must take effect even
    // when the DSP is not ready and the hardware writes are skipped.
    const std::vector<std::string> offsets = hub->TurnOnOutputGroups();
    HARDWARE_INPUT_OPT* const stage = hub->GetInputHandle();
    OutputHandle* const dsp = hub->GetOutputHandle();
    if (!hub->faces().device.IsDspReady() || !stage || !dsp)
        return 0;
    for (size_t input = 0; input < trims.size(); ++input) {
        float dB = 0;
        // A text that does not convert skips this input alone; the remaining trims are still
        // written.
        if (decimalToWrite("input level trim", trims[input], dB))
            stage->SetInputVolume(static_cast<int>(input), dB);
    }
    for (size_t group = 0; group < offsets.size(); ++group) {
        float offset = 0;
        if (decimalToWrite("balance", offsets[group], offset))
            dsp->SetBalance(static_cast<int>(group), offset, 1);
    }
    return 0;
}

void ConfigPageHandle::UpdateNetStatus() {
    // Held through all the steps, so that two changes cannot mix their scripts or read each
    // other's conflict marker.
    std::lock_guard<std::mutex> lock(mutex);
    // The address is about to change: the telnet-port connections go (the listener stays).
    hub->CloseTelnetConnections();

    // A stored text that is neither on nor off gives no value: neither script runs, but the steps
    // after them still do.
    const std::optional<OnOff> dhcp = wordOf<OnOff>(hub->faces().network.GetNetworkInfo().dhcp);
    if (dhcp == OnOff::On) {
        LOG_INFO("modify network info[%s]", kDhcpCommand);
        runNetworkStep(kDhcpCommand);
    } else if (dhcp == OnOff::Off) {
        const NetworkInfo address = hub->faces().network.GetStaticAddress();
        hub->SetNetworkAddress(address.ipAddress, address.netmask, address.gateway, address.dns);
        const std::string command = shellCommand(
            kStaticCommand, {address.ipAddress, address.gateway, address.netmask, address.dns});
        LOG_INFO("modify network info[%s]", command.c_str());
        runNetworkStep(command);
    }

    // Looked at after the script has run, since the script leaves the marker. It is removed once
    // reported, or the next change would report the same conflict again. On a conflict the web
    // server is not restarted and the DHCP clients are left running.
    if (exists(kIpConflictMarker)) {
        BoardReports& reports = *hub;
        reports.notifyWebMessage(kIpConflictMessage);
        runNetworkStep(kIpConflictRemove);
    } else {
        if (dhcp == OnOff::Off)
            terminateDhcpClients();
        runNetworkStep(kWebServerRestart);
    }
    hub->faces().network.UpdateNetworkInfo();
}

ConfigSnapshot ConfigPageHandle::Snapshot() {
    // The values are matched to the members of ConfigSnapshot by position, so a new section has to
    // be added at the same place in both.
    return ConfigSnapshot{
        hub->faces().device.GetSystemSetting(),    hub->faces().standby.GetStandbySetting(),
        hub->faces().inputs.GetInputSettings(),    hub->faces().outputs.GetOtherOutputSettings(),
        hub->faces().mixer.GetMixerSettings(),     hub->faces().outputs.GetOutputSettings(),
        hub->faces().ducking.GetDuckingSettings(), hub->faces().accounts.GetSshSetting(),
        hub->faces().accounts.GetTelnetSetting(),  hub->faces().network.GetSerialPortSetting()};
}

std::string ConfigPageHandle::SaveConfig(const std::string& path) {
    return SaveToJsonFile(path, Snapshot()) ? path : "";
}

int ConfigPageHandle::LoadConfig(const std::string& path, const std::string&) {
    return restoreFile(path, false);
}

int ConfigPageHandle::LoadWholeConfig(const std::string& path) {
    return restoreFile(path, true);
}

int ConfigPageHandle::restoreFile(const std::string& path, bool whole) {
    if (!exists(path))
        return kNoSuchFile;
    ConfigSnapshot snapshot;
    if (!LoadFromJsonFile(path, snapshot))
        return -1;
    // Both kinds of refusal return kSectionsRefused. Only NotStored breaks out of the switch, to
    // the error below it.
    switch (hub->RestoreConfiguration(snapshot, whole)) {
        case SystemControl::RestoreResult::Restored:
            return 0;
        case SystemControl::RestoreResult::SomeRefused:
            return kSectionsRefused;
        case SystemControl::RestoreResult::Refused:
            LOG_INFO("%s: a section would be refused, nothing restored", path.c_str());
            return kSectionsRefused;
        case SystemControl::RestoreResult::NotStored:
            break;
    }
    LOG_ERROR("%s: the settings could not be stored, nothing restored", path.c_str());
    return kNotStored;
}

std::string ConfigPageHandle::saveBackup() {
    return SaveConfig(kBackupPath);
}

ConfigPageHandle::UploadRestore ConfigPageHandle::restoreUpload(const std::string& name,
                                                                const std::string& md5) {
    // Only a file directly inside the upload folder is restored.
    if (!isPlainFileName(name))
        return UploadRestore::NoFile;
    // The name is joined to the folder only after isPlainFileName accepted it, which keeps the
    // path directly inside the folder.
    const std::string path = std::string(kUploadDir) + name;
    if (!exists(path))
        return UploadRestore::NoFile;
    // A file that is not what the page sent (cut short on its way) is no configuration.
    if (!sameDigest(fileMd5(path), md5)) {
        LOG_ERROR("restore refused: the upload %s does not match its md5", name.c_str());
        return UploadRestore::NoConfiguration;
    }
    // The file can disappear after the check above, so kNoSuchFile is still handled here.
    const int result = LoadConfig(path, md5);
    if (result == kNoSuchFile)
        return UploadRestore::NoFile;
    if (result == kNotStored)
        return UploadRestore::NotStored;
    // With the two codes above handled, this leaves -1, the unreadable configuration. A partial
    // restore goes on to the power cycle, because its accepted sections need applying too.
    if (result != 0 && result != kSectionsRefused)
        return UploadRestore::NoConfiguration;
    // The power-on applies what was restored to the hardware.
    hub->faces().standby.sendEvent(PowerRequest::kNetworkStandby);
    // The calling thread waits here, so the caller gets its result only after the power-on has
    // been sent.
    Clock::sleepMs(kPowerCycleMs);
    hub->faces().standby.sendEvent(PowerRequest::kPowerOn);
    return result == 0 ? UploadRestore::Restored : UploadRestore::SomeRefused;
}

bool ConfigPageHandle::exportLog() {
    if (runShellCommand(kLogExportCommand) == 0)
        return true;
    LOG_ERROR("log export failed: %s", kLogExportCommand);
    return false;
}
