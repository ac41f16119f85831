#pragma once

#include <cstddef>

// Paths and commands of the board that the foundation layer uses.

inline constexpr const char* kLogConfPath = "/root/velmor/log.conf";
inline constexpr const char* kDebugLogPath = "/media/userdata/debuglog.log";
inline constexpr const char* kWatchdogFifo = "/media/userdata/watchdog";

inline constexpr const char* kRemountRw = "mount -o remount,rw /";
inline constexpr const char* kRemountRo = "mount -o remount,ro /";

// The factory default password of the login user, SSH and telnet: a setting of the build.
inline constexpr const char* kFactoryPassword = AMP_FACTORY_PASSWORD;

// Used when the kernel's random uuid cannot be read: a setting of the build.
inline constexpr const char* kUuidFallback = AMP_UUID_FALLBACK;

// Kernel GPIO lines through sysfs: a pin's files are kGpioPinPrefix, its number, then
// "/direction" or "/value".
inline constexpr const char* kGpioExportPath = "/sys/class/gpio/export";
inline constexpr const char* kGpioUnexportPath = "/sys/class/gpio/unexport";
inline constexpr const char* kGpioPinPrefix = "/sys/class/gpio/gpio";

// The flash partition that holds the device's identity.
inline constexpr const char* kFlashPath = "/dev/mtdblock0";
inline constexpr long kFlashMacOffset = 1966112;
inline constexpr int kMacLength = 6;
inline constexpr long kFlashSerialOffset = 1966118;
inline constexpr int kSerialLength = 64;

// The gpio-keys driver's report of every key and detector input ("btn NAME VALUE" groups).
inline constexpr const char* kGpioKeysPath = "/sys/devices/platform/gpio-keys/keys_show_value";

// Shell commands of the Tools utilities.
inline constexpr const char* kUuidCommand = "cat /proc/sys/kernel/random/uuid | sed 's/-//g'";
inline constexpr const char* kOsVersionCommand =
    " cat /etc/os-release | grep 'VERSION=' | cut -d '=' -f 2";
inline constexpr const char* kUnknownOsVersion = "unkown";
inline constexpr const char* kGatewayCommand = "route -n | sed -n 3p | awk '{print $2}'";
inline constexpr const char* kDnsCommand =
    "cat /etc/resolv.conf  | grep nameserver | awk '{print $2}'";
inline constexpr const char* kStaticAddressCommand =
    "cat /media/userdata/interfaces | grep 'iface eth0 inet static'";
inline constexpr const char* kSshdRestartCommand = "/etc/init.d/S50sshd restart";
inline constexpr const char* kSshdStopCommand = "/etc/init.d/S50sshd stop";
inline constexpr const char* kDeleteUserTool = "deluser";

// The settings database and the user-data partition that holds it.
inline constexpr const char* kUserDataDir = "/media/userdata";
inline constexpr const char* kDatabasePath = "/media/userdata/device.db";

// The daemon's log: lines below warning gather in memory, up to this many bytes, and reach their
// file at most this long (of the program's clock) after the first of them.
inline constexpr size_t kLogBufferBytes = 32768;
inline constexpr int kLogFlushPeriodMs = 200;
