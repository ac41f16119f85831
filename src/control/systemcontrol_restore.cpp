#include "control/systemcontrol.h"

#include <mutex>

#include "foundation/settingtables.h"
#include "foundation/sqlite3base.h"

// The database checks and stores a section first; the records take it only once that has
// succeeded, and only the fields the restore gives them (foundation/settingtables.h).

template <class Record>
int SystemControl::restoreInto(int stored, const Record& section, Guarded<Record>& record) {
    if (stored == 0)
        record.write([&](Record& held) { recordTable<Record>().copyRestored(section, held); });
    return stored;
}

int SystemControl::RestoreSection(const SystemSetting& section) {
    return restoreInto(Sqlite3Base::GetInstance().restoreSystemTable(section), section,
                       systemSettings.record());
}

int SystemControl::RestoreSection(const StandbySetting& section) {
    return restoreInto(Sqlite3Base::GetInstance().restoreStandbyTable(section), section,
                       standbyPolicy.standby());
}

int SystemControl::RestoreSection(const std::vector<InputSetting>& section) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    const int stored = Sqlite3Base::GetInstance().restoreInputTable(section);
    if (stored == 0)
        inputSettings.restore(section);
    return stored;
}

int SystemControl::RestoreSection(const std::vector<OtherOutputSetting>& section) {
    const int stored = Sqlite3Base::GetInstance().restoreOtherOutputTable(section);
    if (stored == 0)
        outputSettings.takeRestored(section);
    return stored;
}

int SystemControl::RestoreSection(const std::vector<MixerSetting>& section) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    const int stored = Sqlite3Base::GetInstance().restoreMixerTable(section);
    if (stored == 0)
        mixer.takeRestored(section);
    return stored;
}

int SystemControl::RestoreSection(const std::vector<OutputSetting>& section) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    const int stored = Sqlite3Base::GetInstance().restoreDspOadjTable(section);
    if (stored == 0)
        outputSettings.takeRestored(section);
    return stored;
}

int SystemControl::RestoreSection(const std::vector<DuckingSetting>& section) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    const int stored = Sqlite3Base::GetInstance().restoreDuckingTable(section);
    if (stored == 0)
        duckingSettings.takeRestored(section);
    return stored;
}

int SystemControl::RestoreSection(const SshSetting& section) {
    return restoreInto(Sqlite3Base::GetInstance().restoreSshTable(section), section, accounts.ssh);
}

int SystemControl::RestoreSection(const TelnetSetting& section) {
    return restoreInto(Sqlite3Base::GetInstance().restoreTelnetTable(section), section,
                       accounts.telnet);
}

int SystemControl::RestoreSection(const SerialPortSetting& section) {
    const int stored = restoreInto(Sqlite3Base::GetInstance().restoreSerialPortTable(section),
                                   section, networkSettings.serialPort);
    if (stored == 0)
        ApplySerialPortSettings();
    return stored;
}
