/*
 * Downloads the SigmaDSP's start-up state in a fixed order: control register tables, two register
 * ranges with one exception, three images, and a closing table. The tables hold register, value
 * and pause, and small helpers send them as 16-bit block writes. One hold of the DSP sequence lock
 * covers the whole run, pauses included, so a parameter access from another thread waits until the
 * program is loaded.
 */
#include <cstdint>
#include <mutex>

#include "foundation/clock.h"
#include "foundation/logging.h"
#include "hardware/constants.h"
#include "hardware/dsp/adsp.h"
#include "hardware/dsp/dspimages.h"
#include "hardware/dsp/dspsequence.h"

namespace {

// A 16-bit control register write, and the pause after it.
struct ControlWrite {
    uint16_t reg;
    uint16_t value;
    // Pause in ms after the write; with 0 the next write follows at once.
    int waitMs;
};

// The start-up's control register writes, in order: before the images ...
constexpr ControlWrite kBeforeImages[] = {
    {0xF890, 0x0000, 0}, {0xF890, 0x0001, 10}, {0xF400, 0x0000, 0},  {0xF400, 0x0001, 10},
    {0xF403, 0x0000, 0}, {0xF403, 0x0001, 0},  {0xF003, 0x0000, 0},  {0xF001, 0x0002, 0},
    {0xF002, 0x0001, 0}, {0xF005, 0x0005, 0},  {0xF003, 0x0001, 10}, {0xF050, 0x1FFF, 0},
    {0xF051, 0x001F, 0}, {0xF304, 0x0004, 0},  {0xF100, 0x0001, 0},  {0xF101, 0x0041, 0},
    {0xF102, 0x0081, 0}, {0xF103, 0x00A2, 0},  {0xF104, 0x0041, 0},  {0xF105, 0x0049, 0},
    {0xF106, 0x0051, 0}, {0xF107, 0x0059, 0},
};
// ... then every register of these ranges in rising order, one of them with a value of its
// own ...
struct ControlRange {
    uint16_t first;
    uint16_t last;
    uint16_t value;
};
// Both ends are included: 8 registers in the first range and 24 in the second, 32 writes in all.
constexpr ControlRange kRanges[] = {{0xF140, 0xF147, 0x0006}, {0xF180, 0xF197, 0x0002}};
// Lies inside the second range, so the loop sends 0x001A there in place of 0x0002; its pause is
// not used.
constexpr ControlWrite kRangeException = {0xF194, 0x001A, 0};
// ... then these ...
constexpr ControlWrite kLastBeforeImages[] = {
    {0xF204, 0x9000, 0}, {0xF208, 0x4800, 0}, {0xF20C, 0x7000, 0},
    {0xF210, 0x9000, 0}, {0xF214, 0x9000, 0}, {0xF218, 0x4800, 0},
};
// ... and after the images.
constexpr ControlWrite kAfterImages[] = {
    {0xF403, 0x0000, 0}, {0xF404, 0x0000, 0},  {0xF401, 0x0002, 0},
    {0xF402, 0x0000, 0}, {0xF402, 0x0001, 10}, {0xF400, 0x0000, 0},
};

struct Image {
    int address;
    const uint8_t* bytes;
    int size;
};

// Sends the high byte first: 0x1FFF goes out as 0x1F, 0xFF.
void writeControl(uint16_t reg, uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    dsp_block_write(kDspAddress, reg, bytes, sizeof bytes);
}

// The table's length comes from its type, so adding a row needs no other change.
template <size_t N>
void writeControls(const ControlWrite (&writes)[N]) {
    for (const ControlWrite& write : writes) {
        writeControl(write.reg, write.value);
        if (write.waitMs > 0)
            Clock::sleepMs(write.waitMs);
    }
}

}  // namespace

void dsp_Init() {
    LOG_DEBUG("dsp_Init");
    // The mutex is not recursive: the ADSP_ functions take it themselves and would deadlock if
    // called from here, whereas dsp_block_write takes no sequence lock.
    std::lock_guard<std::mutex> sequence(dspSequenceMutex);
    // The DSP comes out of this as from a reset.
    dspSelectedPage = kDspPageUnknown;
    writeControls(kBeforeImages);
    for (const ControlRange& range : kRanges) {
        // The counter is an int, wider than the 16-bit bounds, so the step past `last` cannot
        // wrap.
        for (int reg = range.first; reg <= range.last; ++reg)
            writeControl(static_cast<uint16_t>(reg),
                         reg == kRangeException.reg ? kRangeException.value : range.value);
    }
    writeControls(kLastBeforeImages);
    const Image images[] = {
        {kDspProgramAddress, kDspProgramImage.data(), static_cast<int>(kDspProgramImage.size())},
        {kDspFirstDataAddress, kDspFirstDataImage.data(),
         static_cast<int>(kDspFirstDataImage.size())},
        {kDspSecondDataAddress, kDspSecondDataImage.data(),
         static_cast<int>(kDspSecondDataImage.size())},
    };
    for (const Image& image : images)
        dsp_block_write(kDspAddress, image.address, image.bytes, image.size);
    writeControls(kAfterImages);
}
