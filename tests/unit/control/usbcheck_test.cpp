// Firmware from a USB stick, step by step as the UsbCheck thread takes them, with the board's
// stick fixtures, its mount stub and upgrade script stub, and a recording power manager.
#include "control/usbcheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../deadline.h"
#include "foundation/shellcommand.h"
#include "foundation/ttybase.h"
#include "foundation/uniquefd.h"
#include "hubfakes.h"
#include "interfaces/factory/ftmtest.h"
#include "interfaces/web/wshandle.h"

namespace {

using hubfakes::Calls;
using hubfakes::HubTest;
using hubfakes::only;
using CommandCalls = std::vector<std::vector<std::string>>;

// TearDown deletes these four files, because a lock or log left in the real /media/userdata could
// change what the next test sees.
constexpr const char* kInstalledLock = "/media/userdata/usbupd.lock";
constexpr const char* kErrorLog = "/media/userdata/upgrade_error.log";
constexpr const char* kFsLock = "/media/userdata/checkfs.lock";
constexpr const char* kFsProgress = "/media/userdata/checkprogress.log";

// The mount stub puts a tmpfs on /mnt although the command asks for vfat, so the mount table is
// searched for tmpfs. An unreadable table counts as not mounted.
bool stickMounted() {
    const std::string mounts = readFile("/proc/mounts").value_or("");
    return mounts.find(" /mnt tmpfs") != std::string::npos;
}

// A stick as the board offers it: its files in the fixture folder, its block device in /dev.
// A file whose content is empty stands for a folder; a device without a fixture folder holds
// no file system the board can mount.
class Stick {
public:
    Stick(std::string device, const std::map<std::string, std::string>& files,
          bool mountable = true)
        : device(std::move(device)) {
        insert();
        if (!mountable)
            return;
        // The constructor's parameter has the member's name and is already moved from here, so
        // this->device is needed. The mkdir below makes one level only, so /board/usb must exist.
        const std::string folder = "/board/usb/" + this->device;
        mkdir(folder.c_str(), 0755);
        for (const auto& [name, content] : files) {
            if (content.empty())
                mkdir((folder + "/" + name).c_str(), 0755);
            else
                writeFile(folder + "/" + name, content);
        }
    }
    // Frees /mnt and the fixture folder even if the test left the stick mounted, so that a later
    // stick can be mounted there.
    ~Stick() {
        remove();
        run("rm -rf " + shellQuote("/board/usb/" + device));
        if (stickMounted())
            run("/usr/bin/umount /mnt");
    }

    void insert() { writeFile("/dev/" + device, "a block device's first sector"); }
    // Only the device file goes. The fixture folder stays, so a following insert() offers the same
    // files again.
    void remove() { unlink(("/dev/" + device).c_str()); }

private:
    std::string device;
};

// The far end of the serial control port, where the factory-test station listens.
class Station {
public:
    Station() : fd(open("/dev/board/ttyS1", O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        termios raw{};
        tcgetattr(fd.get(), &raw);
        // Raw mode keeps the bytes unchanged. The frame expected below holds 0x11, which a
        // terminal with software flow control would swallow as XON.
        cfmakeraw(&raw);
        tcsetattr(fd.get(), TCSANOW, &raw);
        tcflush(fd.get(), TCIFLUSH);
    }

    // Polls the non-blocking port until count bytes have come or five seconds have passed. On a
    // timeout it returns what arrived, so the caller's comparison fails instead of the test
    // hanging; a last chunk may also bring more than count.
    std::string receive(size_t count) {
        std::string bytes;
        const auto deadline = deadlineIn(std::chrono::seconds(5));
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            char chunk[64];
            const ssize_t got = read(fd.get(), chunk, sizeof chunk);
            if (got > 0)
                bytes.append(chunk, static_cast<size_t>(got));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return bytes;
    }

private:
    UniqueFd fd;
};

class UsbUpdateTest : public HubTest {
protected:
    // The base class goes first because the later steps use its hub. The running version 1.1.5 set
    // here is what the firmware names in the tests are compared with.
    void SetUp() override {
        HubTest::SetUp();
        writeFile("/etc/os-release", "NAME=\"Velmor Linux\"\nVERSION=1.1.5");
        hub.changeUsbUpdateState([](UsbUpdateState& update) { update = {}; });
        setWebLogin(hub, true);
        hub.SetFsCheckProgress(0);
        // Last, so that messages raised by the set-up itself do not show up in a test's first
        // pushes().
        WSHandle::getInstance().TakeBroadcastMessages();
    }
    void TearDown() override {
        hub.changeUsbUpdateState([](UsbUpdateState& update) { update = {}; });
        run("rm -rf /board/stub-exit/* /media/userdata/KQ-ZEPH-Z100*");
        for (const char* path : {kInstalledLock, kErrorLog, kFsLock, kFsProgress})
            unlink(path);
        tty.Close();
        HubTest::TearDown();
    }

