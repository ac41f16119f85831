#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

// The serial control port: factory-test frames and the serial text command connection.
inline constexpr const char* kSerialControlPort = "/dev/ttyS1";
// The port's settings until the stored ones are applied: 115200 8N1, no flow control.
inline constexpr const char* kSerialStartBaudRate = "115200";
inline constexpr const char* kSerialStartDataBits = "8";
inline constexpr const char* kSerialStartParity = "N";
inline constexpr const char* kSerialStartStopBits = "1";
inline constexpr const char* kSerialStartFlowControl = "disable";
// Flow control is on only for this stored text.
inline constexpr const char* kFlowControlOn = "enable";

// One read of the port; a frame is recognised only within one read.
inline constexpr int kReceiveBufferSize = 266;
// A read that is not a frame is one text line for the serial connection, up to its first zero
// byte; a longer one is dropped.
inline constexpr int kMaxSerialLine = 255;

// After a port error the reader waits before it reopens the port, twice as long after each
// further error, and again from the start once the port reads.
inline constexpr std::chrono::seconds kReopenFirstWait{1};
inline constexpr std::chrono::seconds kReopenLongestWait{32};

// A request frame: FF 55 11 00, two kept bytes, one byte, the payload's length (low byte
// first, at most kMaxRequestPayload), the payload and a checksum that makes the frame's bytes
// sum to 0 (8 bits).
inline constexpr uint8_t kFrameStart = 0xFF;
inline constexpr uint8_t kFrameSecond = 0x55;
inline constexpr uint8_t kFrameThird = 0x11;
inline constexpr uint8_t kFrameFourth = 0x00;
inline constexpr int kMaxRequestPayload = 512;

// A reply frame: the header bytes, the payload's length (low byte, then 0), the payload and a
// checksum as above.
inline constexpr unsigned char kReplyHeader[] = {0xFF, 0x55, 0x11, 0x00, 0x00, 0x00, 0x00};
inline constexpr int kMaxReplyPayload = 246;
// The short reply: the header's first bytes up to this offset, the value, 00 00 and a checksum.
inline constexpr size_t kShortReplyValueAt = 6;

// A request's payload: the prefix, one separator character, the command name, "=" and the
// argument.
inline constexpr const char* kCommandPrefix = "at+ftm";

// The factory-test protocol's version, which ftmver reports.
inline constexpr const char* FTM_VERSION = "V1.0";
// The factory test's mode lowers the input-detect debounce's thresholds to these.
inline constexpr int kTestModeDetectCount = 4;
inline constexpr int kTestModeDetectSample = 1;
// The rear panel's two LEDs (rearled).
inline constexpr int kRearLedGpios[] = {136, 137};
// The signal detection (multi_aux_in): the DSP's input level (8.24) that counts as signal, the
// rounds that must show it in a row, the most rounds and the pause between two.
inline constexpr int kSignalDetectLevel = 1896;
inline constexpr int kSignalDetectRuns = 5;
inline constexpr int kSignalDetectRounds = 500;
inline constexpr int kSignalDetectPauseMs = 10;
// audiosensedet: samples of the detectors and the pause between two.
inline constexpr int kAudioSenseSamples = 20;
inline constexpr int kAudioSensePauseMs = 10;
// csn: the pause between the flash write and its read-back.
inline constexpr int kSerialReadBackMs = 10;

// The network factory test's server: its address (a build setting, the loopback address by
// default), port, backlog, event set and the connections it holds at once.
inline constexpr const char* kFtmListenAddress = AMP_FTM_LISTEN_ADDRESS;
inline constexpr int kFtmPort = 52000;
inline constexpr int kFtmBacklog = 5;
inline constexpr int kFtmEvents = 10;
inline constexpr int kFtmMaxClients = 16;
// One request is one read of at most this many bytes.
inline constexpr int kFtmRequestSize = 4096;
// A connection that sends nothing for this long while the server waits for requests is closed.
inline constexpr std::chrono::seconds kFtmIdleTimeout{60};
