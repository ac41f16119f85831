#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "control/settingrecords.h"
#include "foundation/networkinfo.h"
#include "foundation/settingsschema.h"

// The settings database "/media/userdata/device.db": the one connection, the schema and its
// upgrades, single values, the loaders into the hub's records and the restore of a saved
// configuration.
//
// Locking. Every operation takes the database lock for its statements and releases it once
// they are finalised and their error text is read. The lock is a leaf: it is never held
// together with the hub's `recordsMutex`. Operations that fill the hub's records read the
// rows into locals under the database lock, then write the records under `recordsMutex`.
//
// Every value reaches SQL as a bound parameter; table and column names are the program's own.
class Sqlite3Base {
public:
    static Sqlite3Base& GetInstance();

    explicit Sqlite3Base(const std::string& path);
    ~Sqlite3Base();
    Sqlite3Base(const Sqlite3Base&) = delete;
    Sqlite3Base& operator=(const Sqlite3Base&) = delete;

    // Connection (sqlite3base.cpp).
    // Opens the path in place of any open connection: 0, or -1 when it cannot be opened.
    int openDatabase(const std::string& path);
    // Runs a statement the program fixes: -2 without a database, else 0 whatever its outcome.
    int runsqlcmd(const std::string& sql);
    bool queryHasRows(const std::string& sql);
    int lastResultCode() const;
    std::string lastErrorText() const;

    // Single values, the user row, EQ and output adjustments (sqlite3base_values.cpp).
    int updateTableValue(const std::string& table, const std::string& column, int value);
    void updateTableRowValue(const std::string& table, const std::string& column,
                             const std::string& value, const std::string& rowId);
    // Several columns of one row in one statement: one commit (and one sync) for a record's
    // save, and all of the columns or none.
    void updateTableRowValues(const std::string& table,
                              const std::vector<std::pair<std::string, std::string>>& values,
                              int rowId);
    bool getConfigValue(const std::string& key, std::string& value);
    bool updateConfigValue(const std::string& key, const std::string& value);
    bool insertConfigValue(const std::string& key, const std::string& value);
    int readUserSetting(UserRecord& user);
    void updateUserSetting(const UserRecord& user);
    int updateEqInfoDbTable(int output, int band, const std::string& column,
                            const std::string& value);
    // Also sets the same field of the hub's output record.
    int updateOadjInfoDbTable(const std::string& output, const std::string& column,
                              const std::string& value);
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
    int init_tables();
    int init_systemsettting(SystemSetting system, NetworkInfo network);
    int init_configs(ConfigSetting& config);

    // Upgrades of older schemas (sqlite3base_upgrade.cpp).
    std::vector<std::string> getTableColumns(const std::string& table);
    int upgradeInputSettingTable();
    int upgradeSystemSettingTable();
    int upgradeTelnetSettingTable();
    // Adds those of the additions for this table that it lacks.
    void addMissingColumns(const std::string& table, const std::vector<ColumnAddition>& additions);
    // Adds every column of the current schema that the table lacks. Its existing rows take the
    // column's upgrade default, or else the value of the default row with their id.
    void completeTable(const std::string& table,
                       const std::function<std::vector<std::vector<std::string>>()>& defaults);

    // Loaders into the hub's records (sqlite3base_loaders.cpp). Columns are matched by name.
    // Row k of the result fills record k; a record whose row is missing keeps its values.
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
    // section first and then writes its rows in one transaction and copies the values into
    // the hub's records: 0 when the section was restored, -1 when it was refused or could not
    // be written, which leaves its rows and records as they were. The input, mixer, output and
    // ducking restores take the hub's `settingsMutex`: call them without it.
    int restoreSystemTable(SystemSetting devInfo);
    int restoreStandbyTable(StandbySetting standbyInfo);
    // Entries beyond the hub's inputs are skipped.
    int restoreInputTable(std::vector<InputSetting> inputInfo);
    // Memory only: the values reach the database when their setters next store them.
    int restoreOtherOutputTable(std::vector<OtherOutputSetting> otherOutputInfo);
    // One entry per mixer output, each with six gains and six mutes.
    int restoreMixerTable(std::vector<MixerSetting> mixerInfo);
    // Entries beyond the hub's outputs are skipped; each restored one has five EQ bands.
    int restoreDspOadjTable(std::vector<OutputSetting> outputInfo);
    int restoreDuckingTable(std::vector<DuckingSetting> duckingInfo);
    // The service switch and port; the user name and password the hub holds stay.
    int restoreSshTable(SshSetting sshInfo);
    // The service switch, port and login switch; user name, password and timeout stay.
    int restoreTelnetTable(TelnetSetting telnetInfo);
    // Also reopens the serial control port with the restored settings.
    int restoreSerialPortTable(SerialPortSetting serialPortInfo);

    // The rows of one query, every value as text (a null as the empty string).
    struct StoredRows {
        std::vector<std::string> columns;
        std::vector<std::vector<std::string>> values;
    };

private:
    struct ColumnValue {
        const char* column;
        std::string value;
    };
    // One row of a restored section.
    struct RowUpdate {
        const char* table;
        int id;
        std::vector<ColumnValue> values;
        const char* note = nullptr;  // a debug line logged before the row is written
        bool logSql = false;         // logs the statement with its values
    };
    // Writes the rows in one transaction: all of them, or none when a statement fails.
    bool writeRows(const std::vector<RowUpdate>& rows);

    int openLocked(const std::string& path, int failureLevel);
    int execLocked(const std::string& sql);
    // Appends count copies of the row, ids going on from the table's row count; false when
    // an insert failed.
    bool insertLocked(const std::string& name, const std::vector<std::string>& values, int count);
    StoredRows fetchRows(const std::string& table, int limit, int offset);
    template <class T>
    int readFirstRow(const std::string& table, T& target);

    mutable std::mutex mutex_;  // the database lock
    sqlite3* db_ = nullptr;
    std::string lastError_;
    int lastResult_ = SQLITE_OK;
};
