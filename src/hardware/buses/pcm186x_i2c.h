#pragma once

#include <string>

#include "hardware/buses/busopt.h"
#include "hardware/buses/iic.h"

// BUSOPT over I2C: register writes as one write, a one-register read as a combined transfer.
class PCM186x_i2c : public BUSOPT, public IIC {
public:
    explicit PCM186x_i2c(const std::string& path) : IIC(path) {}

    int Open() override { return iic_open(0); }
    int Close() override { return iic_close(); }
    int SetAddress(int address) override { return iic_set_address(address); }
    int WriteReg(int reg, int value) override;
    int WriteRegs(int reg, const uint8_t* bytes, int len) override {
        return iic_write_reg(reg, 1, bytes, len);
    }
    int ReadReg(int reg) override;
    int ReadRegs(int reg, uint8_t* out, int len) override { return iic_read_reg(reg, 1, out, len); }
};
