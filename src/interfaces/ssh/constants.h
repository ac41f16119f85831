#pragma once

#include <chrono>
#include <cstddef>
#include <limits>

#include "interfaces/passwordchecks.h"
#include "interfaces/pendingplaces.h"

// The program's own SSH server: its port, host keys and the library's log levels.
inline constexpr const char* kSshServerPort = "22";
// Debian's libssh loads no DSA key: that one is skipped with a log line.
inline constexpr const char* kSshDsaHostKey = "/etc/ssh/ssh_host_dsa_key";
inline constexpr const char* kSshHostKeys[] = {"/etc/ssh/ssh_host_ecdsa_key",
                                               "/etc/ssh/ssh_host_rsa_key"};
inline constexpr const char* kSshBindLogLevel = "3";
inline constexpr int kSshSessionLogLevel = 2;
// What a login runs: the console client, found on the daemon's PATH.
inline constexpr const char* kSshConsoleProgram = "ampconsole";
// From the key exchange to the channel: 100 ms steps, at most this many (and never past the
// login deadline), and the refused passwords that end it.
inline constexpr int kSshAuthPollMs = 100;
inline constexpr int kSshAuthPolls = 100;
inline constexpr int kSshPasswordTries = 3;
// After the child: 100 ms steps, at most this many, for the client to close.
inline constexpr int kSshClosePolls = 50;
// Clients served at once, logged in or in authentication; as many more may be at their key
// exchange. When a stage's places are all held a newcomer takes the place of a client not
// logged in (PendingPlaces); an address whose client failed to log in or was pushed out waits a
// minute before it pushes out another.
inline constexpr size_t kSshMaxClients = 8;
// One address may hold every place; its newcomer then pushes out its own longest waiting.
inline constexpr PendingPlaces::Limits kSshEntrance{
    kSshMaxClients, std::numeric_limits<size_t>::max(), std::chrono::seconds(60)};
inline constexpr PendingPlaces::Limits kSshAuthentication = kSshEntrance;
// A client that has not logged in (key exchange, password, channel) this long after it
// connected is ended.
inline constexpr std::chrono::seconds kSshLoginGrace{30};
// Password checks (PasswordChecks), as the telnet port's: three at once and one a second for
// all clients together, three at once and one each 10 s for one address.
inline constexpr PasswordChecks::Limits kSshChecks{3, std::chrono::seconds(1), 3,
                                                   std::chrono::seconds(10)};
// The child's output is read in pieces of this size.
inline constexpr int kSshOutputChunk = 16384;
