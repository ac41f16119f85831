#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "chip.h"

namespace ampboard {

// The CS42528 codec on the SPI board driver. A transfer starts with the chip address: 0x9E
// writes (the next byte sets the register pointer, the bytes after it are stored from there),
// 0x9F reads (the bytes clocked out after the first are the registers from the pointer). The
// pointer moves on with every byte. The codec answers only while powered and out of reset; it
// is held in reset from the start, and entering reset loses its registers.
class CodecChip : public Chip {
public:
    static constexpr uint8_t kWriteAddress = 0x9E;
    static constexpr uint8_t kReadAddress = 0x9F;

    using Chip::Chip;

    bool answers() const override { return powered() && !inReset; }
    // The reset line as the board driver drives it (0 holds the codec in reset).
    void setResetLine(bool high);
    // One transfer's bytes; what the codec sends back, byte for byte.
    std::vector<uint8_t> transfer(const std::vector<uint8_t>& sent);
    void clear() override;
    std::vector<unsigned> registers(unsigned first, unsigned count) const override;
    void describe(nlohmann::json& out) const override { out["reset"] = inReset; }

private:
    std::array<uint8_t, 128> regs{};
    uint8_t pointer = 0;
    bool inReset = true;
};

}  // namespace ampboard
