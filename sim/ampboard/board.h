#pragma once

#include <string>
#include <vector>

#include "adcchip.h"
#include "boardwatch.h"
#include "buslog.h"
#include "codecchip.h"
#include "dspchip.h"
#include "i2cbus.h"
#include "ledchip.h"
#include "spibus.h"

namespace ampboard {

// The amplifier board as the simulator models it: its chips, the bus nodes they hang on and
// the log of every bus transaction. Every chip starts without supply: the board power
// script's verbs switch them.
class Board {
public:
    Board();

    Chip* chip(const std::string& name) const;
    const std::vector<Chip*>& chips() const { return allChips; }
    std::vector<BusNodeModel*> nodes() { return {&i2c0, &i2c1, &volumeBus, &spi}; }
    // A verb of the board power script ("/etc/init.d/S90gpiopreset"), logged: false for one it
    // does not know.
    bool runPowerScript(const std::string& verb);
    // Back to the board at start: no supply, nothing held, no clip flags, the board's files
    // watched as they are now, the logs emptied.
    void reset();

    BusLog log;
    BoardWatch watch{log};
    DspChip dsp;
    AdcChip adc1;
    AdcChip adc2;
    ByteRegisterChip volume;
    CodecChip codec;
    LedChip leds;

private:
    I2cBus i2c0;
    I2cBus i2c1;
    I2cBus volumeBus;
    SpiBus spi;
    std::vector<Chip*> allChips;
};

}  // namespace ampboard
