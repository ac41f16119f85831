#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "chip.h"

namespace ampboard {

class BoardWatch;
class BusLog;

// The AW21036 LED driver: 36 channels, each with a brightness (0x01 + n) and a scaling
// (0x4A + n) register. What the panel shows changes only when 0 is written to the update
// register; 0 written to the reset register starts the chip afresh, and reading it gives the
// chip's identity. The chip answers only while powered and while its enable line (a GPIO the
// board watch follows) reads 1.
class LedChip : public ByteRegisterChip {
public:
    static constexpr int kChannels = 36;
    static constexpr uint8_t kControl = 0x00;
    static constexpr uint8_t kFirstBrightness = 0x01;
    static constexpr uint8_t kUpdate = 0x49;
    static constexpr uint8_t kFirstScaling = 0x4A;
    static constexpr uint8_t kGlobalCurrent = 0x6E;
    static constexpr uint8_t kReset = 0x7F;
    static constexpr uint8_t kIdentity = 0x18;
    static constexpr size_t kMaxUpdates = 4096;

    // What the channels show: the values latched by an update write, with the chip enable and
    // the global current as they were then.
    struct Shown {
        std::array<uint8_t, kChannels> brightness{};
        std::array<uint8_t, kChannels> scaling{};
        uint8_t control = 0;
        uint8_t current = 0;
    };
    // One update write: numbered as its bus event, timed in microseconds of the simulator's
    // steady clock.
    struct Update {
        uint64_t seq;
        int64_t us;
        Shown shown;
    };

    LedChip(std::string name, int address, const BoardWatch& watch, int enableLine,
            const BusLog& log);

    bool answers() const override;
    void clear() override;
    // Adds what the panel shows: {"brightness": [36], "scaling": [36]} as last latched, the
    // chip enable bit and the global current.
    void describe(nlohmann::json& out) const override;

    // What shows now: dark while the chip does not answer; the enable bit and the global
    // current act at once.
    Shown shownNow() const;
    // The update writes after the bus event `since`, oldest first (the newest kMaxUpdates;
    // a chip reset or a power cycle forgets none).
    std::deque<Update> updatesSince(uint64_t since) const;
    void forgetUpdates() { updates.clear(); }

protected:
    void store(uint8_t reg, uint8_t value) override;
    uint8_t load(uint8_t reg) const override;

private:
    const BoardWatch& watch;
    int enableLine;
    const BusLog& log;
    Shown shown;
    std::deque<Update> updates;
};

}  // namespace ampboard
