#pragma once

// Paths and commands of the board that the foundation layer uses.

inline constexpr const char* kLogConfPath = "/root/velmor/log.conf";
inline constexpr const char* kDebugLogPath = "/media/userdata/debuglog.log";
inline constexpr const char* kWatchdogFifo = "/media/userdata/watchdog";

inline constexpr const char* kRemountRw = "mount -o remount,rw /";
inline constexpr const char* kRemountRo = "mount -o remount,ro /";

// The factory default password of the login user, SSH and telnet: a setting of the build.
inline constexpr const char* kFactoryPassword = AMP_FACTORY_PASSWORD;

// The settings database and the user-data partition that holds it.
inline constexpr const char* kUserDataDir = "/media/userdata";
inline constexpr const char* kDatabasePath = "/media/userdata/device.db";
