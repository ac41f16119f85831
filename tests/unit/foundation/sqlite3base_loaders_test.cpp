/*
 * Loads settings tables into records through Sqlite3Base and checks which fields change. Each test
 * starts from a new database with its default rows, alters it with plain SQL, fills the records
 * with marker texts such as "default" or "kept", and calls a reader. A marker that survives shows
 * that the reader left the field alone, which an empty field could not show, because a NULL column
 * loads as an empty text.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logcapture.h"
#include "settingsdb.h"

namespace {

class SettingsLoaders : public testing::Test {
protected:
    // The connection is one object for the whole process, so rows changed by an earlier test would
    // still be there without a new database. The tables have to be built before a test can run its
    // SQL.
    void SetUp() override {
        settingsdb::fresh();
        settingsdb::build();
    }
    Sqlite3Base& db = Sqlite3Base::GetInstance();
};

std::vector<InputSetting> namedInputs(size_t count) {
    std::vector<InputSetting> inputs(count);
    for (auto& input : inputs)
        input.input_name = "default";
    return inputs;
}

std::vector<std::string> names(const std::vector<InputSetting>& inputs) {
    std::vector<std::string> result;
    for (const auto& input : inputs)
        result.push_back(input.input_name);
    return result;
}

// By id, as every change addresses its row: a row put back at a start (the last in the file)
// fills the record of its id.
TEST_F(SettingsLoaders, RowOfIdKFillsRecordKAndMissingRowsLeaveRecordsAlone) {
    // The third case has six rows for four records, so ids 4 and 5 are left over and reported as 2
    // rows. In the fourth, ids 0 and 1 hold NULL and load as "", while ids 2 to 5 have no row and
    // keep "default". In the last, id 0 occurs twice and the first row put back, "late", is the
    // one that counts.
    const struct {
        const char* rows;  // statements that set inputsetting's rows
        size_t records;
        std::vector<std::string> loaded;
    } cases[] = {
        {"DELETE FROM inputsetting;",
         6,
         {"default", "default", "default", "default", "default", "default"}},
        {"UPDATE inputsetting SET input_name='in'||id; INSERT INTO inputsetting (id, input_name) "
         "VALUES (6,'in6'),(7,'in7');",
         6,
         {"in0", "in1", "in2", "in3", "in4", "in5"}},
        {"UPDATE inputsetting SET input_name='in'||id;", 4, {"in0", "in1", "in2", "in3"}},
        {"DELETE FROM inputsetting WHERE id > 1; UPDATE inputsetting SET input_name=NULL;",
         6,
         {"", "", "default", "default", "default", "default"}},
        {"UPDATE inputsetting SET input_name='in'||id; DELETE FROM inputsetting WHERE id IN (0,3);"
         "INSERT INTO inputsetting (id, input_name) VALUES (0,'late'),(0,'later');",
         6,
         {"late", "in1", "in2", "default", "in4", "in5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        // The SQL of a case changes or deletes rows, so the default ones are made again for each
        // case and not just once in SetUp.
        settingsdb::fresh();
        settingsdb::build();
        ASSERT_EQ("", settingsdb::exec(c.rows));
        auto inputs = namedInputs(c.records);
        const LogCapture log;
        EXPECT_EQ(0, db.readDataFromTable("inputsetting", inputs, 6, 0));
        EXPECT_EQ(c.loaded, names(inputs));
        // Only rows without a record are reported.
        EXPECT_EQ(c.records == 4,
                  log.has("debug", "---->read inputsetting error!, 2 rows beyond the 4 records"));
        EXPECT_EQ(c.records == 4, log.text().find("---->read") != std::string::npos);
    }
}

// Columns are matched by name: a table that an upgrade extended holds them in another order.
TEST_F(SettingsLoaders, ColumnsAreReadByNameInAnyOrder) {
    // This table lacks devicemodel, has a column no record knows and lists the rest out of their
    // usual order. A reader that went by position would put values into the wrong fields.
    ASSERT_EQ("", settingsdb::exec(
                      "DROP TABLE systemsetting; CREATE TABLE systemsetting (id int, volume text, "
                      "trigger_operation text, devicename text, macaddress text, extra text);"
                      "INSERT INTO systemsetting VALUES (0, '33', 'mute', 'Hall', '', 'x');"));
    SystemSetting system;
    system.devicemodel = "kept";
    NetworkInfo network;
    network.macAddress = "00:1c:c2:10:20:30";
    std::vector<InputSetting> inputs(6);
    // The lists need their six entries before the call, because the loader fills the entries that
    // exist and adds none.
    std::vector<MixerSetting> mixers(
        6, MixerSetting{std::vector<std::string>(6, "0"), std::vector<std::string>(6, "0"), ""});
    std::vector<DuckingSetting> duckings(6);
    db.readSystemAndInputTables(system, network, inputs, mixers, duckings);
    EXPECT_EQ("33", system.volume);
    EXPECT_EQ("mute", system.trigger_operation);
    EXPECT_EQ("Hall", system.devicename);
    EXPECT_EQ("kept", system.devicemodel);
    // An empty stored MAC address leaves the interface's one.
    EXPECT_EQ("00:1c:c2:10:20:30", network.macAddress);
    EXPECT_EQ("off", inputs[5].mute);
    EXPECT_EQ("disable", duckings[5].enabled);
    EXPECT_EQ("5", mixers[5].outputid);
    EXPECT_EQ((std::vector<std::string>{"1", "0", "1", "0", "1", "0"}), mixers[5].mute_in);

    settingsdb::exec("UPDATE systemsetting SET macaddress='02:00:00:00:00:01';");
    db.readSystemAndInputTables(system, network, inputs, mixers, duckings);
    EXPECT_EQ("02:00:00:00:00:01", network.macAddress);
}

TEST_F(SettingsLoaders, MixerListsTakeOnlyTheEntriesTheyHave) {
    settingsdb::exec("UPDATE mixersetting SET gain_in1='-1', gain_in6='-6', mute_in6='m6';");
    // With room for two gains and six mutes, gain_in6 has no entry to go to and is dropped, while
    // mute_in6 arrives as "m6".
    std::vector<MixerSetting> mixers(
        6, MixerSetting{std::vector<std::string>(2, "g"), std::vector<std::string>(6, "m"), "o"});
    db.readDataFromTable("mixersetting", mixers, 6, 0);
    EXPECT_EQ((std::vector<std::string>{"-1", "0"}), mixers[2].gain_in);
    EXPECT_EQ((std::vector<std::string>{"0", "1", "0", "1", "0", "m6"}), mixers[2].mute_in);
    EXPECT_EQ("2", mixers[2].outputid);
}

TEST_F(SettingsLoaders, EqBandsComeFiveRowsPerOutput) {
    // With the gain set to the row's id, the loaded gains show where each row went: band b of
    // output k comes from row 5k + b. Rows 28 and 29 are deleted, which are bands 3 and 4 of
    // output 5, so these two keep their marker.
    settingsdb::exec("UPDATE eqinfosetting SET gain=id; DELETE FROM eqinfosetting WHERE id >= 28;");
    std::vector<OutputSetting> outputs(6);
    for (auto& output : outputs)
        output.bands.assign(5, EqBandSetting{"u", "e", "f", "q", "kept"});
    db.readDspOadjTable(outputs);
    EXPECT_EQ("disable", outputs[0].h_enabled);
    EXPECT_EQ("12000", outputs[5].l_freq);
    EXPECT_EQ("unmute", outputs[5].atte_mute);
    std::vector<std::string> gains;
    for (const auto& output : outputs)
        for (const auto& band : output.bands)
            gains.push_back(band.gain);
    std::vector<std::string> expected;
    for (int id = 0; id < 28; ++id)
        expected.push_back(std::to_string(id));
    expected.insert(expected.end(), {"kept", "kept"});
    EXPECT_EQ(expected, gains);
    EXPECT_EQ("5000", outputs[4].bands[3].freq);
}

TEST_F(SettingsLoaders, SingleRowTablesFillTheirRecord) {
    // A NULL in a row that exists empties the field. A missing row, as for ssh below, leaves the
    // whole record as it was.
    settingsdb::exec("UPDATE standby_settings SET network_standby_time=NULL;");
    StandbySetting standby;
    standby.network_standby_time = "kept";
    db.readStandbyTable(standby);
    EXPECT_EQ("enabled", standby.network_standby);
    EXPECT_EQ("", standby.network_standby_time);
    EXPECT_EQ("30", standby.low_power_standby_time);

    TelnetSetting telnet;
    db.readTelnetTable(telnet);
    EXPECT_EQ("23", telnet.port);
    EXPECT_EQ("300", telnet.timeout);
    SerialPortSetting serial;
    db.readSerialPortTable(serial);
    EXPECT_EQ("115200", serial.baudrate);
    StandbyApiSetting api;
    db.readStandbyApiTable(api);
    EXPECT_EQ("Net", api.stbymode);

    settingsdb::exec("DELETE FROM ssh_setting;");
    SshSetting ssh{"e", "p", "u", "w"};
    db.readSshTable(ssh);
    EXPECT_EQ("e", ssh.enabled);
    EXPECT_EQ("p", ssh.port);
    EXPECT_EQ("u", ssh.username);
    EXPECT_EQ("w", ssh.password);
}

}  // namespace
