// The web configuration page's backup, restore and log export, and the power-on re-application
// of the input trims and the output group's values.
#include "control/configpagehandle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "foundation/config_manager.h"
#include "foundation/shellcommand.h"
#include "foundation/ttybase.h"
#include "hubfakes.h"
#include "hubparts.h"

namespace {

using hubfakes::Calls;
using hubfakes::HubTest;
using hubfakes::only;
using settingsdb::cell;
using settingsdb::query;
using Rows = settingsdb::Rows;
using UploadRestore = ConfigPageHandle::UploadRestore;

constexpr const char* kBackup = "/tmp/velmor_z100_z200.bak";
constexpr const char* kUpload = "/tmp/upload.bak";

std::string golden(const char* name) {
    return readFile(std::string(getenv("AMP_REPO")) + "/tests/unit/control/fixtures/" + name)
        .value_or("<missing fixture>");
}

class ConfigPageTest : public HubTest {
protected:
    // A restore reopens the process's serial control port; later tests expect it closed.
    void TearDown() override {
        tty.Close();
        HubTest::TearDown();
    }

    // A restore of the upload with its own MD5 digest, as the page sends it ("0" for an upload
    // that is not there), or with the digest given.
    UploadRestore restore(const std::string& name, std::string md5 = "") {
        std::string output;
        if (md5.empty())
            md5 = runShellCommand(shellCommand("md5sum", {"/tmp/" + name}), output) == 0
                      ? output.substr(0, output.find(' '))
                      : "0";
        return page.restoreUpload(name, md5);
    }

