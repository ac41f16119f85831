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

// The web page's hidden model element, filled at start with the model of the strap.
inline constexpr const char* kWebPagePath = "/usr/html/velmor_z100_web/index.html";
inline constexpr const char* kModelMarkTag = "<div id=\"device_sku\" style=\"display: none;\">";
inline constexpr const char* kModelMarkZ100 = "Z100";
inline constexpr const char* kModelMarkZ200 = "Z200";

// The login account of SSH logins and the files that describe it.
inline constexpr const char* kShadowPath = "/etc/shadow";
inline constexpr const char* kSshdConfigPath = "/etc/ssh/sshd_config";
inline constexpr const char* kSshdUserMarker = "# velmor_user_name";
inline constexpr const char* kSshdMatchUser = "Match User";
inline constexpr const char* kAddUserCommand = "adduser -D -s /bin/sh";
// The day of the last password change kept in the account's shadow line (1999-12-08).
inline constexpr const char* kPasswordChangeDay = "10933";

// The kernel's random source of the web login token.
inline constexpr const char* kRandomUuidPath = "/proc/sys/kernel/random/uuid";
inline constexpr const char* kUptimePath = "/proc/uptime";
inline constexpr const char* kDhcpCommand = "device_network_config.sh dhcp";

// Six inputs (stereo pairs 0-1, 2-3, 4-5; 0..3 analogue), six outputs of five EQ bands each.
inline constexpr int kInputCount = 6;
inline constexpr int kAnalogInputCount = 4;
inline constexpr int kOutputCount = 6;
inline constexpr int kEqBandCount = 5;
inline constexpr float kMinInputGainDb = -60.0f;
inline constexpr float kMaxInputGainDb = 10.0f;

inline constexpr const char* kRebootCommand = "reboot";
