// Bytes as a TCP connection of the text command servers would receive them, through the
// telnet layer, the line collection and login of ApiHandle and the parser of ApiCommand;
// the replies go out through a socket pair and are drained.
//
// An input is a series of receives, each a length byte and then that many bytes (fewer at
// the end of the input): so a receive can hold several lines, part of one, or part of a
// telnet sequence. Each input is played three times: as a connection to 127.0.0.1:1883 (no
// telnet layer, no login), as one to the telnet port with the login (user "admin",
// password "vorpa", so that a session can get past it), and as one to the telnet port with
// the login switched off. The program's time is played too: every wait of the login (after
// a failure, for a check token) is over before the next receive. The command handlers act on
// the hub as the daemon's start-up leaves it, with the program's time sped up so that the
// pauses of Reboot, Mreset and IPPort cost little.
#include <crypt.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "daemonhub.h"
#include "foundation/clock.h"
#include "foundation/uniquefd.h"
#include "interfaces/text/apihandle.h"

namespace {

// Present only inside a simulated board: handlers act on the machine they run on.
constexpr const char* kBoardMarker = "/.simulated-board";
constexpr const char* kUser = "admin";
constexpr const char* kPassword = "vorpa";
constexpr int kClockSpeed = 1000;

std::string passwordHash;

void drain(int peer, ApiHandle& handle, Clock::TimePoint now) {
    char sink[65536];
    while (read(peer, sink, sizeof sink) > 0) {
    }
    handle.flushOutput(now);
    while (read(peer, sink, sizeof sink) > 0) {
    }
}

void play(const uint8_t* data, size_t size, bool telnet, bool withLogin) {
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sockets) != 0) {
        perror("socketpair");
        exit(1);
    }
    const UniqueFd ours(sockets[0]);
    const UniqueFd peer(sockets[1]);
    PasswordChecks checks(kLoginChecks);
    PendingPlaces places(kTelnetPendingLogins);
    std::unique_ptr<ApiHandle::Login> login;
    if (withLogin)
        login.reset(new ApiHandle::Login{kUser, passwordHash, kDefaultLoginTimeoutSeconds, &checks,
                                         &places});
    ApiHandle handle(ours.get(), nullptr, SystemControl::getInstance().faces(), -1, telnet,
                     std::move(login));
    Clock::TimePoint now = Clock::now();
    handle.greet(telnet ? kTelnetBanner : kSshBanner, now);
    while (size > 0) {
        size_t count = std::min<size_t>(data[0], size - 1);
        ++data;
        --size;
        // A receive takes what fits, as recv into the free space does.
        count = std::min(
            {count, static_cast<size_t>(kReceiveChunk), static_cast<size_t>(handle.freeSpace())});
        memcpy(handle.getFreeSpace(), data, count);
        data += count;
        size -= count;
        now += std::chrono::milliseconds(1);
        bool closed =
            handle.takeReceived(static_cast<int>(count), now) == ApiHandle::Verdict::Close;
        drain(peer.get(), handle, now);
        while (!closed && handle.loginWaiting()) {
            now = std::max(now, handle.deadline(now).value_or(now));
            closed = handle.onTimer(now) == ApiHandle::Verdict::Close;
            drain(peer.get(), handle, now);
        }
        if (closed)
            return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (access(kBoardMarker, F_OK) != 0) {
        fprintf(stderr, "refusing to run outside the simulated board (sim/board -- ...)\n");
        exit(1);
    }
    // The fewest rounds SHA-512 crypt takes: each check of a password costs less.
    crypt_data data{};
    const char* hash = crypt_r(kPassword, "$6$rounds=1000$fuzzsalt$", &data);
    if (!hash || hash[0] != '$') {
        fprintf(stderr, "cannot hash the password\n");
        exit(1);
    }
    passwordHash = hash;
    Clock::setSpeed(kClockSpeed);
    startDaemonHub();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    play(data, size, false, false);
    play(data, size, true, true);
    play(data, size, true, false);
    return 0;
}
