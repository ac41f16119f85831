/*
 * Sends each ADC register access through gatedI2cTransfer, which brackets it with the bus's Open
 * and Close while i2c_mutex is held. The choice between I2C and SPI is made once in the
 * constructor, and both run under the same gate.
 */
#include "hardware/buses/pcm186x.h"

#include "hardware/buses/i2cgate.h"
#include "hardware/buses/pcm186x_i2c.h"
#include "hardware/buses/pcm186x_spi.h"

namespace {

constexpr int kWriteRefused = -1;
constexpr int kReadRefused = 255;

}  // namespace

PCM186x::PCM186x(bool spi, const std::string& path) {
    if (spi)
        bus = std::make_unique<PCM186x_spi>(path);
    else
        bus = std::make_unique<PCM186x_i2c>(path);
}

int PCM186x::SetAddress(int newAddress) {
    address = newAddress;
    // The I2C bus is closed between accesses, so this call then only stores the address for the
    // next Open and returns -1.
    return bus->SetAddress(newAddress);
}

int PCM186x::WriteReg(int reg, int value) {
    return gatedI2cTransfer(kWriteRefused, [&] {
        bus->Open();
        const int result = bus->WriteReg(reg, value);
        bus->Close();
        return result;
    });
}

int PCM186x::WriteTable(const uint8_t* pairs, int count) {
    return gatedI2cTransfer(kWriteRefused, [&] {
        bus->Open();
        int result = 0;
        for (int i = 0; i < count; ++i) {
            // Pair i sits at bytes 2i and 2i + 1: i = 3 writes byte 7 to register byte 6.
            result = bus->WriteReg(pairs[2 * i], pairs[2 * i + 1]);
            if (result == 0)
                break;
        }
        bus->Close();
        return result;
    });
}

int PCM186x::read(int reg, int refused) {
    return gatedI2cTransfer(refused, [&] {
        bus->Open();
        const int result = bus->ReadReg(reg);
        bus->Close();
        return result;
    });
}

int PCM186x::ReadReg(int reg) {
    const int value = read(reg, kReadRefused);
    // Folds a failed I2C read's -1 into the refusal value, so callers get 0 to 255.
    return value < 0 ? kReadRefused : value;
}

int PCM186x::TryReadReg(int reg) {
    return read(reg, -1);
}
