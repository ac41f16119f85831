#include "control/systemcontrol.h"

#include "foundation/settingsschema.h"
#include "foundation/sqlite3base.h"

void UpgradeDatabaseSchema() {
    Sqlite3Base& db = Sqlite3Base::GetInstance();
    db.upgradeInputSettingTable();
    db.upgradeSystemSettingTable();
    db.upgradeTelnetSettingTable();

    const int version = db.get_database_version();
    const bool older = version >= 1 && version < kSchemaVersion;
    if (older) {
        db.addMissingColumns("inputsetting", versionBoundColumns());
        db.addMissingColumns("systemsetting", versionBoundColumns());
    }

    // Whatever the version record says (none, empty, newer, or a schema that lost columns),
    // every column the program reads and writes exists afterwards.
    SystemControl& hub = SystemControl::getInstance();
    for (const auto& table : settingsTables()) {
        const std::string name = table.name;
        db.completeTable(name, [&hub, &name]() -> std::vector<std::vector<std::string>> {
            if (name != "systemsetting")
                return defaultRows(name);
            const auto row =
                hub.withRecords([&hub]() { return systemSettingRow(hub.system, hub.network); });
            return {row};
        });
    }

    if (older)
        db.updateTableValue("version_info", "version", kSchemaVersion);
}
