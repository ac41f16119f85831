/*
 * Resets the codec and moves its registers over SPI. Register accesses go through the base class's
 * open, chip select, transfer and close, while reset requests open a separate BusNode on the same
 * path. The constructor drives the line low; init raises and pulses it, writes the start table and
 * then reads the status registers back.
 */
#include "hardware/audio/cs42528.h"

#include "foundation/clock.h"
#include "foundation/logging.h"
#include "hardware/buses/busnode.h"
#include "hardware/constants.h"

namespace {

// The driver's reset-line request; its argument points to the 32-bit level.
constexpr unsigned long kResetLineRequest = 0x40046B04;
constexpr int kResetPulseMs = 100;

constexpr int kChipIdRegister = 0x01;
// The start registers (register, value), in the order they are written.
constexpr uint8_t kInitData[][2] = {
    {0x02, 0x20}, {0x03, 0x00}, {0x05, 0x01}, {0x06, 0x02}, {0x28, 0x3F}, {0x0E, 0x00},
};
constexpr int kInitPairs = sizeof kInitData / sizeof kInitData[0];
// Read back and logged after the start registers.
constexpr int kStatusRegisters[] = {0x18, 0x19, 0x1A, 0x1B};

int driveResetLine(BusNode& control, int level) {
    // The request takes an address, so the level needs a 32-bit variable that lives through the
    // call.
    uint32_t value = static_cast<uint32_t>(level);
    return control.ioctlPointer(kResetLineRequest, &value);
}

}  // namespace

CS42528& CS42528::getInstance() {
    // Never destroyed: the power-off may hold the codec in reset until the process ends.
    static CS42528* instance = new CS42528(kCodecSpiDevice, kCodecChipCode);
    return *instance;
}

CS42528::CS42528(const std::string& path, int chip)
    : SPIBase(path), controlPath(path), chipCode(chip) {
    // controlPath is already set here, since members are initialised before the body runs.
    setResetPin(0);
}

int CS42528::setResetPin(int level) {
    BusNode control;
    if (control.open(controlPath) < 0) {
        LOG_DEBUG("CS42528: open %s error!", controlPath.c_str());
        return -1;
    }
    driveResetLine(control, level);
    return 0;
}

int CS42528::reset() {
    BusNode control;
    if (control.open(controlPath) < 1) {
        LOG_DEBUG("CS42528: open %s error!", controlPath.c_str());
        return 0;
    }
    // The two waits block the caller for 200 ms in all. init writes the registers only after this,
    // as a pulse following the writes would undo them.
    driveResetLine(control, 0);
    Clock::sleepMs(kResetPulseMs);
    driveResetLine(control, 1);
    Clock::sleepMs(kResetPulseMs);
    return 0;
}

int CS42528::ReadReg(int reg) {
    spi_open();
    spi_select_chip(chipCode);
    const int value = spi_chip_read_reg(chipCode, reg);
    spi_close();
    return value;
}

int CS42528::WriteReg(int reg, int value) {
    spi_open();
    spi_select_chip(chipCode);
    const int result = spi_chip_write_reg(chipCode, reg, value);
    spi_close();
    return result;
}

int CS42528::WriteTable(const uint8_t* pairs, int count) {
    spi_open();
    spi_select_chip(chipCode);
    // count is in pairs, not bytes: the six start pairs take 12 bytes, the last pair at indexes 10
    // and 11.
    for (int i = 0; i < count; ++i)
        spi_chip_write_reg(chipCode, pairs[2 * i], pairs[2 * i + 1]);
    spi_close();
    return 0;
}

void CS42528::init() {
    setResetPin(1);
    reset();
    LOG_DEBUG("====== ChipID: 0x%x =====", ReadReg(kChipIdRegister));
    WriteTable(&kInitData[0][0], kInitPairs);
    for (const int reg : kStatusRegisters)
        LOG_DEBUG("====== 0x%02X: 0x%x =====", reg, ReadReg(reg));
}
