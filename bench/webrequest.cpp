// The websocket protocol of the web pages on port 3000, against ampcontrold with its web
// account logged in (bench/web.py prepares it):
// - the round trip of a settings-group read (the lightest and the heaviest group) against a
//   bare libwebsockets echo on the same loopback, in the same run (the ratio is the figure
//   that travels between machines);
// - texts per second delivered to 20 logged-in pages, and how far apart in time the 20 pages
//   receive the same text.
// The clients are plain sockets speaking uncompressed websocket frames, so that the client
// costs next to nothing; a text's arrival is the kernel's receive time stamp, so that the
// readers' own scheduling does not count.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <libwebsockets.h>

#include "loopback.h"
#include "ratioreporter.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kDaemonPort = 3000;
constexpr int kEchoPort = 3001;
constexpr int kPages = 20;
constexpr int kPushes = 2000;

// One uncompressed websocket connection on a plain socket.
class Page {
public:
    explicit Page(int port) : sock(connectTo(port)) {
        const int on = 1;
        setsockopt(sock, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
        const std::string handshake =
            "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        sendAll(handshake.data(), handshake.size());
        while (pending.find("\r\n\r\n") == std::string::npos)
            fill();
        if (pending.compare(0, 12, "HTTP/1.1 101") != 0)
            throw std::runtime_error("handshake refused: " + pending.substr(0, 40));
        pending.erase(0, pending.find("\r\n\r\n") + 4);
    }
    ~Page() { close(sock); }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    void send(const std::string& text) {
        std::string frame(1, '\x81');
        const size_t size = text.size();
        if (size < 126) {
            frame += static_cast<char>(0x80 | size);
        } else {
            frame += static_cast<char>(0x80 | 126);
            frame += static_cast<char>(size >> 8);
            frame += static_cast<char>(size & 0xff);
        }
        // A zero mask leaves the payload as it is.
        frame.append(4, '\0');
        frame += text;
        sendAll(frame.data(), frame.size());
    }

    // The payload of the next data frame.
    std::string receive() {
        for (;;) {
            while (pending.size() < 2)
                fill();
            const auto* head = reinterpret_cast<const unsigned char*>(pending.data());
            size_t length = head[1] & 0x7f;
            size_t offset = 2;
            if (length == 126)
                offset = 4;
            else if (length == 127)
                offset = 10;
            while (pending.size() < offset)
                fill();
            head = reinterpret_cast<const unsigned char*>(pending.data());
            if (offset > 2) {
                length = 0;
                for (size_t i = 2; i < offset; ++i)
                    length = length << 8 | head[i];
            }
            while (pending.size() < offset + length)
                fill();
            const int opcode = pending[0] & 0x0f;
            std::string payload = pending.substr(offset, length);
            pending.erase(0, offset + length);
            if (opcode == 8)
                throw std::runtime_error("closed by the server");
            if (opcode == 1 || opcode == 2)
                return payload;
        }
    }

    std::string ask(const std::string& text) {
        send(text);
        return receive();
    }

    // When the bytes that completed the last received text reached the socket.
    timespec arrival() const { return stamp; }

private:
    void sendAll(const char* data, size_t size) {
        while (size > 0) {
            const ssize_t sent = ::send(sock, data, size, 0);
            if (sent <= 0)
                throw std::runtime_error("send failed");
            data += sent;
            size -= static_cast<size_t>(sent);
        }
    }

    void fill() {
        char buffer[65536];
        char control[CMSG_SPACE(sizeof(timespec))];
        iovec part{buffer, sizeof buffer};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t count = recvmsg(sock, &message, 0);
        if (count <= 0)
            throw std::runtime_error("connection closed");
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header;
             header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_TIMESTAMPNS)
                memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
        }
        pending.append(buffer, static_cast<size_t>(count));
    }

    int sock = -1;
    std::string pending;
    timespec stamp{};
};

// The value of "key":"..." in a reply.
std::string textOf(const std::string& reply, const std::string& key) {
    const std::string marker = "\"" + key + "\":\"";
    const size_t start = reply.find(marker);
    if (start == std::string::npos)
        throw std::runtime_error("no " + key + " in " + reply);
    const size_t from = start + marker.size();
    return reply.substr(from, reply.find('"', from) - from);
}

int numOf(const std::string& reply) {
    const size_t start = reply.find("\"num\":");
    return start == std::string::npos ? -1 : atoi(reply.c_str() + start + 6);
}

std::string login(Page& page) {
    const char* password = getenv("AMP_FACTORY_PASSWORD");
    const std::string reply =
        page.ask(std::string(R"({"type":"login","username":"admin","password":")") +
                 (password ? password : "vorpa") + "\"}");
    if (reply.find("\"errcode\":200") == std::string::npos)
        throw std::runtime_error("login refused: " + reply);
    return textOf(reply, "token");
}

// The bare loopback: a libwebsockets server on its own thread that writes back each text.
struct EchoConnection {
    std::string text;
};

int echoCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t length) {
    auto* connection = static_cast<EchoConnection*>(user);
    switch (reason) {
        case LWS_CALLBACK_RECEIVE:
            connection->text.assign(LWS_PRE, '\0');
            connection->text.append(static_cast<const char*>(in), length);
            lws_callback_on_writable(wsi);
            return 0;
        case LWS_CALLBACK_SERVER_WRITEABLE: {
            auto* data = reinterpret_cast<unsigned char*>(&connection->text[LWS_PRE]);
            return lws_write(wsi, data, connection->text.size() - LWS_PRE, LWS_WRITE_TEXT) < 0;
        }
        case LWS_CALLBACK_CLOSED:
            connection->~EchoConnection();
            return 0;
        case LWS_CALLBACK_ESTABLISHED:
            new (connection) EchoConnection();
            return 0;
        default:
            return 0;
    }
}

void startEcho() {
    static const lws_protocols protocols[] = {
        {"", echoCallback, sizeof(EchoConnection), 10240, 0, nullptr, 0},
        {nullptr, nullptr, 0, 0, 0, nullptr, 0},
    };
    lws_set_log_level(LLL_ERR, nullptr);
    lws_context_creation_info info{};
    info.port = kEchoPort;
    info.protocols = protocols;
    info.gid = -1;
    info.uid = -1;
    lws_context* context = lws_create_context(&info);
    if (!context)
        throw std::runtime_error("cannot start the echo server");
    std::thread([context] {
        while (lws_service(context, 0) >= 0) {
        }
    }).detach();
}

std::string settingsRead(const char* group, const std::string& token) {
    return std::string(R"({"type":")") + group + R"(","direction":"get","token":")" + token + "\"}";
}

void BM_EchoRoundTrip(benchmark::State& state) {
    static const bool started = (startEcho(), true);
    (void)started;
    Page page(kEchoPort);
    // A request as long as the daemon gets, so both carry the same bytes upstream.
    const std::string request = settingsRead("serial_port_settings", std::string(32, '0'));
    for (auto _ : state)
        page.ask(request);
    state.SetItemsProcessed(state.iterations());
}

void readRoundTrips(benchmark::State& state, const char* group) {
    Page page(kDaemonPort);
    const std::string request = settingsRead(group, login(page));
    if (page.ask(request).find("\"status\":200") == std::string::npos)
        throw std::runtime_error("the settings read is refused");
    for (auto _ : state)
        page.ask(request);
    state.SetItemsProcessed(state.iterations());
}

// The lightest group: what the envelope costs.
void BM_SerialPortReadRoundTrip(benchmark::State& state) {
    readRoundTrips(state, "serial_port_settings");
}

// The heaviest group (it reads four stored addresses from the database).
void BM_SystemReadRoundTrip(benchmark::State& state) {
    readRoundTrips(state, "system_settings");
}

BENCHMARK(BM_EchoRoundTrip)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SerialPortReadRoundTrip)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SystemReadRoundTrip)->MinTime(2.0)->UseRealTime();

// One page sends heartbeats one after another; each answer goes to every logged-in page.
void fanOut() {
    std::vector<std::unique_ptr<Page>> pages;
    std::string token;
    for (int i = 0; i < kPages; ++i) {
        pages.push_back(std::make_unique<Page>(kDaemonPort));
        token = login(*pages.back());
    }
    // arrival[page][num], in seconds of the kernel's clock
    std::vector<std::vector<double>> arrival(kPages, std::vector<double>(kPushes));
    std::vector<std::thread> readers;
    for (int i = 0; i < kPages; ++i) {
        readers.emplace_back([&, i] {
            for (int received = 0; received < kPushes; ++received) {
                const int num = numOf(pages[i]->receive());
                const timespec at = pages[i]->arrival();
                if (num >= 0 && num < kPushes)
                    arrival[i][num] = static_cast<double>(at.tv_sec) + at.tv_nsec * 1e-9;
            }
        });
    }
    Page asker(kDaemonPort);
    const std::string head =
        R"({"type":"heartbeat_request","direction":"put","token":")" + token + R"(","num":)";
    const auto start = SteadyClock::now();
    for (int num = 0; num < kPushes; ++num)
        asker.ask(head + std::to_string(num) + "}");
    for (std::thread& reader : readers)
        reader.join();
    const auto end = SteadyClock::now();

    std::vector<double> spreads;
    for (int num = 0; num < kPushes; ++num) {
        double first = arrival[0][num], last = arrival[0][num];
        for (int i = 1; i < kPages; ++i) {
            first = std::min(first, arrival[i][num]);
            last = std::max(last, arrival[i][num]);
        }
        spreads.push_back((last - first) * 1000);
    }
    std::sort(spreads.begin(), spreads.end());
    const double seconds = std::chrono::duration<double>(end - start).count();
    printf("texts delivered to %d logged-in pages: %.0f per second (%d texts to each in %.2f s)\n",
           kPages, kPages * kPushes / seconds, kPushes, seconds);
    printf(
        "the %d pages receive the same text within: median %.2f ms, 99th percentile %.2f ms, "
        "most %.2f ms (goal <= 5)\n",
        kPages, spreads[spreads.size() / 2], spreads[spreads.size() * 99 / 100], spreads.back());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double echo = reporter.realTime("BM_EchoRoundTrip");
    for (const char* group : {"SerialPort", "System"}) {
        const double read = reporter.realTime(std::string("BM_") + group + "ReadRoundTrip");
        if (echo > 0 && read > 0)
            printf(
                "%s settings read round trip: %.1f us, bare websocket echo %.1f us, ratio "
                "%.2f (goal <= 3)\n",
                group, read / 1000, echo / 1000, read / echo);
    }
    fanOut();
    return 0;
}
