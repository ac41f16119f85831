#pragma once

// The front-panel LED slots the hub sets (PanelLeds::SetLedState).
inline constexpr int kMuteLedSlot = 0;
// The level bar: a volume step 0..100.
inline constexpr int kLevelLedSlot = 1;
// The six input LEDs, inputs 0..5.
inline constexpr int kFirstInputLedSlot = 2;
// On while a USB stick's firmware is copied and installed.
inline constexpr int kUpdateLedSlot = 10;
inline constexpr int kPowerLedSlot = 11;
