#pragma once

#include "chip.h"

namespace ampboard {

// A PCM186x ADC. Register 0x61 reads the clip flags, an input of the chip that a test sets
// (they stay until it changes them, whatever the chip's supply); writes to it are ignored.
class AdcChip : public ByteRegisterChip {
public:
    static constexpr uint8_t kClipFlagsRegister = 0x61;

    using ByteRegisterChip::ByteRegisterChip;

    void setClipFlags(uint8_t flags) { clipFlags = flags; }
    void describe(nlohmann::json& out) const override;

protected:
    void store(uint8_t reg, uint8_t value) override;
    uint8_t load(uint8_t reg) const override;

private:
    uint8_t clipFlags = 0;
};

}  // namespace ampboard
