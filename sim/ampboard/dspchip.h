#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "chip.h"

namespace ampboard {

class BoardWatch;
class BusLog;

// The SigmaDSP. A write sends a 16-bit address, high byte first, then data from there on: a
// 16-bit value per address for the control registers (0xF000 up), a 32-bit word per address
// for data memory (0x0000 to 0xBFFF) and program memory (0xC000 to 0xDFFF). A write of the
// address alone points the next read, which goes on from there in the same sizes. Other
// addresses take nothing and read 0.
//
// Data memory below 0x6000 is addressed on the page of the page register 0xF899 (page p adds
// p x 0x5000), so the parameters above 0x5000 are reached through page 1.
//
// The safeload registers: a write of one single word to 0x6000..0x6006 fills the window (five
// data words, the target address, the count); the single-word write to 0x6007 commits it, the
// count (up to five) of words landing at the target as one change. Longer writes there, as
// the program download's, go to data memory.
//
// The chip answers only while powered and out of reset: its reset line is a GPIO the board
// watch follows, released when it reads 1.
class DspChip : public I2cChip {
public:
    static constexpr uint32_t kDataWords = 0xC000;
    static constexpr uint32_t kProgramStart = 0xC000;
    static constexpr uint32_t kProgramWords = 0x2000;
    static constexpr uint32_t kControlStart = 0xF000;
    static constexpr uint32_t kControlCount = 0x1000;
    static constexpr uint32_t kPageRegister = 0xF899;
    static constexpr uint32_t kPageSize = 0x5000;
    static constexpr uint32_t kPagedBelow = 0x6000;
    static constexpr uint32_t kSafeloadFirst = 0x6000;
    static constexpr uint32_t kSafeloadTarget = 0x6005;
    static constexpr uint32_t kSafeloadCount = 0x6006;
    static constexpr uint32_t kSafeloadCommit = 0x6007;
    static constexpr size_t kSafeloadWords = 5;
    static constexpr size_t kMaxCommits = 4096;

    // A committed safeload window, numbered as the bus event that committed it.
    struct Commit {
        uint64_t seq;
        uint32_t target;
        uint32_t count;
        std::vector<uint32_t> words;
    };

    DspChip(std::string name, int address, const BoardWatch& watch, int resetLine,
            const BusLog& log);

    bool answers() const override;
    void write(const uint8_t* data, size_t length) override;
    void read(uint8_t* out, size_t length) override;
    void clear() override;
    // The control registers (0xF000 up).
    std::vector<unsigned> registers(unsigned first, unsigned count) const override;
    void describe(nlohmann::json& out) const override;

    // The words of data or program memory from an absolute address (no page).
    std::vector<uint32_t> memory(uint32_t first, uint32_t count) const;
    // Sets one word of data memory at an absolute address, as the running design does with
    // its signal levels; throws std::out_of_range outside data memory.
    void setMemory(uint32_t address, uint32_t value);
    // The commits after the bus event `since`, oldest first.
    nlohmann::json commitsSince(uint64_t since) const;

private:
    // The word's slot for an address as the bus gives it: nullptr where there is no memory.
    uint32_t* word(uint32_t address);
    const uint32_t* word(uint32_t address) const;
    uint16_t* control(uint32_t address);
    void safeload(uint32_t address, uint32_t value);

    const BoardWatch& watch;
    int resetLine;
    const BusLog& log;
    std::vector<uint32_t> data;
    std::vector<uint32_t> program;
    std::vector<uint16_t> controls;
    uint32_t safeloadWindow[8] = {};
    uint32_t pointer = 0;
    std::deque<Commit> commits;
};

}  // namespace ampboard
