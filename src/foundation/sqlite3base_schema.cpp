/*
 * Sets up the database at start: creates the tables that are not there, notes the schema version
 * and adds default rows and config keys that are absent, leaving stored ones as they are. Tables
 * have to exist, with their full set of columns, before the init functions put rows into them. The
 * work is driven by the schema list from settingsTables(), and the row defaults pass through
 * completeRows, which inserts a table's absent rows in one transaction. The connection and the
 * last error are shared under mutex_, which is not recursive: insertLocked and missingRowsLocked
 * expect it held, while the functions that take it themselves must be called without it.
 */
#include "foundation/sqlite3base.h"

#include <functional>
#include <string>
#include <vector>

#include "foundation/configkeys.h"
#include "foundation/logging.h"
#include "foundation/sqlite3statement.h"
#include "foundation/textnumber.h"

namespace {

// The key column has no UNIQUE constraint, so the table would accept a key twice. init_configs
// asks for a key before it inserts it.
constexpr const char* kConfigSettingsTable =
    "CREATE TABLE IF NOT EXISTS config_settings (id INTEGER PRIMARY KEY AUTOINCREMENT,key TEXT "
    "NOT NULL,value TEXT NOT NULL);";
constexpr const char* kVersionTable =
    "create table if not exists version_info(version int not null);";

// Tables that no part of the program reads; kept so that the file keeps its shape.
struct FurtherTable {
    const char* sql;
    // A printf format that receives the SQLite error text, so a new entry needs exactly one %s.
    const char* failure;
};
const FurtherTable kFurtherTables[] = {
    {"create table if not exists dspitemInfo(id int, dsp_preset_item text, low_tilt_enable text, "
     "low_tilt_freq text, low_tilt_filter text, high_tilt_enable text, high_tilt_freq text, "
     "high_tilt_filter text, low_pass_enable text, low_pass_freq text, low_pass_filter text, "
     "high_pass_enable text, high_pass_freq text, high_pass_filter text, delay_sec text, "
     "delay_feet text, delay_meters text, limiter_level text);",
     "create table dspitemInfo:%s"},
    {"create table if not exists outputsetting(id int, output_name text, sleep_mode text, "
     "output_source1 text, output_source2 text, output_source2_mode text, bridge_mode text, "
     "stereo_or_mono text, dsp_preset text, output_group text, output_mute text, output_volume "
     "text, turnon_volume text, max_volume text, gain_offset text);",
     "create table outputsetting: %s"},
    {"create table if not exists eqsetting(id int, test_enable text, test_signal text, "
     "test_volume text);",
     "create table eqsetting:%s"},
    {"create table if not exists eqitemInfo(dsp_index text, uuid text, eq_enable text, eq_freq "
     "text, eq_qratio text, eq_gain text);",
     "create table eqitemInfo:%s"},
};

// The one table whose default row the hub's defaults give (init_systemsettting).
constexpr const char* kSystemTable = "systemsetting";

}  // namespace

// Gives -2 when no database is open and 0 otherwise. A table that cannot be created is logged and
// the remaining ones are still tried.
int Sqlite3Base::create_tables() {
    {
        // Held for this test alone, since the functions called next lock mutex_ themselves and
        // would deadlock under it.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!db_)
            return -2;
    }
    // -1 means that the version table is absent, as in a new file. An older number passes both
    // branches and stays as stored; this function changes no version that is already there.
    const int version = get_database_version();
    if (version == -1)
        create_version_table();
    else if (version > kSchemaVersion)
        LOG_INFO("database version %d is newer than %d: its version is kept", version,
                 kSchemaVersion);

    // The schema's column list does not contain id, so it is put in front here. Both vectors grow
    // together and stay equally long, as createTable demands.
    for (const auto& table : settingsTables()) {
        std::vector<std::string> names{"id"};
        std::vector<std::string> types{"int"};
        for (const auto& column : table.columns) {
            // A column not marked as created is left out of a new table, yet insertLocked names
            // every schema column. It must therefore be added, as completeTable does, before
            // default rows can go in.
            if (column.created) {
                names.emplace_back(column.name);
                types.emplace_back(column.type);
            }
        }
        createTable(table.name, names, types);
    }
    createConfigSettingsTable();

    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& table : kFurtherTables) {
        if (execLocked(table.sql) != SQLITE_OK)
            LOG_INFO(table.failure, lastError_.c_str());
    }
    return 0;
}

