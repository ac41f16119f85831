// Bytes as the module sends them, through the host client's loop: the receive step (byte
// machine, COBS, UHIP, the DDP walk with its request ids and the reply handlers), the timer step
// and the send step with its acknowledgements and requests. The first byte sets how many
// milliseconds pass per pass of the loop, so that both timers run out too. Every frame the host
// writes must be whole: a multiple of 32 bytes that decodes to a UHIP packet.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dante/link/cobs.h"
#include "dante/link/dante_host.h"
#include "dante/link/dantehostport.h"
#include "dante/link/dantereplystate.h"
#include "dante/link/uhip_frame.h"
#include "dante/link/uhip_hostcpu.h"
#include "dante/link/uhip_packet.h"

namespace {

// Bytes handed to the host per read; a pass of the loop ends after a few reads.
constexpr size_t kReadSize = 48;
constexpr int kReadsPerPass = 3;

class FuzzPort : public DanteHostPort {
public:
    const uint8_t* data = nullptr;
    size_t left = 0;
    int readsThisPass = 0;
    int now = 0;
    DanteReplyState state;

    int UartWrite(const uint8_t* bytes, int length) override {
        // The transport writes a frame in pieces of 32 bytes: each starts with a delimiter or
        // continues a frame, and a frame decodes when its closing delimiter comes.
        for (int i = 0; i < length; ++i)
            take(bytes[i]);
        return length;
    }

    int UartRead(uint8_t* buffer, int size) override {
        if (left == 0 || readsThisPass == kReadsPerPass)
            return 0;
        ++readsThisPass;
        const size_t n = std::min({left, kReadSize, static_cast<size_t>(size)});
        std::copy(data, data + n, buffer);
        data += n;
        left -= n;
        return static_cast<int>(n);
    }

    int GetElapsedMs() override { return now; }
    std::string GetDanteMacString() override { return "ABC-0a0b0c"; }
    DanteReplyState& replyState() override { return state; }

    void checkFramesEnded() const {
        if (inside || framed % kUhipFrameBlock != 0)
            abort();
    }

private:
    void take(uint8_t byte) {
        ++framed;
        if (byte != 0) {
            if (inside && encoded.size() < 600)
                encoded.push_back(byte);
            else if (!inside && byte != 0xFF)
                abort();
            return;
        }
        if (!inside) {
            inside = true;
            encoded.clear();
            return;
        }
        uint8_t packet[600];
        const size_t n = cobs_decode(encoded.data(), encoded.size(), packet, sizeof packet);
        UhipPacketReader reader;
        if (n == 0 || uhip_packet_init_read(&reader, packet, n) != 0)
            abort();
        inside = false;
    }

    bool inside = false;
    std::basic_string<uint8_t> encoded;
    size_t framed = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    FuzzPort port;
    port.data = data + 1;
    port.left = size - 1;
    uhip_hostcpu_transport_init(&port);
    dante_host_start();
    dante_host_subscribe(1, "Desk", "Ch1");
    dante_host_unsubscribe(2);
    // Until the input is used up, and then a few passes more for the timers.
    for (int after = 0; after < 3;) {
        port.readsThisPass = 0;
        port.now += data[0];
        dante_host_process_timers();
        dante_host_process_tx();
        dante_host_process_rx();
        if (port.left == 0)
            ++after;
    }
    port.checkFramesEnded();
    uhip_hostcpu_transport_init(nullptr);
    return 0;
}
