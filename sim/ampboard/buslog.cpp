#include "buslog.h"

#include <algorithm>

namespace ampboard {

std::string toHex(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

BusEvent requestEvent(const std::string& bus, uint32_t request, int64_t value) {
    BusEvent event;
    event.bus = bus;
    event.op = "request";
    event.request = request;
    event.value = value;
    return event;
}

std::vector<uint8_t> BusLog::head(const uint8_t* bytes, size_t length) {
    return std::vector<uint8_t>(bytes, bytes + std::min(length, kHeadBytes));
}

void BusLog::record(BusEvent event) {
    event.seq = next++;
    if (event.data.size() > kHeadBytes)
        event.data.resize(kHeadBytes);
    if (event.received.size() > kHeadBytes)
        event.received.resize(kHeadBytes);
    if (events.size() == kMaxEvents)
        events.pop_front();
    events.push_back(std::move(event));
}

nlohmann::json BusLog::since(uint64_t since, size_t max, const std::string& bus) const {
    auto at = std::upper_bound(events.begin(), events.end(), since,
                               [](uint64_t seq, const BusEvent& e) { return seq < e.seq; });
    const uint64_t firstKept = events.empty() ? next : events.front().seq;
    const uint64_t from = std::max(since, clearedUpTo);
    nlohmann::json list = nlohmann::json::array();
    uint64_t mark = since;
    bool more = false;
    for (; at != events.end(); ++at) {
        if (list.size() == max) {
            more = true;
            break;
        }
        mark = at->seq;
        if (!bus.empty() && at->bus != bus)
            continue;
        nlohmann::json e = {{"seq", at->seq},
                            {"bus", at->bus},
                            {"op", at->op},
                            {"len", at->length},
                            {"data", toHex(at->data)}};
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
            e["received"] = toHex(at->received);
        }
        if (at->pin >= 0) {
            e["pin"] = at->pin;
            e["level"] = at->value;
        }
        if (!at->text.empty())
            e["text"] = at->text;
        list.push_back(std::move(e));
    }
    if (!more)
        mark = std::max(mark, last());
    return {{"events", std::move(list)},
            {"next", mark},
            {"more", more},
            {"lost", firstKept > from + 1 ? firstKept - from - 1 : 0}};
}

}  // namespace ampboard
