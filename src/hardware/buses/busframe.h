#pragma once

#include <linux/ioctl.h>

#include <cstdint>

// The request/reply framing of a register bus node that is a Unix socket. On the amplifier
// the bus nodes are character devices; on the simulated board they are SOCK_SEQPACKET sockets
// served by the board simulator (ampboard). This header is the whole contract between the two.
//
// Every system call the bus layer makes on a descriptor of the node that reaches the driver
// becomes one request packet, answered by one reply packet before the next request is sent. A
// connection keeps no state of a descriptor, so a client may carry the requests of all its
// descriptors of the node on one connection, one exchange at a time. A packet is a BusFrame
// followed by `size` bytes of payload; fields are in host byte order (both ends run on one
// machine).
//
//   op          request                                 reply
//   kBusWrite   request: the 7-bit I2C address;         value: bytes written or -errno
//               payload: the bytes of write()
//   kBusRead    request: the 7-bit I2C address;         value: bytes read or -errno;
//               value: the count of read()              payload: the bytes
//   kBusControl request: the ioctl code;                value: the ioctl result or -errno;
//               value: its integer argument;            payload: the argument's out-data
//               payload: the argument's in-data
//
// As i2c-dev does, the descriptor itself keeps its I2C settings (I2C_SLAVE, I2C_TENBIT,
// I2C_TIMEOUT, I2C_RETRIES) without a word to the bus: the client side keeps them, and a write
// or read names the address it was given.
//
// The argument of kBusControl, by code:
//   - codes without a size (the board drivers' plain requests): value only, no payload either
//     way.
//   - I2C_RDWR: value = the message count; payload = per message a BusI2cMessage followed,
//     for a write, by its bytes; reply payload = the bytes of the read messages, in order.
//   - the SPI driver's transfer (type 'k', number 0, 40 bytes per record): value = the record
//     count; payload = per record a BusSpiRecord followed by its transmitted bytes; reply
//     payload = the received bytes of the records that receive, in order.
//   - other codes with a size: payload = that many bytes when the code writes; the reply
//     payload = that many bytes when the code reads.
//
// A reply whose value is negative carries no payload. A packet whose payload would exceed
// kBusFrameMaxPayload is never sent; the server drops a connection that sends one.

enum BusOp : uint16_t {
    kBusWrite = 1,
    kBusRead = 2,
    kBusControl = 3,
};

struct BusFrame {
    uint32_t size;
    uint16_t op;
    uint16_t reserved;
    uint32_t request;
    int32_t value;
};
static_assert(sizeof(BusFrame) == 16, "BusFrame is a wire format");

struct BusI2cMessage {
    uint16_t address;  // 7-bit
    uint16_t flags;    // I2C_M_RD for a read
    uint16_t length;
    uint16_t reserved;
};
static_assert(sizeof(BusI2cMessage) == 8, "BusI2cMessage is a wire format");

struct BusSpiRecord {
    uint32_t length;
    uint32_t receive;  // 1 when the record's received bytes are wanted
};
static_assert(sizeof(BusSpiRecord) == 8, "BusSpiRecord is a wire format");

inline constexpr uint32_t kBusFrameMaxPayload = 65536;

// The SPI driver's transfer request and the size of one of its records.
inline constexpr uint32_t kSpiTransferType = 'k';
inline constexpr uint32_t kSpiRecordSize = 40;

inline constexpr bool isSpiTransfer(uint32_t request) {
    return _IOC_TYPE(request) == kSpiTransferType && _IOC_NR(request) == 0 &&
           _IOC_DIR(request) == _IOC_WRITE && _IOC_SIZE(request) % kSpiRecordSize == 0 &&
           _IOC_SIZE(request) > 0;
}
