// Every settings record's table, walked field by field: a field added to a table without its
// column, its default row value, its configuration-file key or its loader and restore fails
// here.
#include "foundation/settingtables.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/config_manager.h"
#include "foundation/passwordhash.h"
#include "foundation/settingsschema.h"
#include "interfaces/text/triggeroperationwords.h"
#include "logcapture.h"
#include "settingsdb.h"

namespace {

constexpr const char* kFile = "/tmp/settingtables_test.bak";
// The band rows lie flat in their table, five to an output: row 13 is band 3 of output 2, both
// counted from 0.
constexpr size_t kBandsPerOutput = 5;

// Every stored record, as the configuration file holds most of them.
struct Records {
    ConfigSnapshot file;
    UserRecord user;
    NetworkInfo network;
    StandbyApiSetting standbyApi;
};

// The records of a table, row k at k.
template <class T>
std::vector<T*> rowsIn(Records& r) {
    ConfigSnapshot& s = r.file;
    // The pointers lead into the lists of r, so a value set through one changes the record that is
    // then saved or restored. They hold only while r lives and its lists keep their size.
    const auto all = [](auto& list) {
        std::vector<T*> rows;
        for (auto& record : list)
            rows.push_back(&record);
        return rows;
    };
    // A record type without a branch of its own falls through to the last one, which compiles only
    // for StandbyApiSetting. A new table therefore needs a branch here before the walk builds.
    if constexpr (std::is_same_v<T, UserRecord>)
        return {&r.user};
    else if constexpr (std::is_same_v<T, SystemSetting>)
        return {&s.devInfo};
    else if constexpr (std::is_same_v<T, InputSetting>)
        return all(s.inputInfo);
    else if constexpr (std::is_same_v<T, OtherOutputSetting>)
        return all(s.otherOutputInfo);
    else if constexpr (std::is_same_v<T, MixerSetting>)
        return all(s.mixerInfo);
    else if constexpr (std::is_same_v<T, DuckingSetting>)
        return all(s.duckingInfo);
    else if constexpr (std::is_same_v<T, OutputSetting>)
        return all(s.outputInfo);
    else if constexpr (std::is_same_v<T, EqBandSetting>) {
        // The bands are nested in their outputs but have one table, so they are laid end to end in
        // the order of its rows.
        std::vector<T*> rows;
        for (auto& output : s.outputInfo)
            for (auto& band : output.bands)
                rows.push_back(&band);
        return rows;
    } else if constexpr (std::is_same_v<T, SshSetting>)
        return {&s.sshInfo};
    else if constexpr (std::is_same_v<T, TelnetSetting>)
        return {&s.telnetInfo};
    else if constexpr (std::is_same_v<T, SerialPortSetting>)
        return {&s.serialPortInfo};
    else if constexpr (std::is_same_v<T, StandbySetting>)
        return {&s.standbyInfo};
    else
        return {&r.standbyApi};
}

// The records of a new device, one per row.
Records newDevice() {
    Records r;
    ConfigSnapshot& s = r.file;
    s.devInfo = recordTable<SystemSetting>().defaultRecord(0);
    // The systemsetting row is made from this record and not from the table's defaults alone, so
    // these names are what the walk expects to find stored.
    s.devInfo.devicename = s.devInfo.devicemodel = "WJ-ZEPH-B7732";
    s.standbyInfo = recordTable<StandbySetting>().defaultRecord(0);
    s.inputInfo = recordTable<InputSetting>().defaultRecords();
    s.otherOutputInfo = recordTable<OtherOutputSetting>().defaultRecords();
    s.mixerInfo = recordTable<MixerSetting>().defaultRecords();
    s.outputInfo = recordTable<OutputSetting>().defaultRecords();
    const auto bands = recordTable<EqBandSetting>().defaultRecords();
    // Cuts the flat band rows into one slice for each output: output 1 gets rows 5 to 9. The band
    // table must have five rows for every output, or the slice would run past its end.
    for (size_t k = 0; k < s.outputInfo.size(); ++k)
        s.outputInfo[k].bands.assign(bands.begin() + k * kBandsPerOutput,
                                     bands.begin() + (k + 1) * kBandsPerOutput);
    s.duckingInfo = recordTable<DuckingSetting>().defaultRecords();
    s.sshInfo = recordTable<SshSetting>().defaultRecord(0);
    s.telnetInfo = recordTable<TelnetSetting>().defaultRecord(0);
    s.serialPortInfo = recordTable<SerialPortSetting>().defaultRecord(0);
    r.user = recordTable<UserRecord>().defaultRecord(0);
    r.standbyApi = recordTable<StandbyApiSetting>().defaultRecord(0);
    r.network.macAddress = "00:1c:c2:10:20:30";
    return r;
}

// What the start-up's loaders make of the database.
Records loaded() {
    // Starting from a new device's records shows up a field that its loader leaves alone: it keeps
    // its default instead of the probe that walk() stored.
    Records r = newDevice();
    ConfigSnapshot& s = r.file;
    Sqlite3Base& db = Sqlite3Base::GetInstance();
    db.readUserSetting(r.user);
    db.readSystemAndInputTables(s.devInfo, r.network, s.inputInfo, s.mixerInfo, s.duckingInfo);
    db.readDspOadjTable(s.outputInfo);
    db.readSshTable(s.sshInfo);
    db.readTelnetTable(s.telnetInfo);
    db.readSerialPortTable(s.serialPortInfo);
    db.readStandbyTable(s.standbyInfo);
    db.readStandbyApiTable(r.standbyApi);
    db.readOtherOutputTable(s.otherOutputInfo);
    return r;
}

// The restore of the table's section of the file, its rows stored: its result.
template <class T>
int restore(Records& r) {
    Sqlite3Base& db = Sqlite3Base::GetInstance();
    const ConfigSnapshot& s = r.file;
    std::vector<Sqlite3Base::RowChange> rows;
    // Each call checks its section and gathers the row changes. UserRecord and StandbyApiSetting
    // have no branch and get -1, so marking one of their fields as restored makes the walk fail.
    // The bands go through the restore of the outputs that hold them.
    const int checked = [&] {
        if constexpr (std::is_same_v<T, SystemSetting>)
            return db.restoreSystemTable(s.devInfo, rows);
        else if constexpr (std::is_same_v<T, StandbySetting>)
            return db.restoreStandbyTable(s.standbyInfo, rows);
        else if constexpr (std::is_same_v<T, InputSetting>)
            return db.restoreInputTable(s.inputInfo, rows);
        else if constexpr (std::is_same_v<T, OtherOutputSetting>)
            return db.restoreOtherOutputTable(s.otherOutputInfo, rows);
        else if constexpr (std::is_same_v<T, MixerSetting>)
            return db.restoreMixerTable(s.mixerInfo, rows);
        else if constexpr (std::is_same_v<T, OutputSetting> || std::is_same_v<T, EqBandSetting>)
            return db.restoreDspOadjTable(s.outputInfo, rows);
        else if constexpr (std::is_same_v<T, DuckingSetting>)
            return db.restoreDuckingTable(s.duckingInfo, rows);
        else if constexpr (std::is_same_v<T, SshSetting>)
            return db.restoreSshTable(s.sshInfo, rows);
        else if constexpr (std::is_same_v<T, TelnetSetting>)
            return db.restoreTelnetTable(s.telnetInfo, rows);
        else if constexpr (std::is_same_v<T, SerialPortSetting>)
            return db.restoreSerialPortTable(s.serialPortInfo, rows);
        else
            return -1;
    }();
    // Nothing is stored when the check has failed, as storeRows is then not called.
    return checked == 0 && db.storeRows(rows) ? 0 : -1;
}

// Singles out the one field that the loader is not expected to return as stored. The type is
// tested as well as the column, so a status column in another table would be treated like any
// other field.
template <class T>
bool isUserStatus(const SettingField<T>& field) {
    if constexpr (std::is_same_v<T, UserRecord>)
        return std::string(field.column) == "status";
    else
        return false;
}

// A value the field's rule takes and that differs from its default, or empty when there is
// none (a rule of one word).
template <class T>
std::string validProbe(const SettingField<T>& field, int row) {
    // The column's name is part of the value, so a value found in the wrong place can be traced to
    // its field.
    if (field.rule.any())
        return std::string(field.column) + "_probe";
    // The first candidate that passes both tests is taken: a rule of "on" and "off" with the
    // default "on" gives "off". Where none passes, walk() skips the field's restore, so a new rule
    // needs one of its words or numbers in this list.
    for (const char* candidate : {"on", "off", "nc", "no", "mute", "disabled", "enabled", "2", "E",
                                  "O", "9600", "30", "-10", "2222"}) {
        if (candidate != field.defaultText.at(row) &&
            field.rule.check(candidate) == FieldRule::Check::Ok)
            return candidate;
    }
    return "";
}

// Holds the database of a new device and the walk over one table. The walk goes from the schema
// and the default rows to the loader, the configuration file and the restore. The order matters:
// the default rows must be read before the loader step overwrites some of them.
class SettingTables : public testing::Test {
protected:
    void SetUp() override {
        settingsdb::fresh();
        // The walk calls newDevice() again for the values it expects, so both calls must give the
        // same system and network records.
        const Records device = newDevice();
        settingsdb::build(device.file.devInfo, device.network);
    }

