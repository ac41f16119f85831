#pragma once

// Device nodes, files and front-panel slots of the hardware layer.

inline constexpr const char* kKeyInputDevice = "/dev/input/event1";

// Present while the DSP program and the codec stay initialised from an earlier power-on.
inline constexpr const char* kPowerMethodLockFile = "/tmp/norvik_power_method_check_lock";

// Front-panel LED slots (CurrentLed); the ones the hub sets are in control/ledslots.h.
inline constexpr int kLedSlots = 12;
