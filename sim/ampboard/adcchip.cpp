#include "adcchip.h"

namespace ampboard {

void AdcChip::store(uint8_t reg, uint8_t value) {
    if (reg != kClipFlagsRegister)
        ByteRegisterChip::store(reg, value);
}

uint8_t AdcChip::load(uint8_t reg) const {
    return reg == kClipFlagsRegister ? clipFlags : ByteRegisterChip::load(reg);
}

void AdcChip::describe(nlohmann::json& out) const {
    ByteRegisterChip::describe(out);
    out["clip"] = clipFlags;
}

}  // namespace ampboard
