#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "foundation/logging.h"
#include "foundation/networkinfo.h"
#include "foundation/settingrecords.h"
#include "foundation/settingsschema.h"
#include "foundation/settingtables.h"

// The settings database "/media/userdata/device.db": the one connection, the schema and its
// upgrades, single values, the loaders into settings records and the restore of a saved
// configuration. It knows the records only as data (foundation/settingtables.h): whoever holds
// them (the hub) passes them in and takes them back under its own lock.
//
// Locking. Every operation takes the database lock for its statements and releases it once
// they are finalised and their error text is read. The lock is a leaf: no operation calls out
// while holding it.
//
// Every value reaches SQL as a bound parameter; table and column names come from the settings
// tables, and a name that is not there is refused.
class Sqlite3Statement;

class Sqlite3Base {
public:
    static Sqlite3Base& GetInstance();

    explicit Sqlite3Base(const std::string& path);
    ~Sqlite3Base();
    Sqlite3Base(const Sqlite3Base&) = delete;
    Sqlite3Base& operator=(const Sqlite3Base&) = delete;

    // Connection (sqlite3base.cpp).
    // Opens the path in place of any open connection: 0, or -1 when it cannot be opened. A
    // file that cannot be written (a full or read-only partition) is opened read-only, as it
    // is; one that is no database or a damaged one is kept aside under a new name (logged) and
    // a new one made in its place.
    int openDatabase(const std::string& path);
    // Runs a statement the program fixes: -2 without a database, else 0 whatever its outcome.
    int runsqlcmd(const std::string& sql);
    bool queryHasRows(const std::string& sql);
    int lastResultCode() const;
    std::string lastErrorText() const;

    // Stored changes (sqlite3base_values.cpp). Each store is one transaction: one commit (and
    // one sync), every change or none. A store that fails (a full disk, an I/O error, a row or
    // key that is not there) returns false and logs one line; the caller then leaves its
    // records and the device as they were.
    struct ColumnValue {
        const char* column;
        std::string value;
    };
    // Some columns of one row. In the key/value table (config_settings) each column is a key,
    // and the row is 0.
    struct RowChange {
        const char* table;
        int id;
        std::vector<ColumnValue> values;
        const char* note = nullptr;  // a debug line logged before the row is written
        bool logSql = false;         // logs the statement with its values
    };
    // `what` names the store in its failure's log line ("store", "restore").
    bool storeRows(const std::vector<RowChange>& rows, const char* what = "store");
    // The change of some fields of one row, as the record holds them.
    template <class Record>
    static RowChange fieldsChange(const Record& record,
                                  const std::vector<const SettingField<Record>*>& fields, int row);

    int updateTableValue(const std::string& table, const std::string& column, int value);
    // One field of one row, its table and column those of the record's field.
    template <class Record>
    bool updateField(std::string Record::*member, int row, const std::string& value) {
        return storeField(recordTable<Record>(), recordTable<Record>().find(member), row, value);
    }
    template <class Record>
    bool updateField(std::vector<std::string> Record::*list, size_t entry, int row,
                     const std::string& value) {
        return storeField(recordTable<Record>(), recordTable<Record>().find(list, entry), row,
                          value);
    }
    // Several fields of one row, as the record holds them, in one statement.
    template <class Record>
    bool updateFields(const Record& record, const std::vector<const SettingField<Record>*>& fields,
                      int row) {
        const RowChange change = fieldsChange(record, fields, row);
        return !change.values.empty() && storeRows({change});
    }
    // The key/value settings are read from the database once and then kept: a stored change
    // (storeRows) replaces the kept value.
    bool getConfigValue(const std::string& key, std::string& value);
    bool insertConfigValue(const std::string& key, const std::string& value);
    int readUserSetting(UserRecord& user);
    bool updateUserSetting(const UserRecord& user);
    // Closes the database and empties the user-data partition: 0, or 1 when something stayed.
    int clearUserData();

    // Schema and default rows (sqlite3base_schema.cpp).
    int create_tables();
    int createTable(const std::string& name, const std::vector<std::string>& columnNames,
                    const std::vector<std::string>& columnTypes);
    void createConfigSettingsTable();
    int create_version_table();
    int get_database_version();
    bool isTableEmpty(const std::string& name);
    int insertTableRow(const std::string& name, const std::vector<std::string>& values, int count);
    // Gives every table the rows of a new device that it lacks, with their defaults (logged);
    // rows beyond them stay as they are.
    int init_tables();
    int init_systemsettting(SystemSetting system, NetworkInfo network);
    // Adds the missing keys of config_settings and reads broadcast_enable and clip_hold_time.
    int init_configs(ConfigSetting& config);

    // Upgrades of older schemas (sqlite3base_upgrade.cpp).
    std::vector<std::string> getTableColumns(const std::string& table);
    int upgradeInputSettingTable();
    int upgradeSystemSettingTable();
    int upgradeTelnetSettingTable();
    // Adds those of the table's presence-tested columns that it lacks.
    void addMissingColumns(const std::string& table);
    // Adds every column of the current schema that the table lacks. Its existing rows take the
    // column's upgrade default, or else the value of the default row with their id.
    void completeTable(const std::string& table,
                       const std::function<std::vector<std::vector<std::string>>()>& defaults);

