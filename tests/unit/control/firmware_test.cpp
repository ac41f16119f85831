// The firmware update of the web page ("firmware_update") and the installation steps it shares
// with the USB stick: the upgrade script, the older firmware's preset clean-up and the newer
// platform's signed installer.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include "cjsontext.h"
#include "control/firmwareinstall.h"
#include "foundation/shellcommand.h"
#include "hardware/hardwarecontrol2d.h"
#include "hubfakes.h"
#include "interfaces/web/firmwareupdateconfigure.h"
#include "interfaces/web/wshandle.h"

namespace {

using hubfakes::Calls;
using hubfakes::HubTest;
using hubfakes::only;

// Ends with a slash because unpack() appends the file names directly. Clean-up removes the parent
// directory, so the staging goes with it.
constexpr const char* kStaging = "/media/userdata/fw_upgrade/norvik-firmware/";
constexpr const char* kScriptLock = "/tmp/fw_upgrade.lock";
constexpr const char* kBootFlag = "/media/userdata/S99setbootflag";
// The order ties these names to the times given to unpack(): time 0 belongs to boardtype, time 4
// to rootfs.img. A list of four times therefore leaves rootfs.img out, and a list longer than five
// would read past the array.
const char* const kUnpacked[] = {"boardtype", "boot.img", "checksum.txt", "deleteDb.config",
                                 "rootfs.img"};

// The unpacked firmware's files, each changed at the given local time.
void unpack(const std::vector<tm>& times) {
    // The -p lets a test unpack again over the files that SetUp already put there.
    run(std::string("mkdir -p ") + kStaging);
    for (size_t i = 0; i < times.size(); ++i) {
        const std::string path = std::string(kStaging) + kUnpacked[i];
        // Writing gives the file the current time, so the wanted time can be set only afterwards.
        writeFile(path, "x");
        tm local = times[i];
        // day() leaves the flag at 0, which means no daylight saving. With -1 mktime works it out
        // for the date itself, so a summer date isn't moved by an hour.
        local.tm_isdst = -1;
        const timeval stamp[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
        utimes(path.c_str(), stamp);
    }
}

// A tm counts years from 1900 and months from 0, so day(2021, 1, 18) holds 121, 0 and 18. Noon as
// the default hour keeps a shift of an hour or two within the same day.
tm day(int year, int month, int mday, int hour = 12) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = mday;
    t.tm_hour = hour;
    return t;
}

// The ids left in the DSP preset table after rows 30 to 90 were there.
std::vector<std::string> presetIds() {
    // Sorted so that the result can be compared directly with the ascending list of idsWithout().
    return settingsdb::column("SELECT id FROM dspitemInfo ORDER BY id;");
}

// Leaves exactly 61 rows, 30 to 90 inclusive. That is wider at both ends than the ranges 47 to 83
// and 40 to 76 that the clean-up deletes, so a deletion that goes too far shows as well.
void fillPresets() {
    settingsdb::exec("DELETE FROM dspitemInfo;");
    for (int id = 30; id <= 90; ++id)
        settingsdb::exec("INSERT INTO dspitemInfo (id) VALUES (" + std::to_string(id) + ");");
}

// The table expected once lowest to highest, both included, are deleted: idsWithout(47, 83) gives
// 30 to 46 and 84 to 90. The call idsWithout(1, 0) names an empty range, as no id is at least 1
// and at most 0, and so stands for an untouched table.
std::vector<std::string> idsWithout(int lowest, int highest) {
    std::vector<std::string> ids;
    for (int id = 30; id <= 90; ++id) {
        if (id < lowest || id > highest)
            ids.push_back(std::to_string(id));
    }
    return ids;
}

// Gives each test an upload, the script's lock and an unpacked staging directory, so that a test
// can check which of them an update removes.
class WebUpdateTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        // The hub is shared by the tests of the program, so an upgrading flag left by another test
        // would still be set here.
        hub.changeUsbUpdateState([](UsbUpdateState& update) { update = {}; });
        writeFile("/tmp/fw.dat", "firmware");
        writeFile(kScriptLock, "");
        // These dates lie after 18 January 2021, so a test that wants presets deleted has to
        // unpack again with older ones.
        unpack(
            {day(2022, 5, 1), day(2022, 5, 1), day(2022, 5, 1), day(2022, 5, 1), day(2022, 5, 1)});
        // Drops messages queued by earlier tests, so that the next take returns just what the
        // update sent.
        WSHandle::getInstance().TakeBroadcastMessages();
    }
    void TearDown() override {
        // The pattern /tmp/fw* covers the uploads and the script's lock. The stub-exit files must
        // go too, or the upgrade script would fail in later tests as well.
        run("rm -rf /board/stub-exit/* /media/userdata/fw_upgrade /tmp/fw*");
        unlink(kBootFlag);
        hub.changeUsbUpdateState([](UsbUpdateState& update) { update = {}; });
        HubTest::TearDown();
    }

    // The answer of one "firmware_update" put; result is SetConfigure's.
    std::string update(const std::string& request, int result = 0) {
        const Json req(cJSON_Parse(request.c_str()));
        const Json reply(cJSON_CreateObject());
        FirmwareUpdateConfigure command(hub.faces());
        // A check that fails here doesn't end the function, so the reply is still printed and
        // compared by the caller.
        EXPECT_EQ(result, command.SetConfigure(req.get(), reply.get()));
        return printed(reply);
    }
    // Stays 1 after a successful update until the restart, and is back at 0 after a failed or
    // refused one.
    int upgrading() { return hub.faces().device.GetUsbUpdateState().upgrading; }

    // Constructed after the base class's members, so the hub has already been prepared by
    // freshHub() when the log starts.
    CallLog log;
};

