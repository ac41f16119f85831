/*
 * Fills the guarded records with a new device's values or with what the settings database holds.
 * Loading leaves the network record alone, so here only the defaults write to it.
 */
#include "control/networksettings.h"

#include "control/guardedload.h"
#include "foundation/settingtables.h"
#include "foundation/sqlite3base.h"

void NetworkSettings::setDefaults() {
    network.write([](NetworkInfo& info) { info.dhcp = "off"; });
    serialPort.set(recordTable<SerialPortSetting>().defaultRecord(0));
}

void NetworkSettings::load() {
    Sqlite3Base& db = Sqlite3Base::GetInstance();
    loadGuarded(config, [&db](ConfigSetting& stored) { db.init_configs(stored); });
    loadGuarded(serialPort, [&db](SerialPortSetting& stored) { db.readSerialPortTable(stored); });
}
