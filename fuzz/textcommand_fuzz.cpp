// Bytes as a TCP connection of the text command servers would send them, through the line
// collection of ApiHandle and the parser of ApiCommand; the replies go out through a socket
// pair and are drained. Each input is played twice: as a connection that needs no login, and
// as a telnet connection that must log in first (with a stored hash nothing matches, so no
// password hashing slows the run).
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "control/systemcontrol.h"
#include "hardware/boardhubhardware.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/text/apihandle.h"
#include "interfaces/web/wshandle.h"

namespace {

// Present only inside a simulated board: handlers act on the machine they run on.
constexpr const char* kBoardMarker = "/.simulated-board";

int sockets[2] = {-1, -1};

void drain() {
    char sink[65536];
    while (read(sockets[1], sink, sizeof sink) > 0) {
    }
}

void play(const uint8_t* data, size_t size, std::unique_ptr<ApiHandle::Login> login) {
    ApiHandle handle(sockets[0], nullptr, std::move(login));
    handle.greet(kTelnetBanner);
    // A receive takes what fits, and ends after a line feed as a line-by-line client's do.
    while (size > 0) {
        const auto* lineFeed = static_cast<const uint8_t*>(memchr(data, '\n', size));
        size_t count = lineFeed ? static_cast<size_t>(lineFeed - data) + 1 : size;
        count = std::min(
            {count, static_cast<size_t>(kReceiveChunk), static_cast<size_t>(handle.freeSpace())});
        memcpy(handle.getFreeSpace(), data, count);
        const bool closed =
            handle.takeReceived(static_cast<int>(count)) == ApiHandle::Verdict::Close;
        drain();
        if (closed)
            return;
        data += count;
        size -= count;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (access(kBoardMarker, F_OK) != 0) {
        fprintf(stderr, "refusing to run outside the simulated board (sim/board -- ...)\n");
        exit(1);
    }
    // The command handlers work on the settings hub as the daemon's start-up leaves it.
    SystemControl& hub = SystemControl::getInstance();
    hub.hardware = std::make_unique<BoardHubHardware>();
    hub.texts = &ApiBroadcaster::getInstance();
    hub.web = &WSHandle::getInstance();
    hub.LoadSettings();
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sockets) != 0) {
        perror("socketpair");
        exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    play(data, size, nullptr);
    play(data, size, std::make_unique<ApiHandle::Login>(ApiHandle::Login{"admin", "-", 300}));
    return 0;
}
