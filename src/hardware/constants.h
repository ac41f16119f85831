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

// Register bus nodes and the 8-bit addresses of the chips on them.
inline constexpr const char* kI2cBus0 = "/dev/i2c-0";
inline constexpr const char* kI2cBus1 = "/dev/i2c-1";
inline constexpr const char* kVolumeChipBus = "/dev/i2c-gpio-no-adap";
inline constexpr const char* kCodecSpiDevice = "/dev/cs49xxx_spi";
inline constexpr int kDspAddress = 0x72;
inline constexpr int kFirstAdcAddress = 0x94;
inline constexpr int kSecondAdcAddress = 0x96;
inline constexpr int kLedDriverAddress = 0x68;
inline constexpr int kVolumeChipAddress = 0x80;
inline constexpr int kCodecChipCode = 0x9E;

// The SigmaDSP's reset line (1 releases it).
inline constexpr int kDspResetGpio = 140;

// The board power script and its verbs.
inline constexpr const char* kBoardPowerScript = "/etc/init.d/S90gpiopreset";
