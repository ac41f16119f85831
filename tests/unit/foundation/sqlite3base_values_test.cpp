/*
 * Exercises the settings store of the Sqlite3Base singleton against a real SQLite database. Values
 * go in through its store calls and come back through its readers or through plain SQL, run by the
 * settingsdb helpers cell, column and dump. Whole dumps taken before and after a call show that a
 * refused store changed nothing. All tests share the one singleton, so each depends on SetUp to
 * undo what the test before it left behind.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/passwordhash.h"
#include "foundation/settingrecords.h"
#include "foundation/settingtables.h"
#include "logcapture.h"
#include "settingsdb.h"

namespace {

using settingsdb::cell;
using settingsdb::column;

class SettingsValues : public testing::Test {
protected:
    void SetUp() override {
        settingsdb::fresh();
        settingsdb::build();
    }
    Sqlite3Base& db = Sqlite3Base::GetInstance();
};

TEST_F(SettingsValues, ConfigKeysReadTheFirstRowAndNeverCreateOnUpdate) {
    std::string value = "kept";
    EXPECT_FALSE(db.getConfigValue("no_such_key", value));
    EXPECT_EQ("kept", value);

    // A key without a row stores nothing: the change is refused, with the keys stored beside it.
    EXPECT_FALSE(db.storeRows({{"config_settings", 0, {{"no_such_key", "1"}}}}));
    EXPECT_FALSE(
        db.storeRows({{"config_settings", 0, {{"static_dns", "10.0.0.7"}, {"no_such_key", "1"}}}}));
    EXPECT_TRUE(db.getConfigValue("static_dns", value));
    EXPECT_EQ("192.168.1.1", value);
    EXPECT_EQ("192.168.1.1", cell("SELECT value FROM config_settings WHERE key='static_dns';"));
    EXPECT_EQ("0", cell("SELECT count(*) FROM config_settings WHERE key='no_such_key';"));

    EXPECT_TRUE(db.insertConfigValue("static_ip", "10.0.0.9"));
    EXPECT_TRUE(db.getConfigValue("static_ip", value));
    EXPECT_EQ("192.168.1.254", value);

    EXPECT_TRUE(db.storeRows({{"config_settings", 0, {{"static_ip", "10.0.0.1"}}}}));
    EXPECT_EQ((std::vector<std::string>{"10.0.0.1", "10.0.0.1"}),
              column("SELECT value FROM config_settings WHERE key='static_ip' ORDER BY id;"));
}

// Texts a user may type reach the database as they are and change nothing else.
TEST_F(SettingsValues, HostileTextsAreStoredByteForByte) {
    // The text with the NUL needs its explicit length: 3 characters, the NUL and 4 more make 8.
    // Built from the bare literal it would end after "nul" and no longer test that bytes behind a
    // NUL survive.
    const std::string hostile[] = {
        "it's",
        "say \"hi\"",
        "a;b",
        "'); DROP TABLE inputsetting;--",
        "\"); DELETE FROM usersetting; --",
        "x' OR '1'='1",
        "line\nbreak\ttab",
        std::string("nul\0byte", 8),
        "",
    };
    const settingsdb::Rows before = settingsdb::dump();
    UserRecord original;
    db.readUserSetting(original);
    std::string originalDns;
    ASSERT_TRUE(db.getConfigValue("static_dns", originalDns));

    for (const auto& text : hostile) {
        SCOPED_TRACE(text);
        db.updateField(&SystemSetting::devicename, 0, text);
        db.storeRows({{"config_settings", 0, {{"static_dns", text}}}});
        // Starting from a copy of the row as loaded keeps its other fields at their stored values,
        // so only the three texts change and the final dump can match.
        UserRecord user = original;
        user.username = text;
        user.passwd = text;
        user.locktime = text;
        db.updateUserSetting(user);

        EXPECT_EQ(text, cell("SELECT devicename FROM systemsetting WHERE id=0;"));
        std::string stored;
        EXPECT_TRUE(db.getConfigValue("static_dns", stored));
        EXPECT_EQ(text, stored);
        UserRecord loaded;
        db.readUserSetting(loaded);
        EXPECT_EQ(text, loaded.username);
        EXPECT_EQ(text, loaded.passwd);
        EXPECT_EQ(text, loaded.locktime);
    }

    // With the three cells put back, nothing else in the database differs.
    db.updateField(&SystemSetting::devicename, 0, "");
    db.storeRows({{"config_settings", 0, {{"static_dns", originalDns}}}});
    db.updateUserSetting(original);
    EXPECT_EQ(before, settingsdb::dump());
}

// One row's change as a change of the settings stores it: a row or column that is not there
// is refused and changes nothing, a stored one changes its own cell only.
TEST_F(SettingsValues, ARowStoreTouchesOnlyItsCell) {
    // An empty cells list doubles as the expected refusal. The tables with six cells have ids 0 to
    // 5, so row 6 is the first one past the end, and a store to row 3 shows up as the fourth cell.
    const struct {
        const char* table;
        int row;
        const char* column;
        const char* value;
        // The column's cells after the store, in id order; empty when it is refused.
        std::vector<std::string> cells;
    } cases[] = {
        {"inputsetting", 9, "input_gain", "12.000000", {}},
        {"inputsetting", -1, "input_gain", "12.000000", {}},
        {"inputsetting", 0, "no_such_column", "1", {}},
        {"inputsetting", 3, "input_gain", "12.000000", {"0", "0", "0", "12.000000", "0", "0"}},
        {"oadjsetting", 6, "delay", "12.5", {}},
        {"oadjsetting", -1, "delay", "12.5", {}},
        {"oadjsetting", 2, "no_such_column", "12.5", {}},
        {"oadjsetting", 2, "delay", "12.5", {"0", "0", "12.5", "0", "0", "0"}},
        {"oadjsetting",
         5,
         "atte_mute",
         "mute",
         {"unmute", "unmute", "unmute", "unmute", "unmute", "mute"}},
        {"eqinfosetting", 30, "gain", "-3.5", {}},
        {"eqinfosetting", 0, "no_such_column", "1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.row) + " " + c.column);
        const settingsdb::Rows before = settingsdb::dump();
        const bool stored = db.storeRows({{c.table, c.row, {{c.column, c.value}}}});
        EXPECT_EQ(!c.cells.empty(), stored);
        // A refusal is held against the dump of the whole database, a success against the one
        // column in id order, which also shows that the neighbouring rows kept their values.
        if (c.cells.empty())
            EXPECT_EQ(before, settingsdb::dump());
        else
            EXPECT_EQ(c.cells, column(std::string("SELECT ") + c.column + " FROM " + c.table +
                                      " ORDER BY id;"));
    }
}

// updateFields copies only the listed fields of a record into one row. A null entry in the list or
// a row that does not exist, here 9, must stop the whole update, including the valid depth field
// given with it.
TEST_F(SettingsValues, FieldsUpdateWritesAllItsFieldsOrNone) {
    const RecordTable<DuckingSetting>& table = recordTable<DuckingSetting>();
    const DuckingSetting record{"enable", "45", "-12", "7", "900"};
    const settingsdb::Rows before = settingsdb::dump();
    db.updateFields(record, {table.find(&DuckingSetting::depth), nullptr}, 2);
    EXPECT_FALSE(db.updateFields(record, {table.find(&DuckingSetting::depth)}, 9));
    EXPECT_EQ(before, settingsdb::dump());

    db.updateFields(
        record, {table.find(&DuckingSetting::depth), table.find(&DuckingSetting::attack_time)}, 2);
    EXPECT_EQ((std::vector<std::string>{"20", "20", "45", "20", "20", "20"}),
              column("SELECT depth FROM duckingsetting ORDER BY id;"));
    EXPECT_EQ((std::vector<std::string>{"100", "100", "7", "100", "100", "100"}),
              column("SELECT attack_time FROM duckingsetting ORDER BY id;"));
    // The record says "enable", yet row 2 keeps "disable", because enabled was not among the
    // listed fields.
    EXPECT_EQ((std::vector<std::string>{"disable", "disable", "disable", "disable", "disable",
                                        "disable"}),
              column("SELECT enabled FROM duckingsetting ORDER BY id;"));
}

// Status is written to the table but never taken from it on load: reading always sets it to 0, so
// a stored login does not come back as a live one.
TEST_F(SettingsValues, UserRowLoadsWithNobodyLoggedIn) {
    UserRecord user;
    // Set to 1 beforehand so that the 0 expected after the read can only come from the read
    // itself.
    user.status = 1;
    EXPECT_EQ(0, db.readUserSetting(user));
    EXPECT_EQ("admin", user.username);
    // The password is checked through verifyPassword instead of by comparing texts, so the test
    // does not depend on the form in which it is stored.
    EXPECT_TRUE(verifyPassword(kFactoryPassword, user.passwd));
    EXPECT_EQ(0, user.status);

    user.changetype = 1;
    user.status = 1;
    user.failnumber = 3;
    user.locktime = "1700000000";
    db.updateUserSetting(user);
    EXPECT_EQ("1", cell("SELECT status FROM usersetting WHERE id=0;"));
    UserRecord loaded;
    db.readUserSetting(loaded);
    EXPECT_EQ(1, loaded.changetype);
    EXPECT_EQ(0, loaded.status);
    EXPECT_EQ(3, loaded.failnumber);
    EXPECT_EQ("1700000000", loaded.locktime);

    // Stored counters that are no numbers count as 0 and stop nothing.
    settingsdb::exec("UPDATE usersetting SET changetype='x', failnumber='2.5';");
    db.readUserSetting(loaded);
    EXPECT_EQ(0, loaded.changetype);
    // Counters follow the leading integer rule: "2.5" gives 2, the rest of the text being ignored,
    // while "x" has no leading digits and gives 0.
    EXPECT_EQ(2, loaded.failnumber);

    // With no row to load, the read still returns 0 and leaves username and failnumber as the
    // caller set them. Status is the exception and is cleared even then.
    settingsdb::exec("DELETE FROM usersetting;");
    UserRecord untouched;
    untouched.username = "kept";
    untouched.failnumber = 4;
    untouched.status = 1;
    EXPECT_EQ(0, db.readUserSetting(untouched));
    EXPECT_EQ("kept", untouched.username);
    EXPECT_EQ(4, untouched.failnumber);
    EXPECT_EQ(0, untouched.status);
}

// The return value of runsqlcmd does not tell whether the SQL worked: a failing statement also
// gives 0, and only lastResultCode() and lastErrorText() show the error. A negative value, -2
// here, means there was no database to run it on. The next good statement replaces the stored code
// with SQLITE_OK.
TEST_F(SettingsValues, StatementRunnerKeepsTheLastResult) {
    EXPECT_EQ(0, db.runsqlcmd("UPDATE no_such_table SET a = 1;"));
    EXPECT_EQ(SQLITE_ERROR, db.lastResultCode());
    EXPECT_NE(std::string::npos, db.lastErrorText().find("no_such_table"));
    EXPECT_EQ(0, db.runsqlcmd("UPDATE standby_api_settings SET pwctrl = 'off';"));
    EXPECT_EQ(SQLITE_OK, db.lastResultCode());

    // Without a database nothing runs and every read finds nothing.
    EXPECT_EQ(-1, db.openDatabase("/media/userdata/no/such/dir/device.db"));
    EXPECT_EQ(-2, db.runsqlcmd("SELECT 1;"));
    std::string value = "kept";
    EXPECT_FALSE(db.getConfigValue("static_ip", value));
    EXPECT_EQ("kept", value);
    // True here means that no row could be found, so a caller cannot tell an empty table from a
    // missing database by this answer alone.
    EXPECT_TRUE(db.isTableEmpty("inputsetting"));
    EXPECT_EQ(-2, db.create_tables());
}

// A store that the database refuses (a full disk, here a trigger) says so, once in the log, and
// leaves every row of it as it was; the rows of one store are one transaction.
TEST_F(SettingsValues, ARefusedStoreIsReportedOnceAndWritesNothing) {
    // The trigger refuses row 3 only, so row 2 can still be written. RAISE(ABORT) undoes just the
    // failing statement and leaves an open transaction open, so earlier changes of the same store
    // go away only if the store rolls back.
    ASSERT_EQ("", settingsdb::exec("CREATE TRIGGER refuse BEFORE UPDATE ON inputsetting "
                                   "WHEN NEW.id = 3 BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    const std::string before = cell("SELECT group_concat(input_gain) FROM inputsetting;");
    // The capture has to exist before the first refused store, since the count at the end covers
    // the log lines of both.
    const LogCapture log;

    EXPECT_FALSE(db.updateField(&InputSetting::input_gain, 3, "-5"));
    EXPECT_TRUE(log.has("error", "store of inputsetting row 3 failed: disk full"));
    InputSetting input;
    input.input_gain = "-7";
    input.mute = "on";
    const auto& table = recordTable<InputSetting>();
    // Row 2 is accepted first and row 3 then fails, so the -7 already written to row 2 must be
    // taken back for the cells to equal the text saved before.
    EXPECT_FALSE(db.storeRows(
        {Sqlite3Base::fieldsChange(input, {table.find(&InputSetting::input_gain)}, 2),
         Sqlite3Base::fieldsChange(
             input, {table.find(&InputSetting::input_gain), table.find(&InputSetting::mute)}, 3)}));
    EXPECT_EQ(before, cell("SELECT group_concat(input_gain) FROM inputsetting;"));
    const std::string text = log.text();
    size_t lines = 0;
    for (size_t at = text.find("failed: disk full"); at != std::string::npos;
         at = text.find("failed: disk full", at + 1))
        ++lines;
    // Two refused stores give two lines, although the second one carried two rows and three
    // fields: the report is per store, not per row or field.
    EXPECT_EQ(2u, lines);

    // Stores go on once the database takes them again.
    ASSERT_EQ("", settingsdb::exec("DROP TRIGGER refuse;"));
    EXPECT_TRUE(db.updateField(&InputSetting::input_gain, 3, "-5"));
    EXPECT_EQ("-5", cell("SELECT input_gain FROM inputsetting WHERE id = 3;"));
}

}  // namespace
