#pragma once

#include <chrono>
#include <climits>
#include <cstddef>

#include "interfaces/passwordchecks.h"
#include "interfaces/pendingplaces.h"

// Addresses, texts, sizes, caps and time-outs of the text command protocol.

inline constexpr const char* kSshBridgeAddress = "127.0.0.1";
inline constexpr int kSshBridgePort = 1883;
inline constexpr int kDefaultTelnetPort = 23;

inline constexpr const char* kTelnetBanner = "Welcome to Telnet!\r\n";
inline constexpr const char* kSshBanner = "Welcome to SSH!\r\n";

// The kernel takes at most net.core.somaxconn: this asks for the system's maximum, so a
// burst of connects waits in the queue instead of timing out.
inline constexpr int kListenBacklog = INT_MAX;
inline constexpr int kEventsPerWait = 10;
inline constexpr int kReceiveChunk = 4096;
inline constexpr int kLineBufferSize = 5120;
inline constexpr char kInterruptByte = 0x03;
inline constexpr char kBackspace = 0x08;
inline constexpr char kTab = '\t';
inline constexpr int kRestartPauseMs = 1000;

// Connections a server holds at once; beyond them a new connection is closed at once.
inline constexpr int kTelnetMaxConnections = 64;
// Of those, connections on the telnet port that have not logged in yet, of them the ones from
// one address, and how long an address whose connection failed to log in or was pushed out
// waits before its newcomers push out another (PendingPlaces).
inline constexpr PendingPlaces::Limits kTelnetPendingLogins{16, 4, std::chrono::seconds(60)};
inline constexpr int kLocalMaxConnections = 64;
// The telnet port leaves this many descriptors of the process's limit free, so that the
// local port, the settings database and the log can still open theirs.
inline constexpr int kTelnetDescriptorReserve = 32;
// After accept fails for want of descriptors or memory, the listener rests this long.
inline constexpr int kAcceptPauseMs = 200;

// Bytes a connection may have waiting to be sent; a reader that lets more pile up is closed.
inline constexpr size_t kOutputQueueBound = 256 * 1024;
// The kernel's send buffer of a connection: fixed, so that a reader that does not keep up
// holds this much kernel memory at most and the rest shows in its queue.
inline constexpr int kSocketSendBuffer = 64 * 1024;
// A connection's own lines wait while this much of its output is still unsent.
inline constexpr size_t kOutputHighWater = 64 * 1024;

// The telnet login: asked for while the stored login switch is "on".
inline constexpr const char* kLoginSwitchOn = "on";
inline constexpr const char* kUsernamePrompt = "Username: ";
inline constexpr const char* kPasswordPrompt = "Password: ";
inline constexpr const char* kLoginSucceeded = "Login successful\r\n";
inline constexpr const char* kLoginFailed = "Login incorrect\r\n";
inline constexpr const char* kLoginTimedOut = "Login timed out\r\n";
inline constexpr int kLoginTries = 3;
inline constexpr int kDefaultLoginTimeoutSeconds = 300;
// A login must be complete within this, or the stored time-out when that is shorter.
inline constexpr int kLoginDeadlineSeconds = 60;
// The wait after a connection's first failed login before it is asked again; it doubles
// with each further failure of the same connection.
inline constexpr int kLoginRetryDelayMs = 1000;
// Password checks of the telnet port (PasswordChecks): three at once and one a second for
// all connections together, three at once and one each 10 s for one address. Parallel
// connections guess no faster than one, and a person on another address is served within
// seconds.
inline constexpr PasswordChecks::Limits kLoginChecks{3, std::chrono::seconds(1), 3,
                                                     std::chrono::seconds(10)};

inline constexpr const char* kUnknownCommand = "unknown command\r\n";
inline constexpr const char* kInvalidCommand = "Invalid command\r\n";
inline constexpr const char* kHelpHeader = "**VLR CMD LIST*****\r\n";
inline constexpr const char* kHelpFooter = "*******************\r\n";
