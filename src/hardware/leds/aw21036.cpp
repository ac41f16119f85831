/*
 * Runs the front panel's LED chip over I2C and the two-colour power LED over two GPIO lines. A
 * start cycles the chip's enable line, then resets the chip and sets up its registers. After that,
 * channel levels are written register by register and a separate update makes them visible, so a
 * caller can change several channels and show them together.
 */
#include "hardware/leds/aw21036.h"

#include "foundation/clock.h"
#include "foundation/gpio.h"
#include "foundation/logging.h"
#include "hardware/buses/aw21036i2cbase.h"
#include "hardware/constants.h"

namespace {

constexpr int kEnableSettleMs = 500;

// The chip's registers.
constexpr int kGlobalControl = 0x00;
constexpr uint8_t kChipEnabled = 0x01;
constexpr int kFirstBrightness = 0x01;
constexpr int kUpdate = 0x49;
constexpr int kFirstScaling = 0x4A;
constexpr int kGlobalCurrent = 0x6E;
constexpr uint8_t kFullCurrent = 0xFF;
// Written 0 it resets the chip; read it gives the identity.
constexpr int kReset = 0x7F;
constexpr uint8_t kIdentity = 0x18;
constexpr int kChannels = 36;

}  // namespace

Aw21036& Aw21036::getInstance() {
    // Never destroyed: the LED thread uses it until the process ends.
    static Aw21036* instance = new Aw21036();
    return *instance;
}

void Aw21036::Init() {
    // Held for the whole start, at least one second of pauses, so a second caller waits that long.
    std::lock_guard<std::mutex> lock(initMutex);
    SetEnableGpio(kLedDriverEnableGpio);
    EnableLow();
    EnableHigh();
    PowerLedFirst();
    aw210xx_init();
}

void Aw21036::SetEnableGpio(int gpio) {
    UnexportGpio(gpio);
    enableLine.open(gpio);
}

void Aw21036::EnableLow() {
    enableLine.write("0\n");
    Clock::sleepMs(kEnableSettleMs);
}

void Aw21036::EnableHigh() {
    enableLine.write("1\n");
    Clock::sleepMs(kEnableSettleMs);
}

void Aw21036::writeRegister(int reg, uint8_t value) {
    aw21036_i2c.WriteReg(kLedDriverAddress, reg, &value, 1);
}

void Aw21036::aw210xx_init() {
    writeRegister(kReset, 0x00);
    writeRegister(kGlobalControl, kChipEnabled);
    // A refused or failed read leaves 255, which is no identity.
    uint8_t identity = 0xFF;
    aw21036_i2c.ReadReg(kLedDriverAddress, kReset, &identity, 1);
    // A mismatch is only logged: the setup goes on to the current setting.
    if (identity != kIdentity)
        LOG_ERROR("%s:read chip id failed. val = %#x", "aw210xx_init", identity);
    writeRegister(kGlobalCurrent, kFullCurrent);
}

void Aw21036::PowerLedFirst() {
    // The new colour goes on before the other goes off, so a switch leaves no dark gap.
    SetGpioValue(kPowerLedFirstGpio, 1);
    SetGpioValue(kPowerLedSecondGpio, 0);
}

void Aw21036::PowerLedSecond() {
    SetGpioValue(kPowerLedSecondGpio, 1);
    SetGpioValue(kPowerLedFirstGpio, 0);
}

void Aw21036::PowerLedOff() {
    SetGpioValue(kPowerLedSecondGpio, 0);
    SetGpioValue(kPowerLedFirstGpio, 0);
}

void Aw21036::SetChannel(int channel, uint8_t level) {
    // Channel 35 writes 0x01 + 35 = 0x24 and 0x4A + 35 = 0x6D; channel 36 would overwrite 0x6E,
    // the global current.
    if (channel < 0 || channel >= kChannels)
        return;
    writeRegister(kFirstBrightness + channel, level);
    writeRegister(kFirstScaling + channel, level);
}

void Aw21036::Update() {
    writeRegister(kUpdate, 0x00);
}
