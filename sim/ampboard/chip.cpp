/*
 * Implements the supply switch shared by the chips and the register pointer of the byte-register
 * chips, whose reads continue where the last write or read left it.
 */
#include "chip.h"

#include <stdexcept>

namespace ampboard {

void Chip::setPowered(bool on) {
    if (on == supply)
        return;
    supply = on;
    clear();
}

void ByteRegisterChip::write(const uint8_t* data, size_t length) {
    if (length == 0)
        return;
    // 10 AA BB stores AA at 0x10 and BB at 0x11 and leaves the pointer at 0x12; past 255 it wraps
    // to 0. A lone byte just sets the pointer for a read.
    pointer = data[0];
    for (size_t i = 1; i < length; ++i)
        store(pointer++, data[i]);
}

void ByteRegisterChip::read(uint8_t* out, size_t length) {
    for (size_t i = 0; i < length; ++i)
        out[i] = load(pointer++);
}

void ByteRegisterChip::clear() {
    regs.fill(0);
    pointer = 0;
}

std::vector<unsigned> ByteRegisterChip::registers(unsigned first, unsigned count) const {
    if (first + count > regs.size())
        throw std::out_of_range(name() + " has registers 0 to 255");
    std::vector<unsigned> values;
    for (unsigned reg = first; reg < first + count; ++reg)
        values.push_back(load(static_cast<uint8_t>(reg)));
    return values;
}

}  // namespace ampboard
