#pragma once

// Device nodes, files and front-panel slots of the hardware layer.

inline constexpr const char* kKeyInputDevice = "/dev/input/event1";

// Present while the DSP program and the codec stay initialised from an earlier power-on.
inline constexpr const char* kPowerMethodLockFile = "/tmp/norvik_power_method_check_lock";

// Front-panel LED slots (CurrentLed): 0 the mute LED, 1 the level bar (a volume step 0..100),
// 2..7 the six input LEDs, 10 on while a USB stick's firmware is installed, 11 the power LED.
inline constexpr int kLedSlots = 12;
inline constexpr int kMuteLedSlot = 0;
inline constexpr int kLevelLedSlot = 1;
inline constexpr int kUpdateLedSlot = 10;
inline constexpr int kPowerLedSlot = 11;

// Register bus nodes, and the 8-bit address of the SigmaDSP on the first.
inline constexpr const char* kI2cBus0 = "/dev/i2c-0";
inline constexpr const char* kI2cBus1 = "/dev/i2c-1";
inline constexpr int kDspAddress = 0x72;

// The SigmaDSP's reset line (1 releases it).
inline constexpr int kDspResetGpio = 140;

// The board power script; its verb follows.
inline constexpr const char* kBoardPowerScript = "/etc/init.d/S90gpiopreset";
