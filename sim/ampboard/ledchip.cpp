#include "ledchip.h"

namespace ampboard {

void LedChip::clear() {
    ByteRegisterChip::clear();
    shownBrightness.fill(0);
    shownScaling.fill(0);
}

void LedChip::store(uint8_t reg, uint8_t value) {
    if (reg == kReset && value == 0) {
        clear();
        return;
    }
    ByteRegisterChip::store(reg, value);
    if (reg == kUpdate && value == 0) {
        for (int n = 0; n < kChannels; ++n) {
            shownBrightness[n] = regs[kFirstBrightness + n];
            shownScaling[n] = regs[kFirstScaling + n];
        }
    }
}

uint8_t LedChip::load(uint8_t reg) const {
    return reg == kReset ? kIdentity : ByteRegisterChip::load(reg);
}

void LedChip::describe(nlohmann::json& out) const {
    ByteRegisterChip::describe(out);
    out["enabled"] = (regs[kControl] & 1) != 0;
    out["current"] = regs[kGlobalCurrent];
    out["brightness"] = shownBrightness;
    out["scaling"] = shownScaling;
}

}  // namespace ampboard
