#include "foundation/sqlite3base.h"

#include <string>
#include <vector>

#include "foundation/constants.h"
#include "foundation/fileaside.h"
#include "foundation/logging.h"
#include "foundation/sqlite3statement.h"

namespace {

// A write the device acknowledged survives a killed process and a power loss: the write-ahead
// log is synced at every commit, and an interrupted commit is rolled back at the next open.
// The log is copied back into the database every 100 pages, which bounds the space it takes.
constexpr const char* kJournalSetup =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA wal_autocheckpoint=100;";
// A change touches a few of the small database's pages, and the system keeps the file's pages
// at hand: eight pages stay cached between transactions. A larger transaction holds its pages
// beyond them until its commit, never writing the uncommitted ones into the log early, and the
// cache shrinks back after it.
constexpr const char* kCacheSetup = "PRAGMA cache_size=8; PRAGMA cache_spill=OFF;";
// Only another process (a maintenance tool) ever holds the file's lock, and only briefly.
constexpr int kBusyTimeoutMs = 2000;
// What a database file that SQLite cannot use is kept as: "device.db.damaged-1", ...
constexpr const char* kDamagedMark = "damaged";
const std::vector<std::string> kCompanionSuffixes = {"-wal", "-shm", "-journal"};

// A connection's page cache takes its pages one by one as it needs them, in place of one block
// of twenty made at once whatever the cache's size: set before the library's first use.
void allocatePagesOnUse() {
    static const int result = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    if (result != SQLITE_OK)
        LOG_DEBUG("page cache set-up: %s", sqlite3_errstr(result));
}

enum class FileUse { Usable, Damaged, Unusable };

FileUse useOf(int result) {
    const int primary = result & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? FileUse::Damaged
                                                                 : FileUse::Unusable;
}

int execute(sqlite3* db, const char* sql, std::string& why) {
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    why = error ? error : sqlite3_errstr(result);
    sqlite3_free(error);
    return result;
}

// Reads the whole file once (its pages, not their contents: quick and small on a database of
// this size) before anything is written to it, then sets up the journal of a connection that
// writes. `why` tells what failed.
FileUse checkConnection(sqlite3* db, bool writes, std::string& why) {
    int result = execute(db, kCacheSetup, why);
    if (result != SQLITE_OK)
        return useOf(result);
    {
        Sqlite3Statement check(db, "PRAGMA quick_check(1);");
        result = check.ok() ? check.step() : sqlite3_errcode(db);
        if (result != SQLITE_ROW) {
            why = sqlite3_errmsg(db);
            return useOf(result);
        }
        why = check.columnText(0);
        if (why != "ok")
            return FileUse::Damaged;
    }
    if (writes && (result = execute(db, kJournalSetup, why)) != SQLITE_OK)
        return useOf(result);
    return FileUse::Usable;
}

// Opens the database file (its URI when `readOnly`) and checks it: the connection, or null.
sqlite3* openChecked(const std::string& path, bool readOnly, FileUse& use, std::string& why) {
    sqlite3* db = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                               : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // Immutable: the file is read as it is, without the log and its index, which a read-only
    // or full partition may not let the library make.
    const std::string name = readOnly ? "file:" + path + "?immutable=1" : path;
    const int result = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (result != SQLITE_OK) {
        why = db ? sqlite3_errmsg(db) : "out of memory";
        use = useOf(result);
        sqlite3_close(db);
        return nullptr;
    }
    // A file found unusable is closed as it was found: its log is neither copied into it nor
    // removed.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    use = checkConnection(db, !readOnly, why);
    if (use == FileUse::Usable) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return db;
    }
    sqlite3_close(db);
    return nullptr;
}

}  // namespace

Sqlite3Base& Sqlite3Base::GetInstance() {
    // Never destroyed: detached threads store settings until the process ends.
    static Sqlite3Base* instance = new Sqlite3Base(kDatabasePath);
    return *instance;
}

Sqlite3Base::Sqlite3Base(const std::string& path) {
    allocatePagesOnUse();
    std::lock_guard<std::mutex> lock(mutex_);
    openLocked(path, ZLOG_LEVEL_ERROR);
}

Sqlite3Base::~Sqlite3Base() {
    std::lock_guard<std::mutex> lock(mutex_);
    kept_.clear();
    if (db_)
        sqlite3_close(db_);
}

int Sqlite3Base::openDatabase(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return openLocked(path, ZLOG_LEVEL_INFO);
}

int Sqlite3Base::openLocked(const std::string& path, int failureLevel) {
    kept_.clear();
    configValues_.clear();
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    FileUse use = FileUse::Usable;
    std::string why;
    sqlite3* db = openChecked(path, false, use, why);
    if (!db && use == FileUse::Unusable) {
        // A file that can be read but not written (a full or read-only partition): the unit
        // runs on what it holds, and every change is refused.
        const std::string writeFailure = why;
        db = openChecked(path, true, use, why);
        if (db)
            LOG_ERROR(
                "%s cannot be written (%s): its settings are used as they are, and no "
                "change is stored",
                path.c_str(), writeFailure.c_str());
    }
    if (!db && use == FileUse::Damaged) {
        // A file that is no database, or a damaged one: kept for whoever can mend it, and the
        // unit starts on a new one, where a person can log in and restore a backup.
        const std::string aside = moveFileAside(path, kCompanionSuffixes, kDamagedMark);
        if (!aside.empty()) {
            LOG_ERROR("%s is damaged (%s): kept as %s, the settings start anew", path.c_str(),
                      why.c_str(), aside.c_str());
            db = openChecked(path, false, use, why);
        }
    }
    if (!db) {
        AMP_LOG(failureLevel, "cannot open database:%s %s", path.c_str(), why.c_str());
        return -1;
    }
    db_ = db;
    return 0;
}

int Sqlite3Base::runsqlcmd(const std::string& sql) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_)
        return -2;
    if (execLocked(sql) != SQLITE_OK)
        LOG_DEBUG("%s", lastError_.c_str());
    return 0;
}

int Sqlite3Base::execLocked(const std::string& sql) {
    if (!db_) {
        lastResult_ = SQLITE_MISUSE;
        lastError_ = "no database";
        return lastResult_;
    }
    char* error = nullptr;
    lastResult_ = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    lastError_ = error ? error : sqlite3_errstr(lastResult_);
    sqlite3_free(error);
    return lastResult_;
}

bool Sqlite3Base::queryHasRows(const std::string& sql) {
    std::lock_guard<std::mutex> lock(mutex_);
    Sqlite3Statement query(db_, sql);
    return query.ok() && query.step() == SQLITE_ROW;
}

int Sqlite3Base::lastResultCode() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastResult_;
}

std::string Sqlite3Base::lastErrorText() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastError_;
}
