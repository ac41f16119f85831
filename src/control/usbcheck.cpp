/*
 * Watches for USB sticks, mounts them, installs firmware found on them and follows a file-system
 * check. In each pass of UsbCheck::run, USBCheck finds new devices, then USBMount and
 * USBUpdateCheck follow, each only when the step before returned 1; FileSystemCheck runs in every
 * pass. The steps share UsbUpdateState, reached through withState, whose lambdas touch only the
 * state and local values, so probes, shell commands and web pushes happen outside the lock. A
 * fresh mount clears handled; once it is set, USBUpdateCheck leaves the stick alone until the next
 * mount.
 */
#include "control/usbcheck.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "control/constants.h"
#include "control/firmwareinstall.h"
#include "control/ledslots.h"
#include "control/plainfilename.h"
#include "control/systemcontrol.h"
#include "foundation/clock.h"
#include "foundation/directorywatch.h"
#include "foundation/logging.h"
#include "foundation/shellcommand.h"
#include "foundation/textnumber.h"
#include "foundation/tools.h"
#include "foundation/uniquefd.h"

namespace {

// UsbUpdateState's values.
enum UpdateState { kIdle = 0, kUpdating = 1, kSucceeded = 2, kFailed = 3, kSameVersion = 4 };
enum FailureReason { kMountFailed = 0, kNoFirmware = 1, kScriptFailed = 2, kCopyFailed = 3 };
// A device moves from kAbsent to kPresent when it gives data, then to kMounted or
// kMountFailedDevice. USBMount tries only kPresent devices, so a failed one is tried again only
// after it has vanished and come back.
enum DeviceState { kAbsent = 0, kPresent = 1, kMounted = 2, kMountFailedDevice = 3 };

constexpr size_t kProbeBytes = 1024;
constexpr int kRebootDelayMs = 3000;
constexpr int kPassMs = 1000;
constexpr int kFsCheckDone = 100;

using Dir = std::unique_ptr<DIR, int (*)(DIR*)>;
using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// Reads or changes the hub's update state under its records lock.
template <class F>
auto withState(SystemControl& hub, F&& f) -> decltype(f(std::declval<UsbUpdateState&>())) {
    return hub.changeUsbUpdateState(std::forward<F>(f));
}

void setState(SystemControl& hub, int state) {
    withState(hub, [state](UsbUpdateState& s) { s.state = state; });
}

// State and reason change in one call, so no reader sees kFailed with the reason of an earlier
// failure.
void setFailed(SystemControl& hub, int reason) {
    withState(hub, [reason](UsbUpdateState& s) {
        s.state = kFailed;
        s.reason = reason;
    });
}

void pushUpdateStatus(SystemControl& hub) {
    hub.notifyWebUpdateStatus();
}

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// The text is a decimal number and nothing else (a line end may follow).
bool wholeNumber(std::string text, long long& value) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return readWholeInt(text, 0, LLONG_MAX, value) == NumberRead::Ok;
}

// The first line of a file, or nothing when it cannot be read.
bool firstLine(const char* path, std::string& line) {
    File file(fopen(path, "re"), fclose);
    if (!file)
        return false;
    char* buffer = nullptr;
    size_t capacity = 0;
    const ssize_t length = getline(&buffer, &capacity, file.get());
    if (length > 0)
        line.assign(buffer, static_cast<size_t>(length));
    // getline may allocate the buffer even when it fails, so it is freed on both outcomes.
    free(buffer);
    return length > 0;
}

enum class Probe { Unopenable, NoData, Data };

