#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "control/systemcontrol.h"
#include "foundation/constants.h"
#include "foundation/sqlite3base.h"

// The board's settings database, seen from outside the program through a connection of its
// own, and brought back to a new device's state between tests.
namespace settingsdb {

using Rows = std::vector<std::vector<std::string>>;

// Starts over with no database file, as on a new device.
inline Sqlite3Base& fresh() {
    Sqlite3Base& db = Sqlite3Base::GetInstance();
    db.openDatabase(":memory:");
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        unlink((std::string(kDatabasePath) + suffix).c_str());
    db.openDatabase(kDatabasePath);
    return db;
}

// The start-up's schema steps, with the systemsetting defaults given.
inline void build(const SystemSetting& system = {}, const NetworkInfo& network = {}) {
    Sqlite3Base& db = Sqlite3Base::GetInstance();
    db.create_tables();
    UpgradeDatabaseSchema(system, network);
    db.init_tables();
    db.init_systemsettting(system, network);
    ConfigSetting config;
    db.init_configs(config);
}

using Connection = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

inline Connection open(int flags = SQLITE_OPEN_READWRITE) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(kDatabasePath, &raw, flags, nullptr);
    return Connection(raw, sqlite3_close);
}

// Every value as text; a null reads as "NULL".
inline Rows query(sqlite3* db, const std::string& sql) {
    Rows rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return {{"error", sqlite3_errmsg(db)}};
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = sqlite3_column_text(stmt, i);
            row.push_back(text ? std::string(reinterpret_cast<const char*>(text),
                                             sqlite3_column_bytes(stmt, i))
                               : "NULL");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    return rows;
}

inline Rows query(const std::string& sql) {
    return query(open().get(), sql);
}

inline std::string cell(const std::string& sql) {
    const Rows rows = query(sql);
    return rows.empty() || rows[0].empty() ? "<none>" : rows[0][0];
}

inline std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> values;
    for (const auto& row : query(sql))
        values.push_back(row.at(0));
    return values;
}

// Runs statements on the database file from outside the program: "" or the error.
inline std::string exec(const std::string& sql) {
    const Connection db = open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    char* error = nullptr;
    sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error);
    const std::string text = error ? error : "";
    sqlite3_free(error);
    return text;
}

// Every row of every table, in a stable order: equal dumps mean equal contents.
inline Rows dump() {
    // One connection reads the schema once for every table.
    const Connection db = open();
    Rows all;
    for (const auto& name :
         query(db.get(), "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;")) {
        const std::string& table = name.at(0);
        all.push_back({"table", table});
        for (auto& row : query(db.get(), "SELECT * FROM \"" + table + "\" ORDER BY rowid;"))
            all.push_back(row);
    }
    return all;
}

inline uint32_t bigEndian(const unsigned char* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           bytes[3];
}

// Transactions committed since the write-ahead log was last emptied (PRAGMA
// wal_checkpoint(TRUNCATE)): its commit frames (those whose header gives the database's size
// after the commit).
inline int committedTransactions() {
    FILE* wal = fopen((std::string(kDatabasePath) + "-wal").c_str(), "rb");
    if (!wal)
        return 0;
    unsigned char header[32];
    int commits = 0;
    if (fread(header, 1, sizeof header, wal) == sizeof header) {
        const uint32_t pageSize = bigEndian(header + 8);
        std::vector<unsigned char> frame(24 + pageSize);
        while (fread(frame.data(), 1, frame.size(), wal) == frame.size()) {
            // Frames of an earlier round of the log carry other salts.
            if (bigEndian(frame.data() + 8) != bigEndian(header + 16) ||
                bigEndian(frame.data() + 12) != bigEndian(header + 20))
                break;
            commits += bigEndian(frame.data() + 4) != 0 ? 1 : 0;
        }
    }
    fclose(wal);
    return commits;
}

}  // namespace settingsdb