    // Loaders into settings records (sqlite3base_loaders.cpp). Columns are matched by name.
    // The row of id offset + k fills record k; a record whose row is missing keeps its values.
    // The table name must be that of the records' table.
    template <class T>
    int readDataFromTable(const std::string& table, std::vector<T>& records, int limit, int offset);
    int readSystemAndInputTables(SystemSetting& system, NetworkInfo& network,
                                 std::vector<InputSetting>& inputs,
                                 std::vector<MixerSetting>& mixers,
                                 std::vector<DuckingSetting>& duckings);
    int readDspOadjTable(std::vector<OutputSetting>& outputs);
    int readSshTable(SshSetting& ssh);
    int readTelnetTable(TelnetSetting& telnet);
    int readSerialPortTable(SerialPortSetting& serialPort);
    int readStandbyTable(StandbySetting& standby);
    int readStandbyApiTable(StandbyApiSetting& standbyApi);
    int readOtherOutputTable(std::vector<OtherOutputSetting>& otherOutputs);

    // Restore of a configuration's sections (sqlite3base_restore.cpp). Each checks its whole
    // section against the rules of its fields and adds the rows that store the columns the
    // restore stores to `rows`: 0 when the section is taken, -1 when it is refused (nothing
    // added). The caller stores the rows of every section it takes in one transaction
    // (storeRows), then copies the sections into the records it holds.
    int restoreSystemTable(const SystemSetting& devInfo, std::vector<RowChange>& rows);
    int restoreStandbyTable(const StandbySetting& standbyInfo, std::vector<RowChange>& rows);
    // Entries beyond the table's rows are skipped.
    int restoreInputTable(const std::vector<InputSetting>& inputInfo, std::vector<RowChange>& rows);
    // One entry per row.
    int restoreOtherOutputTable(const std::vector<OtherOutputSetting>& otherOutputInfo,
                                std::vector<RowChange>& rows);
    // One entry per mixer output, each with six gains and six mutes.
    int restoreMixerTable(const std::vector<MixerSetting>& mixerInfo, std::vector<RowChange>& rows);
    // Entries beyond the table's rows are skipped; each restored one has five EQ bands.
    int restoreDspOadjTable(const std::vector<OutputSetting>& outputInfo,
                            std::vector<RowChange>& rows);
    int restoreDuckingTable(const std::vector<DuckingSetting>& duckingInfo,
                            std::vector<RowChange>& rows);
    // The service switch and port; the stored user name and password stay.
    int restoreSshTable(const SshSetting& sshInfo, std::vector<RowChange>& rows);
    // The service switch, port and login switch; user name, password and timeout stay.
    int restoreTelnetTable(const TelnetSetting& telnetInfo, std::vector<RowChange>& rows);
    // The serial settings but the flow control.
    int restoreSerialPortTable(const SerialPortSetting& serialPortInfo,
                               std::vector<RowChange>& rows);

    // The rows of one query, every value as text (a null as the empty string), each with its
    // place: its id counted from the first id asked for.
    struct StoredRows {
        std::vector<std::string> columns;
        std::vector<std::vector<std::string>> values;
        std::vector<size_t> places;
    };

private:
    template <class Record>
    bool storeField(const RecordTable<Record>& table, const SettingField<Record>* field, int row,
                    const std::string& value) {
        if (!field) {
            LOG_ERROR("%s: no such setting", table.name);
            return false;
        }
        return storeRows({{table.name, row, {{field->column, value}}}});
    }
    // Writes one row's change with kept statements: false when it was not written, with where
    // ("row 3", or a key) and why (lastError_).
    bool writeRowLocked(const RowChange& row, std::string& where);
    bool writeKeysLocked(const RowChange& row, std::string& where);
    // The statement of that SQL text, prepared once and kept while the connection is open.
    Sqlite3Statement* keptStatement(const std::string& sql);
    // The statement that sets the columns of one row, and its values bound to it: false when a
    // value cannot be bound.
    static std::string updateSql(const char* table, const std::vector<ColumnValue>& values);
    static bool bindUpdate(Sqlite3Statement& update, const std::vector<ColumnValue>& values,
                           int row);

    int openLocked(const std::string& path, int failureLevel);
    int execLocked(const std::string& sql);
    // Appends count copies of the row, ids going on from firstId; false when an insert failed.
    bool insertLocked(const std::string& name, const std::vector<std::string>& values, int firstId,
                      int count);
    // The ids among 0..rows-1 that no row of the table has.
    std::vector<int> missingRowsLocked(const std::string& name, int rows);
    // Inserts the rows 0..rows-1 that the table lacks, each as row(id) gives it, in one
    // transaction.
    void completeRows(const std::string& name, int rows,
                      const std::function<std::vector<std::string>(int id)>& row);
    StoredRows fetchRows(const std::string& table, int limit, int offset);
    template <class T>
    int readFirstRow(const std::string& table, T& target);

    mutable std::mutex mutex_;  // the database lock
    sqlite3* db_ = nullptr;
    // The update statements prepared so far on db_ (a few dozen: one per set of columns).
    std::map<std::string, std::unique_ptr<Sqlite3Statement>> kept_;
    // The key/value settings read or stored so far on db_.
    std::map<std::string, std::string> configValues_;
    std::string lastError_;
    int lastResult_ = SQLITE_OK;
};

template <class Record>
Sqlite3Base::RowChange Sqlite3Base::fieldsChange(
    const Record& record, const std::vector<const SettingField<Record>*>& fields, int row) {
    RowChange change{recordTable<Record>().name, row, {}};
    for (const SettingField<Record>* field : fields) {
        if (!field) {
            LOG_ERROR("%s: no such setting", recordTable<Record>().name);
            return {recordTable<Record>().name, row, {}};
        }
        change.values.push_back({field->column, field->access.get(record)});
    }
    return change;
}
