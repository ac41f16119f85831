/*
 * Passes state to the web page and reads the temperature and uptime. Settings groups, update
 * status and messages are shown only while a web user is logged in; power status and temperature
 * need just the web link. A link that is not set makes a notification do nothing, and its caller
 * still gets 0.
 */
#include "control/systemcontrol.h"

#include <cstdio>
#include <string>

#include "control/constants.h"
#include "foundation/textfile.h"
#include "foundation/textnumber.h"

void SystemControl::notifyWebGroup(Concern concern) {
    if (links.web && accounts.webUserLoggedIn())
        links.web->showSettingsGroup(concern);
}

void SystemControl::notifyWebUpdateStatus() {
    if (links.web && accounts.webUserLoggedIn())
        links.web->showUpdateStatus();
}

void SystemControl::notifyWebMessage(const std::string& text) {
    if (links.web && accounts.webUserLoggedIn())
        links.web->showMessage(text);
}

// Broadcasting must be switched on as well, and without a texts link it counts as off.
int SystemControl::NotifyWebPageOnChange(Concern concern) {
    if (BroadcastEnabled())
        notifyWebGroup(concern);
    return 0;
}

bool SystemControl::BroadcastEnabled() {
    return links.texts && links.texts->BroadcastEnabled();
}

int SystemControl::NotifyPowerStatus(int on) {
    if (links.web)
        links.web->showPowerStatus(on != 0, standbyPolicy.signalSense());
    return 0;
}

int SystemControl::NotifyTemperature() {
    if (links.web)
        links.web->showTemperature(temperature.load());
    return 0;
}

int SystemControl::GetTemperature() {
    // The sensors' inputs mean nothing while the unit is off.
    return dspReady && adc ? adc->GetTemperature() : -1;
}

bool DeviceControl::ReadUptime(std::string& seconds) {
    std::string text;
    if (!readTextFile(kUptimePath, text) || text.empty())
        return false;
    // "12345.67 54321.00" gives "12345"; a text with neither a dot nor a line end is taken whole.
    seconds = text.substr(0, text.find_first_of(".\n"));
    return true;
}

std::string SystemControl::GetUptime() {
    std::string seconds;
    // A failed read falls back on the last uptime that was read.
    if (ReadUptime(seconds))
        uptime.set(seconds);
    else
        seconds = uptime.get();
    // Never read: the unit has been up for no known time.
    int total = 0;
    parseLeadingInt(seconds, total);
    return FormatUptime(total);
}

// Days, hours, minutes and seconds: 93784 gives "1:02:03:04".
std::string SystemControl::FormatUptime(int seconds) {
    char text[32];
    snprintf(text, sizeof text, "%d:%02d:%02d:%02d", seconds / 86400, seconds % 86400 / 3600,
             seconds % 3600 / 60, seconds % 60);
    return text;
}
