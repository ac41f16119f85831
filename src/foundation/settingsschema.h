#pragma once

#include <string>
#include <vector>

#include "foundation/networkinfo.h"
#include "foundation/settingrecords.h"

// The settings tables as the database sees them, made from the record tables
// (foundation/settingtables.h): their columns in order, the rows a new device gets, and how a
// database of an older schema is completed.

inline constexpr int kSchemaVersion = 8;

struct ColumnSchema {
    const char* name;
    const char* type;
    // False for the columns that the creating statement leaves out and the upgrade appends.
    bool created;
    // Added silently at every start when the table lacks it.
    bool presenceTested;
    // What the rows of a database that lacks the column take; null: their default row's value.
    const char* addedDefault;
};

// Every table has a first column "id int" before these columns.
struct TableSchema {
    const char* name;
    int rows;
    std::vector<ColumnSchema> columns;
    // A new device's row (values after id); null for systemsetting, whose row the hub's
    // defaults give (systemSettingRow).
    std::vector<std::string> (*defaultRow)(int row);
};

// The thirteen tables of the settings records, in the order of creation.
const std::vector<TableSchema>& settingsTables();
const TableSchema* findSettingsTable(const std::string& name);

// The default rows of a table (values after id, row k gets id k); none for systemsetting.
// The password columns hold the crypt text of the factory password.
std::vector<std::vector<std::string>> defaultRows(const std::string& table);

// The default systemsetting row (values after id) from the hub's defaults: the record with the
// interface's MAC address.
std::vector<std::string> systemSettingRow(const SystemSetting& system, const NetworkInfo& network);
