#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "logcapture.h"
#include "settingsdb.h"

namespace {

const std::string kPath = kDatabasePath;

std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

void removeKept() {
    for (int n = 1; n <= 3; ++n)
        for (const char* suffix : {"", "-wal", "-shm"})
            unlink((kPath + ".damaged-" + std::to_string(n) + suffix).c_str());
}

class SettingsOpen : public testing::Test {
protected:
    void SetUp() override { removeKept(); }
    void TearDown() override {
        removeKept();
        settingsdb::fresh();
    }
    Sqlite3Base& db = Sqlite3Base::GetInstance();
};

// A file SQLite cannot use is kept under the first free name beside it, with its companion
// files, never over another kept one; a new database takes its place.
TEST_F(SettingsOpen, AFileThatIsNoDatabaseIsKeptAsideAndANewOneMade) {
    const struct {
        const char* what;
        void (*spoil)();
        const char* why;  // SQLite's words
    } cases[] = {
        {"not a database", [] { std::ofstream(kPath) << std::string(5000, 'x'); },
         "file is not a database"},
        {"header zeroed",
         [] {
             std::fstream file(kPath, std::ios::in | std::ios::out | std::ios::binary);
             file << std::string(100, '\0');
         },
         "file is not a database"},
        {"cut short", [] { truncate(kPath.c_str(), 8192); }, "database disk image is malformed"},
    };
    int kept = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settingsdb::fresh();
        settingsdb::build();
        db.openDatabase(":memory:");
        c.spoil();
        std::ofstream(kPath + "-wal") << "a log of " << c.what;
        const std::string spoilt = contents(kPath);
        const std::string aside = kPath + ".damaged-" + std::to_string(++kept);
        const LogCapture log;

        ASSERT_EQ(0, db.openDatabase(kPath));
        EXPECT_EQ(spoilt, contents(aside));
        EXPECT_EQ(std::string("a log of ") + c.what, contents(aside + "-wal"));
        EXPECT_NE(std::string::npos,
                  log.text().find(kPath + " is damaged (" + c.why + "): kept as " + aside +
                                  ", the settings start anew"))
            << log.text();
        settingsdb::build();
        EXPECT_EQ("6", settingsdb::cell("SELECT count(*) FROM inputsetting;"));
    }
    // The ones kept before stay as they were.
    EXPECT_TRUE(exists(kPath + ".damaged-1"));
    EXPECT_TRUE(exists(kPath + ".damaged-2"));
}

// An empty file is an empty database: it is used as it is.
TEST_F(SettingsOpen, AnEmptyFileIsANewDatabase) {
    settingsdb::fresh();
    db.openDatabase(":memory:");
    std::ofstream(kPath).close();
    ASSERT_EQ(0, db.openDatabase(kPath));
    EXPECT_FALSE(exists(kPath + ".damaged-1"));
    settingsdb::build();
    EXPECT_EQ("6", settingsdb::cell("SELECT count(*) FROM inputsetting;"));
}

}  // namespace
