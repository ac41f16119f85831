/*
 * Fills settings records passed in by the caller from stored rows. fetchRows copies the selected
 * rows out as text under the database lock, and the records are filled after it is released. A
 * row's place, its id less the first id asked for, picks its record, so a gap in the ids shifts
 * nothing. The loaders return 0 even when the query fails or finds nothing, so the result does not
 * tell whether a record was filled.
 */
#include "foundation/sqlite3base.h"

#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/sqlite3statement.h"
#include "foundation/textnumber.h"

namespace {

// Fills records from stored rows, each into the record of its place. Returns the rows that
// found no record.
template <class T>
size_t fillRecords(const Sqlite3Base::StoredRows& rows, std::vector<T>& records) {
    size_t unfilled = 0;
    for (size_t i = 0; i < rows.values.size(); ++i) {
        const size_t k = rows.places[i];
        // The vector is never grown, so the caller must size it first: with 4 records, a row at
        // place 5 is only counted.
        if (k < records.size())
            recordTable<T>().fill(records[k], rows.columns, rows.values[i]);
        else
            ++unfilled;
    }
    return unfilled;
}

void logUnfilled(const char* table, size_t unfilled, size_t records) {
    if (unfilled > 0)
        LOG_DEBUG(
            "---->read %s error!, %s", table,
            (std::to_string(unfilled) + " rows beyond the " + std::to_string(records) + " records")
                .c_str());
}

template <class T>
void fillAll(const Sqlite3Base::StoredRows& rows, std::vector<T>& records) {
    logUnfilled(recordTable<T>().name, fillRecords(rows, records), records.size());
}

}  // namespace

// The lock is declared before the query, so the statement is destroyed before the lock is
// released.
Sqlite3Base::StoredRows Sqlite3Base::fetchRows(const std::string& table, int limit, int offset) {
    StoredRows rows;
    std::lock_guard<std::mutex> lock(mutex_);
    // By id, as every change addresses its row: a row completed at a start comes last in the
    // file, and a row of another id is none of the records'. Of two rows with one id the
    // first counts.
    Sqlite3Statement query(
        db_, "SELECT id, * FROM " + table + " WHERE id >= ? AND id < ? ORDER BY id, rowid;");
    // The range is half open: offset 10 and limit 5 select ids 10 to 14. A failed prepare or bind
    // looks like an empty table to the caller.
    if (!query.ok() || query.bindInt(1, offset) != SQLITE_OK ||
        query.bindInt(2, offset + limit) != SQLITE_OK)
        return rows;
    // With an offset of 0 or more no selected id is -1, so the first row is not taken for a
    // duplicate.
    int previous = -1;
    while (query.step() == SQLITE_ROW) {
        int id = -1;
        if (!parseWholeInt(query.columnText(0), id) || id == previous)
            continue;
        previous = id;
        // Named after the first step: a statement prepared on an outdated schema is prepared
        // anew by it, and may then have other columns.
        if (rows.columns.empty()) {
            // Column 0 is the id put in front of the star, so names and values both start at 1 and
            // stay aligned.
            for (int i = 1; i < query.columnCount(); ++i)
                rows.columns.push_back(query.columnName(i));
        }
        std::vector<std::string> row;
        for (int i = 1; i < query.columnCount(); ++i)
            row.push_back(query.columnText(i));
        rows.values.push_back(std::move(row));
        // The query's lower bound keeps this from going negative: id 12 with offset 10 gives place
        // 2.
        rows.places.push_back(static_cast<size_t>(id - offset));
    }
    return rows;
}

template <class T>
int Sqlite3Base::readDataFromTable(const std::string& table, std::vector<T>& records, int limit,
                                   int offset) {
    // The name goes into the SQL text unbound and the rows are filled by T's fields, so it must be
    // the name of T's own table.
    if (table != recordTable<T>().name) {
        LOG_ERROR("%s holds no %s rows", table.c_str(), recordTable<T>().name);
        return 0;
    }
    fillAll(fetchRows(table, limit, offset), records);
    return 0;
}

// The template's body is visible only here, so a record type that other source files load needs an
// instance below, or linking fails.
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
    // Asks for id 0 alone: a row with another id leaves the target unchanged.
    const StoredRows rows = fetchRows(table, 1, 0);
    if (!rows.values.empty())
        recordTable<T>().fill(target, rows.columns, rows.values.front());
    return 0;
}

int Sqlite3Base::readSystemAndInputTables(SystemSetting& system, NetworkInfo& network,
                                          std::vector<InputSetting>& inputs,
                                          std::vector<MixerSetting>& mixers,
                                          std::vector<DuckingSetting>& duckings) {
    readFirstRow(recordTable<SystemSetting>().name, system);
    // An empty address does not overwrite the one already in network.
    if (!system.macaddress.empty())
        network.macAddress = system.macaddress;
    // Each call takes the lock anew, so a change can be stored between two of these reads.
    const auto rows = [this](const auto& table) { return fetchRows(table.name, table.rows, 0); };
    fillAll(rows(recordTable<InputSetting>()), inputs);
    fillAll(rows(recordTable<DuckingSetting>()), duckings);
    fillAll(rows(recordTable<MixerSetting>()), mixers);
    return 0;
}

int Sqlite3Base::readDspOadjTable(std::vector<OutputSetting>& outputs) {
    const RecordTable<OutputSetting>& table = recordTable<OutputSetting>();
    fillAll(fetchRows(table.name, table.rows, 0), outputs);
    for (int output = 0; output < table.rows && static_cast<size_t>(output) < outputs.size();
         ++output) {
        // All outputs share one band table, five ids each: output 2 reads ids 10 to 14 into its
        // bands 0 to 4.
        fillAll(fetchRows(recordTable<EqBandSetting>().name, kEqBandsPerOutput,
                          kEqBandsPerOutput * output),
                outputs[static_cast<size_t>(output)].bands);
    }
    return 0;
}

int Sqlite3Base::readSshTable(SshSetting& ssh) {
    return readFirstRow(recordTable<SshSetting>().name, ssh);
}

int Sqlite3Base::readTelnetTable(TelnetSetting& telnet) {
    return readFirstRow(recordTable<TelnetSetting>().name, telnet);
}

int Sqlite3Base::readSerialPortTable(SerialPortSetting& serialPort) {
    return readFirstRow(recordTable<SerialPortSetting>().name, serialPort);
}

int Sqlite3Base::readStandbyTable(StandbySetting& standby) {
    return readFirstRow(recordTable<StandbySetting>().name, standby);
}

int Sqlite3Base::readStandbyApiTable(StandbyApiSetting& standbyApi) {
    return readFirstRow(recordTable<StandbyApiSetting>().name, standbyApi);
}

int Sqlite3Base::readOtherOutputTable(std::vector<OtherOutputSetting>& otherOutputs) {
    const RecordTable<OtherOutputSetting>& table = recordTable<OtherOutputSetting>();
    return readDataFromTable(table.name, otherOutputs, table.rows, 0);
}
