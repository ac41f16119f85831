/*
 * Writes settings rows and config keys, reads the keys and the user row back, and can empty the
 * user data directory. A change enters through storeRows, which takes the lock and opens a
 * transaction if needed; writeRowLocked then runs the update, or passes the key/value table on to
 * writeKeysLocked. Two caches share mutex_ with the connection: kept_ holds prepared updates by
 * their SQL text, and configValues_ holds config values. Both have to be emptied when the
 * connection closes, which clearUserData does first.
 */
#include "foundation/sqlite3base.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "foundation/constants.h"
#include "foundation/logging.h"
#include "foundation/settingsschema.h"
#include "foundation/settingtables.h"
#include "foundation/sqlite3statement.h"
#include "foundation/textnumber.h"
#include "foundation/uniquefd.h"

namespace {

// Reads one stored counter of the user row; a text that is no number counts as 0.
int storedCounter(const char* column, const std::string& text) {
    int value = 0;
    if (!parseLeadingInt(text, value)) {
        LOG_DEBUG("usersetting.%s holds no number, taken as 0", column);
        return 0;
    }
    return value;
}

// Lets a unique_ptr close the directory on each way out of the function.
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// Removes everything inside the open directory, never following a link out of it.
// False when anything stayed.
bool removeContents(int dirFd) {
    // closedir also closes the descriptor that fdopendir took over, so it gets a duplicate and
    // dirFd stays usable for the calls below. A failed duplicate gives -1, on which fdopendir
    // returns null.
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(fcntl(dirFd, F_DUPFD_CLOEXEC, 0)));
    if (!dir)
        return false;
    // The names are collected before anything is removed, because deleting entries while readdir
    // is still walking them leaves it open which ones it returns.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir.get())) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    bool complete = true;
    for (const auto& name : names) {
        // With AT_SYMLINK_NOFOLLOW a link to a directory shows as a link, so it goes to the plain
        // unlinkat, which removes the link and not its target. One entry that fails does not stop
        // the rest.
        struct stat info {};
        if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            complete = false;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            // O_NOFOLLOW makes the open fail if the entry has become a link since the test above.
            // The contents go first, as AT_REMOVEDIR accepts just an empty directory.
            const UniqueFd sub(
                openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!sub.valid() || !removeContents(sub.get()) ||
                unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0)
                complete = false;
        } else if (unlinkat(dirFd, name.c_str(), 0) != 0) {
            complete = false;
        }
    }
    return complete;
}

// The key/value table, whose rows are keys.
bool isKeyValueTable(const char* table) {
    return std::strcmp(table, recordTable<ConfigSetting>().name) == 0;
}

}  // namespace

// The statement has no WHERE clause, so every row of the table takes the value.
int Sqlite3Base::updateTableValue(const std::string& table, const std::string& column, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    Sqlite3Statement update(db_, "UPDATE " + table + " SET " + column + " = ?;");
    if (update.ok() && update.bindInt(1, value) == SQLITE_OK)
        update.step();
    return 0;
}

// Stores all the changes or none. With a database open, an empty list succeeds without running a
// statement.
bool Sqlite3Base::storeRows(const std::vector<RowChange>& rows, const char* what) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) {
        LOG_ERROR("%s: no database is open", what);
        return false;
    }
    // One statement is committed on its own; several (rows, or keys) share a transaction.
    const bool several = rows.size() > 1 || (rows.size() == 1 && isKeyValueTable(rows[0].table) &&
                                             rows[0].values.size() > 1);
    // Two keys in one change are two updates and need the transaction, while five columns of one
    // settings row are a single update and do not. IMMEDIATE claims the write lock now, so a
    // competing writer is noticed before any row is written.
    if (several && execLocked("BEGIN IMMEDIATE;") != SQLITE_OK) {
        LOG_ERROR("%s: cannot begin a transaction: %s", what, lastError_.c_str());
        return false;
    }
    for (const RowChange& row : rows) {
        std::string where;
        if (!writeRowLocked(row, where)) {
            LOG_ERROR("%s of %s %s failed: %s", what, row.table, where.c_str(), lastError_.c_str());
            if (several)
                execLocked("ROLLBACK;");
            return false;
        }
    }
    // A commit can fail and leave the transaction open, for instance when the file is busy. The
    // rollback ends it, so that the next BEGIN does not fail.
    if (several && execLocked("COMMIT;") != SQLITE_OK) {
        LOG_ERROR("%s: cannot commit: %s", what, lastError_.c_str());
        execLocked("ROLLBACK;");
        return false;
    }
    // The cache follows the commit, not the single writes; otherwise getConfigValue could return a
    // value that was rolled back.
    for (const RowChange& row : rows) {
        if (!isKeyValueTable(row.table))
            continue;
        for (const ColumnValue& value : row.values)
            configValues_[value.column] = value.value;
    }
    return true;
}

