/*
 * Follows one GPIO line to tell whether the VolC accessory is plugged in. The line's value file is
 * opened once and its descriptor kept. Each check reads the level through it, compares it with the
 * stored flag and acts only on a change, which updates the flag and then goes to the board's
 * reports.
 */
#include "hardware/hardwarecontrol2d.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "foundation/gpio.h"
#include "foundation/logging.h"
#include "hardware/constants.h"

// The VolC accessory's detect line; its knob is followed by the monitoring loop.

void HardwareControl2D::openVolcDetectLine() {
    ExportGpio(kVolcDetectGpio);
    SetDirectionIn(kVolcDetectGpio);
    const std::string path = "/sys/class/gpio/gpio" + std::to_string(kVolcDetectGpio) + "/value";
    mVolcDetFd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (mVolcDetFd < 0)
        LOG_DEBUG("Failed to open file: %s", path.c_str());
}

void HardwareControl2D::CheckVolcStatus() {
    if (mVolcDetFd < 0) {
        LOG_DEBUG("Faield to CheckVolcStatus, because mVolcDetFd < 0");
        return;
    }
    char level = 0;
    // Read at offset 0 each time: a plain read would move on and find end of file at the next
    // check.
    if (pread(mVolcDetFd, &level, 1, 0) != 1) {
        LOG_DEBUG("Failed to read mVolcDetFd: %d", mVolcDetFd);
        return;
    }
    const bool connected = GetVolcConnected();
    if (level == '0' && connected) {
        SetVolcConnected(false);
        mVolcJustRemoved = true;
    } else if (level == '1' && !connected) {
        SetVolcConnected(true);
    }
}

bool HardwareControl2D::GetVolcConnected() const {
    std::lock_guard<std::mutex> lock(mVolcMutex);
    return mVolcConnected;
}

void HardwareControl2D::SetVolcConnected(bool connected) {
    {
        // Released before the reports run, so one that calls GetVolcConnected cannot deadlock.
        std::lock_guard<std::mutex> lock(mVolcMutex);
        mVolcConnected = connected;
    }
    BoardReports& reports = boardHub().reports;
    reports.SetVolcConnected(connected);
    if (connected)
        LOG_DEBUG("VOLC Connected!");
    else
        LOG_DEBUG("VOLC Disconnected!");
    reports.notifyWebGroup(Concern::System);
}