// Builds the statement from paired names and types: table t with id, volume and int, text gives
// "CREATE TABLE IF NOT EXISTS t (id int,volume text);". Identifiers cannot be bound as parameters,
// so the names have to be fixed ones from the schema. A table that exists keeps its columns, even
// if the list has grown.
int Sqlite3Base::createTable(const std::string& name, const std::vector<std::string>& columnNames,
                             const std::vector<std::string>& columnTypes) {
    if (columnNames.size() != columnTypes.size()) {
        LOG_ERROR("ERROR: table%s columnNames and columnTypes have different length", name.c_str());
        return 0;
    }
    std::string sql = "CREATE TABLE IF NOT EXISTS " + name + " (";
    for (size_t i = 0; i < columnNames.size(); ++i) {
        if (i > 0)
            sql += ",";
        sql += columnNames[i] + " " + columnTypes[i];
    }
    sql += ");";

    std::lock_guard<std::mutex> lock(mutex_);
    if (execLocked(sql) != SQLITE_OK)
        LOG_ERROR("CREATE TABLE %s: %s", name.c_str(), lastError_.c_str());
    return lastResult_;
}

void Sqlite3Base::createConfigSettingsTable() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (execLocked(kConfigSettingsTable) != SQLITE_OK)
        LOG_ERROR("Failed to create config_settings table: %s\n", lastError_.c_str());
}

// Called by create_tables when the version table is absent, so that the insert yields the table's
// single row. A call on a filled table would add a second one.
int Sqlite3Base::create_version_table() {
    LOG_INFO("create version table");
    std::lock_guard<std::mutex> lock(mutex_);
    if (execLocked(kVersionTable) != SQLITE_OK) {
        LOG_INFO("create_version_table: %s", lastError_.c_str());
        return -1;
    }
    Sqlite3Statement insert(db_, "insert into version_info(version) values(?);");
    if (insert.ok() && insert.bindInt(1, kSchemaVersion) == SQLITE_OK)
        insert.step();
    return 0;
}

// Separates an absent table, -1, from an unknown version, 0. The text starts as "0", so a version
// table without a row, or one that cannot be read, gives 0.
int Sqlite3Base::get_database_version() {
    std::string text = "0";
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Sqlite3Statement count(
            db_,
            "select count(*) from sqlite_master where type='table' and name = 'version_info';");
        // A failed count is not taken for an absent table: the function goes on to the second
        // query and does not return -1, so create_tables does not try to create the version table
        // on the strength of a read error.
        if (!count.ok()) {
            LOG_ERROR("get_database_version error");
        } else if (count.step() == SQLITE_ROW && count.columnText(0) == "0") {
            LOG_ERROR("get_database_version: table not exist");
            return -1;
        }
        Sqlite3Statement query(db_, "select version from version_info");
        if (query.ok() && query.step() == SQLITE_ROW)
            text = query.columnText(0);
    }
    int version = 0;
    if (!parseLeadingInt(text, version)) {
        LOG_DEBUG("stored database version \"%s\" is no number, taken as 0", text.c_str());
        return 0;
    }
    return version;
}

bool Sqlite3Base::isTableEmpty(const std::string& name) {
    return !queryHasRows("SELECT * FROM " + name + ";");
}

// Appends count copies of one row, with ids that continue from the present number of rows: three
// rows and a count of 2 give ids 3 and 4. This presumes ids that run from 0 without gaps;
// completeRows is the function for filling gaps.
int Sqlite3Base::insertTableRow(const std::string& name, const std::vector<std::string>& values,
                                int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    int rows = 0;
    Sqlite3Statement counter(db_, "SELECT count(*) FROM " + name + ";");
    if (counter.ok() && counter.step() == SQLITE_ROW)
        parseLeadingInt(counter.columnText(0), rows);
    insertLocked(name, values, rows, count);
    return 0;
}

// Needs mutex_ held. Stops at the first failure, and rows inserted before it remain unless the
// caller has opened a transaction, as completeRows does.
bool Sqlite3Base::insertLocked(const std::string& name, const std::vector<std::string>& values,
                               int firstId, int count) {
    if (count <= 0)
        return true;
    // Named columns: a table that an upgrade extended holds its columns in another order.
    std::string columns;
    if (const TableSchema* table = findSettingsTable(name)) {
        columns = " (id";
        for (const auto& column : table->columns)
            columns += std::string(",") + column.name;
        columns += ")";
    }
    // One placeholder for the id plus one per value: three values give (?,?,?,?). Their number
    // must match the column list. A table outside the schema gets no column list, so its values
    // have to follow the stored order, id first.
    std::string sql = "INSERT INTO " + name + columns + " VALUES (?";
    for (size_t i = 0; i < values.size(); ++i)
        sql += ",?";
    sql += ");";

    LOG_DEBUG("%s", sql.c_str());
    for (int k = 0; k < count; ++k) {
        Sqlite3Statement insert(db_, sql);
        // Parameters count from 1 and the first is the id, so values[0] goes to parameter 2.
        bool bound = insert.ok() && insert.bindInt(1, firstId + k) == SQLITE_OK;
        for (size_t i = 0; bound && i < values.size(); ++i)
            bound = insert.bindText(static_cast<int>(i) + 2, values[i]) == SQLITE_OK;
        if (!bound || insert.step() != SQLITE_DONE) {
            LOG_DEBUG("Error inserting row into table %s: %s", name.c_str(),
                      db_ ? sqlite3_errmsg(db_) : "no database");
            return false;
        }
    }
    return true;
}

