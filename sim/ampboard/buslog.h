#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ampboard {

// The first bytes of a transfer as the log keeps them, inside the event: recording a
// transaction allocates nothing.
class ByteHead {
public:
    static constexpr size_t kBytes = 64;

    ByteHead() = default;
    // The first kBytes of the bytes.
    ByteHead(const uint8_t* bytes, size_t length);
    ByteHead(std::initializer_list<uint8_t> bytes) : ByteHead(bytes.begin(), bytes.size()) {}

    const uint8_t* begin() const { return bytes.data(); }
    const uint8_t* end() const { return bytes.data() + count; }
    size_t size() const { return count; }

private:
    std::array<uint8_t, kBytes> bytes{};
    size_t count = 0;
};

// One transaction on a bus node, as the chips saw it; or one event of the board around them
// (BoardWatch), in the same order: a GPIO line's new level (bus "gpio", op "level"), a verb of
// the board power script (bus "script", op "gpiopreset", the verb as text), a command of the
// wake-up device (bus "exirq_sw0", op "write") and the board's suspend and resume (bus
// "power").
struct BusEvent {
    uint64_t seq = 0;
    // Both name texts that outlive the log: literals, or a bus node's name.
    std::string_view bus;  // "i2c-0", "i2c-1", "i2c-gpio-no-adap", "cs49xxx_spi"
    std::string_view op;   // "write", "read", "request" or "xfer"
    int address = -1;      // I2C: the 8-bit device address
    bool ack = true;       // I2C: a device answered
    int part = -1;         // the message's index within one combined transfer (I2C_RDWR)
    uint32_t request = 0;  // "request": the driver request and its value
    int64_t value = 0;
    std::string chip;   // SPI: the chip the bytes reached, empty when none
    size_t length = 0;  // bytes written, read or sent
    ByteHead data;      // their first bytes
    ByteHead received;  // SPI: the first bytes received
    int pin = -1;       // GPIO: the line's number; its level is `value`
    std::string text;   // the power script's verb
};

// A driver request's event.
BusEvent requestEvent(std::string_view bus, uint32_t request, int64_t value);

// The ordered log of every bus transaction, numbered from 1. Bounded: the oldest events go
// first; a reader learns that some were lost. A ring of events, reused once full, so that the
// steady stream of a running program's transfers costs no allocation.
class BusLog {
public:
    static constexpr size_t kMaxEvents = 50000;

    // Numbers the event and keeps it.
    void record(BusEvent event);
    // The number of the newest event, 0 before the first.
    uint64_t last() const { return next - 1; }
    // Up to max events after `since` on the bus (every bus when empty): {"events", "next" (the
    // mark to ask from next time), "more", "lost" (events after `since` that were dropped)}.
    nlohmann::json since(uint64_t since, size_t max, const std::string& bus) const;
    // Forgets every event, which no reader counts as lost; the numbering goes on.
    void clear() {
        events.clear();
        oldest = 0;
        clearedUpTo = last();
    }

private:
    // The i-th event kept, the oldest first.
    const BusEvent& kept(size_t i) const { return events[(oldest + i) % events.size()]; }

    std::vector<BusEvent> events;
    // Where the oldest event is, once the ring is full.
    size_t oldest = 0;
    uint64_t next = 1;
    uint64_t clearedUpTo = 0;
};

std::string toHex(const uint8_t* bytes, size_t length);

}  // namespace ampboard
