#pragma once

// Addresses, texts and sizes of the text command protocol.

inline constexpr const char* kSshBridgeAddress = "127.0.0.1";
inline constexpr int kSshBridgePort = 1883;
inline constexpr int kDefaultTelnetPort = 23;

inline constexpr const char* kTelnetBanner = "Welcome to Telnet!\r\n";
inline constexpr const char* kSshBanner = "Welcome to SSH!\r\n";

inline constexpr int kListenBacklog = 5;
inline constexpr int kEventsPerWait = 10;
inline constexpr int kReceiveChunk = 4096;
inline constexpr int kLineBufferSize = 5120;
inline constexpr char kInterruptByte = 0x03;
inline constexpr char kBackspace = 0x08;
inline constexpr int kRestartPauseMs = 1000;

// The telnet login: asked for while the stored login switch is "on".
inline constexpr const char* kLoginSwitchOn = "on";
inline constexpr const char* kUsernamePrompt = "Username: ";
inline constexpr const char* kPasswordPrompt = "Password: ";
inline constexpr const char* kLoginSucceeded = "Login successful\r\n";
inline constexpr const char* kLoginFailed = "Login incorrect\r\n";
inline constexpr const char* kLoginTimedOut = "Login timed out\r\n";
inline constexpr int kLoginTries = 3;
inline constexpr int kDefaultLoginTimeoutSeconds = 300;

inline constexpr const char* kUnknownCommand = "unknown command\r\n";
inline constexpr const char* kInvalidCommand = "Invalid command\r\n";
inline constexpr const char* kHelpHeader = "**VLR CMD LIST*****\r\n";
inline constexpr const char* kHelpFooter = "*******************\r\n";
