/*
 * Compiles one SQL text in the constructor and then runs it in rounds: bind the values, call
 * step() while it gives rows, read the columns of the current row, and reset() before the next
 * round. Every method hands the handle straight to SQLite, so ok() is to be asked before any of
 * them.
 */
#include "foundation/sqlite3statement.h"

Sqlite3Statement::Sqlite3Statement(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    // With no tail pointer asked for, only the first statement of the text is compiled.
    if (db && sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) == SQLITE_OK)
        stmt_.reset(raw);
    else
        sqlite3_finalize(raw);
}

int Sqlite3Statement::bindText(int index, const std::string& value) {
    // The text may hold NUL bytes: its length is given, not looked for.
    return sqlite3_bind_text(stmt_.get(), index, value.data(), static_cast<int>(value.size()),
                             SQLITE_TRANSIENT);
}

int Sqlite3Statement::bindInt(int index, int value) {
    return sqlite3_bind_int(stmt_.get(), index, value);
}

std::string Sqlite3Statement::expandedSql() const {
    char* text = sqlite3_expanded_sql(stmt_.get());
    // SQLite allocates this text for the caller, so it is copied before being freed; it is null
    // when memory runs out.
    const std::string result = text ? text : "";
    sqlite3_free(text);
    return result;
}

int Sqlite3Statement::step() {
    return sqlite3_step(stmt_.get());
}

void Sqlite3Statement::reset() {
    // sqlite3_reset alone keeps the bound values, hence the second call.
    sqlite3_reset(stmt_.get());
    sqlite3_clear_bindings(stmt_.get());
}

int Sqlite3Statement::columnCount() const {
    return sqlite3_column_count(stmt_.get());
}

std::string Sqlite3Statement::columnName(int column) const {
    const char* name = sqlite3_column_name(stmt_.get(), column);
    return name ? name : "";
}

bool Sqlite3Statement::columnIsNull(int column) const {
    return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL;
}

std::string Sqlite3Statement::columnText(int column) const {
    const auto* text = sqlite3_column_text(stmt_.get(), column);
    if (!text)
        return "";
    // The size is asked for after the text: sqlite3_column_text may convert the value, and the
    // count must be that of the converted form.
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(stmt_.get(), column)));
}
