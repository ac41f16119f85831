/*
 * Models the DSP's memories and control registers behind its bus protocol. write() takes the
 * address off the front and sends the rest to the control registers, the safeload window or
 * memory; read() carries on from the pointer. Addresses from the bus go through word(), which
 * applies the page, while memory() and setMemory() take absolute ones. A safeload commit takes its
 * number from the log, so the bus has to record a write before passing it on.
 */
#include "dspchip.h"

#include <algorithm>
#include <stdexcept>

#include "boardwatch.h"
#include "buslog.h"

namespace ampboard {

namespace {

uint32_t getWord(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// Sends the top bytes of a 32-bit value, so length may be at most 4 and a 16-bit register has to
// come in the upper half.
void putWord(uint8_t* out, uint32_t value, size_t length) {
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * (3 - i)));
}

}  // namespace

DspChip::DspChip(std::string name, int address, const BoardWatch& watch, int resetLine,
                 const BusLog& log)
    : I2cChip(std::move(name), address),
      watch(watch),
      resetLine(resetLine),
      log(log),
      data(kDataWords),
      program(kProgramWords),
      controls(kControlCount) {}

bool DspChip::answers() const {
    return powered() && watch.high(resetLine);
}

// The list of commits is left alone, so commitsSince() still gives those from before the clear.
void DspChip::clear() {
    std::fill(data.begin(), data.end(), 0);
    std::fill(program.begin(), program.end(), 0);
    std::fill(controls.begin(), controls.end(), 0);
    std::fill(std::begin(safeloadWindow), std::end(safeloadWindow), 0);
    pointer = 0;
}

uint32_t* DspChip::word(uint32_t address) {
    return const_cast<uint32_t*>(static_cast<const DspChip*>(this)->word(address));
}

const uint32_t* DspChip::word(uint32_t address) const {
    // On page 1 address 0x0100 becomes 0x5100; on page 0 nothing moves.
    if (address < kPagedBelow)
        address += kPageSize * controls[kPageRegister - kControlStart];
    if (address < kDataWords)
        return &data[address];
    if (address >= kProgramStart && address < kProgramStart + kProgramWords)
        return &program[address - kProgramStart];
    return nullptr;
}

uint16_t* DspChip::control(uint32_t address) {
    if (address >= kControlStart && address < kControlStart + kControlCount)
        return &controls[address - kControlStart];
    return nullptr;
}

void DspChip::write(const uint8_t* bytes, size_t length) {
    if (length < 2)
        return;
    uint32_t address = static_cast<uint32_t>(bytes[0]) << 8 | bytes[1];
    pointer = address;
    bytes += 2;
    length -= 2;
    if (address >= kControlStart) {
        for (; length >= 2; bytes += 2, length -= 2, ++address) {
            if (uint16_t* reg = control(address))
                *reg = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
        }
        return;
    }
    if (length == 4 && address >= kSafeloadFirst && address <= kSafeloadCommit) {
        safeload(address, getWord(bytes));
        return;
    }
    // The slot is looked up for each word, so on page 1 a burst crossing 0x6000 goes from data
    // word 0xAFFF to 0x6000. An incomplete last word is dropped.
    for (; length >= 4; bytes += 4, length -= 4, ++address) {
        if (uint32_t* slot = word(address))
            *slot = getWord(bytes);
    }
}

void DspChip::read(uint8_t* out, size_t length) {
    // Where the read starts fixes the value size for all of it. A last value cut short still moves
    // the pointer on by one, so reading 6 bytes of memory moves it by 2.
    const size_t size = pointer >= kControlStart ? 2 : 4;
    for (size_t done = 0; done < length; done += size, ++pointer) {
        uint32_t value = 0;
        if (pointer >= kControlStart) {
            const uint16_t* reg = control(pointer);
            // Shifted into the upper half for putWord: 0x0001 becomes 0x00010000 and is sent as 00
            // 01.
            value = reg ? static_cast<uint32_t>(*reg) << 16 : 0;
        } else if (const uint32_t* slot = word(pointer)) {
            value = *slot;
        }
        putWord(out + done, value, std::min(size, length - done));
    }
}

void DspChip::safeload(uint32_t address, uint32_t value) {
    safeloadWindow[address - kSafeloadFirst] = value;
    if (address != kSafeloadCommit)
        return;
    const uint32_t target = safeloadWindow[kSafeloadTarget - kSafeloadFirst];
    // The limit keeps the copy loop on the five data slots; a larger count would take the target
    // and count registers for data.
    const uint32_t count =
        std::min<uint32_t>(safeloadWindow[kSafeloadCount - kSafeloadFirst], kSafeloadWords);
    // I2cBus::write logs before it calls the chip, so the last event is the write being handled.
    Commit commit{log.last(), target, count, {}};
    for (uint32_t i = 0; i < count; ++i) {
        commit.words.push_back(safeloadWindow[i]);
        // The target is paged like any bus address: 0x0200 on page 1 lands at 0x5200, while the
        // commit records 0x0200.
        if (uint32_t* slot = word(target + i))
            *slot = safeloadWindow[i];
    }
    if (commits.size() == kMaxCommits)
        commits.pop_front();
    commits.push_back(std::move(commit));
}

std::vector<unsigned> DspChip::registers(unsigned first, unsigned count) const {
    if (first < kControlStart || first + count > kControlStart + kControlCount)
        throw std::out_of_range(name() + " has control registers 0xF000 to 0xFFFF");
    return std::vector<unsigned>(controls.begin() + (first - kControlStart),
                                 controls.begin() + (first - kControlStart + count));
}

std::vector<uint32_t> DspChip::memory(uint32_t first, uint32_t count) const {
    // The run has to fit in one space: two words from 0xBFFF are refused although program memory
    // follows directly.
    const bool inData = first + count <= kDataWords;
    const bool inProgram = first >= kProgramStart && first + count <= kProgramStart + kProgramWords;
    if (!inData && !inProgram)
        throw std::out_of_range(
            "memory lies at 0x0000 to 0xBFFF (data) and 0xC000 to 0xDFFF (program)");
    const std::vector<uint32_t>& space = inData ? data : program;
    const uint32_t offset = inData ? first : first - kProgramStart;
    return std::vector<uint32_t>(space.begin() + offset, space.begin() + offset + count);
}

void DspChip::setMemory(uint32_t address, uint32_t value) {
    if (address >= kDataWords)
        throw std::out_of_range("data memory lies at 0x0000 to 0xBFFF");
    data[address] = value;
}

nlohmann::json DspChip::commitsSince(uint64_t since) const {
    nlohmann::json list = nlohmann::json::array();
    for (const Commit& commit : commits) {
        if (commit.seq > since)
            list.push_back({{"seq", commit.seq},
                            {"target", commit.target},
                            {"count", commit.count},
                            {"words", commit.words}});
    }
    return list;
}

void DspChip::describe(nlohmann::json& out) const {
    I2cChip::describe(out);
    out["page"] = controls[kPageRegister - kControlStart];
}

}  // namespace ampboard