    UsbUpdateState state() { return hub.faces().device.GetUsbUpdateState(); }
    // Taking empties the queue: each call returns only the messages since the call before, so a
    // second call in a row gives an empty list.
    std::vector<std::string> pushes() { return WSHandle::getInstance().TakeBroadcastMessages(); }
    // One pass of the thread's stick handling.
    void pass() {
        // The order and the stops matter: USBCheck gives 1 when there is a device to try, USBMount
        // gives 1 when one was mounted, and only then is there something to examine.
        if (USBCheck(hub) == 1 && USBMount(hub, 1) == 1)
            USBUpdateCheck(hub);
    }

    // As a member it is built before SetUp overwrites the file and destroyed after TearDown.
    KeepFile keepVersion{"/etc/os-release"};
    CallLog log;
};

// Status 802 is pushed when an installation starts, 800 when it succeeded and 801 when something
// failed. With state 3, reason 0 goes out as error 604, 1 as 603, 2 as 602 and 3 as 605. The tests
// compare whole strings, so key order and spacing count.
const char* const kInstalling = R"({"type":"usb_update","status":802})";
const char* const kInstalled = R"({"type":"usb_update","status":800})";

// The version only has to differ from the running one, so an older file is installed too. The
// three steps are called singly here to check what each returns.
TEST_F(UsbUpdateTest, AFirmwareOfAnotherVersionIsCopiedInstalledAndTheUnitRestarts) {
    const char* name = "KQ-ZEPH-Z100_v1.1.4.dat";  // older than the running 1.1.5
    Stick stick("sda1", {{name, "firmware image"}});
    const LogCapture lines;

    EXPECT_EQ(1, USBCheck(hub));
    EXPECT_EQ(1, USBMount(hub, 1));
    EXPECT_EQ(0, USBUpdateCheck(hub));

    // The whole list is compared, so the order is fixed and no further command may run. The
    // arguments are shown as the program gets them, after the shell has taken the quotes off.
    EXPECT_EQ((CommandCalls{{"mount", "/dev/sda1", "/mnt", "-t", "vfat", "-o", "iocharset=utf8"},
                            {"device_fw_upgrade.sh", std::string("/media/userdata/") + name},
                            {"reboot"}}),
              log.calls());
    EXPECT_EQ("firmware image", readFile(std::string("/media/userdata/") + name));
    EXPECT_TRUE(exists(kInstalledLock));
    // On success the sound stays muted up to the restart; the failed copy further down is muted in
    // the same way but unmuted again.
    EXPECT_EQ((Calls{"setAmpOutputMute 1", "muteoutput 1", "SetLedState 10 1", "device_poweroff",
                     "SetLedState 10 0", "SetLedState 11 1", "device_poweroff"}),
              only(calls, {"setAmpOutputMute", "muteoutput", "SetLedState", "device_poweroff"}));
    EXPECT_EQ((std::vector<std::string>{kInstalling, kInstalled}), pushes());
    const UsbUpdateState s = state();
    EXPECT_EQ(2, s.state);
    EXPECT_EQ(0, s.upgrading);
    // upgrading has dropped back to 0 but inProgress stays 1, whereas a failed upgrade clears both
    // and lets the next stick be examined.
    EXPECT_EQ(1, s.inProgress);
    EXPECT_EQ(1, s.mounted);
    // In the device map 2 stands for mounted, 3 for a failed mount and 0 for removed.
    EXPECT_EQ(2, s.devices.at("sda1"));
    EXPECT_TRUE(lines.has("info", "mount_cmd: mount '/dev/sda1' /mnt -t vfat -o iocharset=utf8"));
    EXPECT_TRUE(lines.has("debug", "version_str: 1.1.4"));
    EXPECT_TRUE(lines.has("debug", std::string("Updated file: ") + name));

    // Until the restart no device is scanned.
    EXPECT_EQ(0, USBCheck(hub));
}

// With plain single quotes around the name, the quote after v2 would close them and the shell
// would run $(udhcpc -a). The exact arguments and the copied file show that the name came through
// whole.
TEST_F(UsbUpdateTest, NamesCarryingQuotesAndCommandsStayFileNames) {
    // A command that ran would show in the call log.
    const std::string name = "KQ-ZEPH-Z100_v2'$(udhcpc -a)`udhcpc -b`\"; udhcpc -c; '.dat";
    Stick stick("sdb", {{name, "firmware"}});
    pass();
    EXPECT_EQ((CommandCalls{{"mount", "/dev/sdb", "/mnt", "-t", "vfat", "-o", "iocharset=utf8"},
                            {"device_fw_upgrade.sh", "/media/userdata/" + name},
                            {"reboot"}}),
              log.calls());
    EXPECT_EQ("firmware", readFile("/media/userdata/" + name));
    EXPECT_EQ(2, state().state);
}

// State 4 means the stick holds the running version, which is no error and pushes nothing; state 3
// with reason 1 is a name error. In the double-version name the last _v gives 1.1.5, equal to the
// running one; cut at the first _v it would read 1.1.4_v1.1.5 and be installed.
TEST_F(UsbUpdateTest, AStickIsExaminedForItsFirstFirmwareName) {
    const struct {
        const char* what;
        std::map<std::string, std::string> files;
        int state;
        int reason;
        std::vector<std::string> pushes;
        const char* line;
    } cases[] = {
        {"the running version",
         {{"KQ-ZEPH-Z100_v1.1.5.dat", "fw"}},
         4,
         0,
         {},
         "Current Version is the same as the firmware version:KQ-ZEPH-Z100_v1.1.5.dat"},
        {"the version after the last _v",
         {{"KQ-ZEPH-Z100_v1.1.4_v1.1.5.dat", "fw"}},
         4,
         0,
         {},
         "Current Version is the same as the firmware version:KQ-ZEPH-Z100_v1.1.4_v1.1.5.dat"},
        {"no version",
         {{"KQ-ZEPH-Z100.dat", "fw"}},
         3,
         1,
         {R"({"type":"usb_update","status":801,"error":603})"},
         "File Name Error: KQ-ZEPH-Z100.dat"},
        {"no .dat after the version",
         {{"KQ-ZEPH-Z100_v1.1.6.bin", "fw"}},
         3,
         1,
         {R"({"type":"usb_update","status":801,"error":603})"},
         "File Name Error: KQ-ZEPH-Z100_v1.1.6.bin"},
        {"another model's file",
         {{"KQ-ZEPH-Z300_v1.1.6.dat", "fw"}, {"notes.txt", "x"}},
         3,
         1,
         {R"({"type":"usb_update","status":801,"error":603})"},
         "No Update Firmware Founded in USB Disk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No USBCheck runs between two cases to see the stick leave, so without this reset sdc
        // would still be on record as mounted.
        hub.changeUsbUpdateState([](UsbUpdateState& update) { update = {}; });
        const LogCapture lines;
        {
            // The inner scope ends the stick with its case, which unmounts /mnt for the next one.
            Stick stick("sdc", c.files);
            pass();
            const UsbUpdateState s = state();
            EXPECT_EQ(c.state, s.state);
            EXPECT_EQ(c.reason, s.reason);
            EXPECT_EQ(1, s.handled);
            EXPECT_EQ(0, s.inProgress);
            EXPECT_EQ(c.pushes, pushes());
            EXPECT_TRUE(lines.has(c.state == 4 ? "info" : "debug", c.line));
            // Such sticks are turned down before the installation begins, so neither the sound nor
            // the LEDs are touched.
            EXPECT_EQ(Calls{}, only(calls, {"setAmpOutputMute", "SetLedState"}));
        }
    }
    for (const auto& call : log.calls())
        EXPECT_NE("device_fw_upgrade.sh", call[0]);
}

TEST_F(UsbUpdateTest, AFactoryTestStickIsAnsweredOnTheSerialPort) {
    FTMtest::getInstance().ConsoleReInit("115200", "8", "N", "1", "disable");
    Station station;
    Stick stick("sda1", {{"usb_test", "x"}});
    const LogCapture lines;
    pass();
    const std::string payload = "USB CHECK OK";
    // The explicit length 9 is needed because the header holds zero bytes, at the first of which a
    // plain literal would end.
    std::string frame = std::string("\xFF\x55\x11\x00\x00\x00\x00\x0C\x00", 9) + payload;
    // The last byte makes the whole frame add up to 0 modulo 256. Here the bytes sum to 1171,
    // which leaves 147, so the byte is 256 - 147 = 109, and 1171 + 109 = 1280 = 5 * 256.
    unsigned char sum = 0;
    for (const char byte : frame)
        sum = static_cast<unsigned char>(sum + static_cast<unsigned char>(byte));
    frame += static_cast<char>(-sum);
    EXPECT_EQ(frame, station.receive(frame.size()));
    EXPECT_TRUE(lines.has("info", "usb is inserted, usb_test file exist"));
    // The answer on the port does not end the search for firmware: with none on the stick, the
    // pass still finishes as a name error.
    EXPECT_EQ(3, state().state);
    EXPECT_EQ(1, state().reason);
}

TEST_F(UsbUpdateTest, AFailedUpgradeIsReportedAndTheNextStickIsExamined) {
    // The number in this file is the exit code of the script stub; deleting the file further down
    // lets the script succeed.
    writeFile("/board/stub-exit/device_fw_upgrade.sh", "1");
    Stick stick("sda1", {{"KQ-ZEPH-Z100_v1.1.6.dat", "fw"}});
    pass();
    EXPECT_EQ((std::vector<std::string>{kInstalling,
                                        R"({"type":"usb_update","status":801,"error":602})"}),
              pushes());
    UsbUpdateState s = state();
    EXPECT_EQ(3, s.state);
    EXPECT_EQ(2, s.reason);
    EXPECT_EQ(0, s.upgrading);
    EXPECT_EQ(0, s.inProgress);
    EXPECT_FALSE(exists(kErrorLog));
    for (const auto& call : log.calls())
        EXPECT_NE("reboot", call[0]);

    // Out and in again: examined anew, installed once the script succeeds.
    stick.remove();
    // This call has to run while the device is gone: it unmounts the stick and clears its record,
    // without which the second insertion would not count as new.
    EXPECT_EQ(0, USBCheck(hub));
    EXPECT_FALSE(stickMounted());
    unlink("/board/stub-exit/device_fw_upgrade.sh");
    stick.insert();
    pass();
    EXPECT_EQ(2, state().state);
    EXPECT_EQ("reboot", log.calls().back().at(0));
}

TEST_F(UsbUpdateTest, AFailedCopyLeavesNothingAndUnmutes) {
    // A folder where the firmware file should be: the copy fails.
    Stick stick("sda1", {{"KQ-ZEPH-Z100_v1.1.6.dat", ""}});
    // The name itself is valid, so the installation starts, mutes and pushes 802 before the copy
    // fails.
    pass();
    EXPECT_FALSE(exists("/media/userdata/KQ-ZEPH-Z100_v1.1.6.dat"));
    EXPECT_EQ((Calls{"setAmpOutputMute 1", "muteoutput 1", "SetLedState 10 1", "SetLedState 10 0",
                     "setAmpOutputMute 0", "muteoutput 0", "SetLedState 11 1"}),
              only(calls, {"setAmpOutputMute", "muteoutput", "SetLedState", "device_poweroff"}));
    EXPECT_EQ((std::vector<std::string>{kInstalling,
                                        R"({"type":"usb_update","status":801,"error":605})"}),
              pushes());
    EXPECT_EQ(3, state().state);
    EXPECT_EQ(3, state().reason);
    EXPECT_EQ(1u, log.calls().size());  // the mount alone
}

TEST_F(UsbUpdateTest, MountFailuresStandUntilTheDeviceIsRemoved) {
    // The disk has no file system the board mounts; its partition has.
    Stick disk("sda", {}, false);
    Stick partition("sda1", {{"KQ-ZEPH-Z100_v1.1.5.dat", "fw"}});
    const LogCapture lines;

    EXPECT_EQ(1, USBCheck(hub));
    // One mounted device is enough for 1, although sda failed.
    EXPECT_EQ(1, USBMount(hub, 1));
    UsbUpdateState s = state();
    EXPECT_EQ((std::map<std::string, int>{{"sda", 3}, {"sda1", 2}}), s.devices);
    // The failure of sda stands in the state even though sda1 was mounted, and reason 0 makes it
    // error 604.
    EXPECT_EQ(3, s.state);
    EXPECT_EQ(0, s.reason);
    EXPECT_TRUE(lines.has("info", "Failed to mount USB device sda"));
    EXPECT_TRUE(lines.has("info", "USB device sda1 is mounted at /mnt"));
    // Recorded, not pushed: the web page reads it with its next report.
    EXPECT_EQ(std::vector<std::string>{}, pushes());
    hub.notifyWebUpdateStatus();
    EXPECT_EQ(std::vector<std::string>{R"({"type":"usb_update","status":801,"error":604})"},
              pushes());

    // Still there: not tried again.
    EXPECT_EQ(0, USBCheck(hub));
    // Removed: unmounted and forgotten.
    disk.remove();
    partition.remove();
    EXPECT_EQ(0, USBCheck(hub));
    EXPECT_FALSE(stickMounted());
    EXPECT_EQ((std::vector<std::string>{"umount", "/mnt"}), log.calls().back());
    EXPECT_TRUE(lines.has("info", "USB device is unmounted"));
    s = state();
    // Removed devices stay in the map with 0 instead of being erased.
    EXPECT_EQ((std::map<std::string, int>{{"sda", 0}, {"sda1", 0}}), s.devices);
    EXPECT_EQ(0, s.mounted);
    // Inserted again: tried again.
    disk.insert();
    EXPECT_EQ(1, USBCheck(hub));
    EXPECT_EQ(0, USBMount(hub, 1));
}

TEST_F(UsbUpdateTest, AStickInstalledBeforeTheRestartIsLeftAloneRightAfterIt) {
    Stick stick("sda1", {{"KQ-ZEPH-Z100_v1.1.6.dat", "fw"}});
    const struct {
        const char* uptime;
        bool examined;
    } cases[] = {{"49.99 10.00\n", false}, {"50.00 10.00\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uptime);
        hub.changeUsbUpdateState([](UsbUpdateState& update) { update = {}; });
        writeFile("/tmp/uptime", c.uptime);
        // The bind mount makes the code read a chosen uptime. If it fails the test stops, since
        // the real uptime would decide the outcome.
        ASSERT_EQ(0, run("/usr/bin/mount --bind /tmp/uptime /proc/uptime"));
        writeFile(kInstalledLock, "");
        // A failing script ends in state 3, which tells an examined stick from one left alone at
        // state 0.
        writeFile("/board/stub-exit/device_fw_upgrade.sh", "1");
        const CallLog scripts;
        EXPECT_EQ(1, USBCheck(hub));
        EXPECT_EQ(1, USBMount(hub, 1));
        USBUpdateCheck(hub);
        run("/usr/bin/umount /proc/uptime");
        // Taken away, and made anew by the installation.
        EXPECT_EQ(c.examined, exists(kInstalledLock));
        EXPECT_EQ(1, state().handled);
        EXPECT_EQ(c.examined ? 3 : 0, state().state);
        // The mount alone, or the mount and the script. The umount above, called by its full path,
        // is not in the count.
        EXPECT_EQ(c.examined ? 2u : 1u, scripts.calls().size());
        stick.remove();
        // Unmounts the stick while the state still knows of it; the reset at the top of the loop
        // would forget the mount.
        USBCheck(hub);
        stick.insert();
    }
}

TEST_F(UsbUpdateTest, TheFileSystemCheckHoldsSticksAndReportsItsEnd) {
    writeFile(kFsLock, "");
    FileSystemCheck(hub);
    EXPECT_EQ(1, state().fsCheck);
    ASSERT_EQ(1u, pushes().size());  // "system_settings"

    // Mounted while the check runs, but not examined, not even after the check.
    Stick stick("sda1", {{"KQ-ZEPH-Z100_v1.1.6.dat", "fw"}});
    pass();
    EXPECT_EQ(1, state().mounted);
    EXPECT_EQ(0, state().handled);
    EXPECT_EQ(0, state().state);

    // Progress is the second number times 100 divided by the first: 10/5 gives 50 and 3/7 gives
    // 233, with no cap at 100. A zero divisor, missing or extra text and an overflowing number
    // keep the value before, so the order of the rows matters.
    const struct {
        const char* line;
        int progress;
    } lines[] = {
        {"10/5\n", 50},   {"4/4", 100},   {"0/5\n", 100},
        {"5/\n", 100},    {"a/b\n", 100}, {"", 100},
        {"8/2 x\n", 100}, {"3/7\n", 233}, {"99999999999999999999/1", 233},
    };
    for (const auto& l : lines) {
        writeFile(kFsProgress, l.line);
        FileSystemCheck(hub);
        EXPECT_EQ(l.progress, hub.faces().device.GetFsCheckProgress()) << l.line;
    }
    EXPECT_EQ(std::vector<std::string>{}, pushes());

    unlink(kFsLock);
    // Set by hand so that the return to state 0 at the end of the check can be seen.
    hub.changeUsbUpdateState([](UsbUpdateState& update) { update.state = 4; });
    FileSystemCheck(hub);
    EXPECT_EQ(0, state().fsCheck);
    EXPECT_EQ(0, state().state);
    EXPECT_EQ(100, hub.faces().device.GetFsCheckProgress());
    EXPECT_EQ(1u, pushes().size());
    // The stick is already on record as mounted, so USBCheck reports nothing new and it stays
    // unexamined until it is taken out and put in again.
    pass();
    EXPECT_EQ(0, state().handled);
    for (const auto& call : log.calls())
        EXPECT_NE("device_fw_upgrade.sh", call[0]);
}

}  // namespace