// A block device is present when it can be opened and gives data.
Probe probeDevice(const std::string& name) {
    const UniqueFd fd(open((std::string(kDevDir) + "/" + name).c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return Probe::Unopenable;
    char buffer[kProbeBytes];
    // A read error and an empty read both count as NoData; USBCheck asks for another look after
    // either.
    return read(fd.get(), buffer, sizeof buffer) > 0 ? Probe::Data : Probe::NoData;
}

// True when the device is mounted on the stick's mount point.
bool mountedOnStickPoint(const std::string& name) {
    File mounts(fopen(kProcMounts, "re"), fclose);
    if (!mounts)
        return false;
    // A line: the source, a blank, the mount point, a blank, ...
    const std::string wanted = std::string(kDevDir) + "/" + name + " " + kStickMountPoint + " ";
    char* line = nullptr;
    size_t capacity = 0;
    bool found = false;
    // The blanks in the wanted text end both names, so a search for sda does not match the line of
    // sda1.
    while (!found && getline(&line, &capacity, mounts.get()) > 0)
        found = strncmp(line, wanted.c_str(), wanted.size()) == 0;
    free(line);
    return found;
}

// Takes sd and one or two more characters: sda and sda1 pass, sda10 with its five characters does
// not.
bool isStickDeviceName(const std::string& name) {
    return name.compare(0, 2, "sd") == 0 && (name.size() == 3 || name.size() == 4);
}

// The version a firmware file's name carries: after its last "_v", up to the first ".dat".
bool firmwareVersion(const std::string& name, std::string& version) {
    // The last mark counts: a_v1_v2.3.dat gives 2.3. A name with no _v, or with no .dat after it,
    // has no version.
    const size_t mark = name.rfind("_v");
    if (mark == std::string::npos)
        return false;
    const size_t start = mark + 2;
    const size_t end = name.find(".dat", start);
    if (end == std::string::npos)
        return false;
    version = name.substr(start, end - start);
    return true;
}

void muteAmplifier(SystemControl& hub, int mute) {
    hub.faces().outputs.setAmpOutputMute(mute);
    hub.faces().outputs.muteoutput(mute);
}

void showPowerLed(SystemControl& hub) {
    hub.faces().device.SetLedState(kPowerLedSlot, hub.faces().standby.IsPowerOn() ? 1 : 0);
}

// Copies the stick's firmware file to the user-data partition and runs the upgrade on it.
void install(SystemControl& hub, const std::string& name) {
    muteAmplifier(hub, 1);
    hub.faces().device.SetLedState(kUpdateLedSlot, 1);
    setState(hub, kUpdating);
    pushUpdateStatus(hub);

    const std::string copied = std::string(kUserDataFolder) + name;
    if (runShellCommand("cp", {std::string(kStickDir) + name, kUserDataFolder}) != 0) {
        LOG_DEBUG("Copy file Failed: %s", name.c_str());
        hub.faces().device.SetUpgrading(0);
        // A failed cp can leave part of the file behind, so the target is removed. Then LEDs and
        // mute go back; inProgress has not been set yet and needs no reset.
        unlink(copied.c_str());
        hub.faces().device.SetLedState(kUpdateLedSlot, 0);
        muteAmplifier(hub, 0);
        showPowerLed(hub);
        setFailed(hub, kCopyFailed);
        pushUpdateStatus(hub);
        return;
    }

    // From here USBCheck scans no devices while inProgress is 1, and handled keeps USBUpdateCheck
    // from taking the same stick again.
    withState(hub, [](UsbUpdateState& s) {
        s.inProgress = 1;
        s.handled = 1;
    });
    LOG_DEBUG("Updated file: %s", name.c_str());
    hub.faces().device.SetUpgrading(1);
    hub.faces().standby.powerControlInterface(0);
    const int status = runUpgradeScript(copied);
    hub.faces().device.SetLedState(kUpdateLedSlot, 0);
    showPowerLed(hub);
    if (runShellCommand(kStickInstalledTouch) != 0)
        LOG_ERROR("cannot leave the installed mark: %s", kStickInstalledTouch);

    // On success inProgress stays 1 up to the reboot, so no scan starts in the 3000 ms wait. On
    // failure it is cleared, while handled stays set and the stick is not retried until it is
    // mounted anew.
    if (status == 0) {
        setState(hub, kSucceeded);
        pushUpdateStatus(hub);
        hub.faces().standby.device_poweroff();
        hub.faces().device.SetUpgrading(0);
        Clock::sleepMs(kRebootDelayMs);
        if (runShellCommand(kRebootCommand) != 0)
            LOG_ERROR("reboot failed");
        return;
    }
    setFailed(hub, kScriptFailed);
    pushUpdateStatus(hub);
    withState(hub, [](UsbUpdateState& s) { s.inProgress = 0; });
    hub.faces().device.SetUpgrading(0);
}

}  // namespace

void UsbCheck::run() {
    // The thread wakes when /dev or the user data change (a stick's device, the file-system
    // check's lock file), and once a second while the check runs or the last look left a device
    // to look at again.
    DirectoryWatch watch({kDevDir, kUserDataFolder}, std::chrono::milliseconds(kPassMs));
    for (;;) {
        bool again = false;
        if (USBCheck(hub, &again) == 1 && USBMount(hub, 1) == 1)
            USBUpdateCheck(hub);
        FileSystemCheck(hub);
        const bool checking = withState(hub, [](UsbUpdateState& s) { return s.fsCheck == 1; });
        watch.waitForChange(again || checking
                                ? std::optional<Clock::Duration>(std::chrono::milliseconds(kPassMs))
                                : std::nullopt);
    }
}

// Returns 1 when at least one new device gave data, otherwise 0. The again flag, which may be
// null, is set to true when a later pass must look without waiting for a change in the directory.
// It is never set to false here, so the caller has to initialise it.
int USBCheck(SystemControl& hub, bool* again) {
    if (withState(hub, [](UsbUpdateState& s) { return s.inProgress; }) == 1) {
        if (again)
            *again = true;
        return 0;
    }
    Dir dir(opendir(kDevDir), closedir);
    if (!dir) {
        LOG_DEBUG("Failed to open /dev folder.");
        if (again)
            *again = true;
        return 0;
    }
    // Works on a copy of the device map, because opening and reading devices can block and must
    // not hold up the records lock.
    const std::map<std::string, int> known =
        withState(hub, [](UsbUpdateState& s) { return s.devices; });
    std::vector<std::string> seen;
    std::vector<std::string> appeared;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (!isStickDeviceName(name))
            continue;
        const auto found = known.find(name);
        // Devices already recorded, mounted or failed ones included, are not probed again; being
        // listed in /dev is enough to keep them.
        if (found != known.end() && found->second != kAbsent) {
            seen.push_back(name);
            continue;
        }
        const Probe probe = probeDevice(name);
        // The device watch tells of no change when it can be opened, or gives data, later.
        if (probe != Probe::Data && again)
            *again = true;
        if (probe == Probe::Unopenable)
            continue;
        // A device without data is left out of appeared and so out of the map, which makes the
        // next pass probe it again.
        seen.push_back(name);
        if (probe == Probe::Data)
            appeared.push_back(name);
    }

    bool unmount = false;
    withState(hub, [&](UsbUpdateState& s) {
        for (const std::string& name : appeared)
            s.devices[name] = kPresent;
        // A recorded device no longer listed becomes absent. If sda1 was kMounted and is pulled,
        // its state turns kAbsent and unmount turns true; the unmounting itself waits until the
        // lambda has returned, since USBMount uses withState too.
        for (auto& [name, state] : s.devices) {
            if (state == kAbsent || std::find(seen.begin(), seen.end(), name) != seen.end())
                continue;
            unmount = unmount || state == kMounted;
            state = kAbsent;
        }
    });
    if (unmount)
        USBMount(hub, 0);
    return appeared.empty() ? 0 : 1;
}