// Needs mutex_ held and an open database. where receives the row or key concerned, which storeRows
// puts into its error message.
bool Sqlite3Base::writeRowLocked(const RowChange& row, std::string& where) {
    if (isKeyValueTable(row.table))
        return writeKeysLocked(row, where);
    where = "row " + std::to_string(row.id);
    if (row.note)
        LOG_DEBUG("%s", row.note);
    Sqlite3Statement* update = keptStatement(updateSql(row.table, row.values));
    if (!update) {
        lastError_ = sqlite3_errmsg(db_);
        return false;
    }
    const bool bound = bindUpdate(*update, row.values, row.id);
    if (bound && row.logSql)
        LOG_DEBUG("sql: %s", update->expandedSql().c_str());
    // SQLITE_RANGE stands in for a parameter that could not be bound, so the failure passes
    // through the same path as a failed step.
    lastResult_ = bound ? update->step() : SQLITE_RANGE;
    lastError_ = lastResult_ == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
    // The error text is copied before this, as later calls on the connection may replace it.
    // Without the reset, the kept statement would refuse new values at its next use.
    update->reset();
    // A row that is not there takes nothing: the change is not stored.
    if (lastResult_ == SQLITE_DONE && sqlite3_changes(db_) == 0) {
        // SQLite counts the rows the WHERE clause matched, even if the value was the same before.
        // Storing an unchanged setting therefore counts 1 and does not end up here.
        lastResult_ = SQLITE_NOTFOUND;
        lastError_ = "no such row";
    }
    return lastResult_ == SQLITE_DONE;
}

// For this table ColumnValue::column carries the key, not a column name. Keys written before a
// failing one are taken back by the rollback in storeRows.
bool Sqlite3Base::writeKeysLocked(const RowChange& row, std::string& where) {
    Sqlite3Statement* update = keptStatement("UPDATE config_settings SET value = ? WHERE key = ?;");
    if (!update) {
        lastError_ = sqlite3_errmsg(db_);
        return false;
    }
    for (const ColumnValue& value : row.values) {
        where = value.column;
        const bool bound = update->bindText(1, value.value) == SQLITE_OK &&
                           update->bindText(2, value.column) == SQLITE_OK;
        lastResult_ = bound ? update->step() : SQLITE_RANGE;
        lastError_ = lastResult_ == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
        update->reset();
        // A key without a row takes nothing: the change is not stored.
        if (lastResult_ == SQLITE_DONE && sqlite3_changes(db_) == 0) {
            lastResult_ = SQLITE_NOTFOUND;
            lastError_ = "no such key";
        }
        if (lastResult_ != SQLITE_DONE)
            return false;
    }
    return true;
}

// The statement belongs to kept_, and the pointer is valid until that map is cleared. One that
// cannot be prepared is not kept, so the next call tries it again.
Sqlite3Statement* Sqlite3Base::keptStatement(const std::string& sql) {
    auto found = kept_.find(sql);
    if (found == kept_.end()) {
        auto statement = std::make_unique<Sqlite3Statement>(db_, sql);
        if (!statement->ok())
            return nullptr;
        found = kept_.emplace(sql, std::move(statement)).first;
    }
    return found->second.get();
}

// Columns a and b of table t give "UPDATE t SET a = ?, b = ? WHERE id = ?;". The list must not be
// empty, as SET needs at least one column.
std::string Sqlite3Base::updateSql(const char* table, const std::vector<ColumnValue>& values) {
    std::string sql = std::string("UPDATE ") + table + " SET ";
    for (size_t i = 0; i < values.size(); ++i) {
        sql += i > 0 ? ", " : "";
        sql += values[i].column;
        sql += " = ?";
    }
    return sql + " WHERE id = ?;";
}

// Follows the placeholder order of updateSql: with two values they take parameters 1 and 2, and
// the row id takes 3.
bool Sqlite3Base::bindUpdate(Sqlite3Statement& update, const std::vector<ColumnValue>& values,
                             int row) {
    int parameter = 1;
    for (const ColumnValue& value : values) {
        if (update.bindText(parameter++, value.value) != SQLITE_OK)
            return false;
    }
    return update.bindInt(parameter, row) == SQLITE_OK;
}

