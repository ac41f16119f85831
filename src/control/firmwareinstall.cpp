/*
 * Runs a firmware install in one of two ways and prunes preset rows that an older firmware lacks.
 * The first way hands the file to the upgrade script and judges it by exit status and error log;
 * the second executes the file itself, but only after openssl has accepted its signature. The
 * pruning stands apart: it reads the dates of the unpacked files in the staging directory, so
 * these must still be there when it is called.
 */
#include "control/firmwareinstall.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "control/constants.h"
#include "foundation/logging.h"
#include "foundation/shellcommand.h"
#include "foundation/sqlite3base.h"

namespace {

constexpr const char* kUnpackedFiles[] = {"boardtype", "boot.img", "checksum.txt",
                                          "deleteDb.config", "rootfs.img"};

// The DSP preset ids a firmware of that date does not have, deleted from the highest down.
struct PresetRange {
    int highest;
    int lowest;
};
// Both ends are deleted: 83 down to 47 is 37 ids.
constexpr PresetRange kBefore2021{83, 47};
constexpr PresetRange kBeforeJanuary19Of2021{76, 40};

// The local date of the file's last change, or false.
bool fileDate(const std::string& path, tm& date) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && localtime_r(&info.st_mtime, &date) != nullptr;
}

bool sameDay(const tm& a, const tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday;
}

}  // namespace

int runUpgradeScript(const std::string& firmwarePath) {
    // A log left by an earlier run would make the check after the script report a failure that did
    // not happen.
    unlink(kUpgradeErrorLog);
    const std::string command = shellCommand(kUpgradeScript, {firmwarePath});
    LOG_INFO("firmwareUpdate [%s]", command.c_str());
    int status = runShellCommand(command);
    // The log's mere existence counts as failure; a nonzero exit status is kept as it is, and only
    // 0 becomes 1.
    if (access(kUpgradeErrorLog, F_OK) == 0) {
        unlink(kUpgradeErrorLog);
        if (status == 0)
            status = 1;
    }
    if (status != 0)
        LOG_ERROR("upgrade of %s failed: status %d", firmwarePath.c_str(), status);
    return status;
}

int runSignedInstaller(const std::string& installerPath) {
    const std::string signature = installerPath + kSignatureSuffix;
    const std::string verify = "openssl dgst -sha256 -verify " + shellQuote(kFirmwareKeyPath) +
                               " -signature " + shellQuote(signature) + " " +
                               shellQuote(installerPath) + " >/dev/null 2>&1";
    // openssl's output is discarded, so its exit status alone decides. A missing key or signature
    // file also ends here.
    if (runShellCommand(verify) != 0) {
        LOG_ERROR("firmware %s is not signed with the device's key; not run",
                  installerPath.c_str());
        return -1;
    }
    const int status = runShellCommand(shellQuote(installerPath));
    if (status != 0)
        LOG_ERROR("installer %s failed: status %d", installerPath.c_str(), status);
    return status;
}

void deleteOutdatedDspPresets() {
    tm date{};
    bool first = true;
    for (const char* name : kUnpackedFiles) {
        tm fileDay{};
        // A file that is missing or has no readable date ends the work before the database is
        // touched.
        if (!fileDate(std::string(kUpgradeStagingDir) + name, fileDay))
            return;
        if (!first && !sameDay(date, fileDay))
            return;
        // Comparing with the previous file is enough, since all earlier ones already share its
        // day.
        date = fileDay;
        first = false;
    }
    // tm counts years from 1900 and months from 0: 18 January 2021 is tm_year 121, tm_mon 0,
    // tm_mday 18. That day still deletes ids 76 to 40, the next day deletes nothing.
    const int year = date.tm_year + 1900;
    const int month = date.tm_mon + 1;
    PresetRange range{};
    if (year <= 2020)
        range = kBefore2021;
    else if (year == 2021 && month == 1 && date.tm_mday <= 18)
        range = kBeforeJanuary19Of2021;
    else
        return;
    Sqlite3Base& db = Sqlite3Base::GetInstance();
    // An id without a row deletes nothing, so running this again does no harm.
    for (int id = range.highest; id >= range.lowest; --id)
        db.runsqlcmd("DELETE FROM dspitemInfo WHERE id=" + std::to_string(id) + ";");
}
