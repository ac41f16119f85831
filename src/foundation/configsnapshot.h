#pragma once

#include <vector>

#include "foundation/settingrecords.h"

// The settings that the JSON configuration file carries, as one plain value.
struct ConfigSnapshot {
    SystemSetting devInfo;
    StandbySetting standbyInfo;
    std::vector<InputSetting> inputInfo;
    std::vector<OtherOutputSetting> otherOutputInfo;
    std::vector<MixerSetting> mixerInfo;
    std::vector<OutputSetting> outputInfo;
    std::vector<DuckingSetting> duckingInfo;
    SshSetting sshInfo;
    TelnetSetting telnetInfo;
    SerialPortSetting serialPortInfo;
};
