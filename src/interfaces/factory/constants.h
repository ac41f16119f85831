#pragma once

// The serial control port: factory-test frames and the serial text command connection.
inline constexpr const char* kSerialControlPort = "/dev/ttyS1";
// The port's settings until the stored ones are applied: 115200 8N1, no flow control.
inline constexpr int kSerialStartBaudRate = 115200;
inline constexpr int kSerialStartDataBits = 8;
inline constexpr int kSerialStartStopBits = 1;
inline constexpr int kSerialStartParity = 'N';
