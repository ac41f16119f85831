#include "control/systemcontrol.h"

#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/settingtables.h"
#include "foundation/sqlite3base.h"

// The database checks a section and gives the rows that store it; the records take it only once
// those of every section are stored, and only the fields the restore gives them
// (foundation/settingtables.h).

namespace {

using Rows = std::vector<Sqlite3Base::RowChange>;

template <class Section>
using RestoreOf = int (Sqlite3Base::*)(const Section&, Rows&);

// The records take a section: a guarded value as it holds it, a part of the hub through its own
// addRestored.
template <class Section>
void take(StoredChange& change, Rows rows, Guarded<Section>& records, const Section& section) {
    change.restore(std::move(rows), records, section);
}
template <class Part, class Section>
void take(StoredChange& change, Rows rows, Part& part, const Section& section) {
    part.addRestored(change, std::move(rows), section);
}

// A section, when the database's checks take it, into the change: false when refused.
template <class Section, class Records>
bool addSection(StoredChange& change, RestoreOf<Section> restore, const Section& section,
                Records& records) {
    Rows rows;
    if ((Sqlite3Base::GetInstance().*restore)(section, rows) != 0)
        return false;
    take(change, std::move(rows), records, section);
    return true;
}

}  // namespace

bool SystemControl::addRestored(StoredChange& change, const SystemSetting& section) {
    return addSection(change, &Sqlite3Base::restoreSystemTable, section, systemSettings.record());
}

bool SystemControl::addRestored(StoredChange& change, const StandbySetting& section) {
    return addSection(change, &Sqlite3Base::restoreStandbyTable, section, standbyPolicy.standby());
}

bool SystemControl::addRestored(StoredChange& change, const std::vector<InputSetting>& section) {
    return addSection(change, &Sqlite3Base::restoreInputTable, section, inputSettings.records());
}

bool SystemControl::addRestored(StoredChange& change,
                                const std::vector<OtherOutputSetting>& section) {
    return addSection(change, &Sqlite3Base::restoreOtherOutputTable, section,
                      outputSettings.otherOutputs);
}

bool SystemControl::addRestored(StoredChange& change, const std::vector<MixerSetting>& section) {
    return addSection(change, &Sqlite3Base::restoreMixerTable, section, mixer);
}

bool SystemControl::addRestored(StoredChange& change, const std::vector<OutputSetting>& section) {
    return addSection(change, &Sqlite3Base::restoreDspOadjTable, section, outputSettings);
}

bool SystemControl::addRestored(StoredChange& change, const std::vector<DuckingSetting>& section) {
    return addSection(change, &Sqlite3Base::restoreDuckingTable, section, duckingSettings);
}

bool SystemControl::addRestored(StoredChange& change, const SshSetting& section) {
    return addSection(change, &Sqlite3Base::restoreSshTable, section, accounts.ssh);
}

bool SystemControl::addRestored(StoredChange& change, const TelnetSetting& section) {
    return addSection(change, &Sqlite3Base::restoreTelnetTable, section, accounts.telnet);
}

bool SystemControl::addRestored(StoredChange& change, const SerialPortSetting& section) {
    return addSection(change, &Sqlite3Base::restoreSerialPortTable, section,
                      networkSettings.serialPort);
}

bool SystemControl::commitRestored(StoredChange& change, bool serialPort) {
    {
        // The policy's and the audio records' setters wait for the restore, in their order.
        std::lock_guard<std::mutex> policy(policyMutex);
        std::lock_guard<std::mutex> settings(settingsMutex);
        if (!change.commit())
            return false;
    }
    if (serialPort)
        ApplySerialPortSettings();
    return true;
}

SystemControl::RestoreResult SystemControl::RestoreConfiguration(const ConfigSnapshot& snapshot,
                                                                 bool whole) {
    StoredChange change("restore");
    // Every section is offered, in this order, also one the file lacks: its restore refuses or
    // empties it.
    const bool taken[] = {
        addRestored(change, snapshot.devInfo),     addRestored(change, snapshot.standbyInfo),
        addRestored(change, snapshot.inputInfo),   addRestored(change, snapshot.otherOutputInfo),
        addRestored(change, snapshot.mixerInfo),   addRestored(change, snapshot.outputInfo),
        addRestored(change, snapshot.duckingInfo), addRestored(change, snapshot.sshInfo),
        addRestored(change, snapshot.telnetInfo),  addRestored(change, snapshot.serialPortInfo),
    };
    const bool serialPort = taken[std::size(taken) - 1];
    bool all = true;
    for (const bool section : taken)
        all = all && section;
    if (whole && !all)
        return RestoreResult::Refused;
    if (!commitRestored(change, serialPort))
        return RestoreResult::NotStored;
    return all ? RestoreResult::Restored : RestoreResult::SomeRefused;
}
