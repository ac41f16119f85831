// The websocket protocol of the web pages on port 3000, against ampcontrold with its web
// account logged in (bench/daemon.py --web-account prepares it), each against a bare
// libwebsockets server, a process of its own on the same loopback, in the same run (the ratios
// are the figures that travel between machines):
// - the round trip of a settings-group read (the lightest and the heaviest group);
// - the time a push takes to reach 20 logged-in pages: from a page's request until the last
//   of them has received the answer, which every page gets.
// The two sides are timed in turn, one sample each, in three rounds (rounds.h). The bare server
// writes each text it receives to every connected page: to the one page of a round trip it is an
// echo. The clients are plain sockets speaking uncompressed websocket frames, so that the client
// costs next to nothing; a text's arrival is the kernel's receive time stamp, so that the
// readers' own scheduling does not count. A reply is known by the request number it echoes; the
// daemon's own pushes (the inputs' once a second) are passed over.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <libwebsockets.h>

#include "figures.h"
#include "loopback.h"
#include "rounds.h"

namespace {

constexpr int kDaemonPort = 3000;
constexpr int kBarePort = 3001;
constexpr int kPages = 20;
// Samples a round.
constexpr int kReads = 3000;
constexpr int kPushes = 1000;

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

    // Sends the object {"num":N,FIELDS} with the page's next request number N; returns N.
    int request(const std::string& fields) {
        const int num = next++;
        send("{\"num\":" + std::to_string(num) + "," + fields + "}");
        return num;
    }

    // The next text that answers request num, every text before it passed over.
    std::string answer(int num) {
        const std::string head = "{\"num\":" + std::to_string(num) + ",";
        for (;;) {
            std::string text = receive();
            if (text.compare(0, head.size(), head) == 0)
                return text;
        }
    }

    std::string ask(const std::string& fields) { return answer(request(fields)); }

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
    int next = 0;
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

std::string login(Page& page) {
    const char* password = getenv("AMP_FACTORY_PASSWORD");
    const std::string reply =
        page.ask(std::string(R"("type":"login","username":"admin","password":")") +
                 (password ? password : "vorpa") + "\"");
    if (reply.find("\"errcode\":200") == std::string::npos)
        throw std::runtime_error("login refused: " + reply);
    return textOf(reply, "token");
}

// The bare server: libwebsockets writing each text it receives to every connected page, one
// text to a writable callback, as the daemon does.
struct BarePage {
    std::deque<std::string> queue;
};

std::vector<lws*> barePages;

int bareCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t length) {
    auto* page = static_cast<BarePage*>(user);
    switch (reason) {
        case LWS_CALLBACK_ESTABLISHED:
            new (page) BarePage();
            barePages.push_back(wsi);
            return 0;
        case LWS_CALLBACK_CLOSED:
            page->~BarePage();
            barePages.erase(std::find(barePages.begin(), barePages.end(), wsi));
            return 0;
        case LWS_CALLBACK_RECEIVE: {
            std::string text(LWS_PRE, '\0');
            text.append(static_cast<const char*>(in), length);
            for (lws* other : barePages) {
                static_cast<BarePage*>(lws_wsi_user(other))->queue.push_back(text);
                lws_callback_on_writable(other);
            }
            return 0;
        }
        case LWS_CALLBACK_SERVER_WRITEABLE: {
            if (page->queue.empty())
                return 0;
            std::string text = std::move(page->queue.front());
            page->queue.pop_front();
            if (!page->queue.empty())
                lws_callback_on_writable(wsi);
            auto* data = reinterpret_cast<unsigned char*>(&text[LWS_PRE]);
            return lws_write(wsi, data, text.size() - LWS_PRE, LWS_WRITE_TEXT) < 0;
        }
        default:
            return 0;
    }
}

