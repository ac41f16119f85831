#pragma once

// The serial control port: factory-test frames and the serial text command connection.
inline constexpr const char* kSerialControlPort = "/dev/ttyS1";
// The port's settings until the stored ones are applied: 115200 8N1, no flow control.
inline constexpr int kSerialStartBaudRate = 115200;
inline constexpr int kSerialStartDataBits = 8;
inline constexpr int kSerialStartStopBits = 1;
inline constexpr int kSerialStartParity = 'N';

// A reply frame: the header bytes, the payload's length (low byte, then 0), the payload and a
// checksum that makes the frame's bytes sum to 0 (8 bits).
inline constexpr unsigned char kReplyHeader[] = {0xFF, 0x55, 0x11, 0x00, 0x00, 0x00, 0x00};
inline constexpr int kMaxReplyPayload = 246;
