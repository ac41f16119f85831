#pragma once

#include "control/factoryhardware.h"

// The factory tests' reach into the board: the power manager, the front panel and the DSP.
class BoardFactoryHardware : public FactoryHardware {
public:
    void SetInputDetectThresholds(int count, int sample) override;
    void SetFtmMode(int mode) override;
    void forceDeepSleep() override;
    void device_powersleep() override;
    void SetAmpProtected(int flag) override;
    void ClearAmpProtect() override;
    void TestStatusLeds() override;
    void TestAllLeds() override;
    void TestLevelBar() override;
    void SetAllLeds(int on) override;
    void SineWaveSwitch(int channel, int on, int tone) override;
    int IsSignalAbove(int input, int threshold) override;
};
