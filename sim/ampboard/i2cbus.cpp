/*
 * Serves the requests made on an I2C bus node by passing their messages to the chip models.
 * serve() tells plain writes, plain reads and control requests apart; combined() takes an I2C_RDWR
 * request to pieces and runs its messages through the same write() and read(). A message that
 * reaches those two is logged whether or not a chip answers. Results follow the system calls: zero
 * or a count on success, a negative errno on failure.
 */
#include "i2cbus.h"

#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "buslog.h"

namespace ampboard {

namespace {

constexpr int kMaxSlave = 0x7F;

}  // namespace

I2cBus::I2cBus(std::string name, std::string path, BusLog& log, std::vector<I2cChip*> chips,
               std::initializer_list<uint32_t> driverRequests)
    : BusNodeModel(std::move(name), std::move(path)),
      log(log),
      chips(std::move(chips)),
      driverRequests(driverRequests) {}

I2cChip* I2cBus::answering(int slave) const {
    for (I2cChip* chip : chips) {
        // Chips hold the 8-bit form of their address, requests the 7-bit one: a chip at 0x70 is
        // slave 0x38. The first match settles it, even when that chip is silent.
        if (chip->address() >> 1 == slave)
            return chip->answers() ? chip : nullptr;
    }
    return nullptr;
}

BusEvent I2cBus::message(const char* op, int slave, const I2cChip* chip, size_t length, int part) {
    BusEvent event;
    event.bus = name();
    event.op = op;
    event.address = slave << 1;
    event.ack = chip != nullptr;
    event.part = part;
    event.length = length;
    return event;
}

bool I2cBus::write(int slave, const uint8_t* data, size_t length, int part) {
    I2cChip* chip = answering(slave);
    BusEvent event = message("write", slave, chip, length, part);
    event.data = ByteHead(data, length);
    // Logged first: what the write sets off (a safeload commit) is numbered as it.
    log.record(std::move(event));
    if (chip)
        chip->write(data, length);
    return chip != nullptr;
}

bool I2cBus::read(int slave, uint8_t* out, size_t length, int part) {
    I2cChip* chip = answering(slave);
    BusEvent event = message("read", slave, chip, length, part);
    if (chip) {
        chip->read(out, length);
        event.data = ByteHead(out, length);
    }
    // Logged after the chip has run, since only then are there bytes to record.
    log.record(std::move(event));
    return chip != nullptr;
}

int32_t I2cBus::serve(const BusFrame& request, const uint8_t* payload,
                      std::vector<uint8_t>& reply) {
    // In plain transfers this field carries the slave address; in a control request it is the
    // request code.
    const int slave = static_cast<int>(request.request);
    switch (request.op) {
        case kBusWrite:
            if (slave > kMaxSlave)
                return -EINVAL;
            if (!write(slave, payload, request.size, -1))
                return -ENXIO;
            return static_cast<int32_t>(request.size);
        case kBusRead: {
            if (slave > kMaxSlave || request.value < 0 ||
                static_cast<uint32_t>(request.value) > kBusFrameMaxPayload)
                return -EINVAL;
            reply.resize(static_cast<size_t>(request.value));
            if (!read(slave, reply.data(), reply.size(), -1)) {
                reply.clear();
                return -ENXIO;
            }
            return request.value;
        }
        case kBusControl:
            break;
        default:
            return -EINVAL;
    }
    if (request.request == I2C_RDWR)
        return combined(request, payload, reply);
    // Other driver requests don't reach the chips: a listed one is logged and succeeds, the rest
    // fail with ENOTTY.
    if (std::find(driverRequests.begin(), driverRequests.end(), request.request) ==
        driverRequests.end())
        return -ENOTTY;
    log.record(requestEvent(name(), request.request, request.value));
    return 0;
}

int32_t I2cBus::combined(const BusFrame& request, const uint8_t* payload,
                         std::vector<uint8_t>& reply) {
    if (request.value <= 0 || request.value > I2C_RDWR_IOCTL_MAX_MSGS)
        return -EINVAL;
    // Check the whole request before any message goes out, as the kernel does.
    struct Message {
        BusI2cMessage header;
        // Points into the payload, which must outlive the messages; stays null for a read.
        const uint8_t* data;
    };
    std::vector<Message> messages;
    PayloadReader reader(payload, request.size);
    size_t toRead = 0;
    // Write data follows its header in the payload, while a read has a header only. Reading 4
    // bytes from a 16-bit register address is thus two headers and two data bytes, with toRead at
    // 4.
    for (int i = 0; i < request.value; ++i) {
        Message message{};
        if (!reader.take(message.header) || message.header.address > kMaxSlave)
            return -EINVAL;
        if (message.header.flags & I2C_M_RD)
            toRead += message.header.length;
        else if (!reader.take(message.header.length, message.data))
            return -EINVAL;
        messages.push_back(message);
    }
    if (!reader.finished() || toRead > kBusFrameMaxPayload)
        return -EINVAL;
    reply.resize(toRead);
    size_t readAt = 0;
    for (size_t i = 0; i < messages.size(); ++i) {
        const Message& m = messages[i];
        const int part = static_cast<int>(i);
        const bool acked =
            (m.header.flags & I2C_M_RD)
                ? read(m.header.address, reply.data() + readAt, m.header.length, part)
                : write(m.header.address, m.data, m.header.length, part);
        // The first message without an acknowledge ends the request. Writes before it have taken
        // effect, but bytes already read are dropped.
        if (!acked) {
            reply.clear();
            return -ENXIO;
        }
        if (m.header.flags & I2C_M_RD)
            readAt += m.header.length;
    }
    return request.value;
}

}  // namespace ampboard
