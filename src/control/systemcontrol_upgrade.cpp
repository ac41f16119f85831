#include "control/systemcontrol.h"

#include "foundation/settingsschema.h"
#include "foundation/sqlite3base.h"

void UpgradeDatabaseSchema(const SystemSetting& system, const NetworkInfo& network) {
    Sqlite3Base& db = Sqlite3Base::GetInstance();
    db.upgradeInputSettingTable();
    db.upgradeSystemSettingTable();
    db.upgradeTelnetSettingTable();

    // Whatever the version record says (1 to 7, none, empty, newer), every column the program
    // reads and writes exists afterwards; those of versions 1 to 7 take their upgrade defaults.
    for (const auto& table : settingsTables()) {
        const std::string name = table.name;
        db.completeTable(name,
                         [&system, &network, &name]() -> std::vector<std::vector<std::string>> {
                             if (name != "systemsetting")
                                 return defaultRows(name);
                             return {systemSettingRow(system, network)};
                         });
    }

    const int version = db.get_database_version();
    if (version >= 1 && version < kSchemaVersion)
        db.updateTableValue("version_info", "version", kSchemaVersion);
}