// With mount 0 it unmounts, otherwise it mounts the kPresent devices. Returns 1 when a device was
// mounted or found mounted, or when umount succeeded.
int USBMount(SystemControl& hub, int mount) {
    if (mount == 0) {
        // Tested and cleared in one step, so two callers cannot both go on to umount.
        const bool wasMounted = withState(hub, [](UsbUpdateState& s) {
            const bool was = s.mounted != 0;
            s.mounted = 0;
            return was;
        });
        if (!wasMounted)
            return 0;
        if (runShellCommand(std::string("umount ") + kStickMountPoint) == 0) {
            LOG_INFO("USB device is unmounted\n");
            return 1;
        }
        LOG_INFO("Failed to unmount USB device\n");
        return 0;
    }

    const std::map<std::string, int> devices =
        withState(hub, [](UsbUpdateState& s) { return s.devices; });
    const auto mounted = [&hub](const std::string& name) {
        withState(hub, [&name](UsbUpdateState& s) {
            s.devices[name] = kMounted;
            s.mounted = 1;
            s.handled = 0;
        });
    };
    int result = 0;
    for (const auto& device : devices) {
        const std::string& name = device.first;
        if (device.second != kPresent)
            continue;
        // A mount that is already in place, for instance from an earlier run of the program, is
        // adopted instead of mounted again.
        if (mountedOnStickPoint(name)) {
            LOG_INFO("USB device %s is already mounted at %s\n", name.c_str(), kStickMountPoint);
            mounted(name);
            return 1;
        }
        const std::string command = shellCommand("mount", {std::string(kDevDir) + "/" + name}) +
                                    " " + kStickMountPoint + kMountOptions;
        LOG_INFO("mount_cmd: %s\n", command.c_str());
        if (runShellCommand(command) == 0) {
            LOG_INFO("USB device %s is mounted at %s\n", name.c_str(), kStickMountPoint);
            mounted(name);
            result = 1;
        } else {
            LOG_INFO("Failed to mount USB device %s\n", name.c_str());
            withState(hub, [&name](UsbUpdateState& s) {
                s.devices[name] = kMountFailedDevice;
                s.state = kFailed;
                s.reason = kMountFailed;
            });
        }
    }
    return result;
}