    template <class T>
    void walk(const RecordTable<T>& table) {
        SCOPED_TRACE(table.name);
        // The first and the last row stand for the whole table; the last one shows up a loader
        // that stops early or is off by one. In a table of one row both are row 0.
        const int last = table.rows - 1;

        // The schema: "id", then one column per field, in order.
        std::vector<std::string> columns{"id"};
        for (const auto& field : table.fields)
            columns.push_back(field.column);
        // Whole lists are compared, so a column without a field fails as well as a field without a
        // column. The steps below rely on the order found here.
        EXPECT_EQ(columns, settingsdb::column(std::string("SELECT name FROM pragma_table_info('") +
                                              table.name + "');"));

        // A new device's rows: every field its default (systemsetting's from the hub's record).
        const settingsdb::Rows stored =
            settingsdb::query(std::string("SELECT * FROM ") + table.name + " ORDER BY id;");
        ASSERT_EQ(static_cast<size_t>(table.rows), stored.size());
        Records device = newDevice();
        for (int row = 0; row < table.rows; ++row) {
            const std::vector<std::string> expected =
                std::is_same_v<T, SystemSetting>
                    ? systemSettingRow(device.file.devInfo, device.network)
                    : table.defaultRow(row);
            for (size_t i = 0; i < table.fields.size(); ++i) {
                SCOPED_TRACE(std::string(table.fields[i].column) + " row " + std::to_string(row));
                // Column 0 is the id, so field i is found at i + 1.
                const std::string& value = stored[static_cast<size_t>(row)].at(i + 1);
                // A derived default is a password hash with a fresh salt. Its text differs each
                // time, so it is verified against the factory password and not compared.
                if (table.fields[i].defaultText.derived())
                    EXPECT_TRUE(verifyPassword(kFactoryPassword, value)) << value;
                else
                    EXPECT_EQ(expected[i], value);
            }
        }

        // The loader: row k's column reaches record k's field.
        for (const auto& field : table.fields) {
            SCOPED_TRACE(field.column);
            // A field whose access holds nothing is passed over here and in the file step; its
            // column and default have been checked above.
            if (!field.access.holds())
                continue;
            // The row number is put at the end, so that rows mixed up by the loader are noticed:
            // row 0 gets "probe0" or 70, and row 4 would get "probe4" or 74.
            const std::string probe = field.type == std::string("text") ? "probe" : "7";
            for (const int row : {0, last}) {
                ASSERT_EQ("", settingsdb::exec(std::string("UPDATE ") + table.name + " SET " +
                                               field.column + " = '" + probe + std::to_string(row) +
                                               "' WHERE id = " + std::to_string(row) + ";"));
            }
            // Read only after both rows are changed, so one load serves both comparisons.
            Records read = loaded();
            for (const int row : {0, last}) {
                // Nobody counts as logged in after a start, whatever was stored.
                const std::string wanted = isUserStatus(field) ? "0" : probe + std::to_string(row);
                EXPECT_EQ(wanted, field.access.get(*rowsIn<T>(read).at(static_cast<size_t>(row))))
                    << "row " << row;
            }
        }

        // The configuration file: a field with a key comes back, one without stays out; a field
        // the file carries is restored (but the serial flow control).
        bool carried = false;
        // A table with no key at all has no section in the file, and its fields are skipped below.
        for (const auto& field : table.fields)
            carried = carried || field.fileKey != nullptr;
        for (const auto& field : table.fields) {
            SCOPED_TRACE(field.column);
            if (!carried || !field.access.holds())
                continue;
            Records sent = newDevice();
            // The file has to carry text as it stands, so one word does for every field, whatever
            // its rule takes.
            field.access.set(*rowsIn<T>(sent).at(static_cast<size_t>(last)), "sent");
            ASSERT_TRUE(SaveToJsonFile(kFile, sent.file));
            // Made empty and not by newDevice(), so that a field the file leaves out reads as ""
            // and not as its default.
            Records back;
            ASSERT_TRUE(LoadFromJsonFile(kFile, back.file));
            const std::vector<T*> backRows = rowsIn<T>(back);
            // The lists must come back at their full length, or the last record read would not be
            // the row that was sent.
            ASSERT_EQ(rowsIn<T>(sent).size(), backRows.size());
            EXPECT_EQ(field.fileKey ? "sent" : "", field.access.get(*backRows.back()));
            // Works both ways: a field with a key but no restore fails, and so does a restore
            // without a key. The flowctrl column must have no restore, whatever its key.
            EXPECT_EQ(field.restore != Restore::None,
                      field.fileKey && std::string(field.column) != "flowctrl");
        }

        // The restore: a restored field reaches its column.
        settingsdb::fresh();
        // The loader step has left probes in the rows that the restore's rules need not take, so
        // the tables are built anew before whole records are read and restored.
        SetUp();
        for (const auto& field : table.fields) {
            SCOPED_TRACE(field.column);
            const std::string valid = validProbe(field, last);
            if (field.restore == Restore::None || valid.empty())
                continue;
            // Read again for each field, so the record agrees with what earlier rounds stored and
            // only this field brings a change.
            Records restored = loaded();
            field.access.set(*rowsIn<T>(restored).at(static_cast<size_t>(last)), valid);
            const std::string query = std::string("SELECT ") + field.column + " FROM " +
                                      table.name + " WHERE id = " + std::to_string(last);
            // 0 means that the section passed its check and its rows were stored; only then does
            // the column below say anything about the restore.
            EXPECT_EQ(0, restore<T>(restored));
            EXPECT_EQ(valid, settingsdb::cell(query));
        }
    }
};

TEST_F(SettingTables, EveryFieldHasItsColumnDefaultFileKeyLoaderAndRestore) {
    // The tables have different record types, so the lambda is generic and walk() is instantiated
    // for each.
    forEachRecordTable([this](const auto& table) { walk(table); });
}

// The ducking values as the text command takes them and the web pages show and take them:
// the depth, an attenuation, is shown and typed as a level and stored as its size.
TEST(DuckingFields, AreTypedAndShownAsTheTextCommandAndThePagesDo) {
    // stored and shown are one pair, from the database to the reader; typed and taken are the
    // other, from the user to the database.
    struct Case {
        const char* textWord;
        const char* webKey;
        double typedLow;
        double typedHigh;
        int stored;
        int shown;
        int typed;
        int taken;
    };
    const Case cases[] = {
        {"depth", "depth", -60, 0, 20, -20, -15, 15},
        {"depth", "depth", -60, 0, 0, 0, 15, 15},
        {"threshold", "threshold", -60, 0, -30, -30, -40, -40},
        {"attack", "attack_time", 1, 5000, 100, 100, 50, 50},
        {"release", "release_time", 1, 5000, 1000, 1000, 800, 800},
    };
    const RecordTable<DuckingSetting>& table = recordTable<DuckingSetting>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textWord);
        const SettingField<DuckingSetting>* field = table.findTextWord(c.textWord);
        ASSERT_NE(nullptr, field);
        // Both lookups must lead to the same field object, even where the names differ, as attack
        // and attack_time do. The command and the pages then share one range and one conversion.
        EXPECT_EQ(field, table.findWebKey(c.webKey));
        EXPECT_EQ(c.typedLow, field->typedLow());
        EXPECT_EQ(c.typedHigh, field->typedHigh());
        EXPECT_EQ(c.shown, field->shown(c.stored));
        // A depth of 20 is shown as -20, and -15 typed is taken as 15. Typing 15 gives 15 too,
        // although it lies outside -60 to 0: the conversion does not check the range, so a caller
        // has to. A threshold keeps its sign.
        EXPECT_EQ(c.taken, field->stored(c.typed));
    }
    // The web key is "enable" while the member is called enabled, so the field is found through
    // the member pointer for comparison.
    EXPECT_EQ(table.find(&DuckingSetting::enabled), table.findWebKey("enable"));
}