TEST_F(WebUpdateTest, AnUpdateInstallsTheUploadTidiesUpAndRestarts) {
    // One day at different hours: 01:00, 23:00 and noon must count as the same date. It is also
    // the last day of 2020, the upper edge of the range that deletes presets 47 to 83.
    unpack({day(2020, 12, 31, 1), day(2020, 12, 31, 23), day(2020, 12, 31), day(2020, 12, 31),
            day(2020, 12, 31)});
    fillPresets();
    const std::string answer = R"({"status":800,"type":"firmware_update"})";
    EXPECT_EQ(answer, update(R"({"firmware-name":"fw.dat"})"));
    // The answer goes out twice, as the reply to the request and as a broadcast. Comparing the
    // whole list also shows that no other message was sent.
    EXPECT_EQ(std::vector<std::string>{answer}, WSHandle::getInstance().TakeBroadcastMessages());
    EXPECT_EQ((CallLog::Calls{{"device_fw_upgrade.sh", "/tmp/fw.dat"}, {"reboot"}, {"reboot"}}),
              log.calls());
    EXPECT_FALSE(exists("/media/userdata/fw_upgrade"));
    EXPECT_FALSE(exists(kScriptLock));
    EXPECT_EQ(idsWithout(47, 83), presetIds());
    // The front panel blinks from the start: its thread is woken before the power-off.
    EXPECT_EQ((Calls{"PanelBlinkChanged", "device_poweroff", "SetSleepInProgress 1",
                     "device_poweroff", "device_poweroff"}),
              only(calls, {"PanelBlinkChanged", "device_poweroff", "device_poweron",
                           "SetSleepInProgress"}));
    // The flag is kept after success, so the unit still counts as upgrading until it restarts.
    EXPECT_EQ(1, upgrading());
}

