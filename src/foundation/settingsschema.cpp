/*
 * Turns the typed record tables into one list of TableSchema that can be walked without knowing
 * the record types, and answers lookups and default rows from it. The list is built on first use
 * and kept for the rest of the run, so the references and pointers handed out stay valid.
 */
#include "foundation/settingsschema.h"

#include "foundation/settingtables.h"

namespace {

// One plain function per record type, so that TableSchema, which is no template, can hold its
// address.
template <class Record>
std::vector<std::string> defaultRowOf(int row) {
    return recordTable<Record>().defaultRow(row);
}

template <class Record>
TableSchema schemaOf(const RecordTable<Record>& table) {
    TableSchema schema{table.name, table.rows, {}, &defaultRowOf<Record>};
    for (const auto& field : table.fields) {
        // Presence gives created false and presenceTested true, Tested gives both true, and
        // InSchema and Later give created alone.
        schema.columns.push_back(
            {field.column, field.type, field.upgrade != Upgrade::Presence,
             field.upgrade == Upgrade::Presence || field.upgrade == Upgrade::Tested,
             field.addedDefault});
    }
    return schema;
}

std::vector<TableSchema> makeTables() {
    std::vector<TableSchema> tables;
    forEachRecordTable([&tables](const auto& table) { tables.push_back(schemaOf(table)); });
    for (TableSchema& table : tables) {
        // The std::string makes this a comparison of texts; two char pointers would compare
        // addresses.
        if (std::string(table.name) == recordTable<SystemSetting>().name)
            table.defaultRow = nullptr;
    }
    return tables;
}

}  // namespace

const std::vector<TableSchema>& settingsTables() {
    static const std::vector<TableSchema> tables = makeTables();
    return tables;
}

const TableSchema* findSettingsTable(const std::string& name) {
    for (const auto& table : settingsTables()) {
        if (name == table.name)
            return &table;
    }
    return nullptr;
}

std::vector<std::vector<std::string>> defaultRows(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    const TableSchema* schema = findSettingsTable(table);
    if (!schema || !schema->defaultRow)
        return rows;
    for (int row = 0; row < schema->rows; ++row)
        rows.push_back(schema->defaultRow(row));
    return rows;
}

std::vector<std::string> systemSettingRow(const SystemSetting& system, const NetworkInfo& network) {
    SystemSetting row = system;
    row.macaddress = network.macAddress;
    return recordTable<SystemSetting>().row(row);
}
