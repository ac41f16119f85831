/*
 * Restores backups into the database and the hub, by single section with restoreSection or all
 * together with RestoreConfiguration, and checks what both hold afterwards. A backup is the hub's
 * own snapshot, edited, written to a file and read back. hubView and databaseView turn the two
 * sides into text under the same section names, so a section can be compared with its state before
 * the restore or with that after an accepted one. Hub, connection and serial port are shared by
 * the whole process, so the fixture starts each test from a new database and closes the port at
 * the end.
 */
#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../control/hubtest.h"
#include "control/configpagehandle.h"
#include "daemonhub.h"
#include "foundation/config_manager.h"
#include "foundation/settingtables.h"
#include "foundation/ttybase.h"
#include "foundation/uniquefd.h"
#include "interfaces/daemonfrontends.h"
#include "interfaces/factory/ftmtest.h"
#include "logcapture.h"
#include "settingsdb.h"

namespace {

using settingsdb::cell;
using settingsdb::column;

constexpr const char* kBackupPath = "/tmp/sqlite3base_restore_test.bak";

// The ten sections in the order the restore runs them.
const std::vector<std::string> kSections = {"system", "standby", "inputs",   "otherOutputs",
                                            "mixers", "outputs", "duckings", "ssh",
                                            "telnet", "serial"};

// Every field of every record a restore may touch, section by section, as text. Password
// hashes are salted anew for every new database and show as "<crypt>".
using View = std::map<std::string, std::vector<std::string>>;

// With a start of 0, rfind matches at the front of the value only. Masking lets views from two
// databases be compared although their salts differ, but it also hides a changed password, so the
// test on logins compares the stored hashes themselves.
std::string masked(const std::string& value) {
    return value.rfind("$6$", 0) == 0 ? "<crypt>" : value;
}

// Goes through the record's field table, so a field added there is compared without a change here.
// A field the record has no entry for, such as the sixth gain of a mixer with five, shows as
// "<absent>" and keeps its place in the list.
template <class T>
void flatten(T record, std::vector<std::string>& out) {
    for (const auto& field : recordTable<T>().fields) {
        const std::string* text = field.access.at(record);
        out.push_back(text ? masked(*text) : "<absent>");
    }
}

// Records are added in index order, so two that changed places make the views differ. The views
// are compared with at() on the section names, which throws for a missing key: a new section needs
// an entry here, in databaseView and in kSections.
View hubView() {
    SystemControl& hub = SystemControl::getInstance();
    View view;
    for (const auto& input : hub.faces().inputs.GetInputSettings())
        flatten(input, view["inputs"]);
    for (const auto& ducking : hub.faces().ducking.GetDuckingSettings())
        flatten(ducking, view["duckings"]);
    flatten(hub.faces().device.GetSystemSetting(), view["system"]);
    flatten(hub.faces().standby.GetStandbySetting(), view["standby"]);
    for (const auto& output : hub.faces().outputs.GetOtherOutputSettings())
        flatten(output, view["otherOutputs"]);
    for (const auto& output : hub.faces().outputs.GetOutputSettings()) {
        flatten(output, view["outputs"]);
        // The number of bands is part of the view, so that a lost or added band shows up as such
        // and not just as shifted texts.
        view["outputs"].push_back(std::to_string(output.bands.size()) + " bands");
        for (const auto& band : output.bands)
            flatten(band, view["outputs"]);
    }
    flatten(hub.faces().accounts.GetSshSetting(), view["ssh"]);
    flatten(hub.faces().accounts.GetTelnetSetting(), view["telnet"]);
    flatten(hub.faces().network.GetSerialPortSetting(), view["serial"]);
    for (const auto& mixer : hub.faces().mixer.GetMixerSettings()) {
        // The field table names a fixed set of gains and mutes, so an entry beyond them would not
        // show without these counts.
        view["mixers"].push_back(std::to_string(mixer.gain_in.size()) + " gains " +
                                 std::to_string(mixer.mute_in.size()) + " mutes");
        flatten(mixer, view["mixers"]);
    }
    return view;
}

// Takes all columns of a section's tables, also those a restore must leave alone, such as names
// and the telnet time-out. The outputs section is spread over two tables, one for the filters and
// levels and one for the EQ bands, and counts as unchanged only if both are.
View databaseView() {
    const std::map<std::string, std::vector<std::string>> tables = {
        {"system", {"systemsetting"}},    {"standby", {"standby_settings"}},
        {"inputs", {"inputsetting"}},     {"otherOutputs", {"otheroutputsetting"}},
        {"mixers", {"mixersetting"}},     {"outputs", {"oadjsetting", "eqinfosetting"}},
        {"duckings", {"duckingsetting"}}, {"ssh", {"ssh_setting"}},
        {"telnet", {"telnet_setting"}},   {"serial", {"serial_port_setting"}},
    };
    const settingsdb::Connection db = settingsdb::open();
    View view;
    for (const auto& [section, names] : tables) {
        for (const auto& table : names) {
            // Without an order, SQLite may give the rows in any sequence, and equal tables could
            // then give different views.
            for (const auto& row :
                 settingsdb::query(db.get(), "SELECT * FROM " + table + " ORDER BY rowid;")) {
                for (const auto& value : row)
                    view[section].push_back(masked(value));
            }
        }
    }
    return view;
}

// The hub's settings as the backup takes them.
ConfigSnapshot hubSnapshot() {
    return ConfigPageHandle::getInstance().Snapshot();
}

// What a restore receives: the snapshot written to a backup file and read back.
ConfigSnapshot throughFile(const ConfigSnapshot& snapshot) {
    EXPECT_TRUE(SaveToJsonFile(kBackupPath, snapshot));
    ConfigSnapshot loaded;
    EXPECT_TRUE(LoadFromJsonFile(kBackupPath, loaded));
    return loaded;
}

// A backup in which every section differs from the defaults.
ConfigSnapshot editedBackup() {
    ConfigSnapshot s = hubSnapshot();
    s.devInfo.trigger = "on";
    s.devInfo.trigger_mode = "nc";
    s.devInfo.trigger_operation = "mute";
    s.standbyInfo = {"disabled", "20", "enabled", "45", "disabled"};
    for (size_t k = 0; k < 6; ++k) {
        const std::string n = std::to_string(k);
        s.inputInfo[k] = {"", "", n + ".000000", "mono", "microphone", "", "on", "on"};
        s.otherOutputInfo[k] = {"", "-1" + n, "mute", "mono"};
        // Gain i of output k is "-ki", so output 5 gets "-50" to "-55". A mute is "1" where i + k
        // is divisible by 3, which for output 5 means channels 1 and 4.
        for (size_t i = 0; i < 6; ++i) {
            s.mixerInfo[k].gain_in[i] = "-" + n + std::to_string(i);
            s.mixerInfo[k].mute_in[i] = (i + k) % 3 ? "0" : "1";
        }
        s.outputInfo[k] = {"enable",  "12", "8" + n,  "1",     "enable", "24",
                           "900" + n, "2",  n + ".5", "-" + n, "mute",   {}};
        // The aggregate above leaves the bands empty, and exactly five are added here. Band 2 of
        // output 3 gets kb "32" and with it the frequency "132", the quality "0.32" and the gain
        // "-32".
        for (size_t b = 0; b < 5; ++b) {
            const std::string kb = n + std::to_string(b);
            s.outputInfo[k].bands.push_back({"", "enable", "1" + kb, "0." + kb, "-" + kb});
        }
        s.duckingInfo[k] = {"enable", "1" + n, "-4" + n, "5" + n, "50" + n};
    }
    s.sshInfo.enabled = "disabled";
    s.sshInfo.port = "2222";
    s.telnetInfo.enabled = "disabled";
    s.telnetInfo.port = "2323";
    s.telnetInfo.needLogin = "off";
    // Flow control is set to "enable", which differs from what the device holds, so that a restore
    // which took it over would be noticed.
    s.serialPortInfo = {"9600", "8", "E", "2", "enable"};
    return throughFile(s);
}

// The speed the serial control port runs at now.
unsigned serialSpeed() {
    const UniqueFd port(open("/dev/ttyS1", O_RDWR | O_NOCTTY | O_NONBLOCK));
    termios2 settings{};
    EXPECT_EQ(0, ioctl(port.get(), TCGETS2, &settings));
    return settings.c_ospeed;
}

using Result = SystemControl::RestoreResult;

// The restore of a whole configuration, as the web restore runs it.
Result restoreAll(const ConfigSnapshot& s) {
    return SystemControl::getInstance().RestoreConfiguration(s, false);
}

class SettingsRestore : public testing::Test {
protected:
    void SetUp() override {
        // The serial restore reopens the control port through the hub's front ends.
        HubLinks links;
        links.frontEnds = &DaemonFrontEnds::getInstance();
        hub.connect(links);
        connectHubUsers(hub);
        startAfresh();
    }
    // The serial restore opens the process's control port; later tests expect it closed.
    void TearDown() override { tty.Close(); }

