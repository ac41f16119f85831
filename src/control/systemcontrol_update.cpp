/*
 * Installs a firmware file from the upload directory, through the upgrade script or, when the
 * new-platform marker is readable, through the signed installer.
 */
#include "control/systemcontrol.h"

#include <unistd.h>

#include "control/constants.h"
#include "control/firmwareinstall.h"
#include "control/plainfilename.h"
#include "foundation/logging.h"
#include "foundation/shellcommand.h"

int SystemControl::firmwareUpdate(const std::string& name) {
    if (!isPlainFileName(name)) {
        LOG_ERROR("firmware name refused: %s", name.c_str());
        return -1;
    }
    // No power-on may start while the firmware is replaced.
    links.power->SetSleepInProgress(true);
    const std::string path = std::string(kUploadDir) + name;
    int result = 0;
    if (access(kNewPlatformMarker, R_OK) != 0) {
        result = runUpgradeScript(path);
        if (result == 0)
            deleteOutdatedDspPresets();
        // Staging files and lock are removed whether the script succeeded or failed, and before
        // the reboot.
        runShellCommand(kUpgradeStagingRemove);
        runShellCommand(kUpgradeLockRemove);
        if (result == 0) {
            rebootDevice();
            return 0;
        }
    } else {
        LOG_INFO("New platform code");
        result = runSignedInstaller(path);
    }
    // The hold is lifted only after a failure; a successful install returns with it still set.
    if (result != 0)
        links.power->SetSleepInProgress(false);
    return result;
}
