#include "control/systemcontrol.h"

#include "foundation/settingsschema.h"
#include "foundation/sqlite3base.h"

void UpgradeDatabaseSchema() {
    Sqlite3Base& db = Sqlite3Base::GetInstance();
    db.upgradeInputSettingTable();
    db.upgradeSystemSettingTable();
    db.upgradeTelnetSettingTable();

    // Whatever the version record says (1 to 7, none, empty, newer), every column the program
    // reads and writes exists afterwards; those of versions 1 to 7 take their upgrade defaults.
    SystemControl& hub = SystemControl::getInstance();
    for (const auto& table : settingsTables()) {
        const std::string name = table.name;
        db.completeTable(name, [&hub, &name]() -> std::vector<std::vector<std::string>> {
            if (name != "systemsetting")
                return defaultRows(name);
            return {systemSettingRow(hub.GetSystemSetting(), hub.GetNetworkInfo())};
        });
    }

    const int version = db.get_database_version();
    if (version >= 1 && version < kSchemaVersion)
        db.updateTableValue("version_info", "version", kSchemaVersion);
}
