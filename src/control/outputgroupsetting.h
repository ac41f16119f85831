#pragma once

#include <string>

// Mirror of the outputsetting row, held in memory only: the hub keeps one (group 0).
struct OutputGroupSetting {
    std::string output_name;
    std::string sleep_mode;
    std::string output_source1;
    std::string output_source2;
    std::string output_source2_mode;
    std::string bridge_mode;
    std::string stereo_or_mono;
    std::string dsp_preset;
    std::string output_group;
    std::string output_mute;
    std::string output_volume;
    std::string turnon_volume;
    std::string max_volume;
    std::string gain_offset;
};
