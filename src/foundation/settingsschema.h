#pragma once

#include <string>
#include <vector>

#include "control/settingrecords.h"
#include "foundation/networkinfo.h"

// The tables of the settings database as data: their columns in order, the rows a new table
// gets, and the columns that databases of older schemas lack.

inline constexpr int kSchemaVersion = 8;

struct ColumnSchema {
    const char* name;
    const char* type;
    // False for the columns that the creating statement leaves out and the upgrade appends.
    bool created = true;
};

// Every table has a first column "id int" before these columns.
struct TableSchema {
    const char* name;
    std::vector<ColumnSchema> columns;
};

// The thirteen tables of the settings records, in the order of creation.
const std::vector<TableSchema>& settingsTables();
const TableSchema* findSettingsTable(const std::string& name);

// A column added to an existing table, and the text its rows take.
struct ColumnAddition {
    const char* table;
    const char* column;
    const char* value;
};

// Added to every database that lacks them, in this order.
const std::vector<ColumnAddition>& presenceColumns();
// Lacked by databases of versions 1 to 7.
const std::vector<ColumnAddition>& versionBoundColumns();
// The text an added column takes when one of the two lists above names it, else null.
const char* additionDefault(const std::string& table, const std::string& column);

// The default rows of a table (values after id, row k gets id k); none for systemsetting.
// The password columns hold the crypt text of the factory password.
std::vector<std::vector<std::string>> defaultRows(const std::string& table);

// The default systemsetting row (values after id) from the hub's defaults.
std::vector<std::string> systemSettingRow(const SystemSetting& system, const NetworkInfo& network);
