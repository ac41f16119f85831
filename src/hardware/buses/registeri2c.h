#pragma once

#include <string>

#include "hardware/buses/iic.h"

// An IIC whose every transfer is one whole sequence: open, name the device address, the
// transfer, close. The result kept and returned is the transfer's, as its low 8 bits (a
// failure reads 255).
class RegisterI2c : public IIC {
public:
    explicit RegisterI2c(const std::string& path) : IIC(path) {}

    int lastResult() const { return result; }

protected:
    template <class Transfer>
    int transfer(int deviceAddress, Transfer&& run) {
        iic_open(0);
        iic_set_address(deviceAddress);
        result = run();
        iic_close();
        return result & 0xFF;
    }

private:
    int result = 0;
};
