/*
 * Opens the settings store from files in various states and checks what becomes of them. A test
 * moves the connection to a database in memory, spoils or empties the store file, and opens it
 * again. The kept copy, its companion file and the log line are then compared with what was there
 * before, and the tables are built to show that the new database can be used.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "logcapture.h"
#include "settingsdb.h"

namespace {

const std::string kStorePath = kDatabasePath;

// Binary mode keeps the bytes as they are, so that the spoilt file and its kept copy can be
// compared exactly.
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
            unlink((kStorePath + ".damaged-" + std::to_string(n) + suffix).c_str());
}

class SettingsOpen : public testing::Test {
protected:
    // Kept files take the first free number, so one left from an earlier run would shift the names
    // the tests expect.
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
    // The first two cases lose the header that SQLite looks for in the first 100 bytes. The third
    // keeps its header but loses pages the database still refers to, hence the other message.
    const struct {
        const char* what;
        void (*spoil)();
        const char* why;  // SQLite's words
    } cases[] = {
        {"not a database", [] { std::ofstream(kStorePath) << std::string(5000, 'x'); },
         "file is not a database"},
        {"header zeroed",
         [] {
             // Opening for reading and writing does not truncate, so only the first 100 bytes
             // change and the rest stays.
             std::fstream file(kStorePath, std::ios::in | std::ios::out | std::ios::binary);
             file << std::string(100, '\0');
         },
         "file is not a database"},
        {"cut short", [] { truncate(kStorePath.c_str(), 8192); },
         "database disk image is malformed"},
    };
    int kept = 0;
    // kept goes on counting through the cases: the files of earlier cases stay, so the second must
    // be kept as .damaged-2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settingsdb::fresh();
        settingsdb::build();
        db.openDatabase(":memory:");
        c.spoil();
        std::ofstream(kStorePath + "-wal") << "a log of " << c.what;
        // Read before the open, which moves the file away.
        const std::string spoilt = contents(kStorePath);
        const std::string aside = kStorePath + ".damaged-" + std::to_string(++kept);
        const LogCapture log;

        ASSERT_EQ(0, db.openDatabase(kStorePath));
        EXPECT_EQ(spoilt, contents(aside));
        EXPECT_EQ(std::string("a log of ") + c.what, contents(aside + "-wal"));
        EXPECT_NE(std::string::npos,
                  log.text().find(kStorePath + " is damaged (" + c.why + "): kept as " + aside +
                                  ", the settings start anew"))
            << log.text();
        settingsdb::build();
        EXPECT_EQ("6", settingsdb::cell("SELECT count(*) FROM inputsetting;"));
    }
    // The ones kept before stay as they were.
    EXPECT_TRUE(exists(kStorePath + ".damaged-1"));
    EXPECT_TRUE(exists(kStorePath + ".damaged-2"));
}

// An empty file is an empty database: it is used as it is.
TEST_F(SettingsOpen, AnEmptyFileIsANewDatabase) {
    settingsdb::fresh();
    db.openDatabase(":memory:");
    std::ofstream(kStorePath).close();
    ASSERT_EQ(0, db.openDatabase(kStorePath));
    EXPECT_FALSE(exists(kStorePath + ".damaged-1"));
    settingsdb::build();
    EXPECT_EQ("6", settingsdb::cell("SELECT count(*) FROM inputsetting;"));
}

}  // namespace
