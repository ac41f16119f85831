/*
 * Numbers events, keeps the newest of them in a ring and hands them out page by page as JSON.
 * Record gives out the numbers without gaps, which is what lets since find its start by binary
 * search and work out how many events were overwritten. A reader passes the returned "next" back
 * as its new `since`.
 */
#include "buslog.h"

#include <algorithm>

namespace ampboard {

// Of a 100-byte transfer size() gives 64; the full length has to be kept apart, as BusEvent does
// in `length`.
ByteHead::ByteHead(const uint8_t* from, size_t length) : count(std::min(length, kBytes)) {
    std::copy(from, from + count, bytes.begin());
}

std::string toHex(const uint8_t* bytes, size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

BusEvent requestEvent(std::string_view bus, uint32_t request, int64_t value) {
    BusEvent event;
    event.bus = bus;
    event.op = "request";
    event.request = request;
    event.value = value;
    return event;
}

void BusLog::record(BusEvent event) {
    event.seq = next++;
    if (events.size() < kMaxEvents) {
        // The whole ring is reserved with the first event, so later ones never move it; clearing
        // the vector keeps that memory.
        if (events.empty())
            events.reserve(kMaxEvents);
        events.push_back(std::move(event));
        return;
    }
    // The newest event takes the oldest one's slot: number 50001 goes into slot 0 and `oldest`
    // becomes 1.
    events[oldest] = std::move(event);
    oldest = (oldest + 1) % kMaxEvents;
}

nlohmann::json BusLog::since(uint64_t since, size_t max, const std::string& bus) const {
    // The first event kept after `since`: the numbers rise along the ring from its oldest.
    size_t low = 0;
    // Ends with `low` at the count of events numbered up to `since`. An empty log skips the loop,
    // which matters because kept() divides by the number of events.
    size_t high = events.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (kept(middle).seq <= since)
            low = middle + 1;
        else
            high = middle;
    }
    const uint64_t firstKept = events.empty() ? next : kept(0).seq;
    const uint64_t from = std::max(since, clearedUpTo);
    nlohmann::json list = nlohmann::json::array();
    uint64_t mark = since;
    bool more = false;
    for (size_t i = low; i < events.size(); ++i) {
        const BusEvent* at = &kept(i);
        // Tested before the mark moves, so the next page begins with this event. `more` may be
        // true even if the rest belongs to other buses.
        if (list.size() == max) {
            more = true;
            break;
        }
        // Events of other buses move the mark too, so the next call does not go through them
        // again.
        mark = at->seq;
        if (!bus.empty() && at->bus != bus)
            continue;
        nlohmann::json e = {{"seq", at->seq},
                            {"bus", at->bus},
                            {"op", at->op},
                            {"len", at->length},
                            {"data", toHex(at->data.begin(), at->data.size())}};
        if (at->address >= 0) {
            e["addr"] = at->address;
            e["ack"] = at->ack;
        }
        if (at->part >= 0)
            e["part"] = at->part;
        if (at->op == "request") {
            e["request"] = at->request;
            e["value"] = at->value;
        }
        if (at->op == "xfer") {
            e["chip"] = at->chip;
            e["received"] = toHex(at->received.begin(), at->received.size());
        }
        if (at->pin >= 0) {
            e["pin"] = at->pin;
            e["level"] = at->value;
        }
        if (!at->text.empty())
            e["text"] = at->text;
        list.push_back(std::move(e));
    }
    // Everything was looked at, so the mark reaches the newest number even when the log was just
    // cleared.
    if (!more)
        mark = std::max(mark, last());
    // Counted over all buses: after mark 10 with 15 the first kept, 4 are lost, 11 to 14. Cleared
    // events are left out because `from` starts no lower than clearedUpTo.
    return {{"events", std::move(list)},
            {"next", mark},
            {"more", more},
            {"lost", firstKept > from + 1 ? firstKept - from - 1 : 0}};
}

}  // namespace ampboard
