/*
 * Drives the settings database through creation, restart and upgrade, then compares what SQLite
 * holds with literal rows written out in the tests. A test starts from an emptied database, shapes
 * it with a first start or with raw SQL, starts it again and reads the result back as text.
 * Starting twice on the same database stands for a device reboot, so what the second start keeps,
 * refills or adds is the behaviour being fixed. Expected values come from two sets, those of a new
 * device and those given to upgraded tables, and the two differ on purpose in several columns.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/passwordhash.h"
#include "logcapture.h"
#include "settingsdb.h"

namespace {

using settingsdb::cell;
using settingsdb::column;
using Texts = std::vector<std::string>;

// Supplies the systemsetting row of a new device, which the first test expects back column by
// column. Several values differ from those an upgraded table receives: volume is 50 here and 20
// there, trigger is off here and on there, serc_stopbit is 1 here and 0 there. A mix-up between
// the two sources therefore shows up as a failed comparison.
SystemSetting z100Defaults() {
    SystemSetting system;
    system.devicename = system.devicemodel = "WJ-ZEPH-B7732";
    system.autoonmethod = "0";
    system.flashpowerswitch = system.current_ie_dsp_preset = system.current_eq_preset = "0";
    system.audiosense_enable = system.powerbutton_enable = "1";
    system.volume = "50";
    system.autostandby = "enabled";
    system.autostandby_time = "15";
    system.trigger = "off";
    system.trigger_mode = "no";
    system.trigger_operation = "network_standby";
    system.serc_baudrate = "9600";
    system.serc_parity = "N";
    system.serc_stopbit = "1";
    system.serc_flowctrl = "disable";
    system.audio_signal_detect_level = "2";
    return system;
}

// Only the address is filled in, because it is the one network value the expected rows contain, in
// the macaddress column.
NetworkInfo boardNetwork() {
    NetworkInfo network;
    network.macAddress = "00:1c:c2:10:20:30";
    return network;
}

// The database object is a singleton shared by the tests in this process, so isolation rests on
// fresh() and not on building a new object.
class SettingsSchema : public testing::Test {
protected:
    // GoogleTest calls this once per test, not once per table entry, which is why the loops below
    // call fresh() again before each case.
    void SetUp() override { settingsdb::fresh(); }
    // May be called repeatedly on one database: the first call creates the tables, a later call
    // acts as the next start on the stored data.
    void build() { settingsdb::build(z100Defaults(), boardNetwork()); }
    Sqlite3Base& db = Sqlite3Base::GetInstance();
};

// Lists the columns in their table order, so comparisons check position as well as name. The table
// name is pasted into a quoted SQL literal and must not contain a quote; a table that does not
// exist gives an empty list.
Texts columnsOf(const std::string& table) {
    return column("SELECT name FROM pragma_table_info('" + table + "');");
}

TEST_F(SettingsSchema, NewDatabaseHoldsEveryTableAndDefaultRow) {
    build();
    // The filter leaves out SQLite's own internal tables, and sorting by name makes the result
    // independent of the order of creation.
    EXPECT_EQ((Texts{"config_settings", "dspitemInfo", "duckingsetting", "eqinfosetting",
                     "eqitemInfo", "eqsetting", "inputsetting", "mixersetting", "oadjsetting",
                     "otheroutputsetting", "outputsetting", "serial_port_setting", "ssh_setting",
                     "standby_api_settings", "standby_settings", "systemsetting", "telnet_setting",
                     "usersetting", "version_info"}),
              column("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                     "'sqlite_%' ORDER BY name;"));

    // Row counts are strings because cell() hands back text. Tables listed with 0 must exist but
    // start empty.
    const struct {
        const char* table;
        const char* rows;
    } counts[] = {
        {"usersetting", "1"},          {"systemsetting", "1"},       {"inputsetting", "6"},
        {"otheroutputsetting", "6"},   {"mixersetting", "6"},        {"duckingsetting", "6"},
        {"oadjsetting", "6"},          {"eqinfosetting", "30"},      {"ssh_setting", "1"},
        {"telnet_setting", "1"},       {"serial_port_setting", "1"}, {"standby_settings", "1"},
        {"standby_api_settings", "1"}, {"config_settings", "6"},     {"version_info", "1"},
        {"dspitemInfo", "0"},          {"outputsetting", "0"},       {"eqsetting", "0"},
        {"eqitemInfo", "0"},
    };
    for (const auto& c : counts)
        EXPECT_EQ(c.rows, cell(std::string("SELECT count(*) FROM ") + c.table + ";")) << c.table;

    // Order matters here: the SELECT * comparison further down matches values to columns purely by
    // position. A new table has trigger_operation after serc_flowctrl, while an upgraded one has
    // it earlier.
    EXPECT_EQ((Texts{"id",
                     "macaddress",
                     "devicename",
                     "devicemodel",
                     "autoonmethod",
                     "powerondelay",
                     "flashpowerswitch",
                     "serialnumber",
                     "current_ie_dsp_preset",
                     "current_eq_preset",
                     "audiosense_enable",
                     "powerbutton_enable",
                     "volume",
                     "autostandby",
                     "autostandby_time",
                     "trigger",
                     "trigger_mode",
                     "serc_baudrate",
                     "serc_parity",
                     "serc_stopbit",
                     "serc_flowctrl",
                     "trigger_operation",
                     "audio_signal_detect_level"}),
              columnsOf("systemsetting"));
    EXPECT_EQ((Texts{"id", "input_name", "input_level_trim", "input_gain", "input_mode",
                     "analog_type", "input_threshold", "mute", "phantom_power"}),
              columnsOf("inputsetting"));
    EXPECT_EQ((Texts{"id", "enabled", "port", "username", "password", "needLogin", "timeout"}),
              columnsOf("telnet_setting"));
    EXPECT_EQ((Texts{"8"}), column("SELECT version FROM version_info;"));

    EXPECT_EQ((settingsdb::Rows{{"broadcast_enable", "1"},
                                {"clip_hold_time", "10"},
                                {"static_ip", "192.168.1.254"},
                                {"static_netmask", "255.255.255.0"},
                                {"static_gateway", "192.168.1.1"},
                                {"static_dns", "192.168.1.1"}}),
              settingsdb::query("SELECT key, value FROM config_settings ORDER BY id;"));

    // Follows the column order checked above, so network_standby comes after the serc values and
    // not next to the other trigger values.
    EXPECT_EQ((Texts{"0",
                     "00:1c:c2:10:20:30",
                     "WJ-ZEPH-B7732",
                     "WJ-ZEPH-B7732",
                     "0",
                     "",
                     "0",
                     "",
                     "0",
                     "0",
                     "1",
                     "1",
                     "50",
                     "enabled",
                     "15",
                     "off",
                     "no",
                     "9600",
                     "N",
                     "1",
                     "disable",
                     "network_standby",
                     "2"}),
              settingsdb::query("SELECT * FROM systemsetting;").at(0));
    // One row from the middle stands for the 30 rows, which share this table's defaults apart from
    // the id.
    EXPECT_EQ((Texts{"7", "0", "disable", "1000", "1", "0"}),
              settingsdb::query("SELECT * FROM eqinfosetting WHERE id=7;").at(0));
    // The last six values are the mute_in flags, which start with 1 in this row.
    EXPECT_EQ((Texts{"3", "3", "0", "0", "0", "0", "0", "0", "1", "0", "1", "0", "1", "0"}),
              settingsdb::query("SELECT * FROM mixersetting WHERE id=3;").at(0));
    // Row 0 has the opposite mute pattern to row 3, 0 1 0 1 0 1 against 1 0 1 0 1 0. A single
    // default shared by both rows would fail one of the two checks.
    EXPECT_EQ((Texts{"0", "0", "1", "0", "1", "0", "1"}),
              settingsdb::query("SELECT id, mute_in1, mute_in2, mute_in3, mute_in4, mute_in5, "
                                "mute_in6 FROM mixersetting WHERE id=0;")
                  .at(0));
    // Name and gain depend on the row: ids 0 and 1 start at -21, the other four at 0. Repairing a
    // lost row or column therefore has to look up the default by id.
    EXPECT_EQ((settingsdb::Rows{{"0", "ampl", "-21"},
                                {"1", "ampr", "-21"},
                                {"2", "linel", "0"},
                                {"3", "liner", "0"},
                                {"4", "dantel", "0"},
                                {"5", "danter", "0"}}),
              settingsdb::query("SELECT id, output_name, output_gain FROM otheroutputsetting "
                                "ORDER BY id;"));
    EXPECT_EQ((Texts{"5", "null", "0", "0", "stereo", "balance", "-80", "off", "off"}),
              settingsdb::query("SELECT * FROM inputsetting WHERE id=5;").at(0));
    // The password column is left out because its salted text cannot be predicted; it is verified
    // separately below.
    EXPECT_EQ((Texts{"0", "enabled", "23", "admin", "on", "300"}),
              settingsdb::query("SELECT id, enabled, port, username, needLogin, timeout FROM "
                                "telnet_setting;")
                  .at(0));

    // The factory password is kept only as its crypt text, each with its own salt.
    const Texts passwords{cell("SELECT passwd FROM usersetting;"),
                          cell("SELECT password FROM ssh_setting;"),
                          cell("SELECT password FROM telnet_setting;")};
    for (const auto& stored : passwords) {
        // A substring search also catches the plain password embedded in a longer text.
        EXPECT_EQ(std::string::npos, stored.find(kFactoryPassword));
        EXPECT_TRUE(verifyPassword(kFactoryPassword, stored)) << stored;
    }
    // One password under one salt gives one crypt text, so a difference shows that the user and
    // ssh entries were salted separately.
    EXPECT_NE(passwords[0], passwords[1]);
}

TEST_F(SettingsSchema, SecondStartChangesNothing) {
    build();
    // The snapshot is held by value, so the second start cannot alter what it is compared with.
    const settingsdb::Rows first = settingsdb::dump();
    build();
    EXPECT_EQ(first, settingsdb::dump());
}

// A table gets back the rows of a new device that it lacks, with their defaults; the rows it
// holds, and rows beyond a new device's, stay as they are.
TEST_F(SettingsSchema, MissingRowsGetTheirDefaultsAndOtherRowsStay) {
    build();
    // Prepares three kinds of loss: an emptied table, a missing tail and a gap in the middle.
    // After these statements mixersetting holds ids 0, 1, 2, 4, 5 and 8, which is again six rows,
    // so comparing row counts alone would miss the absent id 3.
    ASSERT_EQ("", settingsdb::exec("DELETE FROM duckingsetting; DELETE FROM eqinfosetting WHERE "
                                   "id >= 10; UPDATE eqinfosetting SET gain='-2';"
                                   "DELETE FROM mixersetting WHERE id=3; UPDATE mixersetting SET "
                                   "gain_in1='-7'; INSERT INTO mixersetting (id, gain_in1) "
                                   "VALUES (8, '-8');"));
    build();
    // Sorting by rowid shows the order of insertion, so the refill must run in ascending id order.
    EXPECT_EQ((Texts{"0", "1", "2", "3", "4", "5"}),
              column("SELECT id FROM duckingsetting ORDER BY rowid;"));
    // group_concat folds the matching rows into one cell. A duplicate of id 4 would add a second
    // entry after a comma and fail the comparison.
    EXPECT_EQ("disable|20|-30|100|1000",
              cell("SELECT group_concat(enabled||'|'||depth||'|'||threshold||'|'||attack_time||'|'"
                   "||release_time, ',') FROM (SELECT * FROM duckingsetting WHERE id=4);"));
    // Ten rows survived the delete and twenty were put back, ids 10 to 29.
    EXPECT_EQ("30", cell("SELECT count(*) FROM eqinfosetting;"));
    // The ten surviving rows keep the edited gain, while row 12 below comes back with the default
    // gain of 0.
    EXPECT_EQ("10", cell("SELECT count(*) FROM eqinfosetting WHERE gain='-2' AND id < 10;"));
    EXPECT_EQ("1000|0", cell("SELECT freq||'|'||gain FROM eqinfosetting WHERE id=12;"));
    // Surviving rows keep their place and the restored id 3 comes last, after the extra id 8. Its
    // gain is 0, not the -7 written to its neighbours.
    EXPECT_EQ((Texts{"0:-7", "1:-7", "2:-7", "4:-7", "5:-7", "8:-8", "3:0"}),
              column("SELECT id||':'||gain_in1 FROM mixersetting ORDER BY rowid;"));
    // The restored row gets the mute pattern belonging to id 3, not that of row 0.
    EXPECT_EQ("1|0|1|0|1|0", cell("SELECT mute_in1||'|'||mute_in2||'|'||mute_in3||'|'||mute_in4||"
                                  "'|'||mute_in5||'|'||mute_in6 FROM mixersetting WHERE id=3;"));
}

TEST_F(SettingsSchema, ConfigDefaultsFillOnlyMissingKeys) {
    // Each case changes the stored keys, then states both the values read into ConfigSetting and
    // the key order left behind. A stored 'true' reads as false, whereas the default 1 reads as
    // true. Deleted keys return at the end in the order of the defaults: with static_dns and
    // clip_hold_time gone, clip_hold_time comes back first, whatever order the DELETE named them
    // in.
    const struct {
        const char* stored;  // statements run on the built database before the next start
        bool broadcast;
        int clipHoldTime;
        const char* keys;              // the keys afterwards, in id order
        // Written as level, bar, message. Cases that leave it out get a null pointer and skip the
        // log check.
        const char* logged = nullptr;  // a debug line of the start
    } cases[] = {
        {"", true, 10,
         "broadcast_enable,clip_hold_time,static_ip,static_netmask,static_gateway,static_dns"},
        {"UPDATE config_settings SET value='0' WHERE key='broadcast_enable';", false, 10,
         "broadcast_enable,clip_hold_time,static_ip,static_netmask,static_gateway,static_dns"},
        {"UPDATE config_settings SET value='true' WHERE key='broadcast_enable';", false, 10,
         "broadcast_enable,clip_hold_time,static_ip,static_netmask,static_gateway,static_dns"},
        {"DELETE FROM config_settings WHERE key='broadcast_enable';", true, 10,
         "clip_hold_time,static_ip,static_netmask,static_gateway,static_dns,broadcast_enable"},
        {"UPDATE config_settings SET value='25' WHERE key='clip_hold_time';", true, 25,
         "broadcast_enable,clip_hold_time,static_ip,static_netmask,static_gateway,static_dns",
         "debug|clip hold time config exist, value: 25"},
        // A stored value that is no number falls back to the default and stops nothing.
        {"UPDATE config_settings SET value='abc' WHERE key='clip_hold_time';", true, 10,
         "broadcast_enable,clip_hold_time,static_ip,static_netmask,static_gateway,static_dns",
         "debug|stored clip_hold_time \"abc\" is no number, 10 is used"},
        {"DELETE FROM config_settings WHERE key IN ('static_dns', 'clip_hold_time');", true, 10,
         "broadcast_enable,static_ip,static_netmask,static_gateway,clip_hold_time,static_dns"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        settingsdb::fresh();
        build();
        ASSERT_EQ("", settingsdb::exec(c.stored));
        ConfigSetting config;
        // Starts with the opposite of the expected value, so the check fails if init_configs
        // leaves the field alone.
        config.broadcast_enable = !c.broadcast;
        // No case expects 0, so a field that was not written is noticed.
        config.clip_hold_time = 0;
        const LogCapture log;
        // Called directly rather than through build(), because the test needs to inspect the
        // filled ConfigSetting.
        db.init_configs(config);
        if (c.logged) {
            const std::string line = c.logged;
            // Only the first bar separates level from message; a later one would stay part of the
            // message.
            const auto bar = line.find('|');
            EXPECT_TRUE(log.has(line.substr(0, bar), line.substr(bar + 1))) << log.text();
        }
        EXPECT_EQ(c.broadcast, config.broadcast_enable);
        EXPECT_EQ(c.clipHoldTime, config.clip_hold_time);
        // The inner query sorts before group_concat joins the keys, which gives one
        // comma-separated string to compare.
        EXPECT_EQ(c.keys, cell("SELECT group_concat(key) FROM (SELECT key FROM config_settings "
                               "ORDER BY id);"));
    }

    // Works on the database left by the last case, where static_ip is still present. An address
    // changed by the user must survive the next start.
    settingsdb::exec("UPDATE config_settings SET value='10.1.1.1' WHERE key='static_ip';");
    build();
    EXPECT_EQ("10.1.1.1", cell("SELECT value FROM config_settings WHERE key='static_ip';"));
}

TEST_F(SettingsSchema, RowHelpersNumberRowsOnFromTheCount) {
    build();
    // Three column names against two types: no table is created, yet the result is still 0, so a
    // caller cannot learn from the return value that the table is missing.
    EXPECT_EQ(0, db.createTable("lengths", {"id", "a", "b"}, {"int", "text"}));
    EXPECT_EQ("0", cell("SELECT count(*) FROM sqlite_master WHERE name='lengths';"));

    // Leaves exactly two rows, ids 0 and 1, as the base from which numbering continues.
    ASSERT_EQ("", settingsdb::exec("DELETE FROM standby_api_settings; INSERT INTO "
                                   "standby_api_settings VALUES (0,'on','Net'),(1,'on','Net');"));
    // The last argument is the number of rows to add. With two rows present the new ids are 2, 3
    // and 4, each holding the same values.
    EXPECT_EQ(0, db.insertTableRow("standby_api_settings", {"off", "Eco"}, 3));
    EXPECT_EQ(
        (settingsdb::Rows{{"0", "on"}, {"1", "on"}, {"2", "off"}, {"3", "off"}, {"4", "off"}}),
        settingsdb::query("SELECT id, pwctrl FROM standby_api_settings ORDER BY rowid;"));
    // Three values do not fit the two columns beside id. Nothing is inserted and the call still
    // returns 0, so the count stays at 5.
    EXPECT_EQ(0, db.insertTableRow("standby_api_settings", {"too", "many", "values"}, 1));
    EXPECT_EQ("5", cell("SELECT count(*) FROM standby_api_settings;"));
}

// What each start finds in version_info, and what it leaves there.
TEST_F(SettingsSchema, VersionRecordIsWrittenOnceAndNeverDuplicated) {
    // A missing table is created with version 8, but an existing empty one stays empty. A newer 9
    // and the non-numeric 'seven' are left alone. An older 3 is raised to 8 by an update that also
    // covers the second row, which gives two rows of 8 rather than a third record.
    const struct {
        const char* stored;
        Texts after;
    } cases[] = {
        {"DROP TABLE version_info;", {"8"}},
        {"DELETE FROM version_info;", {}},
        {"UPDATE version_info SET version=9;", {"9"}},
        {"UPDATE version_info SET version=3; INSERT INTO version_info VALUES (8);", {"8", "8"}},
        {"UPDATE version_info SET version='seven';", {"seven"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        settingsdb::fresh();
        build();
        ASSERT_EQ("", settingsdb::exec(c.stored));
        const LogCapture log;
        // Two starts follow the change, so a record added at each start would show up as an extra
        // row.
        build();
        build();
        EXPECT_EQ(c.after, column("SELECT version FROM version_info ORDER BY rowid;"));
        // Only the dropped table may produce these two log lines; an empty table must not be
        // reported as missing.
        const bool tableMissing = std::string(c.stored) == "DROP TABLE version_info;";
        EXPECT_EQ(tableMissing, log.has("error", "get_database_version: table not exist"));
        EXPECT_EQ(tableMissing, log.has("info", "create version table"));
        // The column count of a new table must hold for any recorded version, so no upgrade step
        // may add a column twice or drop one.
        EXPECT_EQ(23u, columnsOf("systemsetting").size());
    }
}

TEST_F(SettingsSchema, OlderVersionsGainTheirColumnsWithTheUpgradeDefaults) {
    // The nine columns appear in the order they are expected to be added, and the values in the
    // next list match them one by one.
    const Texts versionBound{"volume",      "autostandby",  "autostandby_time",
                             "trigger",     "trigger_mode", "serc_baudrate",
                             "serc_parity", "serc_stopbit", "serc_flowctrl"};
    const Texts upgraded{"20", "enabled", "15", "on", "no", "9600", "N", "0", "disable"};
    // Whatever the version says, a table that lacks columns gains them.
    for (const char* version : {"5", "0", "9", "none"}) {
        SCOPED_TRACE(version);
        // No build() follows here: the script has to create the old tables before the first start
        // sees the database.
        settingsdb::fresh();
        std::string script =
            "CREATE TABLE systemsetting (id int,macaddress text,devicename text,devicemodel "
            "text,autoonmethod text,powerondelay text,flashpowerswitch text,serialnumber "
            "text,current_ie_dsp_preset text,current_eq_preset text,audiosense_enable "
            "text,powerbutton_enable text);"
            "INSERT INTO systemsetting VALUES (0,'m','Hall','WJ-ZEPH-B7731','1','','0','S','0',"
            "'0','1','1');"
            "CREATE TABLE inputsetting (id int,input_name text,input_level_trim text,input_gain "
            "text,input_mode text,analog_type text);"
            "INSERT INTO inputsetting VALUES (0,'Mic','1','2','mono','microphone');";
        // The case "none" leaves out version_info altogether, so the start has to cope with old
        // tables and no version record.
        if (std::string(version) != "none")
            script += std::string("CREATE TABLE version_info(version int not null);") +
                      "INSERT INTO version_info VALUES (" + version + ");";
        ASSERT_EQ("", settingsdb::exec(script));
        build();

        Texts tail = columnsOf("systemsetting");
        // Drops the twelve columns the script created itself, leaving those the start added.
        tail.erase(tail.begin(), tail.begin() + 12);
        // SQLite appends added columns at the end, so this order shows that these two are added
        // before the other nine. Column positions thus differ between new and upgraded databases,
        // and reads have to go by name.
        Texts expectedTail{"trigger_operation", "audio_signal_detect_level"};
        expectedTail.insert(expectedTail.end(), versionBound.begin(), versionBound.end());
        EXPECT_EQ(expectedTail, tail);
        Texts values;
        for (const auto& name : versionBound)
            values.push_back(cell("SELECT " + name + " FROM systemsetting WHERE id=0;"));
        EXPECT_EQ(upgraded, values);
        // The stored name Hall survives although the start was given another device name. In SQL,
        // joining with || yields NULL if one part is NULL, so a match also proves that the added
        // cells were filled.
        EXPECT_EQ("Hall|network_standby|2", cell("SELECT devicename||'|'||trigger_operation||'|'||"
                                                 "audio_signal_detect_level FROM systemsetting;"));
        // The old row gets an input_threshold of -60, while row 5 of a new database holds -80.
        EXPECT_EQ("Mic|-60|off|off", cell("SELECT input_name||'|'||input_threshold||'|'||mute||'|'"
                                          "||phantom_power FROM inputsetting;"));
        // The row with id 0 already exists, so no second default row may be added beside it.
        EXPECT_EQ("1", cell("SELECT count(*) FROM systemsetting;"));
    }
}

// A table that lost a column the program reads gets it back, each row with its default row's
// value: the stored values stay, and later writes of the column reach a cell.
TEST_F(SettingsSchema, LostColumnsComeBackWithTheDefaultOfTheirRow) {
    // This table lacks output_name and output_mode. Ids 0 and 4 have a counterpart among the
    // default rows, id 9 has none.
    ASSERT_EQ("", settingsdb::exec(
                      "CREATE TABLE otheroutputsetting (id int,output_gain text,output_mute "
                      "text);"
                      "INSERT INTO otheroutputsetting VALUES (0,'-3','mute'),(4,'-4','unmute'),"
                      "(9,'-9','mute');"));
    build();
    // Existing rows keep their gain and mute and take the new columns by id, so row 4 becomes
    // dantel. Row 9 has no default to draw on and gets NULL. The missing ids 1, 2, 3 and 5 are
    // then appended with full defaults.
    EXPECT_EQ((settingsdb::Rows{{"0", "-3", "mute", "ampl", "stereo"},
                                {"4", "-4", "unmute", "dantel", "stereo"},
                                {"9", "-9", "mute", "NULL", "NULL"},
                                {"1", "-21", "unmute", "ampr", "stereo"},
                                {"2", "0", "unmute", "linel", "stereo"},
                                {"3", "0", "unmute", "liner", "stereo"},
                                {"5", "0", "unmute", "danter", "stereo"}}),
              settingsdb::query("SELECT id, output_gain, output_mute, output_name, output_mode "
                                "FROM otheroutputsetting ORDER BY rowid;"));
    // Writes to the row that was left NULL, which shows that the restored column accepts updates
    // there too.
    db.updateTableRowValue("otheroutputsetting", "output_name", "Stage", "9");
    EXPECT_EQ("Stage", cell("SELECT output_name FROM otheroutputsetting WHERE id=9;"));
}

}  // namespace
