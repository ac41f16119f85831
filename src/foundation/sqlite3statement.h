#pragma once

#include <memory>
#include <string>

#include <sqlite3.h>

// One prepared statement, finalised when the object goes: no path can leak it.
class Sqlite3Statement {
public:
    // Prepares the statement; ok() tells whether that worked (a null connection fails).
    Sqlite3Statement(sqlite3* db, const std::string& sql);

    bool ok() const { return stmt_ != nullptr; }

    // Parameters count from 1. Every value is bound, never written into the SQL text.
    int bindText(int index, const std::string& value);
    int bindInt(int index, int value);

    // The statement's text with the values bound so far in place of its parameters (for logs).
    std::string expandedSql() const;

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Ready to run again, its parameters unbound.
    void reset();

    int columnCount() const;
    std::string columnName(int column) const;
    bool columnIsNull(int column) const;
    // The column's text; a null reads as the empty string.
    std::string columnText(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};
