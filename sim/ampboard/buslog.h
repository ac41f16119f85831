#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ampboard {

// One transaction on a bus node, as the chips saw it; or one event of the board around them
// (BoardWatch), in the same order: a GPIO line's new level (bus "gpio", op "level"), a verb of
// the board power script (bus "script", op "gpiopreset", the verb as text), a command of the
// wake-up device (bus "exirq_sw0", op "write") and the board's suspend and resume (bus
// "power").
struct BusEvent {
    uint64_t seq = 0;
    std::string bus;       // "i2c-0", "i2c-1", "i2c-gpio-no-adap", "cs49xxx_spi"
    std::string op;        // "write", "read", "request" or "xfer"
    int address = -1;      // I2C: the 8-bit device address
    bool ack = true;       // I2C: a device answered
    int part = -1;         // the message's index within one combined transfer (I2C_RDWR)
    uint32_t request = 0;  // "request": the driver request and its value
    int64_t value = 0;
    std::string chip;               // SPI: the chip the bytes reached, empty when none
    size_t length = 0;              // bytes written, read or sent
    std::vector<uint8_t> data;      // their first kHeadBytes
    std::vector<uint8_t> received;  // SPI: the first kHeadBytes received
    int pin = -1;                   // GPIO: the line's number; its level is `value`
    std::string text;               // the power script's verb
};

// A driver request's event.
BusEvent requestEvent(const std::string& bus, uint32_t request, int64_t value);

// The ordered log of every bus transaction, numbered from 1. Bounded: the oldest events go
// first; a reader learns that some were lost.
class BusLog {
public:
    static constexpr size_t kMaxEvents = 50000;
    static constexpr size_t kHeadBytes = 64;

    // Numbers the event and keeps it; the bytes are cut to their head here.
    void record(BusEvent event);
    // The number of the newest event, 0 before the first.
    uint64_t last() const { return next - 1; }
    // Up to max events after `since` on the bus (every bus when empty): {"events", "next" (the
    // mark to ask from next time), "more", "lost" (events after `since` that were dropped)}.
    nlohmann::json since(uint64_t since, size_t max, const std::string& bus) const;
    // Forgets every event, which no reader counts as lost; the numbering goes on.
    void clear() {
        events.clear();
        clearedUpTo = last();
    }

    static std::vector<uint8_t> head(const uint8_t* bytes, size_t length);

private:
    std::deque<BusEvent> events;
    uint64_t next = 1;
    uint64_t clearedUpTo = 0;
};

std::string toHex(const std::vector<uint8_t>& bytes);

}  // namespace ampboard