// The bare server, a process of its own as the daemon is (a thread of this program would wake
// without the switch between processes that every exchange with the daemon pays): its context
// served until this program ends.
void startBareServer() {
    if (fork() != 0)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    static const lws_protocols protocols[] = {
        {"", bareCallback, sizeof(BarePage), 10240, 0, nullptr, 0},
        {nullptr, nullptr, 0, 0, 0, nullptr, 0},
    };
    lws_set_log_level(LLL_ERR, nullptr);
    lws_context_creation_info info{};
    info.port = kBarePort;
    info.protocols = protocols;
    info.gid = -1;
    info.uid = -1;
    lws_context* context = lws_create_context(&info);
    if (!context) {
        fprintf(stderr, "bench_webrequest: cannot start the bare server\n");
        _exit(1);
    }
    while (lws_service(context, 0) >= 0) {
    }
    _exit(1);
}

// Waits until the bare server accepts connections.
void waitForBareServer() {
    for (int tries = 0; tries < 1000; ++tries) {
        try {
            close(connectTo(kBarePort));
            return;
        } catch (const std::runtime_error&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    throw std::runtime_error("the bare server does not accept connections");
}

// A token as long as the daemon's, so that the bare server carries the same bytes.
const std::string kBareToken(32, '0');

std::string settingsRead(const char* group, const std::string& token) {
    return std::string(R"("type":")") + group + R"(","direction":"get","token":")" + token + "\"";
}

double microsecondsOf(const std::function<void()>& exchange) {
    const auto start = std::chrono::steady_clock::now();
    exchange();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

// The group's read round trips on the daemon and on the bare server in turn.
std::vector<Round> readRounds(const char* group) {
    Page daemon(kDaemonPort);
    Page bare(kBarePort);
    const std::string request = settingsRead(group, login(daemon));
    const std::string bareRequest = settingsRead(group, kBareToken);
    if (daemon.ask(request).find("\"status\":200") == std::string::npos)
        throw std::runtime_error("the settings read is refused");
    std::vector<Round> rounds(kRounds);
    for (Round& round : rounds) {
        for (int n = 0; n < kReads; ++n) {
            round.daemon.push_back(microsecondsOf([&] { daemon.ask(request); }));
            round.reference.push_back(microsecondsOf([&] { bare.ask(bareRequest); }));
        }
    }
    return rounds;
}

double seconds(const timespec& at) {
    return static_cast<double>(at.tv_sec) + at.tv_nsec * 1e-9;
}

// kPages pages and one that asks, on one server; the pages log in when a token is to be had.
struct PushPages {
    PushPages(int port, bool logIn) : asker(port) {
        for (int i = 0; i < kPages; ++i) {
            pages.push_back(std::make_unique<Page>(port));
            if (logIn)
                token = login(*pages.back());
        }
    }

    // The milliseconds from the asker's request until the last page has received the answer.
    double reach() {
        const std::string heartbeat =
            R"("type":"heartbeat_request","direction":"put","token":")" + token + "\"";
        timespec sent{};
        clock_gettime(CLOCK_REALTIME, &sent);
        const int num = asker.request(heartbeat);
        double last = 0;
        for (const auto& page : pages) {
            page->answer(num);
            last = std::max(last, seconds(page->arrival()));
        }
        asker.answer(num);
        return (last - seconds(sent)) * 1000;
    }

    std::vector<std::unique_ptr<Page>> pages;
    std::string token = kBareToken;
    Page asker;
};

std::vector<Round> pushRounds() {
    PushPages daemon(kDaemonPort, true);
    PushPages bare(kBarePort, false);
    std::vector<Round> rounds(kRounds);
    for (Round& round : rounds) {
        for (int n = 0; n < kPushes; ++n) {
            round.daemon.push_back(daemon.reach());
            round.reference.push_back(bare.reach());
        }
    }
    return rounds;
}

}  // namespace

int main() {
    startBareServer();
    waitForBareServer();
    reportRatio("serial port settings read round trip against the bare websocket echo's, median",
                "web_serial_port_read", readRounds("serial_port_settings"), median, "us");
    reportRatio("system settings read round trip against the bare websocket echo's, median",
                "web_system_read", readRounds("system_settings"), median, "us");
    reportRatio("a push reaching 20 logged-in pages against the bare server's, 99th percentile",
                "push_20_pages_p99", pushRounds(), percentile99, "ms");
    return 0;
}
