#pragma once

#include <cstdint>
#include <string>

#include "hardware/buses/busnode.h"

// One message of a combined transfer: a write of its bytes, or a read into them.
struct IicMessage {
    bool read;
    uint8_t* bytes;
    int length;
};

// One device on an I2C bus node, opened and closed around every transfer. Addresses are kept
// in their 8-bit form and named to the kernel shifted right by one. Register addresses are
// `width` bytes (1, or 2 sent high byte first). Nothing here locks or retries.
class IIC {
public:
    // The largest piece of one block write.
    static constexpr int kBlockPiece = 4096;

    explicit IIC(std::string path) : path(std::move(path)) {}

    // Opens the node and asks for 7-bit addressing (tenbit is always 0); with an address
    // stored, names it to the kernel and returns that request's result. -1 when no address is
    // stored (the node stays open) or a step fails.
    int iic_open(int tenbit);
    // close()'s result, or -1 when nothing was open.
    int iic_close();
    // Stores the address; names it to the kernel when open (that request's result), else -1.
    int iic_set_address(int address);
    // A driver request with a plain argument on the open node; -1 when closed.
    int iic_ioctl(int request, int argument);

    // One write of the register address followed by the data: bytes written or -1; -1 when
    // closed, 0 for a width above 2.
    int iic_write_reg(int reg, int width, const uint8_t* bytes, int len);
    // As iic_write_reg, in pieces of kBlockPiece bytes each sent with its own register address
    // (width 2: reg plus the piece's byte offset / 4, the chips address 32-bit words; width 1:
    // the same register). The sum of the write results.
    int iic_write_block(int reg, int width, const uint8_t* bytes, int len);
    // The register address in one write, then count bytes in a separate read: the read's
    // result; -1 when closed or for a width above 2.
    int iic_read_reg(int reg, int width, uint8_t* out, int count);
    // One combined transfer (I2C_RDWR) of the register address write and a read of count
    // bytes: count, or -1.
    int iic_read_msg(int reg, int width, uint8_t* out, int count);
    // One combined transfer (I2C_RDWR) of the messages to the device, each after a repeated
    // start: the count of messages, or -1.
    int iic_transfer(const IicMessage* messages, int count);

    bool isOpen() const { return node.isOpen(); }

private:
    std::string path;
    int address = 0;
    BusNode node;
};
