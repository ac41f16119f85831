#pragma once

// Lines, files and names of the board that the settings hub uses.

// The model strap reads '1' on a Z100 and '0' on a Z200.
inline constexpr int kModelStrapGpio = 134;
// Held low from start until power-on, so the amplifier stays disabled.
inline constexpr int kAmpEnableGpio = 267;

inline constexpr const char* kDeviceNameFile = "/media/userdata/devicename";
inline constexpr const char* kNetworkInterface = "eth0";
// The link-local alias that holds the address when eth0 has none of its own.
inline constexpr const char* kNetworkAliasInterface = "eth0:avahi";

// The model codes that devicemodel and, by default, devicename hold.
inline constexpr const char* kModelCodeZ100 = "WJ-ZEPH-B7732";
inline constexpr const char* kModelCodeZ200 = "WJ-ZEPH-B7731";
