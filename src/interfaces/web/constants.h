#pragma once

#include <cstddef>

// Port, sizes and bounds of the websocket protocol of the web pages.

inline constexpr int kWebSocketPort = 3000;

// The longest request a page may send, assembled from its fragments (and, with compression,
// from the pieces the library inflates); a longer one closes the connection.
inline constexpr size_t kWebMessageMax = 10240;

// What may wait to be written to one connection: beyond either bound the page is not reading
// and its connection is closed.
inline constexpr size_t kWebQueueTexts = 256;
inline constexpr size_t kWebQueueBytes = 1 << 20;

// Open web connections at most; a page beyond them is refused at the handshake.
inline constexpr size_t kWebConnectionsMax = 256;
// Connections that have not logged in (from their accept, handshake included) held at once,
// and of those from any one address: beyond either a new connection is closed at its accept.
inline constexpr size_t kWebStrangersMax = 64;
inline constexpr size_t kWebStrangersPerAddress = 16;
// How long a connection that has not logged in keeps its place.
inline constexpr int kWebLoginWaitSeconds = 60;
// Accepted connections held at once: the pages, and handshakes under way beside a full house.
inline constexpr size_t kWebPlacesMax = kWebConnectionsMax + kWebStrangersMax;
// Descriptors the library may hold: the connections, the listener and its wake-up pipe.
inline constexpr unsigned kWebDescriptorsMax = kWebPlacesMax + 8;
// The port leaves this many descriptors of the process's limit free, so that the text ports,
// the settings database and the log can still open theirs.
inline constexpr int kWebDescriptorReserve = 32;
// After accept fails for want of descriptors or memory, the listener rests this long.
inline constexpr int kWebAcceptPauseMs = 200;
// Connections taken from the listener at one wake-up at most: a flood of connects cannot hold
// the service thread from the pages already in.
inline constexpr int kWebAcceptsPerWake = 32;

// TCP keepalive on the connections: a page whose machine vanished without closing (asleep,
// out of range) is dropped after about 90 s instead of holding its place for ever.
inline constexpr int kWebKeepaliveIdleSeconds = 60;
inline constexpr int kWebKeepaliveProbes = 3;
inline constexpr int kWebKeepaliveIntervalSeconds = 10;

// How long a SIGINT waits for the server to close its connections before the process ends.
inline constexpr int kWebStopWaitMs = 1000;

// Login tokens held at once: one for each page the server can hold, the oldest revoked first.
inline constexpr size_t kWebTokensMax = kWebConnectionsMax;

// "status" of a firmware update as the pages are told it.
inline constexpr int kUpdateSucceeded = 800;
inline constexpr int kUpdateFailed = 801;
inline constexpr int kUpdateRunning = 802;
inline constexpr int kUpdateIdle = 803;

// The web page's uploads of firmware that an update request clears away first.
inline constexpr const char* kFirmwareUploadsRemove = "rm -rf /tmp/*.dat /tmp/*.zip";
// Made outside the program: while it exists "power_status" echoes the state it is asked about.
inline constexpr const char* kPowerProtectLock = "/tmp/norvik_power_protect_lock";
