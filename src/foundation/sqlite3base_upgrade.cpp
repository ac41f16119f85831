#include "foundation/sqlite3base.h"

#include <algorithm>

#include "foundation/logging.h"
#include "foundation/sqlite3statement.h"

namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The form of the older schemas' additions: a TEXT column whose default every row takes.
std::string addition(const std::string& table, const std::string& column, const char* value) {
    return "ALTER TABLE " + table + " ADD COLUMN " + column + " TEXT DEFAULT \"" + value + "\";";
}

}  // namespace

std::vector<std::string> Sqlite3Base::getTableColumns(const std::string& table) {
    std::vector<std::string> names;
    std::lock_guard<std::mutex> lock(mutex_);
    Sqlite3Statement query(db_, "PRAGMA table_info(" + table + ");");
    if (!query.ok())
        return names;
    while (query.step() == SQLITE_ROW)
        names.push_back(query.columnText(1));
    return names;
}

int Sqlite3Base::upgradeInputSettingTable() {
    addMissingColumns(recordTable<InputSetting>().name);
    return 0;
}

int Sqlite3Base::upgradeSystemSettingTable() {
    addMissingColumns(recordTable<SystemSetting>().name);
    return 0;
}

int Sqlite3Base::upgradeTelnetSettingTable() {
    addMissingColumns(recordTable<TelnetSetting>().name);
    return 0;
}

void Sqlite3Base::addMissingColumns(const std::string& table) {
    const TableSchema* schema = findSettingsTable(table);
    if (!schema)
        return;
    const std::vector<std::string> columns = getTableColumns(table);
    for (const auto& column : schema->columns) {
        // SQLite's ADD COLUMN has no "if not exists" form and fails on a name already there, hence
        // the test first.
        if (column.presenceTested && !contains(columns, column.name))
            runsqlcmd(addition(table, column.name, column.addedDefault));
    }
}

// defaults is a callback because its rows are needed just for columns without a fixed default. It
// is called when the first of these turns up, and the rows are reused for the next ones.
void Sqlite3Base::completeTable(
    const std::string& table,
    const std::function<std::vector<std::vector<std::string>>()>& defaults) {
    const TableSchema* schema = findSettingsTable(table);
    const std::vector<std::string> columns = getTableColumns(table);
    if (!schema || columns.empty())
        return;
    std::vector<std::vector<std::string>> rows;
    for (size_t index = 0; index < schema->columns.size(); ++index) {
        const char* name = schema->columns[index].name;
        if (contains(columns, name))
            continue;
        LOG_INFO("%s lacks the column %s: added", table.c_str(), name);
        // A fixed default lets SQLite supply the value for rows already stored. Null means that
        // the value may differ by row, which takes the updates below.
        if (const char* value = schema->columns[index].addedDefault) {
            runsqlcmd(addition(table, name, value));
            continue;
        }
        runsqlcmd("ALTER TABLE " + table + " ADD COLUMN " + name + " TEXT;");
        if (rows.empty())
            rows = defaults();
        std::lock_guard<std::mutex> lock(mutex_);
        // The position in rows is the row's id, and index is the column's position in the schema,
        // which does not count id. The third schema column of row 1 takes rows[1][2].
        for (size_t id = 0; id < rows.size(); ++id) {
            Sqlite3Statement update(db_, "UPDATE " + table + " SET " + name + " = ? WHERE id = ?;");
            if (update.ok() && index < rows[id].size() &&
                update.bindText(1, rows[id][index]) == SQLITE_OK &&
                update.bindInt(2, static_cast<int>(id)) == SQLITE_OK)
                update.step();
        }
    }
}