// Calls the clean-up directly, without an update around it. Presets go only in the first two
// cases, where the five files share one date: 47 to 83 for a day in 2020, 40 to 76 for 18 January
// 2021. One day later, with mixed days or with an incomplete set, the table stays whole.
TEST_F(WebUpdateTest, OlderFirmwareDatesDeleteThePresetsItLacks) {
    const tm d2020 = day(2020, 6, 1);
    const tm jan18 = day(2021, 1, 18);
    const struct {
        const char* what;
        std::vector<tm> times;
        std::vector<std::string> ids;
    } cases[] = {
        {"2020", {d2020, d2020, d2020, d2020, d2020}, idsWithout(47, 83)},
        {"18 January 2021", {jan18, jan18, jan18, jan18, jan18}, idsWithout(40, 76)},
        {"19 January 2021", std::vector<tm>(5, day(2021, 1, 19)), idsWithout(1, 0)},
        {"two days", {d2020, d2020, d2020, d2020, day(2020, 6, 2)}, idsWithout(1, 0)},
        {"a file missing", {d2020, d2020, d2020, d2020}, idsWithout(1, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the case with four files would still find the rootfs.img of the case before
        // it, and so have five.
        run("rm -rf /media/userdata/fw_upgrade");
        unpack(c.times);
        // The first two cases delete rows, so the table is filled again for each one.
        fillPresets();
        deleteOutdatedDspPresets();
        EXPECT_EQ(c.ids, presetIds());
    }
}

TEST_F(WebUpdateTest, AFailedUpgradeAnswers801AndStillRestarts) {
    // The real power manager: the update's flags must not keep it from powering on.
    connectBoard(hub);
    HardwareControl2D& power = HardwareControl2D::getInstance();
    // A power-on reads the amplifier mode switches into the hub; later tests expect its default.
    const std::string ampMode = hub.faces().device.GetDeviceState().ampMode;
    // The unit has to be on first, or the update would have nothing to power off and the script
    // calls expected below would differ.
    ASSERT_EQ(0, hub.faces().standby.powerControlInterface(1));
    ASSERT_TRUE(power.IsPowerOn());
    // The stubbed script takes its exit status from this file, so the upgrade ends with 3.
    writeFile("/board/stub-exit/device_fw_upgrade.sh", "3");
    // With these rows and five equal dates in 2020, a successful update would delete 47 to 83.
    // That all 61 rows remain at the end is therefore due to the failure, not to the dates.
    fillPresets();
    unpack(std::vector<tm>(5, day(2020, 6, 1)));

    const std::string answer = R"({"status":801,"type":"firmware_update"})";
    EXPECT_EQ(answer, update(R"({"firmware-name":"fw.dat"})"));
    // The power-off's report, then the answer.
    EXPECT_EQ(answer, WSHandle::getInstance().TakeBroadcastMessages().back());
    // The power-on checks the amplifier's ready lines; the board power script powers the chips
    // off as for an upgrade; the device restarts on the firmware it has.
    EXPECT_EQ((CallLog::Calls{{"/etc/init.d/S90gpiopreset", "poweron"},
                              {"getgpiovalue.sh", "200"},
                              {"getgpiovalue.sh", "199"},
                              {"/etc/init.d/S90gpiopreset", "poweroffBeforeUpgrade"},
                              {"device_fw_upgrade.sh", "/tmp/fw.dat"},
                              {"reboot"}}),
              log.calls());
    // The staging and the script's lock go, the presets stay; should the restart not come, the
    // unit is free to power on.
    EXPECT_FALSE(exists("/media/userdata/fw_upgrade"));
    EXPECT_FALSE(exists(kScriptLock));
    EXPECT_FALSE(exists("/media/userdata/upgrade_error.log"));
    EXPECT_EQ(idsWithout(1, 0), presetIds());
    EXPECT_EQ(0, upgrading());
    EXPECT_FALSE(power.mSleepEntered);
    EXPECT_FALSE(power.IsPowerOn());

    // Powering on again shows that no flag of the failed update still blocks it.
    EXPECT_EQ(0, hub.faces().standby.powerControlInterface(1));
    EXPECT_TRUE(power.IsPowerOn());
    // The power manager is a singleton that outlives the test, so it is switched off again. The
    // amplifier mode is put back last, since the power-on above has overwritten it.
    hub.faces().standby.powerControlInterface(0);
    daemonBoardHub().reports.SetAmpMode(ampMode);
}

// The name holds a single quote, both forms of command substitution, a double quote and
// semicolons. If any of them reached the shell unquoted, the script would get another argument or
// udhcpc would appear in the call log.
TEST_F(WebUpdateTest, TheUploadNameIsAFileNameQuotedAsOneWord) {
    const std::string name = "fw'$(udhcpc -a)`udhcpc -b`\"; udhcpc -c; '.dat";
    writeFile("/tmp/" + name, "firmware");
    // A failing script is followed by one reboot, where a successful update logs two.
    writeFile("/board/stub-exit/device_fw_upgrade.sh", "1");
    // Built as an object because the name's double quote would have to be escaped in the JSON text
    // that update() takes.
    const Json req(cJSON_CreateObject());
    cJSON_AddStringToObject(req.get(), "firmware-name", name.c_str());
    const Json reply(cJSON_CreateObject());
    FirmwareUpdateConfigure command(hub.faces());
    // A failed upgrade still returns 0 here; the failure shows in the reply's status.
    EXPECT_EQ(0, command.SetConfigure(req.get(), reply.get()));
    EXPECT_EQ((CallLog::Calls{{"device_fw_upgrade.sh", "/tmp/" + name}, {"reboot"}}), log.calls());

    // A slash anywhere, or a name that stands for a directory, is refused. The first one leads to
    // /tmp/../tmp/fw.dat, which is the existing upload, so the refusal rests on the form of the
    // name and not on a missing file.
    for (const char* refused : {"../tmp/fw.dat", "/tmp/fw.dat", "a/b", ".", ".."}) {
        SCOPED_TRACE(refused);
        calls.clear();
        // The fixture's log already holds the script and the reboot from above, so each refused
        // name gets a log of its own.
        const CallLog none;
        EXPECT_EQ(R"({"status":801,"type":"firmware_update"})",
                  update(std::string(R"({"firmware-name":")") + refused + "\"}"));
        EXPECT_EQ(CallLog::Calls{}, none.calls());
        EXPECT_EQ(Calls{}, calls);
        EXPECT_EQ(0, upgrading());
    }
    // Without a name the request ends (the dispatcher answers what the reply holds: nothing).
    for (const char* request : {R"({"firmware":"fw.dat"})", R"({"firmware-name":7})"}) {
        SCOPED_TRACE(request);
        const Json req(cJSON_Parse(request));
        const Json reply(cJSON_CreateObject());
        // A missing name and one that isn't a string both throw before anything is written to the
        // reply.
        EXPECT_THROW(command.SetConfigure(req.get(), reply.get()), std::invalid_argument);
        EXPECT_EQ("{}", printed(reply));
    }
    // Neither the refusals nor the update of the other file removed this upload.
    EXPECT_TRUE(exists("/tmp/fw.dat"));
}

TEST_F(WebUpdateTest, WhileTheBootFlagExistsTheUploadIsRemovedAndNothingElseHappens) {
    writeFile(kBootFlag, "");
    // The quote in the name shows that the removal copes with it as well.
    writeFile("/tmp/fw'x.dat", "firmware");
    // The key in any letter case, as every request key.
    EXPECT_EQ(R"({"type":"firmware_update","status":1000})",
              update(R"({"Firmware-Name":"fw'x.dat"})"));
    EXPECT_FALSE(exists("/tmp/fw'x.dat"));
    // Just the upload named in the request goes; another one beside it stays.
    EXPECT_TRUE(exists("/tmp/fw.dat"));
    EXPECT_EQ(CallLog::Calls{}, log.calls());
    EXPECT_EQ(Calls{}, calls);
    EXPECT_EQ(0, upgrading());
}

// The newer platform's uploaded file installs itself, once its signature checks out.
TEST(SignedInstaller, RunsOnlyWithAValidSignatureAndGivesItsExitStatus) {
    // Must come before the key is overwritten below: it keeps the device's own key file and puts
    // it back when the test ends, even after the last case has deleted it.
    const KeepFile keepKey("/etc/velmor/firmware_key.pem");
    run("mkdir -p /etc/velmor /tmp/signing");
    ASSERT_EQ(0, run("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 "
                     "-out /tmp/signing/key.pem 2>/dev/null"));
    ASSERT_EQ(0, run("openssl pkey -in /tmp/signing/key.pem -pubout "
                     "-out /etc/velmor/firmware_key.pem"));
    // The quote in the path checks that it is passed on as one word.
    const std::string installer = "/tmp/signing/install's.run";
    // The script leaves a marker file when it runs and exits with the given status, so the test
    // can tell a refusal from a run. Another status means other bytes, which a signature made
    // earlier no longer fits.
    const auto write = [&installer](const std::string& status) {
        writeFile(installer, "#!/bin/sh\necho ran >/tmp/signing/ran\nexit " + status + "\n");
        chmod(installer.c_str(), 0755);
    };
    // Makes a detached SHA-256 signature next to the installer, under its name with .sig added,
    // for the file as it is at that moment.
    const auto sign = [&installer] {
        run("openssl dgst -sha256 -sign /tmp/signing/key.pem -out " +
            shellQuote(installer + ".sig") + " " + shellQuote(installer));
    };
    // The result is the installer's own exit status, or -1 when it was refused; ran says whether
    // the marker file must exist.
    const struct {
        const char* what;
        std::function<void()> prepare;
        int result;
        bool ran;
    } cases[] = {
        {"signed, exit 1",
         [&] {
             write("1");
             sign();
         },
         1, true},
        {"signed, exit 0",
         [&] {
             write("0");
             sign();
         },
         0, true},
        {"unsigned",
         [&] {
             write("0");
             // The case before signed exactly these bytes, so its signature would still be valid
             // and has to be removed.
             unlink((installer + ".sig").c_str());
         },
         -1, false},
        {"changed after signing",
         [&] {
             write("0");
             sign();
             // The signature belongs to the script that exits with 0. Were the changed one run all
             // the same, the result would be 5 and the marker would exist.
             write("5");
         },
         -1, false},
        {"no key on the device",
         [&] {
             write("0");
             sign();
             // Has to be the last case, because no later one could be verified without the key.
             unlink("/etc/velmor/firmware_key.pem");
         },
         -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the marker of the case before, which would otherwise look like a run.
        unlink("/tmp/signing/ran");
        c.prepare();
        EXPECT_EQ(c.result, runSignedInstaller(installer));
        EXPECT_EQ(c.ran, exists("/tmp/signing/ran"));
    }
    run("rm -rf /tmp/signing");
}

}  // namespace
