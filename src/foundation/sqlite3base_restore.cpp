#include "foundation/sqlite3base.h"

#include <algorithm>
#include <string>

#include "foundation/logging.h"
#include "foundation/settingtables.h"

// A restored section is either taken whole or refused whole: it is checked completely against
// its fields' rules before its rows are given to the caller, which stores the rows of every
// section it takes in one transaction and only then copies them into the records.

namespace {

using Rows = std::vector<Sqlite3Base::RowChange>;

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

bool restorable(const std::vector<OtherOutputSetting>& otherOutputInfo) {
    return otherOutputInfo.size() == tableRows<OtherOutputSetting>() &&
           allRestorable(otherOutputInfo, otherOutputInfo.size());
}

bool restorable(const std::vector<MixerSetting>& mixerInfo) {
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

bool restorable(const std::vector<OutputSetting>& outputInfo) {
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

bool restorable(const std::vector<DuckingSetting>& duckingInfo) {
    if (duckingInfo.size() != tableRows<DuckingSetting>()) {
        LOG_DEBUG("ducking size is not equal");
        return false;
    }
    return allRestorable(duckingInfo, duckingInfo.size());
}

// The update of the columns a restore stores, for row `id`.
template <class Record>
Sqlite3Base::RowChange restoredRow(const Record& record, int id) {
    const RecordTable<Record>& table = recordTable<Record>();
    Sqlite3Base::RowChange row{table.name, id, {}};
    for (const auto& field : table.fields) {
        if (field.restore == Restore::Stored)
            row.values.push_back({field.column, field.access.get(record)});
    }
    return row;
}

// The rows of the first `count` records of a list section, row k from record k.
template <class Record>
void addRows(const std::vector<Record>& section, size_t count, Rows& rows) {
    for (size_t k = 0; k < count; ++k)
        rows.push_back(restoredRow(section[k], static_cast<int>(k)));
}

// A single-row section that meets its fields' rules: its row.
template <class Record>
int restoreRecord(const Record& section, Rows& rows) {
    if (!recordTable<Record>().restorable(section))
        return -1;
    rows.push_back(restoredRow(section, 0));
    return 0;
}

}  // namespace

int Sqlite3Base::restoreSystemTable(const SystemSetting& devInfo, Rows& rows) {
    if (!recordTable<SystemSetting>().restorable(devInfo))
        return -1;
    LOG_DEBUG("start update system setting...");
    rows.push_back(restoredRow(devInfo, 0));
    return 0;
}

// The standby section has no rule of its own.
int Sqlite3Base::restoreStandbyTable(const StandbySetting& standbyInfo, Rows& rows) {
    LOG_DEBUG("start update system setting...");
    rows.push_back(restoredRow(standbyInfo, 0));
    return 0;
}

// The input section is restored as the file gives it: its fields' rules are the setters'.
int Sqlite3Base::restoreInputTable(const std::vector<InputSetting>& inputInfo, Rows& rows) {
    LOG_DEBUG("start update input setting...");
    addRows(inputInfo, std::min(inputInfo.size(), tableRows<InputSetting>()), rows);
    return 0;
}

int Sqlite3Base::restoreOtherOutputTable(const std::vector<OtherOutputSetting>& otherOutputInfo,
                                         Rows& rows) {
    if (!restorable(otherOutputInfo))
        return -1;
    addRows(otherOutputInfo, otherOutputInfo.size(), rows);
    return 0;
}

int Sqlite3Base::restoreMixerTable(const std::vector<MixerSetting>& mixerInfo, Rows& rows) {
    if (!restorable(mixerInfo))
        return -1;
    LOG_DEBUG("start update mixer setting...");
    addRows(mixerInfo, mixerInfo.size(), rows);
    return 0;
}

int Sqlite3Base::restoreDspOadjTable(const std::vector<OutputSetting>& outputInfo, Rows& rows) {
    if (!restorable(outputInfo))
        return -1;
    const size_t count = std::min(outputInfo.size(), tableRows<OutputSetting>());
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
    return 0;
}

int Sqlite3Base::restoreDuckingTable(const std::vector<DuckingSetting>& duckingInfo, Rows& rows) {
    LOG_DEBUG("start update ducking setting...");
    for (size_t k = 0; k < duckingInfo.size(); ++k) {
        std::string values;
        for (const std::string& value : recordTable<DuckingSetting>().row(duckingInfo[k]))
            values += "," + value;
        LOG_DEBUG("ducking[%d]%s", static_cast<int>(k), values.c_str());
    }
    if (!restorable(duckingInfo))
        return -1;
    addRows(duckingInfo, duckingInfo.size(), rows);
    return 0;
}

// The configuration file carries neither the SSH user nor its password: the stored ones stay.
int Sqlite3Base::restoreSshTable(const SshSetting& sshInfo, Rows& rows) {
    LOG_DEBUG("start update ssh setting...");
    LOG_DEBUG("sshInfo:%s,%s,%s,%s", sshInfo.enabled.c_str(), sshInfo.port.c_str(),
              sshInfo.username.c_str(), "");
    return restoreRecord(sshInfo, rows);
}

// Nor does it carry the telnet user, password or time-out: the stored ones stay too.
int Sqlite3Base::restoreTelnetTable(const TelnetSetting& telnetInfo, Rows& rows) {
    LOG_DEBUG("start update telnet setting...");
    LOG_DEBUG("telnetInfo:%s,%s,%s,%s", telnetInfo.enabled.c_str(), telnetInfo.port.c_str(),
              telnetInfo.username.c_str(), "");
    return restoreRecord(telnetInfo, rows);
}

int Sqlite3Base::restoreSerialPortTable(const SerialPortSetting& serialPortInfo, Rows& rows) {
    LOG_DEBUG("start update serial port setting...");
    LOG_DEBUG("serialPortInfo:%s,%s,%s,%s", serialPortInfo.baudrate.c_str(),
              serialPortInfo.databits.c_str(), serialPortInfo.parity.c_str(),
              serialPortInfo.stopbits.c_str());
    return restoreRecord(serialPortInfo, rows);
}