// What a field tells the text commands and the web pages that read it: the word a line names
// it by, its web key, the words it stores (a switch's on word first) and the range of a number
// a text command may type.
struct Described {
    const char* column;
    // Null in this or the next member says that the field has no such name.
    const char* textWord;
    const char* webKey;
    std::vector<std::string> words;
    // Both bounds are 0 for a field without a range of typed numbers.
    double typedLow;
    double typedHigh;
};

// The caller has to name the record type, as a Described carries only the column. A column that is
// not found ends this call alone, and the caller's loop goes on to the next.
template <class Record>
void expectDescribed(const Described& d) {
    SCOPED_TRACE(d.column);
    const SettingField<Record>* field = recordTable<Record>().find(d.column);
    ASSERT_NE(nullptr, field);
    // A std::string cannot be made from a null pointer, so null is turned into "" on both sides;
    // the two therefore count as equal here.
    EXPECT_EQ(std::string(d.textWord ? d.textWord : ""), field->textWord ? field->textWord : "");
    EXPECT_EQ(std::string(d.webKey ? d.webKey : ""), field->webKey ? field->webKey : "");
    EXPECT_EQ(d.words, field->rule.allowedWords());
    // Two words make a switch, and their order decides which is on: for trigger_mode the word for
    // true is "no", and for broadcast_enable it is "1".
    if (d.words.size() == 2) {
        EXPECT_EQ(d.words[0], field->rule.switchWord(true));
        EXPECT_EQ(d.words[1], field->rule.switchWord(false));
    }
    EXPECT_EQ(d.typedLow, field->typedLow());
    EXPECT_EQ(d.typedHigh, field->typedHigh());
}

