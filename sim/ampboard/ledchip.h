#pragma once

#include <array>

#include "chip.h"

namespace ampboard {

// The AW21036 LED driver: 36 channels, each with a brightness (0x01 + n) and a scaling
// (0x4A + n) register. What the panel shows changes only when 0 is written to the update
// register; 0 written to the reset register starts the chip afresh, and reading it gives the
// chip's identity.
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

    using ByteRegisterChip::ByteRegisterChip;

    void clear() override;
    // Adds what the panel shows: {"brightness": [36], "scaling": [36]} as last latched, the
    // chip enable bit and the global current.
    void describe(nlohmann::json& out) const override;

protected:
    void store(uint8_t reg, uint8_t value) override;
    uint8_t load(uint8_t reg) const override;

private:
    std::array<uint8_t, kChannels> shownBrightness{};
    std::array<uint8_t, kChannels> shownScaling{};
};

}  // namespace ampboard
