#include "interfaces/text/apicommand.h"

#include <glob.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "control/configpagehandle.h"
#include "control/plainfilename.h"
#include "control/powerrequest.h"
#include "foundation/clock.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "interfaces/text/concernshown.h"

namespace {

// Preset n is the first file, in name order, of "/media/userdata/n_*".
constexpr const char* kPresetDir = "/media/userdata/";
constexpr char kFirstPreset = '1';
constexpr char kLastPreset = '8';
constexpr std::chrono::seconds kPowerCyclePause{2};
// What a recall may have changed, shown to the other ports afterwards.
constexpr Concern kRecalledConcerns[] = {Concern::Eq,      Concern::Mixer,   Concern::Inputs,
                                         Concern::Outputs, Concern::Ducking, Concern::OtherOutputs};

bool presetDigit(char c) {
    return c >= kFirstPreset && c <= kLastPreset;
}

// The paths a pattern expands to, freed with it.
struct Glob {
    glob_t paths{};
    Glob() = default;
    Glob(const Glob&) = delete;
    Glob& operator=(const Glob&) = delete;
    ~Glob() { globfree(&paths); }
};

// The preset's file; empty when it has none.
std::string presetFile(char digit) {
    const std::string pattern = std::string(kPresetDir) + digit + "_*";
    LOG_DEBUG("Looking for files starting with: %s", pattern.c_str());
    Glob found;
    if (glob(pattern.c_str(), 0, nullptr, &found.paths) != 0 || found.paths.gl_pathc == 0) {
        LOG_DEBUG("No files found");
        return "";
    }
    LOG_DEBUG("Found file: %s", PrintableText(found.paths.gl_pathv[0]).c_str());
    return found.paths.gl_pathv[0];
}

}  // namespace

void ApiCommand::ApiPresetSave(const std::string& argText) {
    if (argText.size() <= 3 || argText[0] != ' ' || !presetDigit(argText[1])) {
        reply("Invalid format\r\n");
        return;
    }
    const std::string digit(1, argText[1]);
    const std::string name = argText.substr(3);
    if (!isPlainFileName(name)) {
        reply("Invalid format\r\n");
        return;
    }
    LOG_DEBUG("save preset Number: %s, Filename: %s", digit.c_str(), LogExcerpt(name).c_str());
    if (ConfigPageHandle::getInstance().SaveConfig(kPresetDir + digit + "_" + name).empty())
        reply("Save failed %s\r\n", digit.c_str());
    else
        reply("Save%s\r\n", digit.c_str());
}

void ApiCommand::ApiPresetClear(const std::string& argText) {
    std::string number = argText;
    number.erase(std::remove(number.begin(), number.end(), ' '), number.end());
    const int preset = ParseDecimal(number);
    if (preset < kFirstPreset - '0' || preset > kLastPreset - '0')
        return;
    const std::string file = presetFile(static_cast<char>('0' + preset));
    if (file.empty())
        return;
    unlink(file.c_str());
    reply("Clear%d\r\n", preset);
}

void ApiCommand::ApiPresetRecall(const std::string& argText) {
    if (argText.size() != 2 || argText[0] != ' ' || !presetDigit(argText[1])) {
        reply("Invalid format\r\n");
        return;
    }
    const char digit = argText[1];
    const std::string file = presetFile(digit);
    if (file.empty()) {
        reply("Recall failed, no save %c\r\n", digit);
        return;
    }
    // A preset of which the settings would refuse a section is not recalled at all: taking
    // its other sections would leave the unit in a state that no preset holds.
    const int result = ConfigPageHandle::getInstance().LoadWholeConfig(file);
    if (result == 0) {
        reply("Recall%c\r\n", digit);
        faces.standby.sendEvent(PowerRequest::kNetworkStandby);
        Clock::sleepFor(kPowerCyclePause);
        faces.standby.sendEvent(PowerRequest::kPowerOn);
    } else {
        reply("Recall failed, no save %c\r\n", digit);
    }
    for (const Concern concern : kRecalledConcerns)
        showConcern(concern);
}