TEST(DescribedFields, CarryTheWordsKeysAndRangesTheHandlersRead) {
    const std::vector<std::string> standbySwitch{"enabled", "disabled"};
    const std::vector<std::string> onOff{"on", "off"};
    // Both times answer to NoSignalTime, so that word alone does not tell which of the two fields
    // is meant.
    for (const Described& d : std::vector<Described>{
             {"network_standby", nullptr, "network_standby", standbySwitch, 0, 0},
             {"network_standby_time", "NoSignalTime", "network_standby_time", {}, 0, 100},
             {"low_power_standby", nullptr, "low_power_standby", standbySwitch, 0, 0},
             {"low_power_standby_time", "NoSignalTime", "low_power_standby_time", {}, 0, 100},
             {"audio_signal_detect", nullptr, "audio_signal_detect", {}, 0, 0},
         })
        expectDescribed<StandbySetting>(d);
    for (const Described& d : std::vector<Described>{
             {"pwctrl", "PWCTRL", nullptr, onOff, 0, 0},
             {"stbymode", "StbyMode", nullptr, {"Eco", "Net", "Off"}, 0, 0},
         })
        expectDescribed<StandbyApiSetting>(d);
    // The web key can differ from the column: autostandby_time is standby_time on the web.
    for (const Described& d : std::vector<Described>{
             {"volume", nullptr, "volume", {}, 0, 0},
             {"autostandby", nullptr, "autostandby", {}, 0, 0},
             {"autostandby_time", nullptr, "standby_time", {}, 0, 240},
             {"trigger", "Trigger", "trigger", onOff, 0, 0},
             {"trigger_mode", "TriggerMode", "trigger_mode", {"no", "nc"}, 0, 0},
             {"trigger_operation",
              "TriggerOperation",
              "trigger_operation",
              {"network_standby", "low_power_standby", "mute"},
              0,
              0},
         })
        expectDescribed<SystemSetting>(d);
    for (const Described& d : std::vector<Described>{
             {"broadcast_enable", "Broadcast", nullptr, {"1", "0"}, 0, 0},
             {"clip_hold_time", "ClipHold", "clip_hold", {}, 1, 60},
         })
        expectDescribed<ConfigSetting>(d);
    for (const Described& d : std::vector<Described>{
             {"static_ip", "IPAddr", "static_ip", {}, 0, 0},
             {"static_netmask", "Netmask", "static_netmask", {}, 0, 0},
             {"static_gateway", "Gateway", "static_gateway", {}, 0, 0},
             {"static_dns", nullptr, "static_dnsserver", {}, 0, 0},
         })
        expectDescribed<NetworkInfo>(d);

    // The text lines name the trigger operations by short words.
    const std::pair<const char*, const char*> operations[] = {
        {"net", "network_standby"}, {"eco", "low_power_standby"}, {"mute", "mute"}};
    // Each pair is checked in both directions, so a word that is typed comes back as the same word
    // when the stored value is shown.
    for (const auto& [typed, stored] : operations) {
        ASSERT_NE(nullptr, storedTriggerOperation(typed));
        EXPECT_EQ(stored, *storedTriggerOperation(typed));
        EXPECT_STREQ(typed, typedTriggerOperation(stored));
    }
    // Words are not passed through: a stored word is not accepted as a typed one, and an unknown
    // word gives null, which a caller must test before using the result.
    EXPECT_EQ(nullptr, storedTriggerOperation("network_standby"));
    EXPECT_EQ(nullptr, typedTriggerOperation("disabled"));
}

// The output command's own number sub-commands and the numbers at the top of a web output are
// the output fields whose line names a sub-command: the delay alone, announced as OutDelay.
TEST(DescribedFields, AnOutputNumberSetAloneNamesItsSubCommand) {
    // Gathers every field that has a sub-command, so a second one fails the comparison just as a
    // missing one does. Such a field needs a text word and a web key too, since both are appended
    // here without a test for null.
    std::vector<std::string> named;
    for (const SettingField<OutputSetting>& field : recordTable<OutputSetting>().fields) {
        if (field.subCommand)
            named.push_back(std::string(field.column) + " " + field.subCommand + " " +
                            field.textWord + " " + field.webKey);
    }
    EXPECT_EQ(std::vector<std::string>{"delay delay OutDelay delay"}, named);
}

}  // namespace
