#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/gpiooutputline.h"
#include "hardware/buses/iic.h"

// The NJU72343 input volume chip on its board driver's bus, and its mute line. Registers 2a and
// 2a + 1 hold the gain code of analogue input a. The bus is reached without i2c_mutex and the
// enable byte; the chip's own lock keeps its transfers apart (it has one descriptor).
class NJU72343 : public IIC {
public:
    // The board driver's requests before every transfer, and before a block write.
    static constexpr int kTransferRequest = 0x8000;
    static constexpr int kBlockRequest = 0x9000;
    static constexpr int kBlockRequestArgument = 3;

    explicit NJU72343(const std::string& path) : IIC(path) {}

    // Exports the mute line's GPIO as an output and opens its value file: 0, or the negative
    // result of the open.
    int setmutegpio(int gpio);
    // The mute line: "0\n" mutes, "1\n" plays. 0, or the negative descriptor of a line that
    // could not be opened (nothing is written then).
    int MuteOn();
    int MuteOff();
    // Stores the 8-bit address of every transfer; named to the kernel when the bus is open.
    int SetAddress(int address);
    // Both registers of the pair (the first in the low byte, the second in the high byte) take
    // the code, in two writes, the first register first. 0, or the chip address when it is
    // negative (nothing is sent then).
    int WriteGainPair(int registers, int code);
    // len bytes from register 0 in one write; results as WriteGainPair.
    int WriteBlock(const uint8_t* bytes, int len);
    // The gain code of a level: 254 at -95 dB, one less for every 0.5 dB above, 1 at +31.5 dB.
    // Levels outside that range are the nearest the chip can show (a higher code would wrap past
    // 0); -1 for NaN and the infinities.
    static int DbToCode(float dB);

private:
    template <class Write>
    int transfer(bool block, Write&& write);

    std::mutex mutex;
    int chipAddress = -1;
    GpioOutputLine muteLine;
};
