#pragma once

#include <map>
#include <string>

namespace ampboard {

// The board's inputs as the kernel shows them to the program: the housekeeping ADC's raw
// readings (the IIO device's files), input GPIO lines (value files), the gpio-keys status file
// and key events in the key input FIFO ("/dev/input/event1", 16-byte records of the board's
// 32-bit layout: seconds, microseconds, type, code, value, little-endian; each key record
// followed by a synchronisation record).
//
// The ADC's files and the status file are replaced whole, never seen half written; a GPIO value
// file is rewritten in place (the board watch follows its inode).
//
// The amplifier's 75 V rail follows the board power script: up after "poweron", down after
// every power-off and in the DSP-only state.
namespace inputs {

constexpr int kAdcChannels = 8;
constexpr int kRailChannel = 2;
// Raw codes of the rail: up reads 27489 mV (2499 mV behind the divider of 11), above the
// program's 25000; down the idle board's.
constexpr int kRailUpRaw = 3103;
constexpr int kRailDownRaw = 1000;

// false when the file cannot be written.
bool setAdcRaw(int channel, long raw);
bool setLine(int pin, int level);
// Changes values of the gpio-keys status file, all in one replacement: false when a name is
// not in it.
bool setKeys(const std::map<std::string, int>& values);
// A key record and its synchronisation record into the key FIFO: false when no reader has it
// open or the FIFO is full.
bool sendKeyEvent(int code, int value);

}  // namespace inputs

}  // namespace ampboard
