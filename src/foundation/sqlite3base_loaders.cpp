#include "foundation/sqlite3base.h"

#include "control/systemcontrol.h"
#include "foundation/logging.h"
#include "foundation/sqlite3base_rows.h"
#include "foundation/sqlite3statement.h"

namespace {

constexpr int kChannels = 6;
constexpr int kEqBands = 5;

// Fills records from stored rows, row k into record k. Returns the rows that found no record.
// The caller holds the hub's lock.
template <class T>
size_t fillRecords(const Sqlite3Base::StoredRows& rows, std::vector<T>& records) {
    size_t k = 0;
    for (; k < rows.values.size() && k < records.size(); ++k)
        fillRecord(records[k], rows.columns, rows.values[k]);
    return rows.values.size() - k;
}

void logUnfilled(const char* table, size_t unfilled, size_t records) {
    if (unfilled > 0)
        LOG_DEBUG(
            "---->read %s error!, %s", table,
            (std::to_string(unfilled) + " rows beyond the " + std::to_string(records) + " records")
                .c_str());
}

std::mutex& recordsMutex() {
    return SystemControl::getInstance().recordsMutex;
}

}  // namespace

Sqlite3Base::StoredRows Sqlite3Base::fetchRows(const std::string& table, int limit, int offset) {
    StoredRows rows;
    std::lock_guard<std::mutex> lock(mutex_);
    Sqlite3Statement query(db_, "SELECT * FROM " + table + " LIMIT ? OFFSET ?;");
    if (!query.ok() || query.bindInt(1, limit) != SQLITE_OK ||
        query.bindInt(2, offset) != SQLITE_OK)
        return rows;
    while (query.step() == SQLITE_ROW) {
        // Named after the first step: a statement prepared on an outdated schema is prepared
        // anew by it, and may then have other columns.
        if (rows.columns.empty()) {
            for (int i = 0; i < query.columnCount(); ++i)
                rows.columns.push_back(query.columnName(i));
        }
        std::vector<std::string> row;
        for (int i = 0; i < query.columnCount(); ++i)
            row.push_back(query.columnText(i));
        rows.values.push_back(std::move(row));
    }
    return rows;
}

template <class T>
int Sqlite3Base::readDataFromTable(const std::string& table, std::vector<T>& records, int limit,
                                   int offset) {
    const StoredRows rows = fetchRows(table, limit, offset);
    size_t unfilled = 0;
    size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(recordsMutex());
        unfilled = fillRecords(rows, records);
        count = records.size();
    }
    logUnfilled(table.c_str(), unfilled, count);
    return 0;
}

#define AMP_READ_DATA_FROM_TABLE(Type) \
    template int Sqlite3Base::readDataFromTable(const std::string&, std::vector<Type>&, int, int)
AMP_READ_DATA_FROM_TABLE(InputSetting);
AMP_READ_DATA_FROM_TABLE(DuckingSetting);
AMP_READ_DATA_FROM_TABLE(MixerSetting);
AMP_READ_DATA_FROM_TABLE(OutputSetting);
AMP_READ_DATA_FROM_TABLE(EqBandSetting);
AMP_READ_DATA_FROM_TABLE(OtherOutputSetting);
#undef AMP_READ_DATA_FROM_TABLE

template <class T>
int Sqlite3Base::readFirstRow(const std::string& table, T& target) {
    const StoredRows rows = fetchRows(table, 1, 0);
    if (rows.values.empty())
        return 0;
    std::lock_guard<std::mutex> lock(recordsMutex());
    fillRecord(target, rows.columns, rows.values.front());
    return 0;
}

int Sqlite3Base::readSystemAndInputTables(SystemSetting& system, NetworkInfo& network,
                                          std::vector<InputSetting>& inputs,
                                          std::vector<MixerSetting>& mixers,
                                          std::vector<DuckingSetting>& duckings) {
    const StoredRows systemRows = fetchRows("systemsetting", 1, 0);
    const StoredRows inputRows = fetchRows("inputsetting", kChannels, 0);
    const StoredRows duckingRows = fetchRows("duckingsetting", kChannels, 0);
    const StoredRows mixerRows = fetchRows("mixersetting", kChannels, 0);
    size_t unfilledInputs, unfilledDuckings, unfilledMixers;
    size_t inputCount, duckingCount, mixerCount;
    {
        std::lock_guard<std::mutex> lock(recordsMutex());
        if (!systemRows.values.empty())
            fillRecord(system, systemRows.columns, systemRows.values.front());
        if (!system.macaddress.empty())
            network.macAddress = system.macaddress;
        unfilledInputs = fillRecords(inputRows, inputs);
        unfilledDuckings = fillRecords(duckingRows, duckings);
        unfilledMixers = fillRecords(mixerRows, mixers);
        inputCount = inputs.size();
        duckingCount = duckings.size();
        mixerCount = mixers.size();
    }
    logUnfilled("inputsetting", unfilledInputs, inputCount);
    logUnfilled("duckingsetting", unfilledDuckings, duckingCount);
    logUnfilled("mixersetting", unfilledMixers, mixerCount);
    return 0;
}

int Sqlite3Base::readDspOadjTable(std::vector<OutputSetting>& outputs) {
    const StoredRows outputRows = fetchRows("oadjsetting", kChannels, 0);
    std::vector<StoredRows> bandRows;
    for (int output = 0; output < kChannels; ++output)
        bandRows.push_back(fetchRows("eqinfosetting", kEqBands, kEqBands * output));

    size_t unfilledOutputs, outputCount;
    std::vector<size_t> unfilledBands(kChannels, 0);
    std::vector<size_t> bandCounts(kChannels, 0);
    {
        std::lock_guard<std::mutex> lock(recordsMutex());
        unfilledOutputs = fillRecords(outputRows, outputs);
        outputCount = outputs.size();
        for (size_t output = 0; output < kChannels && output < outputs.size(); ++output) {
            unfilledBands[output] = fillRecords(bandRows[output], outputs[output].bands);
            bandCounts[output] = outputs[output].bands.size();
        }
    }
    logUnfilled("oadjsetting", unfilledOutputs, outputCount);
    for (size_t output = 0; output < kChannels; ++output)
        logUnfilled("eqinfosetting", unfilledBands[output], bandCounts[output]);
    return 0;
}

int Sqlite3Base::readSshTable(SshSetting& ssh) {
    return readFirstRow("ssh_setting", ssh);
}

int Sqlite3Base::readTelnetTable(TelnetSetting& telnet) {
    return readFirstRow("telnet_setting", telnet);
}

int Sqlite3Base::readSerialPortTable(SerialPortSetting& serialPort) {
    return readFirstRow("serial_port_setting", serialPort);
}

int Sqlite3Base::readStandbyTable(StandbySetting& standby) {
    return readFirstRow("standby_settings", standby);
}

int Sqlite3Base::readStandbyApiTable(StandbyApiSetting& standbyApi) {
    return readFirstRow("standby_api_settings", standbyApi);
}

int Sqlite3Base::readOtherOutputTable(std::vector<OtherOutputSetting>& otherOutputs) {
    return readDataFromTable("otheroutputsetting", otherOutputs, kChannels, 0);
}
