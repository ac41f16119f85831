#include "foundation/sqlite3base.h"

#include <algorithm>
#include <string>

#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/sqlite3statement.h"

// A restored section is either taken whole or refused whole: it is checked completely against
// its fields' rules before anything is written, and its rows are written in one transaction.
// The holder of the records copies the section into them only once this has succeeded.

namespace {

template <class T>
size_t tableRows() {
    return static_cast<size_t>(recordTable<T>().rows);
}

template <class T>
bool allRestorable(const std::vector<T>& records, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        if (!recordTable<T>().restorable(records[k]))
            return false;
    }
    return true;
}

}  // namespace

template <class Record>
Sqlite3Base::RowChange Sqlite3Base::restoredRow(const Record& record, int id) {
    const RecordTable<Record>& table = recordTable<Record>();
    RowChange row{table.name, id, {}};
    for (const auto& field : table.fields) {
        if (field.restore == Restore::Stored)
            row.values.push_back({field.column, field.access.get(record)});
    }
    return row;
}

bool Sqlite3Base::restorable(const SystemSetting& devInfo) {
    return recordTable<SystemSetting>().restorable(devInfo);
}

// The standby section has no rule of its own.
bool Sqlite3Base::restorable(const StandbySetting&) {
    return true;
}

// The input section is restored as the file gives it: its fields' rules are the setters'.
bool Sqlite3Base::restorable(const std::vector<InputSetting>&) {
    return true;
}

bool Sqlite3Base::restorable(const std::vector<OtherOutputSetting>& otherOutputInfo) {
    return otherOutputInfo.size() == tableRows<OtherOutputSetting>() &&
           allRestorable(otherOutputInfo, otherOutputInfo.size());
}

bool Sqlite3Base::restorable(const std::vector<MixerSetting>& mixerInfo) {
    if (mixerInfo.size() != tableRows<MixerSetting>())
        return false;
    // Every mixer output is read and applied as six gains and six mutes.
    for (size_t k = 0; k < mixerInfo.size(); ++k) {
        const MixerSetting& mixer = mixerInfo[k];
        if (mixer.gain_in.size() != kMixerInputs || mixer.mute_in.size() != kMixerInputs) {
            LOG_DEBUG("mixer[%zu] has %zu gains and %zu mutes, not %d of each", k,
                      mixer.gain_in.size(), mixer.mute_in.size(), kMixerInputs);
            return false;
        }
    }
    return allRestorable(mixerInfo, mixerInfo.size());
}

bool Sqlite3Base::restorable(const std::vector<OutputSetting>& outputInfo) {
    const size_t count = std::min(outputInfo.size(), tableRows<OutputSetting>());
    // Every output is read and applied as five EQ bands, stored in rows 5 * output + band.
    for (size_t k = 0; k < count; ++k) {
        if (outputInfo[k].bands.size() != kEqBandsPerOutput) {
            LOG_DEBUG("output[%zu] has %zu EQ bands, not %d", k, outputInfo[k].bands.size(),
                      kEqBandsPerOutput);
            return false;
        }
        if (!allRestorable(outputInfo[k].bands, kEqBandsPerOutput))
            return false;
    }
    return allRestorable(outputInfo, count);
}

bool Sqlite3Base::restorable(const std::vector<DuckingSetting>& duckingInfo) {
    if (duckingInfo.size() != tableRows<DuckingSetting>()) {
        LOG_DEBUG("ducking size is not equal");
        return false;
    }
    return allRestorable(duckingInfo, duckingInfo.size());
}

bool Sqlite3Base::restorable(const SshSetting& sshInfo) {
    return recordTable<SshSetting>().restorable(sshInfo);
}

bool Sqlite3Base::restorable(const TelnetSetting& telnetInfo) {
    return recordTable<TelnetSetting>().restorable(telnetInfo);
}

bool Sqlite3Base::restorable(const SerialPortSetting& serialPortInfo) {
    return recordTable<SerialPortSetting>().restorable(serialPortInfo);
}

int Sqlite3Base::restoreSystemTable(const SystemSetting& devInfo) {
    if (!restorable(devInfo))
        return -1;
    LOG_DEBUG("start update system setting...");
    return storeRows({restoredRow(devInfo, 0)}, "restore") ? 0 : -1;
}

int Sqlite3Base::restoreStandbyTable(const StandbySetting& standbyInfo) {
    LOG_DEBUG("start update system setting...");
    return storeRows({restoredRow(standbyInfo, 0)}, "restore") ? 0 : -1;
}

