#pragma once

#include <string>
#include <vector>

#include "control/notstored.h"
#include "foundation/settingrecords.h"

// The inputs' ducking as the ports change and read it (systemcontrol_ducking.cpp). Inputs
// 0..5; a stereo pair's settings follow its first input's mode. Each setter stores what it
// changes in one store before the ducking process takes it: kNotStored (nothing changed) when
// the database refused it.
class DuckingControl {
public:
    virtual ~DuckingControl() = default;

    // 0.
    virtual int SetDuckingEnable(int input, int enable, int force) = 0;
    // The field by its column name: 1 when at least one input's value was stored, else 0.
    virtual int SetDuckingParameter(int input, const std::string& name, int value, int force) = 0;
    // Every input's defaults, in one store: 0, or kNotStored.
    virtual int SetDuckingDefault() = 0;
    // Copies of the ducking records: all six, or one input's (empty outside 0..5).
    virtual std::vector<DuckingSetting> GetDuckingSettings() = 0;
    virtual DuckingSetting GetDuckingSetting(int input) = 0;
};
