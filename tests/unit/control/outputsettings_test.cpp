// The outputs' part of the hub on its own: its records and the logic that needs no other part.
#include "control/outputsettings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(OutputSettings, AtPowerOnEachGroupGoesBackToItsTurnOnVolume) {
    OutputSettings part;
    part.setDefaults();
    part.groups.write([](std::vector<OutputGroupSetting>& groups) {
        groups[0].turnon_volume = "35";
        groups[0].output_volume = "80";
        groups[0].gain_offset = "-2.5";
    });
    EXPECT_EQ(std::vector<std::string>{"-2.5"}, part.turnOnGroups());
    EXPECT_EQ("35", part.groups.get()[0].output_volume);
}

}  // namespace
