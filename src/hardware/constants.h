#pragma once

// Device nodes, files and front-panel slots of the hardware layer.

inline constexpr const char* kKeyInputDevice = "/dev/input/event1";

// Present while the DSP program and the codec stay initialised from an earlier power-on.
inline constexpr const char* kPowerMethodLockFile = "/tmp/norvik_power_method_check_lock";

// Front-panel LED slots (CurrentLed); the ones the hub sets are in control/ledslots.h. Slot
// 8, the level bar's override, shows amplifier protection.
inline constexpr int kLedSlots = 12;
inline constexpr int kProtectionLedSlot = 8;

// Register bus nodes, and the 8-bit address of the SigmaDSP on the first.
inline constexpr const char* kI2cBus0 = "/dev/i2c-0";
inline constexpr const char* kI2cBus1 = "/dev/i2c-1";
inline constexpr int kDspAddress = 0x72;

// The SigmaDSP's reset line (1 releases it).
inline constexpr int kDspResetGpio = 140;

// The board power script; its verb follows.
inline constexpr const char* kBoardPowerScript = "/etc/init.d/S90gpiopreset";

// The power manager's lines: the output pre-mute (0 mutes), the supply of Ethernet and the
// unit during a suspend (0 off), the amplifier's two ready lines (0 ready), read through the
// board's script.
inline constexpr int kPreMuteGpio = 258;
inline constexpr int kUnitSupplyGpio = 225;
inline constexpr int kAmpReadyLeftGpio = 200;
inline constexpr int kAmpReadyRightGpio = 199;
inline constexpr const char* kGpioValueScript = "getgpiovalue.sh";

// The wake-up source device: 2-byte commands {source, enable}; the sources of a suspend.
inline constexpr const char* kWakeupDevice = "/dev/exirq_sw0";
inline constexpr unsigned char kWakeAudioFirst = 1;
inline constexpr unsigned char kWakeAudioSecond = 2;
inline constexpr unsigned char kWakeTrigger = 3;

// Suspend to RAM: returns once the board has resumed.
inline constexpr const char* kSuspendCommand = "echo mem > /sys/power/state";

// The SPI board driver of the CS42528 codec, and the codec's chip code on it.
inline constexpr const char* kCodecSpiDevice = "/dev/cs49xxx_spi";
inline constexpr int kCodecChipCode = 0x9E;

// The analogue input stage: the input volume chip on its board driver's bus, its mute line
// (0 mutes), and the two ADCs on the first I2C bus (8-bit addresses).
inline constexpr const char* kVolumeChipBus = "/dev/i2c-gpio-no-adap";
inline constexpr int kVolumeChipAddress = 0x80;
inline constexpr int kVolumeMuteGpio = 259;
inline constexpr int kFirstAdcAddress = 0x94;
inline constexpr int kSecondAdcAddress = 0x96;

// The front panel: the LED driver on the second I2C bus (8-bit address) with its enable line,
// and the two lines of the bicolour power LED.
inline constexpr int kLedDriverAddress = 0x68;
inline constexpr int kLedDriverEnableGpio = 174;
inline constexpr int kPowerLedFirstGpio = 14;
inline constexpr int kPowerLedSecondGpio = 12;

// Amplifier protection's DC-error line (1 on an error).
inline constexpr int kDcErrorGpio = 265;
// The VolC accessory's detect line (1 while plugged in).
inline constexpr int kVolcDetectGpio = 1;
