#pragma once

#include <array>

#include "chip.h"

namespace ampboard {

// A PCM186x ADC with two analogue inputs. Register 0x61 reads the clip flags: what a test set
// as the whole register, and 0x10 while either input clips. Both are inputs of the chip that a
// test sets (they stay until it changes them, whatever the chip's supply); writes to the
// register are ignored.
class AdcChip : public ByteRegisterChip {
public:
    static constexpr uint8_t kClipFlagsRegister = 0x61;
    static constexpr uint8_t kInputClipFlag = 0x10;
    static constexpr int kInputs = 2;

    using ByteRegisterChip::ByteRegisterChip;

    void setClipFlags(uint8_t flags) { clipFlags = flags; }
    // Input 0 or 1 of the chip clipping or not.
    void setInputClip(int input, bool clip) { inputClip.at(static_cast<size_t>(input)) = clip; }
    void clearClip() {
        clipFlags = 0;
        inputClip.fill(false);
    }
    void describe(nlohmann::json& out) const override;

protected:
    void store(uint8_t reg, uint8_t value) override;
    uint8_t load(uint8_t reg) const override;

private:
    uint8_t clipFlags = 0;
    std::array<bool, kInputs> inputClip{};
};

}  // namespace ampboard