int Sqlite3Base::restoreInputTable(const std::vector<InputSetting>& inputInfo) {
    LOG_DEBUG("start update input setting...");
    if (!restorable(inputInfo))
        return -1;
    const size_t count = std::min(inputInfo.size(), tableRows<InputSetting>());
    std::vector<RowChange> rows;
    for (size_t k = 0; k < count; ++k)
        rows.push_back(restoredRow(inputInfo[k], static_cast<int>(k)));
    return storeRows(rows, "restore") ? 0 : -1;
}

int Sqlite3Base::restoreOtherOutputTable(const std::vector<OtherOutputSetting>& otherOutputInfo) {
    return restorable(otherOutputInfo) ? 0 : -1;
}

int Sqlite3Base::restoreMixerTable(const std::vector<MixerSetting>& mixerInfo) {
    if (!restorable(mixerInfo))
        return -1;
    LOG_DEBUG("start update mixer setting...");
    std::vector<RowChange> rows;
    for (size_t k = 0; k < mixerInfo.size(); ++k)
        rows.push_back(restoredRow(mixerInfo[k], static_cast<int>(k)));
    return storeRows(rows, "restore") ? 0 : -1;
}

int Sqlite3Base::restoreDspOadjTable(const std::vector<OutputSetting>& outputInfo) {
    if (!restorable(outputInfo))
        return -1;
    const size_t count = std::min(outputInfo.size(), tableRows<OutputSetting>());
    std::vector<RowChange> rows;
    for (size_t k = 0; k < count; ++k) {
        RowChange output = restoredRow(outputInfo[k], static_cast<int>(k));
        output.note = "start update dsp oadj setting...";
        output.logSql = true;
        rows.push_back(std::move(output));
        for (size_t b = 0; b < kEqBandsPerOutput; ++b) {
            RowChange band =
                restoredRow(outputInfo[k].bands[b], static_cast<int>(b + kEqBandsPerOutput * k));
            band.note = b == 0 ? "start update eqinfo setting..." : nullptr;
            rows.push_back(std::move(band));
        }
    }
    return storeRows(rows, "restore") ? 0 : -1;
}

int Sqlite3Base::restoreDuckingTable(const std::vector<DuckingSetting>& duckingInfo) {
    LOG_DEBUG("start update ducking setting...");
    for (size_t k = 0; k < duckingInfo.size(); ++k) {
        std::string values;
        for (const std::string& value : recordTable<DuckingSetting>().row(duckingInfo[k]))
            values += "," + value;
        LOG_DEBUG("ducking[%d]%s", static_cast<int>(k), values.c_str());
    }
    if (!restorable(duckingInfo))
        return -1;
    std::vector<RowChange> rows;
    for (size_t k = 0; k < duckingInfo.size(); ++k)
        rows.push_back(restoredRow(duckingInfo[k], static_cast<int>(k)));
    return storeRows(rows, "restore") ? 0 : -1;
}

// The configuration file carries neither the SSH user nor its password: the stored ones stay.
int Sqlite3Base::restoreSshTable(const SshSetting& sshInfo) {
    LOG_DEBUG("start update ssh setting...");
    LOG_DEBUG("sshInfo:%s,%s,%s,%s", sshInfo.enabled.c_str(), sshInfo.port.c_str(),
              sshInfo.username.c_str(), "");
    if (!restorable(sshInfo))
        return -1;
    return storeRows({restoredRow(sshInfo, 0)}, "restore") ? 0 : -1;
}

// Nor does it carry the telnet user, password or time-out: the stored ones stay too.
int Sqlite3Base::restoreTelnetTable(const TelnetSetting& telnetInfo) {
    LOG_DEBUG("start update telnet setting...");
    LOG_DEBUG("telnetInfo:%s,%s,%s,%s", telnetInfo.enabled.c_str(), telnetInfo.port.c_str(),
              telnetInfo.username.c_str(), "");
    if (!restorable(telnetInfo))
        return -1;
    return storeRows({restoredRow(telnetInfo, 0)}, "restore") ? 0 : -1;
}

int Sqlite3Base::restoreSerialPortTable(const SerialPortSetting& serialPortInfo) {
    LOG_DEBUG("start update serial port setting...");
    LOG_DEBUG("serialPortInfo:%s,%s,%s,%s", serialPortInfo.baudrate.c_str(),
              serialPortInfo.databits.c_str(), serialPortInfo.parity.c_str(),
              serialPortInfo.stopbits.c_str());
    if (!restorable(serialPortInfo))
        return -1;
    return storeRows({restoredRow(serialPortInfo, 0)}, "restore") ? 0 : -1;
}
