#pragma once

#include <cstdint>
#include <string>

#include "hardware/buses/spibase.h"

// The CS42528 codec behind the SPI board driver, addressed by its chip code, and its reset
// line, which the same driver drives through a request on a descriptor of its own. The codec
// is held in reset from the moment the object exists; init releases it and writes the start
// registers at each power-on, and the power-off holds it in reset again.
//
// Every register access claims the SPI driver (spi_mutex) from open to close; the reset-line
// requests take no lock.
class CS42528 : public SPIBase {
public:
    // The one codec, made on first use on the driver with its chip code (kCodecSpiDevice,
    // kCodecChipCode) and kept until the process ends.
    static CS42528& getInstance();

    // Out of reset, a reset pulse, the identity logged, the start registers written, four
    // status registers logged. Nothing stops the sequence; the identity is not compared.
    void init();
    // Drives the reset line (0 holds the codec in reset): 0, or -1 when the driver cannot be
    // opened.
    int setResetPin(int level);
    // The line low for 100 ms, then high for 100 ms: 0.
    int reset();

    // One register in one claim of the driver: its byte (255 when the driver cannot be opened),
    // or the transfer's result.
    int ReadReg(int reg);
    int WriteReg(int reg, int value);
    // count (register, value) pairs in order, in one claim: 0.
    int WriteTable(const uint8_t* pairs, int count);

private:
    CS42528(const std::string& path, int chip);

    std::string controlPath;
    int chipCode;
};
