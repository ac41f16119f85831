#pragma once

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
// Before the channel: 100 ms steps, at most this many, and the refused passwords that end it.
inline constexpr int kSshAuthPollMs = 100;
inline constexpr int kSshAuthPolls = 100;
inline constexpr int kSshPasswordTries = 3;
// After the child: 100 ms steps, at most this many, for the client to close.
inline constexpr int kSshClosePolls = 50;
// Clients served at once; a further one is disconnected once accepted.
inline constexpr int kSshMaxClients = 8;
// The child's output is read in pieces of this size.
inline constexpr int kSshOutputChunk = 16384;
