#include "foundation/sqlite3base.h"

#include "foundation/constants.h"
#include "foundation/logging.h"
#include "foundation/sqlite3statement.h"

namespace {

// A write the device acknowledged survives a killed process and a power loss: the write-ahead
// log is synced at every commit, and an interrupted commit is rolled back at the next open.
// The log is copied back into the database every 100 pages, which bounds the space it takes.
// A change touches a few of the small database's pages, and the system keeps the file's pages
// at hand: eight pages stay cached between transactions. A larger transaction holds its pages
// beyond them until its commit, never writing the uncommitted ones into the log early, and the
// cache shrinks back after it.
constexpr const char* kConnectionSetup =
    "PRAGMA cache_size=8; PRAGMA cache_spill=OFF; PRAGMA journal_mode=WAL; "
    "PRAGMA synchronous=FULL; PRAGMA wal_autocheckpoint=100;";
// Only another process (a maintenance tool) ever holds the file's lock, and only briefly.
constexpr int kBusyTimeoutMs = 2000;

// A connection's page cache takes its pages one by one as it needs them, in place of one block
// of twenty made at once whatever the cache's size: set before the library's first use.
void allocatePagesOnUse() {
    static const int result = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    if (result != SQLITE_OK)
        LOG_DEBUG("page cache set-up: %s", sqlite3_errstr(result));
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
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        AMP_LOG(failureLevel, "cannot open database:%s %s", path.c_str(),
                db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return -1;
    }
    char* error = nullptr;
    if (sqlite3_exec(db, kConnectionSetup, nullptr, nullptr, &error) != SQLITE_OK)
        LOG_ERROR("journal set-up of %s: %s", path.c_str(), error ? error : "");
    sqlite3_free(error);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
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