// Leaves value untouched when it returns false, which covers an absent key, a NULL and a failed
// query alike.
bool Sqlite3Base::getConfigValue(const std::string& key, std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto known = configValues_.find(key);
    if (known != configValues_.end()) {
        value = known->second;
        return true;
    }
    Sqlite3Statement query(db_, "SELECT value FROM config_settings WHERE key = ?;");
    if (!query.ok()) {
        LOG_ERROR("Failed to prepare statement: %s\n", sqlite3_errmsg(db_));
        return false;
    }
    if (query.bindText(1, key) != SQLITE_OK) {
        LOG_ERROR("Failed to bind parameter: %s\n", sqlite3_errmsg(db_));
        return false;
    }
    const int result = query.step();
    if (result == SQLITE_ROW) {
        if (query.columnIsNull(0))
            return false;
        value = query.columnText(0);
        // Just found values are cached. An absent key is queried again each time, so a row added
        // later is noticed.
        configValues_[key] = value;
        return true;
    }
    if (result != SQLITE_DONE)
        LOG_ERROR("Query failed: %s\n", sqlite3_errmsg(db_));
    return false;
}

// Does not look for an existing row with the same key; the caller has to ask first.
bool Sqlite3Base::insertConfigValue(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    Sqlite3Statement insert(db_, "INSERT INTO config_settings (key, value) VALUES (?, ?);");
    if (!insert.ok()) {
        LOG_ERROR("Failed to prepare INSERT: %s\n", sqlite3_errmsg(db_));
        return false;
    }
    if (insert.bindText(1, key) != SQLITE_OK || insert.bindText(2, value) != SQLITE_OK ||
        insert.step() != SQLITE_DONE)
        return false;
    // Read back when next asked for: a key stored twice reads as its first row.
    configValues_.erase(key);
    return true;
}

int Sqlite3Base::readUserSetting(UserRecord& user) {
    struct StoredUser {
        std::string username, passwd, changetype, failnumber, locktime;
    };
    // The rows are copied as text under the lock and converted after it is released.
    std::vector<StoredUser> rows;
    int result = SQLITE_OK;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Sqlite3Statement query(db_,
                               "SELECT username, passwd, changetype, failnumber, locktime "
                               "FROM usersetting;");
        if (!query.ok())
            return 0;
        while ((result = query.step()) == SQLITE_ROW) {
            rows.push_back({query.columnText(0), query.columnText(1), query.columnText(2),
                            query.columnText(3), query.columnText(4)});
        }
        // The normal end of the rows is reported as SQLITE_OK. Another code goes to the caller,
        // although the last row read before it still fills the record.
        if (result == SQLITE_DONE)
            result = SQLITE_OK;
    }
    // With several rows the last one wins.
    if (!rows.empty()) {
        const StoredUser& row = rows.back();
        user.username = row.username;
        user.passwd = row.passwd;
        user.changetype = storedCounter("changetype", row.changetype);
        user.failnumber = storedCounter("failnumber", row.failnumber);
        user.locktime = row.locktime;
    }
    // After a start nobody counts as logged in on the web, whatever was stored.
    user.status = 0;
    return result;
}

bool Sqlite3Base::updateUserSetting(const UserRecord& user) {
    // Every column the record holds; the time stamps are the database's own.
    std::vector<const SettingField<UserRecord>*> fields;
    // Fields for which the record has no storage are skipped. The rest are written to the row with
    // id 0.
    for (const SettingField<UserRecord>& field : recordTable<UserRecord>().fields) {
        if (field.access.holds())
            fields.push_back(&field);
    }
    return updateFields(user, fields, 0);
}

int Sqlite3Base::clearUserData() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Prepared statements have to be finalized before sqlite3_close, which otherwise returns
    // SQLITE_BUSY and leaves the connection open.
    kept_.clear();
    configValues_.clear();
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    // Runs after the close, so that no open database file is deleted. The directory itself stays,
    // and the database remains closed whatever the result.
    const UniqueFd dir(open(kUserDataDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid() || !removeContents(dir.get())) {
        LOG_ERROR("cannot empty %s: %s", kUserDataDir, strerror(errno));
        return 1;
    }
    return 0;
}
