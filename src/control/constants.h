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

inline constexpr const char* kUptimePath = "/proc/uptime";
inline constexpr const char* kDhcpCommand = "device_network_config.sh dhcp";

// Six inputs (stereo pairs 0-1, 2-3, 4-5; 0..3 analogue), six outputs.
inline constexpr int kInputCount = 6;
inline constexpr int kAnalogInputCount = 4;
inline constexpr int kOutputCount = 6;

inline constexpr const char* kRebootCommand = "reboot";

// The web configuration page: backup, restore of an uploaded file and log export.
inline constexpr const char* kBackupPath = "/tmp/velmor_z100_z200.bak";
inline constexpr const char* kUploadDir = "/tmp/";
inline constexpr const char* kLogExportCommand =
    "cp /media/userdata/debuglog.log /tmp/debuglog.log";
inline constexpr const char* kLogExportName = "debuglog.log";
// Prints the MD5 digest of the file named after it, in hexadecimal, first on its line.
inline constexpr const char* kMd5Command = "md5sum";

// Network reconfiguration.
inline constexpr const char* kStaticCommand = "device_network_config.sh static";
inline constexpr const char* kDhcpClientLookup = "pidof udhcpc";
inline constexpr const char* kWebServerRestart = "/etc/init.d/S50nginx restart";
// Left by the network script when the address is taken by another device.
inline constexpr const char* kIpConflictMarker = "/tmp/ipfile";
inline constexpr const char* kIpConflictRemove = "rm /tmp/ipfile";
inline constexpr const char* kIpConflictMessage = "IP is being used";

// Firmware update: the platform's upgrade script (on the shell's path) and what it leaves.
inline constexpr const char* kUpgradeScript = "device_fw_upgrade.sh";
inline constexpr const char* kUpgradeErrorLog = "/media/userdata/upgrade_error.log";
inline constexpr const char* kUpgradeStagingDir = "/media/userdata/fw_upgrade/norvik-firmware/";
inline constexpr const char* kUpgradeStagingRemove = "rm -rf /media/userdata/fw_upgrade";
inline constexpr const char* kUpgradeLockRemove = "rm /tmp/fw_upgrade.lock";
// Readable on the newer platform, where an uploaded firmware file installs itself once its
// signature (the upload's name with kSignatureSuffix) checks against the device's key.
inline constexpr const char* kNewPlatformMarker = "/usr/bin/triggerota.sh";
inline constexpr const char* kFirmwareKeyPath = "/etc/velmor/firmware_key.pem";
inline constexpr const char* kSignatureSuffix = ".sig";
// While it exists the web page may not start a firmware update.
inline constexpr const char* kBootFlagFile = "/media/userdata/S99setbootflag";

// Firmware from a USB stick.
inline constexpr const char* kDevDir = "/dev";
inline constexpr const char* kStickMountPoint = "/mnt";
inline constexpr const char* kStickDir = "/mnt/";
inline constexpr const char* kProcMounts = "/proc/mounts";
inline constexpr const char* kMountOptions = " -t vfat -o iocharset=utf8";
inline constexpr const char* kUserDataFolder = "/media/userdata/";
inline constexpr const char* kStickInstalledLock = "/media/userdata/usbupd.lock";
inline constexpr const char* kStickInstalledTouch = "touch /media/userdata/usbupd.lock";
// A stick examined this soon after the restart that its installation caused is left alone.
inline constexpr int kStickSettleSeconds = 49;
inline constexpr const char* kFirmwarePrefix = "KQ-ZEPH-Z100";
inline constexpr const char* kFactoryTestFile = "usb_test";
inline constexpr const char* kFactoryTestReply = "USB CHECK OK";

// The platform's file-system check: its lock while it runs, and its progress ("A/B").
inline constexpr const char* kFsCheckLock = "/media/userdata/checkfs.lock";
inline constexpr const char* kFsCheckProgress = "/media/userdata/checkprogress.log";
