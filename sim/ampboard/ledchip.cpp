/*
 * Models an LED driver whose channels follow a latched copy of the registers. Writes reach
 * store(), which keeps them in the base class's registers until an update write copies them into
 * shown and adds a numbered snapshot to a bounded history. Readers take the present state from
 * shownNow() or past latches from updatesSince().
 */
#include "ledchip.h"

#include <algorithm>
#include <chrono>

#include "boardwatch.h"
#include "buslog.h"

namespace ampboard {

LedChip::LedChip(std::string name, int address, const BoardWatch& watch, int enableLine,
                 const BusLog& log)
    : ByteRegisterChip(std::move(name), address), watch(watch), enableLine(enableLine), log(log) {}

bool LedChip::answers() const {
    return powered() && watch.high(enableLine);
}

void LedChip::clear() {
    ByteRegisterChip::clear();
    shown = Shown{};
}

void LedChip::store(uint8_t reg, uint8_t value) {
    if (reg == kReset && value == 0) {
        clear();
        return;
    }
    ByteRegisterChip::store(reg, value);
    if (reg != kUpdate || value != 0)
        return;
    for (int n = 0; n < kChannels; ++n) {
        shown.brightness[n] = regs[kFirstBrightness + n];
        shown.scaling[n] = regs[kFirstScaling + n];
    }
    shown.control = regs[kControl];
    shown.current = regs[kGlobalCurrent];
    // Dropping the oldest entry before adding one keeps the history at kMaxUpdates or fewer.
    if (updates.size() == kMaxUpdates)
        updates.pop_front();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The bus log holds the write that latched, as its newest event.
    updates.push_back(
        {log.last(), std::chrono::duration_cast<std::chrono::microseconds>(now).count(), shown});
}

uint8_t LedChip::load(uint8_t reg) const {
    return reg == kReset ? kIdentity : ByteRegisterChip::load(reg);
}

LedChip::Shown LedChip::shownNow() const {
    if (!answers())
        return Shown{};
    // Only brightness and scaling come from the latch, so clearing the enable bit shows without an
    // update write.
    Shown now = shown;
    now.control = regs[kControl];
    now.current = regs[kGlobalCurrent];
    return now;
}

std::deque<LedChip::Update> LedChip::updatesSince(uint64_t since) const {
    // The first newer entry starts the answer: with updates 5, 8 and 9, since 5 gives 8 and 9.
    auto first = std::find_if(updates.begin(), updates.end(),
                              [since](const Update& u) { return u.seq > since; });
    return std::deque<Update>(first, updates.end());
}

void LedChip::describe(nlohmann::json& out) const {
    ByteRegisterChip::describe(out);
    out["enabled"] = (regs[kControl] & 1) != 0;
    out["current"] = regs[kGlobalCurrent];
    out["brightness"] = shown.brightness;
    out["scaling"] = shown.scaling;
}

}  // namespace ampboard