int USBUpdateCheck(SystemControl& hub) {
    Dir dir(opendir(kStickDir), closedir);
    if (!dir) {
        LOG_DEBUG("Failed to open directory %s", kStickDir);
        return 0;
    }
    // The mark serves one look: it is deleted at once. Up to kStickSettleSeconds of uptime the
    // stick is marked handled; with a longer or unreadable uptime the normal search goes on.
    if (exists(kStickInstalledLock)) {
        unlink(kStickInstalledLock);
        std::string uptime;
        long long seconds = 0;
        if (!SystemControl::ReadUptime(uptime) || !wholeNumber(uptime, seconds)) {
            LOG_DEBUG("Error converting string to int: %s", uptime.c_str());
        } else if (seconds <= kStickSettleSeconds) {
            // The stick whose installation caused the restart stays in: leave it alone.
            withState(hub, [](UsbUpdateState& s) { s.handled = 1; });
            return 0;
        }
    }
    if (withState(hub, [](UsbUpdateState& s) { return s.handled != 0 || s.fsCheck != 0; }))
        return 0;

    bool found = false;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        // The factory test file only triggers a reply; the search goes on, so a stick may carry
        // firmware as well.
        if (name == kFactoryTestFile) {
            LOG_INFO("usb is inserted, usb_test file exist");
            hub.SendFactoryReply(kFactoryTestReply);
            continue;
        }
        if (name.compare(0, strlen(kFirmwarePrefix), kFirmwarePrefix) != 0 ||
            !isPlainFileName(name))
            continue;
        const std::string running = Tools::GetOsVersion();
        LOG_DEBUG("current version: %s", running.c_str());
        std::string version;
        if (!firmwareVersion(name, version)) {
            LOG_DEBUG("File Name Error: %s", name.c_str());
            break;
        }
        LOG_DEBUG("version_str: %s", version.c_str());
        // An equal version ends the search, but the state becomes kSameVersion, which the code
        // after the loop does not turn into a failure.
        if (version == running) {
            LOG_INFO("Current Version is the same as the firmware version:%s\n", name.c_str());
            setState(hub, kSameVersion);
            break;
        }
        found = true;
        install(hub, name);
    }
    // install has already set and pushed the result, which the code below would overwrite with
    // kNoFirmware.
    if (found)
        return 0;
    LOG_DEBUG("No Update Firmware Founded in USB Disk");
    const bool sameVersion = withState(hub, [](UsbUpdateState& s) {
        s.inProgress = 0;
        s.handled = 1;
        if (s.state == kSameVersion)
            return true;
        s.state = kFailed;
        s.reason = kNoFirmware;
        return false;
    });
    if (!sameVersion)
        pushUpdateStatus(hub);
    return 0;
}

// The lock file's presence starts and ends the check. fsCheck remembers it between passes, so the
// web group is told once when the file appears and once when it goes.
void FileSystemCheck(SystemControl& hub) {
    BoardReports& reports = hub;
    if (!exists(kFsCheckLock)) {
        const bool ended = withState(hub, [](UsbUpdateState& s) {
            if (s.fsCheck != 1)
                return false;
            s.state = kIdle;
            s.fsCheck = 0;
            return true;
        });
        if (ended) {
            hub.SetFsCheckProgress(kFsCheckDone);
            reports.notifyWebGroup(Concern::System);
        }
        return;
    }
    const bool started = withState(hub, [](UsbUpdateState& s) {
        if (s.fsCheck != 0)
            return false;
        s.fsCheck = 1;
        return true;
    });
    if (started)
        reports.notifyWebGroup(Concern::System);

    // "A/B": the progress is B * 100 / A; a line without two numbers, or with A 0, says nothing.
    std::string line;
    if (!firstLine(kFsCheckProgress, line))
        return;
    const size_t slash = line.find('/');
    long long first = 0;
    long long second = 0;
    // B above LLONG_MAX / 100 is refused because B * 100 would overflow.
    if (slash == std::string::npos || !wholeNumber(line.substr(0, slash), first) ||
        !wholeNumber(line.substr(slash + 1), second) || first == 0 || second > LLONG_MAX / 100)
        return;
    // A line of 200/50 gives 50 * 100 / 200 = 25; the division drops any fraction.
    const long long progress = second * 100 / first;
    if (progress <= INT_MAX && progress != hub.faces().device.GetFsCheckProgress())
        hub.SetFsCheckProgress(static_cast<int>(progress));
}