    // A new device's database, loaded into the hub's records as at start-up.
    static void startAfresh() {
        settingsdb::fresh();
        SystemControl& hub = SystemControl::getInstance();
        hub.LoadSettings();
    }

    Sqlite3Base& db = Sqlite3Base::GetInstance();
    SystemControl& hub = SystemControl::getInstance();
};

// Follows the values of editedBackup into each table and then into the hub's records. The rows
// looked at are mostly not the first, so that a restore which wrote one row only, or the same
// values to all, would fail.
TEST_F(SettingsRestore, ABackupRestoresEverySectionIntoDatabaseAndHub) {
    const ConfigSnapshot backup = editedBackup();
    EXPECT_EQ(Result::Restored, restoreAll(backup));

    EXPECT_EQ(
        (settingsdb::Rows{{"on", "nc", "mute"}}),
        settingsdb::query("SELECT trigger, trigger_mode, trigger_operation FROM systemsetting;"));
    EXPECT_EQ(
        (settingsdb::Rows{{"disabled", "20", "enabled", "45", "disabled"}}),
        settingsdb::query("SELECT network_standby, network_standby_time, low_power_standby, "
                          "low_power_standby_time, audio_signal_detect FROM standby_settings;"));
    // The name and the level trim are not restored: the backup has an empty name, and the row
    // still reads "null".
    EXPECT_EQ((std::vector<std::string>{"3.000000", "mono", "microphone", "on", "on", "null", "0"}),
              settingsdb::query("SELECT input_gain, input_mode, analog_type, mute, phantom_power, "
                                "input_name, input_level_trim FROM inputsetting WHERE id=3;")[0]);
    EXPECT_EQ((std::vector<std::string>{"-50", "-51", "-52", "-53", "-54", "-55", "0", "1", "0",
                                        "0", "1", "0", "5"}),
              settingsdb::query("SELECT gain_in1, gain_in2, gain_in3, gain_in4, gain_in5, "
                                "gain_in6, mute_in1, mute_in2, mute_in3, mute_in4, mute_in5, "
                                "mute_in6, outputid FROM mixersetting WHERE id=5;")[0]);
    EXPECT_EQ((std::vector<std::string>{"enable", "12", "82", "1", "enable", "24", "9002", "2",
                                        "2.5", "-2", "mute"}),
              settingsdb::query("SELECT h_enabled, h_slope, h_freq, h_gain, l_enabled, l_slope, "
                                "l_freq, l_gain, delay, atte_level, atte_mute FROM oadjsetting "
                                "WHERE id=2;")[0]);
    // Band b of output k is row b + 5k.
    std::vector<std::string> gains;
    for (int k = 0; k < 6; ++k)
        for (int b = 0; b < 5; ++b)
            gains.push_back("-" + std::to_string(k) + std::to_string(b));
    EXPECT_EQ(gains, column("SELECT gain FROM eqinfosetting ORDER BY id;"));
    // Row 17 is band 2 of output 3, as 2 + 5 * 3 = 17. Its uuid stays "0" although the backup has
    // an empty one.
    EXPECT_EQ((settingsdb::Rows{{"0", "enable", "132", "0.32", "-32"}}),
              settingsdb::query(
                  "SELECT uuid, enabled, freq, quratio, gain FROM eqinfosetting WHERE id=17;"));
    EXPECT_EQ((std::vector<std::string>{"enable", "14", "-44", "54", "504"}),
              settingsdb::query("SELECT enabled, depth, threshold, attack_time, release_time "
                                "FROM duckingsetting WHERE id=4;")[0]);
    EXPECT_EQ((settingsdb::Rows{{"disabled", "2222"}}),
              settingsdb::query("SELECT enabled, port FROM ssh_setting;"));
    EXPECT_EQ((settingsdb::Rows{{"disabled", "2323", "off", "300"}}),
              settingsdb::query("SELECT enabled, port, needLogin, timeout FROM telnet_setting;"));
    EXPECT_EQ((settingsdb::Rows{{"9600", "8", "E", "2", "disable"}}),
              settingsdb::query("SELECT baudrate, databits, parity, stopbits, flowctrl FROM "
                                "serial_port_setting;"));
    EXPECT_EQ((std::vector<std::string>{"liner", "-13", "mute", "mono"}),
              settingsdb::query("SELECT output_name, output_gain, output_mute, output_mode FROM "
                                "otheroutputsetting WHERE id=3;")[0]);

    // Nothing reloads the hub between the restore and these checks, so the restore itself must
    // have brought its records up to date along with the tables.
    EXPECT_EQ("microphone", hub.faces().inputs.GetInputSetting(3).analog_type);
    EXPECT_EQ("null", hub.faces().inputs.GetInputSetting(3).input_name);
    EXPECT_EQ("504", hub.faces().ducking.GetDuckingSetting(4).release_time);
    EXPECT_EQ("mute", hub.faces().device.GetSystemSetting().trigger_operation);
    EXPECT_EQ("45", hub.faces().standby.GetStandbySetting().low_power_standby_time);
    EXPECT_EQ("-55", hub.faces().mixer.GetMixerSettings()[5].gain_in[5]);
    EXPECT_EQ("-13", hub.faces().outputs.GetOtherOutputSetting(3).output_gain);
    EXPECT_EQ("mute", hub.faces().outputs.GetOtherOutputSetting(3).output_mute);
    EXPECT_EQ("ampr", hub.faces().outputs.GetOtherOutputSetting(1).output_name);
    EXPECT_EQ("1", hub.faces().outputs.GetOutputSetting(2).h_gain);
    EXPECT_EQ("2", hub.faces().outputs.GetOutputSetting(2).l_gain);
    EXPECT_EQ("-32", hub.faces().outputs.GetOutputSetting(3).bands[2].gain);
    EXPECT_EQ("2222", hub.faces().accounts.GetSshSetting().port);
    EXPECT_EQ("off", hub.faces().accounts.GetTelnetSetting().needLogin);
    const SerialPortSetting serial = hub.faces().network.GetSerialPortSetting();
    EXPECT_EQ("E", serial.parity);
    // Flow control is not part of the restore.
    EXPECT_EQ("disable", serial.flowctrl);
}

// The backup carries no user names, passwords or telnet time-out: the restore keeps those the
// device holds, in the database and in memory.
TEST_F(SettingsRestore, LoginsAndTelnetTimeoutSurviveARestore) {
    // These conditions give the test its meaning: the backup must come without logins and the
    // device must hold some, or nothing could be lost. The two records are copies taken before the
    // restore, so they keep the old values to compare with.
    const ConfigSnapshot backup = editedBackup();
    ASSERT_EQ("", backup.sshInfo.username);
    ASSERT_EQ("", backup.telnetInfo.password);
    const SshSetting ssh = hub.faces().accounts.GetSshSetting();
    const TelnetSetting telnet = hub.faces().accounts.GetTelnetSetting();
    ASSERT_EQ("admin", ssh.username);
    ASSERT_FALSE(ssh.password.empty());
    ASSERT_EQ("300", telnet.timeout);

    EXPECT_EQ(0, restoreSection(backup.sshInfo));
    EXPECT_EQ(0, restoreSection(backup.telnetInfo));

    const SshSetting sshAfter = hub.faces().accounts.GetSshSetting();
    const TelnetSetting telnetAfter = hub.faces().accounts.GetTelnetSetting();
    EXPECT_EQ("disabled", sshAfter.enabled);
    EXPECT_EQ(ssh.username, sshAfter.username);
    EXPECT_EQ(ssh.password, sshAfter.password);
    EXPECT_EQ("2323", telnetAfter.port);
    EXPECT_EQ(telnet.username, telnetAfter.username);
    EXPECT_EQ(telnet.password, telnetAfter.password);
    EXPECT_EQ("300", telnetAfter.timeout);
    // The passwords are compared as stored, without masking, so even a new hash of the same
    // password would fail.
    EXPECT_EQ((settingsdb::Rows{{ssh.username, ssh.password}}),
              settingsdb::query("SELECT username, password FROM ssh_setting;"));
    EXPECT_EQ((settingsdb::Rows{{telnet.username, telnet.password}}),
              settingsdb::query("SELECT username, password FROM telnet_setting;"));
}

// A refused section stays as it was, in the database and in memory; the others are restored.
TEST_F(SettingsRestore, ARefusedSectionStaysWholeAndTheOthersAreRestored) {
    const ConfigSnapshot backup = editedBackup();
    // An accepted restore gives the views that the sections which are not refused must match in
    // each case below.
    restoreAll(backup);
    const View restoredHub = hubView();
    const View restoredDb = databaseView();

    // Each case spoils one section and leaves the other nine valid. The numbers lie just outside
    // what is accepted: a depth of 61, gains of 10.5 and -61, ports 0 and 65536. The port of
    // twenty nines does not fit a 64-bit integer either. The section must be spelt as in
    // kSections, as it decides which views are expected.
    const struct {
        const char* section;
        const char* what;
        std::function<void(ConfigSnapshot&)> spoil;
    } cases[] = {
        {"system", "no systemInfo", [](ConfigSnapshot& s) { s.devInfo = {}; }},
        {"system", "trigger in capitals", [](ConfigSnapshot& s) { s.devInfo.trigger = "ON"; }},
        {"system", "unknown trigger mode", [](ConfigSnapshot& s) { s.devInfo.trigger_mode = "x"; }},
        {"system", "unknown trigger operation",
         [](ConfigSnapshot& s) { s.devInfo.trigger_operation = "Mute"; }},
        {"otherOutputs", "five outputs", [](ConfigSnapshot& s) { s.otherOutputInfo.pop_back(); }},
        {"otherOutputs", "seven outputs",
         [](ConfigSnapshot& s) { s.otherOutputInfo.push_back(s.otherOutputInfo[0]); }},
        {"mixers", "five mixer outputs", [](ConfigSnapshot& s) { s.mixerInfo.pop_back(); }},
        {"mixers", "no mixer outputs", [](ConfigSnapshot& s) { s.mixerInfo.clear(); }},
        {"mixers", "five channels in the last output",
         [](ConfigSnapshot& s) {
             // Gains and mutes are shortened together, so the two lists still agree in length and
             // the refusal has to come from the number of inputs.
             s.mixerInfo[5].gain_in.pop_back();
             s.mixerInfo[5].mute_in.pop_back();
         }},
        {"mixers", "seven mutes in one output",
         [](ConfigSnapshot& s) { s.mixerInfo[2].mute_in.push_back("0"); }},
        {"outputs", "three EQ bands in the last output",
         [](ConfigSnapshot& s) { s.outputInfo[5].bands.resize(3); }},
        {"outputs", "six EQ bands in the first output",
         [](ConfigSnapshot& s) { s.outputInfo[0].bands.push_back(s.outputInfo[0].bands[0]); }},
        {"outputs", "no EQ bands", [](ConfigSnapshot& s) { s.outputInfo[3].bands.clear(); }},
        {"duckings", "five inputs", [](ConfigSnapshot& s) { s.duckingInfo.pop_back(); }},
        {"duckings", "no duckingInfo", [](ConfigSnapshot& s) { s.duckingInfo.clear(); }},
        // A negative depth would boost the ducked input.
        {"duckings", "negative depth", [](ConfigSnapshot& s) { s.duckingInfo[2].depth = "-20"; }},
        {"duckings", "depth of 61 dB", [](ConfigSnapshot& s) { s.duckingInfo[0].depth = "61"; }},
        {"duckings", "depth as a word", [](ConfigSnapshot& s) { s.duckingInfo[5].depth = "deep"; }},
        {"mixers", "gain above 10 dB",
         [](ConfigSnapshot& s) { s.mixerInfo[3].gain_in[1] = "10.5"; }},
        {"mixers", "gain below -60 dB",
         [](ConfigSnapshot& s) { s.mixerInfo[0].gain_in[5] = "-61"; }},
        {"mixers", "gain as a word", [](ConfigSnapshot& s) { s.mixerInfo[4].gain_in[0] = "loud"; }},
        {"ssh", "enable word in capitals",
         [](ConfigSnapshot& s) { s.sshInfo.enabled = "Enabled"; }},
        {"ssh", "empty port", [](ConfigSnapshot& s) { s.sshInfo.port = ""; }},
        {"ssh", "port 0", [](ConfigSnapshot& s) { s.sshInfo.port = "0"; }},
        {"ssh", "port 65536", [](ConfigSnapshot& s) { s.sshInfo.port = "65536"; }},
        {"ssh", "port beyond any number",
         [](ConfigSnapshot& s) { s.sshInfo.port = "99999999999999999999"; }},
        {"ssh", "port of letters", [](ConfigSnapshot& s) { s.sshInfo.port = "ssh"; }},
        {"telnet", "enable as on", [](ConfigSnapshot& s) { s.telnetInfo.enabled = "on"; }},
        {"telnet", "negative port", [](ConfigSnapshot& s) { s.telnetInfo.port = "-23"; }},
        {"serial", "rate outside the list",
         [](ConfigSnapshot& s) { s.serialPortInfo.baudrate = "14401"; }},
        {"serial", "empty rate", [](ConfigSnapshot& s) { s.serialPortInfo.baudrate = ""; }},
        {"serial", "rate as a word", [](ConfigSnapshot& s) { s.serialPortInfo.baudrate = "fast"; }},
        {"serial", "seven data bits", [](ConfigSnapshot& s) { s.serialPortInfo.databits = "7"; }},
        {"serial", "parity in lower case",
         [](ConfigSnapshot& s) { s.serialPortInfo.parity = "n"; }},
        {"serial", "stop bits 1.5", [](ConfigSnapshot& s) { s.serialPortInfo.stopbits = "1.5"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + ": " + c.what);
        // The case before has restored nine sections. With the defaults back, a section that is
        // refused and one that is restored differ, because editedBackup changes something in all
        // ten.
        startAfresh();
        const View hubBefore = hubView();
        const View dbBefore = databaseView();
        // Spoils a copy, since the backup itself serves all the cases.
        ConfigSnapshot spoiled = backup;
        c.spoil(spoiled);

        EXPECT_EQ(Result::SomeRefused, restoreAll(spoiled));

        const View hubAfter = hubView();
        const View dbAfter = databaseView();
        for (const std::string& section : kSections) {
            SCOPED_TRACE(section);
            const bool refused = section == c.section;
            // For a case of "ssh", the ssh views must equal those from before the restore, while
            // telnet and the rest must equal the accepted ones.
            EXPECT_EQ((refused ? hubBefore : restoredHub).at(section), hubAfter.at(section));
            EXPECT_EQ((refused ? dbBefore : restoredDb).at(section), dbAfter.at(section));
        }
    }
}

// A statement that fails part-way through a section takes back the rows written before it.
TEST_F(SettingsRestore, AFailedWriteLeavesTheWholeSectionAsItWas) {
    const ConfigSnapshot backup = editedBackup();
    ASSERT_EQ("", settingsdb::exec("CREATE TRIGGER refuse BEFORE UPDATE ON eqinfosetting "
                                   "WHEN NEW.id = 17 BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const View hubBefore = hubView();
    const View dbBefore = databaseView();
    const LogCapture log;

    EXPECT_EQ(-1, restoreSection(backup.outputInfo));
    EXPECT_EQ(hubBefore.at("outputs"), hubView().at("outputs"));
    EXPECT_EQ(dbBefore.at("outputs"), databaseView().at("outputs"));
    // The log names the table, the row and the trigger's own text, which shows that the restore
    // failed at this row and not on something earlier.
    EXPECT_TRUE(log.has("error", "restore of eqinfosetting row 17 failed: refused"));

    // The connection is left without an open transaction: once the statement is allowed, the
    // next restore is written.
    ASSERT_EQ("", settingsdb::exec("DROP TRIGGER refuse;"));
    EXPECT_EQ(0, restoreSection(backup.duckingInfo));
    EXPECT_EQ("enable", cell("SELECT enabled FROM duckingsetting WHERE id=5;"));
    EXPECT_TRUE(log.has("debug", "ducking[5],enable,15,-45,55,505"));
}

// The sections of a configuration are stored in one transaction: a store refused part-way
// (a full disk, here a trigger on the last table but one) leaves every section as it was, in
// the database and in memory, and so does a refused section where all were asked for.
TEST_F(SettingsRestore, AConfigurationIsStoredWholeOrNotAtAll) {
    const ConfigSnapshot backup = editedBackup();
    ConfigSnapshot spoiled = backup;
    spoiled.sshInfo.port = "0";
    // The first case has valid sections only and does not ask for all, yet must store none of
    // them, because the failure is in the store and not in a check. The second has nothing in the
    // way of the store, but port 0 makes ssh refused, and with whole set this stops the other nine
    // too.
    const struct {
        const char* what;
        const ConfigSnapshot& snapshot;
        bool whole;
        const char* refusing;  // a trigger that refuses the store
        Result result;
    } cases[] = {
        {"store refused", backup, false,
         "CREATE TRIGGER refuse BEFORE UPDATE ON telnet_setting BEGIN SELECT RAISE(ABORT, "
         "'refused'); END;",
         Result::NotStored},
        {"section refused, all asked for", spoiled, true, "", Result::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        ASSERT_EQ("", settingsdb::exec(c.refusing));
        const View hubBefore = hubView();
        const View dbBefore = databaseView();
        // The backup asks for 9600. A port set up before the store succeeded would run at a speed
        // that the database does not hold.
        const unsigned speed = serialSpeed();

        EXPECT_EQ(c.result, hub.RestoreConfiguration(c.snapshot, c.whole));
        // Whole views are compared here, not section by section as above, since no section may
        // differ.
        EXPECT_EQ(hubBefore, hubView());
        EXPECT_EQ(dbBefore, databaseView());
        EXPECT_EQ(speed, serialSpeed());
        // The second case makes no trigger, hence IF EXISTS.
        ASSERT_EQ("", settingsdb::exec("DROP TRIGGER IF EXISTS refuse;"));
    }
}

TEST_F(SettingsRestore, ServicePortsAreCheckedAndStoredAsWritten) {
    // A port is read as a number from its front, so "22abc" passes as 22 and is stored with its
    // letters. "65536" and "0" are numbers outside the range and get a message, while "abc" and "
    // " hold no number at all and show up as a conversion error on stderr.
    const struct {
        const char* port;
        int result;
        const char* stored;   // what the port column holds afterwards
        const char* message;  // the debug line of a refusal, or null
        bool conversionError;
    } cases[] = {
        {"65535", 0, "65535", nullptr, false},
        {"1", 0, "1", nullptr, false},
        // The column's integer affinity stores a well-formed number as a number.
        {" +22", 0, "22", nullptr, false},
        {"22abc", 0, "22abc", nullptr, false},
        {"65536", -1, nullptr, "port is invalid", false},
        {"0", -1, nullptr, "port is invalid", false},
        {"", -1, nullptr, "port is empty", false},
        {"abc", -1, nullptr, nullptr, true},
        {" ", -1, nullptr, nullptr, true},
    };
    for (const auto& c : cases) {
        for (const std::string service : {"ssh", "telnet"}) {
            SCOPED_TRACE(service + " port \"" + c.port + "\"");
            startAfresh();
            const std::string table = service + "_setting";
            const std::string portBefore = cell("SELECT port FROM " + table + ";");
            const LogCapture log;
            // Only the restore runs under the capture. It is ended before the checks, so their own
            // messages are not swallowed and the next round can start another one.
            testing::internal::CaptureStderr();
            const int result =
                service == "ssh"
                    ? restoreSection(SshSetting{"disabled", c.port, "", ""})
                    : restoreSection(TelnetSetting{"disabled", c.port, "", "", "on", ""});
            const std::string stderrText = testing::internal::GetCapturedStderr();
            EXPECT_EQ(c.result, result);
            // A refused case has no stored text and expects the port from before. The hub is
            // compared with the port as given: after " +22" it holds " +22", while the column
            // holds 22.
            EXPECT_EQ(c.stored ? c.stored : portBefore, cell("SELECT port FROM " + table + ";"));
            EXPECT_EQ(c.result == 0 ? c.port : portBefore,
                      service == "ssh" ? hub.faces().accounts.GetSshSetting().port
                                       : hub.faces().accounts.GetTelnetSetting().port);
            // The restore sends "disabled" to a service that is "enabled", so this column shows
            // whether a refused port also held back the field beside it.
            EXPECT_EQ(c.result == 0 ? "disabled" : "enabled",
                      cell("SELECT enabled FROM " + table + ";"));
            if (c.message) {
                EXPECT_TRUE(log.has("debug", service + " " + c.message));
            }
            // The restore also reopens the serial port, which an emulated board cannot set up
            // and says so on stderr.
            EXPECT_EQ(c.conversionError, stderrText.find("Invalid argument\n") != std::string::npos)
                << stderrText;
            // The values received are logged for refused ports as well, so the line is expected in
            // all cases.
            EXPECT_TRUE(log.has("debug", service + "Info:disabled," + c.port + ",,"));
        }
    }
    // The ports are valid here, so the refusal comes from the enable word: "on" belongs to another
    // word set, and an empty text is no word either.
    EXPECT_EQ(-1, restoreSection(SshSetting{"on", "22", "", ""}));
    EXPECT_EQ(-1, restoreSection(TelnetSetting{"", "23", "", "", "", ""}));
}

TEST_F(SettingsRestore, SerialPortIsCheckedStoredAndReopened) {
    // A refused case has a single wrong field, so its message shows which check caught it. Unlike
    // the ports, these fields must match a listed value exactly: 14401 is a number but no listed
    // rate, and "n" is not "N".
    const struct {
        SerialPortSetting serial;
        const char* message;  // null when accepted
    } cases[] = {
        {{"14400", "8", "O", "1", ""}, nullptr},
        {{"4800", "8", "N", "2", ""}, nullptr},
        {{"115200", "8", "E", "1", ""}, nullptr},
        {{"14401", "8", "N", "1", ""}, "serial port baudrate is invalid"},
        {{"", "8", "N", "1", ""}, "serial port baudrate is invalid"},
        {{"fast", "8", "N", "1", ""}, "serial port baudrate is invalid"},
        {{"9600", "7", "N", "1", ""}, "serial port databits is invalid"},
        {{"9600", "8", "n", "1", ""}, "serial port parity is invalid"},
        {{"9600", "8", "S", "1", ""}, "serial port parity is invalid"},
        {{"9600", "8", "N", "0", ""}, "serial port stopbits is invalid"},
    };
    for (const auto& c : cases) {
        const SerialPortSetting& s = c.serial;
        SCOPED_TRACE(s.baudrate + "," + s.databits + "," + s.parity + "," + s.stopbits);
        startAfresh();
        // A speed that neither the database nor the hub holds: a refusal leaves it.
        FTMtest::getInstance().ConsoleReInit("57600", "8", "N", "1", "disable");
        const LogCapture log;
        EXPECT_EQ(c.message ? -1 : 0, restoreSection(s));
        EXPECT_TRUE(log.has("debug", "serialPortInfo:" + s.baudrate + "," + s.databits + "," +
                                         s.parity + "," + s.stopbits));
        if (c.message) {
            EXPECT_TRUE(log.has("debug", c.message));
            // All three places must keep their own speed: the table its 115200 and the port the
            // 57600 set above. A refused restore that set up the port again, even from the stored
            // values, would change the latter.
            EXPECT_EQ("115200", cell("SELECT baudrate FROM serial_port_setting;"));
            EXPECT_EQ(57600u, serialSpeed());
        } else {
            // The rate must reach the device as well as the table. The stored flow control stays
            // "disable" although the case gives an empty one.
            EXPECT_EQ(static_cast<unsigned>(std::stoi(s.baudrate)), serialSpeed());
            EXPECT_EQ((settingsdb::Rows{{s.baudrate, "8", s.parity, s.stopbits, "disable"}}),
                      settingsdb::query("SELECT baudrate, databits, parity, stopbits, flowctrl "
                                        "FROM serial_port_setting;"));
            EXPECT_EQ(s.baudrate, hub.faces().network.GetSerialPortSetting().baudrate);
        }
    }
}

TEST_F(SettingsRestore, ListsLongerThanTheHubsAreCutOrRefused) {
    ConfigSnapshot backup = editedBackup();
    // Inputs beyond the sixth are skipped.
    backup.inputInfo.push_back(backup.inputInfo[0]);
    // Both extra inputs are copies of input 0 with the gain "0.000000". Written over any other
    // row, they would break the rising gains expected below.
    backup.inputInfo.push_back(backup.inputInfo[0]);
    EXPECT_EQ(0, restoreSection(backup.inputInfo));
    EXPECT_EQ((std::vector<std::string>{"0.000000", "1.000000", "2.000000", "3.000000", "4.000000",
                                        "5.000000"}),
              column("SELECT input_gain FROM inputsetting ORDER BY id;"));
    EXPECT_EQ(6u, hub.faces().inputs.GetInputSettings().size());

    // Outputs beyond the sixth are skipped, whatever their bands.
    backup.outputInfo.push_back(backup.outputInfo[1]);
    // Without bands this output would be refused if it were checked, so the accepted restore shows
    // that the surplus is cut off before the check.
    backup.outputInfo.back().bands.clear();
    EXPECT_EQ(0, restoreSection(backup.outputInfo));
    EXPECT_EQ("30", cell("SELECT count(*) FROM eqinfosetting;"));
    EXPECT_EQ(6u, hub.faces().outputs.GetOutputSettings().size());

    // Fewer outputs restore those given.
    startAfresh();
    backup.outputInfo.resize(2);
    EXPECT_EQ(0, restoreSection(backup.outputInfo));
    // Rows 5 to 9 are the five bands of output 1, with "-10" to "-14". Row 10 is the first band of
    // output 2, which was not given, and still has its default "0".
    EXPECT_EQ((std::vector<std::string>{"-10", "-11", "-12", "-13", "-14", "0"}),
              column("SELECT gain FROM eqinfosetting WHERE id BETWEEN 5 AND 10 ORDER BY id;"));
}

TEST_F(SettingsRestore, RefusalsAndProgressAreLoggedAtDebugLevel) {
    ConfigSnapshot backup = editedBackup();
    backup.duckingInfo.pop_back();
    const LogCapture log;
    EXPECT_EQ(-1, restoreSection(backup.duckingInfo));
    // The records are logged as they arrive and the size is judged as well, so a refused list of
    // five still gives five lines. The one for input 3 reads ducking[3],enable,13,-43,53,503.
    for (int k = 0; k < 5; ++k) {
        const std::string n = std::to_string(k);
        EXPECT_TRUE(
            log.has("debug", "ducking[" + n + "],enable,1" + n + ",-4" + n + ",5" + n + ",50" + n));
    }
    EXPECT_TRUE(log.has("debug", "ducking size is not equal"));
    EXPECT_EQ(std::string::npos, log.text().find("ducking[5]"));

    EXPECT_EQ(0, restoreSection(backup.outputInfo));
    EXPECT_TRUE(log.has("debug", "start update dsp oadj setting..."));
    EXPECT_TRUE(log.has("debug", "start update eqinfo setting..."));
    // The logged statement has the values written into it. Output 1 is row 1 of the table, with
    // its index in "81", "9001", "1.5" and "-1".
    EXPECT_TRUE(log.has("debug",
                        "sql: UPDATE oadjsetting SET h_enabled = 'enable', h_slope = '12', "
                        "h_freq = '81', h_gain = '1', l_enabled = 'enable', l_slope = '24', "
                        "l_freq = '9001', l_gain = '2', delay = '1.5', atte_level = '-1', "
                        "atte_mute = 'mute' WHERE id = 1;"));

    backup.mixerInfo[4].gain_in.pop_back();
    // A second capture is used, so that the mixer checks look at this restore only. The missing
    // start line shows that the refusal came before any mixer row was to be written.
    const LogCapture mixerLog;
    EXPECT_EQ(-1, restoreSection(backup.mixerInfo));
    EXPECT_TRUE(mixerLog.has("debug", "mixer[4] has 5 gains and 6 mutes, not 6 of each"));
    EXPECT_EQ(std::string::npos, mixerLog.text().find("start update mixer setting..."));
}

// Texts in a backup reach the database as they are and change nothing else.
TEST_F(SettingsRestore, HostileTextsAreStoredByteForByte) {
    // The text with the zero byte is given with its length of 8, since the string would otherwise
    // end after "nul". Six texts go to the six inputs, one for each row; the seventh, which is not
    // valid UTF-8, is used for the standby section only.
    const std::vector<std::string> hostile = {
        "it's",
        "say \"hi\"",
        "'); DROP TABLE inputsetting;--",
        "x' OR '1'='1",
        "line\nbreak\ttab",
        std::string("nul\0byte", 8),
        "\xff\xfe not UTF-8",
    };
    ConfigSnapshot backup = editedBackup();
    for (size_t k = 0; k < 6; ++k) {
        const std::string& text = hostile[k];
        // Only fields that are not checked against a word list or a range can take such texts. In
        // the telnet section this is needLogin, while enabled and port keep valid values so that
        // the section is accepted.
        backup.inputInfo[k] = {"", "", text, text, text, "", text, text};
    }
    backup.standbyInfo = {hostile[6], hostile[5], hostile[4], hostile[3], hostile[2]};
    backup.telnetInfo.needLogin = hostile[5];
    // Taken after the backup is made and before the first restore, so that the difference at the
    // end comes from the three restores alone.
    const settingsdb::Rows before = settingsdb::dump();

    EXPECT_EQ(0, restoreSection(backup.inputInfo));
    EXPECT_EQ(0, restoreSection(backup.standbyInfo));
    EXPECT_EQ(0, restoreSection(backup.telnetInfo));

    for (size_t k = 0; k < 6; ++k) {
        const std::string& text = hostile[k];
        SCOPED_TRACE(k);
        // Five columns of one row get the same text, so a quote or zero byte that cut a value
        // short or ran into the next column would show in the comparison.
        EXPECT_EQ((std::vector<std::string>{text, text, text, text, text}),
                  settingsdb::query("SELECT input_gain, input_mode, analog_type, mute, "
                                    "phantom_power FROM inputsetting WHERE id=" +
                                    std::to_string(k) + ";")
                      .at(0));
        EXPECT_EQ(text, hub.faces().inputs.GetInputSetting(static_cast<int>(k)).input_gain);
        EXPECT_EQ(text, hub.faces().inputs.GetInputSetting(static_cast<int>(k)).phantom_power);
    }
    EXPECT_EQ(
        (settingsdb::Rows{{hostile[6], hostile[5], hostile[4], hostile[3], hostile[2]}}),
        settingsdb::query("SELECT network_standby, network_standby_time, low_power_standby, "
                          "low_power_standby_time, audio_signal_detect FROM standby_settings;"));
    EXPECT_EQ(hostile[5], cell("SELECT needLogin FROM telnet_setting;"));
    EXPECT_EQ(hostile[5], hub.faces().accounts.GetTelnetSetting().needLogin);

    // Only the restored tables differ.
    const auto others = [](const settingsdb::Rows& dump) {
        settingsdb::Rows kept;
        bool keep = true;
        for (const auto& row : dump) {
            if (row.size() == 2 && row[0] == "table")
                keep = row[1] != "inputsetting" && row[1] != "standby_settings" &&
                       row[1] != "telnet_setting";
            if (keep)
                kept.push_back(row);
        }
        return kept;
    };
    // A text run as SQL could have dropped or changed another table, and the remaining rows would
    // then differ.
    EXPECT_EQ(others(before), others(settingsdb::dump()));
}

}  // namespace
