/*
 * Models a chip with 128 byte registers behind a pointer that outlasts a transfer, so a read
 * starts where an earlier transfer left it.
 */
#include "codecchip.h"

#include <stdexcept>

namespace ampboard {

void CodecChip::setResetLine(bool high) {
    // Only the falling edge clears; a line that is already low changes nothing.
    if (!high && !inReset)
        clear();
    inReset = !high;
}

std::vector<uint8_t> CodecChip::transfer(const std::vector<uint8_t>& sent) {
    std::vector<uint8_t> received(sent.size(), 0);
    if (sent.size() < 2)
        return received;
    if (sent[0] == kWriteAddress) {
        // Bit 7 is dropped, so 0x85 selects register 5; after register 127 the pointer goes back
        // to 0.
        pointer = sent[1] & 0x7F;
        for (size_t i = 2; i < sent.size(); ++i) {
            regs[pointer] = sent[i];
            pointer = (pointer + 1) & 0x7F;
        }
    } else if (sent[0] == kReadAddress) {
        // The reply is as long as what was sent: byte 0 stays 0 under the address, and every
        // further byte sent fetches one register.
        for (size_t i = 1; i < sent.size(); ++i) {
            received[i] = regs[pointer];
            pointer = (pointer + 1) & 0x7F;
        }
    }
    return received;
}

void CodecChip::clear() {
    regs.fill(0);
    pointer = 0;
}

std::vector<unsigned> CodecChip::registers(unsigned first, unsigned count) const {
    if (first + count > regs.size())
        throw std::out_of_range(name() + " has registers 0 to 127");
    return std::vector<unsigned>(regs.begin() + first, regs.begin() + first + count);
}

}  // namespace ampboard
