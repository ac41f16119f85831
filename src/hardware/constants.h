#pragma once

// Device nodes of the hardware layer.

inline constexpr const char* kKeyInputDevice = "/dev/input/event1";