    ConfigPageHandle& page = ConfigPageHandle::getInstance();
    KeepFile keepBackup{kBackup};
    KeepFile keepUpload{kUpload};
};

TEST_F(ConfigPageTest, DefaultSettingsExportByteForByteAndReadBackTheSame) {
    EXPECT_EQ(kBackup, page.SaveConfig(kBackup));
    const std::string exported = readFile(kBackup).value_or("");
    EXPECT_EQ(golden("default_backup.json"), exported);

    // Everything the file carries comes back: written out again, it is the same file.
    ConfigSnapshot loaded;
    ASSERT_TRUE(LoadFromJsonFile(kBackup, loaded));
    ASSERT_TRUE(SaveToJsonFile(kUpload, loaded));
    EXPECT_EQ(exported, readFile(kUpload).value_or(""));
    EXPECT_EQ(hub.faces().mixer.GetMixerSettings()[3].gain_in, loaded.mixerInfo[3].gain_in);
    EXPECT_EQ(hub.faces().outputs.GetOutputSetting(5).bands[4].freq,
              loaded.outputInfo[5].bands[4].freq);
    EXPECT_EQ(hub.faces().accounts.GetTelnetSetting().needLogin, loaded.telnetInfo.needLogin);
}

// The backup and the log copy are made where the page fetches them; a file that could not be
// made is reported as none.
TEST_F(ConfigPageTest, BackupAndLogCopyAreMadeWhereThePageFetchesThem) {
    const KeepFile keepLog("/media/userdata/debuglog.log");
    const KeepFile keepCopy("/tmp/debuglog.log");
    writeFile("/media/userdata/debuglog.log", "a debug line\n");
    unlink(kBackup);

    EXPECT_EQ(kBackup, page.saveBackup());
    EXPECT_EQ(golden("default_backup.json"), readFile(kBackup));
    EXPECT_TRUE(page.exportLog());
    EXPECT_EQ("a debug line\n", readFile("/tmp/debuglog.log"));

    unlink(kBackup);
    ASSERT_EQ(0, mkdir(kBackup, 0700));
    EXPECT_EQ("", page.SaveConfig(kBackup));
    EXPECT_EQ("", page.saveBackup());
    rmdir(kBackup);
    unlink("/media/userdata/debuglog.log");
    EXPECT_FALSE(page.exportLog());
    EXPECT_EQ(Calls{}, only(calls, {"sendEvent"}));
}

TEST_F(ConfigPageTest, ARestoreOfNoPlainUploadFindsNoFileAndChangesNothing) {
    const settingsdb::Rows before = settingsdb::dump();
    page.SaveConfig(kUpload);
    for (const std::string name :
         {"missing.bak", "/tmp/upload.bak", "../tmp/upload.bak", "./upload.bak", ".", "..", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(UploadRestore::NoFile, restore(name));
    }
    EXPECT_EQ(before, settingsdb::dump());
    EXPECT_EQ(Calls{}, only(calls, {"sendEvent"}));
}

TEST_F(ConfigPageTest, AnUploadThatIsNoConfigurationChangesNothing) {
    const settingsdb::Rows before = settingsdb::dump();
    for (const char* text : {"", "not json", R"({"inputInfo":[{"gain":3}]})"}) {
        writeFile(kUpload, text);
        EXPECT_EQ(UploadRestore::NoConfiguration, restore("upload.bak")) << text;
    }
    // A whole configuration, but not the one the page sent (its digest is the empty file's).
    page.SaveConfig(kUpload);
    EXPECT_EQ(UploadRestore::NoConfiguration,
              restore("upload.bak", "d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(before, settingsdb::dump());
    EXPECT_EQ(Calls{}, only(calls, {"sendEvent"}));
}

// A backup edited as an installer would, then restored on the unit.
TEST_F(ConfigPageTest, ABackupEditedAndRestoredReachesDatabaseRecordsAndPowerCycle) {
    page.SaveConfig(kBackup);
    std::string text = readFile(kBackup).value_or("");
    const auto replace = [&text](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(std::string::npos, at) << from;
        text.replace(at, from.size(), to);
    };
    replace(R"("trigger": "off")", R"("trigger": "on")");
    replace(R"("sshPort": "22")", R"("sshPort": "2222")");
    replace(R"("baudrate": "115200")", R"("baudrate": "9600")");
    replace(R"("depth": "20")", R"("depth": "15")");
    writeFile(kUpload, text);
    const SshSetting sshBefore = hub.faces().accounts.GetSshSetting();
    const TelnetSetting telnetBefore = hub.faces().accounts.GetTelnetSetting();

    const auto start = Clock::now();
    EXPECT_EQ(UploadRestore::Restored, restore("upload.bak"));
    EXPECT_GE(Clock::now() - start, std::chrono::seconds(1));

    EXPECT_EQ((Calls{"sendEvent 0", "sendEvent 1"}), only(calls, {"sendEvent"}));
    EXPECT_EQ("on", cell("SELECT trigger FROM systemsetting;"));
    EXPECT_EQ("2222", cell("SELECT port FROM ssh_setting;"));
    EXPECT_EQ("9600", cell("SELECT baudrate FROM serial_port_setting;"));
    EXPECT_EQ("15", cell("SELECT depth FROM duckingsetting WHERE id=0;"));
    EXPECT_EQ("15", hub.faces().ducking.GetDuckingSetting(0).depth);
    EXPECT_EQ("20", hub.faces().ducking.GetDuckingSetting(1).depth);
    EXPECT_EQ("on", hub.faces().device.GetSystemSetting().trigger);
    const SshSetting ssh = hub.faces().accounts.GetSshSetting();
    const TelnetSetting telnet = hub.faces().accounts.GetTelnetSetting();
    EXPECT_EQ("2222", ssh.port);
    EXPECT_EQ("9600", hub.faces().network.GetSerialPortSetting().baudrate);
    // The file carries no logins: the unit keeps its own.
    EXPECT_EQ(sshBefore.username, ssh.username);
    EXPECT_EQ(sshBefore.password, ssh.password);
    EXPECT_EQ(telnetBefore.password, telnet.password);
    EXPECT_EQ(telnetBefore.timeout, telnet.timeout);
}

// A section the settings refuse keeps its values; the others are restored and applied, and the
// result does not claim a full restore.
TEST_F(ConfigPageTest, RefusedSectionsAreAnsweredAsAPartialRestore) {
    const struct {
        const char* what;
        std::function<void(ConfigSnapshot&)> spoil;
        const char* unchanged;  // a query of the refused section
    } cases[] = {
        {"trigger in capitals", [](ConfigSnapshot& s) { s.devInfo.trigger = "ON"; },
         "SELECT trigger FROM systemsetting;"},
        {"three EQ bands", [](ConfigSnapshot& s) { s.outputInfo[2].bands.resize(3); },
         "SELECT count(*) FROM eqinfosetting WHERE gain = '7';"},
        {"five mixer channels",
         [](ConfigSnapshot& s) {
             s.mixerInfo[1].gain_in.pop_back();
             s.mixerInfo[1].mute_in.pop_back();
         },
         "SELECT gain_in1 FROM mixersetting WHERE id=0;"},
        {"ssh port 0", [](ConfigSnapshot& s) { s.sshInfo.port = "0"; },
         "SELECT port FROM ssh_setting;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshHub();
        calls.clear();
        const std::string before = cell(c.unchanged);
        ConfigSnapshot edited;
        page.SaveConfig(kUpload);
        ASSERT_TRUE(LoadFromJsonFile(kUpload, edited));
        edited.devInfo.trigger = "on";
        edited.devInfo.trigger_mode = "nc";
        edited.sshInfo.port = "2200";
        for (auto& output : edited.outputInfo)
            for (auto& band : output.bands)
                band.gain = "7";
        for (auto& mixer : edited.mixerInfo)
            mixer.gain_in.assign(mixer.gain_in.size(), "-6");
        edited.standbyInfo.network_standby_time = "45";
        c.spoil(edited);
        ASSERT_TRUE(SaveToJsonFile(kUpload, edited));

        EXPECT_EQ(UploadRestore::SomeRefused, restore("upload.bak"));
        EXPECT_EQ(before, cell(c.unchanged));
        EXPECT_EQ("45", cell("SELECT network_standby_time FROM standby_settings;"));
        EXPECT_EQ("45", hub.faces().standby.GetStandbySetting().network_standby_time);
        EXPECT_EQ((Calls{"sendEvent 0", "sendEvent 1"}), only(calls, {"sendEvent"}));
    }
}

// The sections are stored in one transaction: a store the database refuses part-way (a full
// disk, here a trigger on a table written late) changes nothing, in the database or in memory,
// and the result says so; the unit is not power-cycled.
TEST_F(ConfigPageTest, ARestoreTheDatabaseRefusesIsNotStoredAndChangesNothing) {
    ConfigSnapshot edited;
    page.SaveConfig(kUpload);
    ASSERT_TRUE(LoadFromJsonFile(kUpload, edited));
    edited.devInfo.trigger = "on";
    edited.standbyInfo.network_standby_time = "45";
    for (auto& output : edited.otherOutputInfo)
        output.output_gain = "-33";
    edited.serialPortInfo.baudrate = "9600";
    ASSERT_TRUE(SaveToJsonFile(kUpload, edited));
    ASSERT_EQ("", settingsdb::exec("CREATE TRIGGER refuse BEFORE UPDATE ON serial_port_setting "
                                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    const Rows before = settingsdb::dump();
    calls.clear();

    EXPECT_EQ(UploadRestore::NotStored, restore("upload.bak"));
    EXPECT_EQ(before, settingsdb::dump());
    EXPECT_EQ("off", hub.faces().device.GetSystemSetting().trigger);
    EXPECT_EQ("15", hub.faces().standby.GetStandbySetting().network_standby_time);
    EXPECT_EQ("0", hub.faces().outputs.GetOtherOutputSetting(3).output_gain);
    EXPECT_EQ("115200", hub.faces().network.GetSerialPortSetting().baudrate);
    EXPECT_EQ(Calls{}, only(calls, {"sendEvent"}));
}

TEST_F(ConfigPageTest, PowerOnAppliesTrimsAndGroupValuesOnlyWhileTheDspIsReady) {
    ASSERT_EQ("", settingsdb::exec("UPDATE inputsetting SET input_level_trim='-' || id;"));
    hub.LoadSettings();
    // A new device's group: turn-on volume 50, gain offset 0 (the turn-on itself:
    // outputsettings_test.cpp).
    const LogCapture log;
    daemonBoardHub().powerOn.SetDspReady(false);
    EXPECT_EQ(0, page.initDevicePreset());
    EXPECT_EQ(Calls{}, calls);
    EXPECT_TRUE(log.has("debug", "init device preset"));
    EXPECT_EQ("50", HubParts::outputs(hub).groups.get()[0].output_volume);

    daemonBoardHub().powerOn.SetDspReady(true);
    EXPECT_EQ(0, page.initDevicePreset());
    EXPECT_EQ((Calls{"SetInputVolume 0 -0", "SetInputVolume 1 -1", "SetInputVolume 2 -2",
                     "SetInputVolume 3 -3", "SetInputVolume 4 -4", "SetInputVolume 5 -5",
                     "SetBalance 0 0 1"}),
              calls);

    // A gain offset as a restored configuration may hold it: its number, or nothing.
    const struct {
        const char* offset;
        Calls balance;
    } cases[] = {{"-2.5", {"SetBalance 0 -2.5 1"}}, {"wide", {}}};
    for (const auto& c : cases) {
        HubParts::outputs(hub).groups.write(
            [&c](std::vector<OutputGroupSetting>& groups) { groups[0].gain_offset = c.offset; });
        calls.clear();
        EXPECT_EQ(0, page.initDevicePreset());
        EXPECT_EQ(c.balance, only(calls, {"SetBalance"})) << c.offset;
    }
    EXPECT_TRUE(log.has("error", "balance: \"wide\" is not a number, nothing written"));

    // A trim as a restored configuration may hold it: its number, or nothing for that input.
    const Calls others = {"SetInputVolume 1 -1", "SetInputVolume 2 -2", "SetInputVolume 3 -3",
                          "SetInputVolume 4 -4", "SetInputVolume 5 -5"};
    const struct {
        const char* trim;
        Calls volume;
    } trims[] = {{"-6.5 dB",
                  {"SetInputVolume 0 -6.5", "SetInputVolume 1 -1", "SetInputVolume 2 -2",
                   "SetInputVolume 3 -3", "SetInputVolume 4 -4", "SetInputVolume 5 -5"}},
                 {"hot", others},
                 {"", others}};
    for (const auto& c : trims) {
        ASSERT_EQ("", settingsdb::exec(std::string("UPDATE inputsetting SET input_level_trim='") +
                                       c.trim + "' WHERE id=0;"));
        hub.LoadSettings();
        calls.clear();
        EXPECT_EQ(0, page.initDevicePreset());
        EXPECT_EQ(c.volume, only(calls, {"SetInputVolume"})) << c.trim;
    }
    EXPECT_TRUE(log.has("error", "input level trim: \"hot\" is not a number, nothing written"));
}

}  // namespace
