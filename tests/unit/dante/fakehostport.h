#pragma once

#include <deque>
#include <string>
#include <vector>

#include "dante/link/cobs.h"
#include "dante/link/dantehostport.h"
#include "dante/link/dantereplystate.h"
#include "dante/link/uhip_hostcpu.h"
#include "hexbytes.h"

// The module's side of the link as a unit test scripts it: what the host wrote, what its reads
// return, a clock the test sets.
class FakeHostPort : public DanteHostPort {
public:
    // Each write call's bytes.
    std::vector<Bytes> writes;
    // What the next write calls report; a write without one reports its full length.
    std::deque<int> writeResults;
    // What the next read calls return: bytes, or nothing for a failed read (-1). With none
    // left a read returns 0 (the module silent).
    std::deque<Bytes> reads;
    std::deque<bool> readFails;
    int readCalls = 0;
    int now = 0;
    DanteReplyState state;

    int UartWrite(const uint8_t* bytes, int length) override {
        writes.emplace_back(bytes, bytes + length);
        if (writeResults.empty())
            return length;
        const int result = writeResults.front();
        writeResults.pop_front();
        return result;
    }

    int UartRead(uint8_t* buffer, int size) override {
        ++readCalls;
        if (!readFails.empty() && readFails.front()) {
            readFails.pop_front();
            return -1;
        }
        if (!readFails.empty())
            readFails.pop_front();
        if (reads.empty())
            return 0;
        Bytes next = reads.front();
        reads.pop_front();
        const size_t n = std::min(next.size(), static_cast<size_t>(size));
        std::copy(next.begin(), next.begin() + n, buffer);
        return static_cast<int>(n);
    }

    int GetElapsedMs() override { return now; }
    std::string GetDanteMacString() override {
        const DanteReplyState::Mac mac = state.macAddress();
        char tail[8];
        snprintf(tail, sizeof tail, "%02x%02x%02x", mac[3], mac[4], mac[5]);
        return std::string("ABC-") + tail;
    }
    DanteReplyState& replyState() override { return state; }

    // The UHIP packets of the frames written since the last call, decoded.
    std::vector<Bytes> packets() {
        Bytes stream;
        for (const Bytes& w : writes)
            stream.insert(stream.end(), w.begin(), w.end());
        writes.clear();
        std::vector<Bytes> found;
        Bytes encoded;
        bool inside = false;
        for (uint8_t byte : stream) {
            if (byte == 0) {
                if (inside && !encoded.empty()) {
                    Bytes packet(encoded.size());
                    packet.resize(
                        cobs_decode(encoded.data(), encoded.size(), packet.data(), packet.size()));
                    found.push_back(packet);
                    inside = false;
                } else {
                    inside = true;
                }
                encoded.clear();
            } else if (inside) {
                encoded.push_back(byte);
            }
        }
        return found;
    }
};

// Attaches the port to the transport and timers, after handing out whatever bytes an earlier
// test left in the transport's buffer.
inline void attachFakePort(FakeHostPort& port) {
    uhip_hostcpu_transport_init(&port);
    uint8_t sink[1024];
    while (uhip_hostcpu_transport_read(sink, sizeof sink) > 0) {
    }
    port.readCalls = 0;
    uhip_hostcpu_rx_timer_init();
    uhip_hostcpu_tx_timer_init();
}
