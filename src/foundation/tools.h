#pragma once

#include <string>
#include <vector>

#include "foundation/networkinfo.h"

// The small system utilities the whole program shares: shell commands, the device identity in
// flash, sshd and the login user, the gpio-keys readings, uuid, firmware version, network
// information and a few text checks. Tools holds no state: every operation reads the system
// afresh, and any thread may call any of them.
class Tools {
public:
    static Tools& getInstanc();

    // Runs the command through the shell and collects its output lines, newlines dropped
    // (lines longer than 127 characters arrive in pieces). The vector is cleared first.
    // Returns the number of lines, or -1 when the command cannot be started.
    static int myexec(const std::string& command, std::vector<std::string>& lines);

    // Device identity in flash.
    static std::string readSerialNumber();
    static void writeSerialNumber(const std::string& serialNumber);
    // The text is six two-digit hexadecimal bytes joined by ':' (IsValidMac).
    static void WriteMacAddress(const std::string& mac);

    // Text utilities.
    static bool IsValidMac(const std::string& text);
    // 1 to 64 printable ASCII characters: what the flash field holds and every reply can show.
    static bool IsValidSerialNumber(const std::string& text);
    static bool IsValidIp(const std::string& text);
    static std::string ToLower(const std::string& text);
    static std::vector<std::string> SplitString(const std::string& text, char delimiter);
    // The two channels of a pair: 0-1, 2-3, 4-5.
    static int RoundDownToEven(int n);
    static int RoundUpToOdd(int n);

    // Services and accounts: the shell's status, where one is returned.
    static int RestartSshd();
    static int StopSshd();
    static void DeleteUser(const std::string& userName);

    // 32 hexadecimal digits from the kernel, or the build's fallback token.
    static std::string GetUuid();
    // The os-release VERSION up to its first '-', or "unkown".
    static std::string GetOsVersion();

    // Network information.
    static NetworkInfo GetNetworkInfo(const std::string& interfaceName);
    // 0, or -1 when the route command cannot be started.
    static int GetGateway(std::string& gateway);
    static int GetDnsServers(std::vector<std::string>& servers);

    // gpio-keys readings: plain reads of the status file, cheap enough to sample often.
    static int ReadDanDet();
    static int DanDetActive();
    // Each value found is stored; a missing one leaves its out-parameter as it was.
    static void ReadTriggerAndInputKeys(int& inputDetect4, int& inputDetect3, int& trigIn,
                                        int& trigDet);
    static int ReadTriggerIn();
    static int ReadInputDetectKeys();
    static int ReadIpResetKey();
    static int ReadAcDetect();
    static int ReadProtectKey();
    // sw_100v << 3 | sw_70v << 2 | sw_8o << 1 | sw_4o.
    static int ReadOutputModeSwitches();

private:
    Tools() = default;
    // myexec without its log line: -1 when the command cannot be started.
    static int runCommand(const std::string& command, std::vector<std::string>& lines);
};
