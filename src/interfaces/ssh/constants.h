#pragma once

#include <chrono>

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
// Clients served at once. When every place is taken, a new client takes the place of the one
// that has waited longest without logging in; when all have logged in, it is disconnected.
inline constexpr int kSshMaxClients = 8;
// A client that has not logged in (key exchange, password, channel) this long after it
// connected is ended.
inline constexpr std::chrono::seconds kSshLoginGrace{30};
// Password checks of all clients share a bucket of this many tokens, one refilled each
// interval, as the telnet port's do: parallel connections guess no faster than one.
inline constexpr int kSshCheckBurst = 3;
inline constexpr std::chrono::milliseconds kSshCheckRefill{1000};
// Clients refused or ended for being late are logged at most once this interval.
inline constexpr std::chrono::seconds kSshRefusalLogInterval{10};
// The child's output is read in pieces of this size.
inline constexpr int kSshOutputChunk = 16384;