// Lists the ids from 0 to rows - 1 that the table lacks, in ascending order: with rows = 4 and ids
// 0 and 2 stored, the result is 1 and 3. rows must not be negative, as it becomes the size of the
// vector.
std::vector<int> Sqlite3Base::missingRowsLocked(const std::string& name, int rows) {
    std::vector<bool> present(static_cast<size_t>(rows), false);
    Sqlite3Statement query(db_, "SELECT DISTINCT id FROM " + name + " WHERE id >= 0 AND id < ?;");
    if (query.ok() && query.bindInt(1, rows) == SQLITE_OK) {
        while (query.step() == SQLITE_ROW) {
            int id = -1;
            // The range is tested again after parsing because the number is used as an index. Text
            // that is no whole number marks no row.
            if (parseWholeInt(query.columnText(0), id) && id >= 0 && id < rows)
                present[static_cast<size_t>(id)] = true;
        }
    }
    std::vector<int> missing;
    for (int id = 0; id < rows; ++id) {
        if (!present[static_cast<size_t>(id)])
            missing.push_back(id);
    }
    return missing;
}

// Adds absent rows and leaves present ones alone, so settings the user changed survive each start.
// The row callback runs while mutex_ is held and must not call a function that locks it.
void Sqlite3Base::completeRows(const std::string& name, int rows,
                               const std::function<std::vector<std::string>(int id)>& row) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::vector<int> missing = missingRowsLocked(name, rows);
    if (missing.empty())
        return;
    // All rows absent is the normal state of a new table and is worth a debug line. A partial gap
    // is reported with its ids, for example "1,3".
    if (static_cast<int>(missing.size()) == rows) {
        LOG_DEBUG("%s", name == "usersetting" ? "init user settings" : ("init " + name).c_str());
    } else {
        std::string ids;
        for (const int id : missing)
            ids += (ids.empty() ? "" : ",") + std::to_string(id);
        LOG_INFO("%s lacks row %s: it takes its defaults", name.c_str(), ids.c_str());
    }
    // All of the missing rows or none, so that a start cut short leaves nothing half done.
    if (execLocked("BEGIN;") != SQLITE_OK)
        return;
    bool complete = true;
    for (size_t i = 0; complete && i < missing.size(); ++i)
        complete = insertLocked(name, row(missing[i]), missing[i], 1);
    // After one failed insert the rollback also removes the rows added before it, so a later start
    // finds the same ids absent and can try again.
    execLocked(complete ? "COMMIT;" : "ROLLBACK;");
}

int Sqlite3Base::init_tables() {
    for (const auto& table : settingsTables()) {
        const std::string name = table.name;
        if (name == kSystemTable)
            continue;
        // Needs at least table.rows entries, since at() throws on a shorter list. The lambda may
        // hold it by reference because completeRows uses it before returning.
        const auto rows = defaultRows(name);
        completeRows(name, table.rows,
                     [&rows](int id) { return rows.at(static_cast<size_t>(id)); });
    }
    return 0;
}

int Sqlite3Base::init_systemsettting(SystemSetting system, NetworkInfo network) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!db_) {
            LOG_INFO("database is not open");
            return -2;
        }
    }
    // A single row with id 0, built from the given system and network data. It is discarded when
    // the table already has that row.
    const std::vector<std::string> row = systemSettingRow(system, network);
    completeRows(kSystemTable, 1, [&row](int) { return row; });
    return 0;
}

int Sqlite3Base::init_configs(ConfigSetting& config) {
    // The start reads what the file holds, whatever was kept before.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        configValues_.clear();
    }
    std::string value;
    // Besides adding absent keys, this pass leaves the values it finds in configValues_, so later
    // reads need no query.
    for (const ConfigKey& entry : configKeys()) {
        if (!getConfigValue(entry.key, value))
            insertConfigValue(entry.key, entry.defaultValue);
    }

    // The flag is true when the stored text equals the default exactly or when no value can be
    // read; any other text turns it off.
    const std::string broadcast = configDefault("broadcast_enable");
    config.broadcast_enable = !getConfigValue("broadcast_enable", value) || value == broadcast;

    const std::string clipDefault = configDefault("clip_hold_time");
    // The default goes in first, so clip_hold_time has a value even when the key cannot be read.
    parseLeadingInt(clipDefault, config.clip_hold_time);
    if (getConfigValue("clip_hold_time", value)) {
        if (parseLeadingInt(value, config.clip_hold_time))
            LOG_DEBUG("clip hold time config exist, value: %d", config.clip_hold_time);
        else
            LOG_DEBUG("stored clip_hold_time \"%s\" is no number, %s is used", value.c_str(),
                      clipDefault.c_str());
    }
    return 0;
}
