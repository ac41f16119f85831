#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "hardware/buses/busnode.h"

// The process-wide lock of the SPI board driver, held from spi_open to spi_close.
extern std::mutex spi_mutex;

// One device behind the SPI board driver ("/dev/cs49xxx_spi"). Every operation sequence is
// bracketed by spi_open and spi_close, which claim the driver under spi_mutex even when the
// open fails. Transfers return -1 without I/O while the device is closed (a one-register read
// returns 255).
class SPIBase {
public:
    explicit SPIBase(std::string path) : path(std::move(path)) {}

    // Takes spi_mutex and opens the device: 0, or the failed descriptor. An empty path opens
    // nothing and returns 0. The lock stays held whatever the result.
    int spi_open();
    // Closes the device and releases spi_mutex.
    void spi_close();
    // Configures the driver for the chip the next transfers address (0x80, 0x81, 0x9E; other
    // codes change nothing): 0, or -1 when closed.
    int spi_select_chip(int chip);

    // Chip-addressed transfers (the codec): [chip, reg, value]; a read sends [chip, reg], then
    // [chip | 1, 0] and takes the second byte received.
    int spi_chip_write_reg(int chip, int reg, int value);
    int spi_chip_read_reg(int chip, int reg);

    // Register transfers of a PCM186x on SPI: the register shifted left by one, with bit 0 set
    // for a read, then the data.
    int spi_write_reg(int reg, int value);
    int spi_write_regs(int reg, const uint8_t* bytes, int len);
    int spi_read_reg(int reg);
    int spi_read_regs(int reg, uint8_t* out, int len);

    bool isOpen() const { return node.isOpen(); }

private:
    // One transfer request of the driver with the records given (one or two): its result.
    int transfer(const uint8_t* transmit, uint8_t* receive, int length);
    int transfer(const uint8_t* transmit0, int length0, const uint8_t* transmit1, uint8_t* receive1,
                 int length1);
    // Sends [first, data...] in one record.
    int writeFramed(int first, const uint8_t* bytes, int len);
    // Sends [first, 0 x len] in one record and copies the len bytes received after the first.
    int readFramed(int first, uint8_t* out, int len);

    std::string path;
    BusNode node;
};
