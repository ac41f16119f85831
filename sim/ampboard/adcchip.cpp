/*
 * Keeps the clip register apart from the stored ones: writes to it are dropped, and reads combine
 * the set flags with the state of the inputs.
 */
#include "adcchip.h"

namespace ampboard {

void AdcChip::store(uint8_t reg, uint8_t value) {
    if (reg != kClipFlagsRegister)
        ByteRegisterChip::store(reg, value);
}

uint8_t AdcChip::load(uint8_t reg) const {
    if (reg != kClipFlagsRegister)
        return ByteRegisterChip::load(reg);
    const bool clipping = inputClip[0] || inputClip[1];
    // Flags 0x02 with one input clipping read 0x12.
    return clipFlags | (clipping ? kInputClipFlag : 0);
}

void AdcChip::describe(nlohmann::json& out) const {
    ByteRegisterChip::describe(out);
    out["clip"] = load(kClipFlagsRegister);
    out["input_clip"] = inputClip;
}

}  // namespace ampboard
