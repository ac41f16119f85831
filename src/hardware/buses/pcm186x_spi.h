#pragma once

#include <string>

#include "hardware/buses/busopt.h"
#include "hardware/buses/spibase.h"

// BUSOPT over the SPI board driver; the chip is selected by the wiring, so SetAddress does
// nothing.
class PCM186x_spi : public BUSOPT, public SPIBase {
public:
    explicit PCM186x_spi(const std::string& path) : SPIBase(path) {}

    int Open() override { return spi_open(); }
    int Close() override {
        spi_close();
        return 0;
    }
    int SetAddress(int) override { return 0; }
    int WriteReg(int reg, int value) override { return spi_write_reg(reg, value); }
    int WriteRegs(int reg, const uint8_t* bytes, int len) override {
        return spi_write_regs(reg, bytes, len);
    }
    int ReadReg(int reg) override { return spi_read_reg(reg); }
    int ReadRegs(int reg, uint8_t* out, int len) override { return spi_read_regs(reg, out, len); }
};
