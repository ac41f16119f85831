/*
 * Runs the receiving side of one text connection on the server's thread. receive reads a chunk
 * into the line buffer, takeReceived takes off telnet bytes and the rest of a dropped line, and
 * dealMessage has dealLines hand out the complete lines, to the login while it is pending and to
 * the command parser afterwards. Replies gather during a pass and leave at its end. Too much
 * unsent output, a login wait or work running aside stops a pass with the later lines kept;
 * flushOutput, onTimer or finishAside takes them up again.
 */
#include "interfaces/text/apihandle.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "interfaces/text/textlogdigests.h"

// The stage is read from the member because the parameter has been moved from by then; this relies
// on login being declared before stage. Without a login the connection joins the broadcaster here,
// otherwise once its password is accepted.
ApiHandle::ApiHandle(int fd, ApiBroadcaster* broadcaster, const HubFaces& faces, int epollFd,
                     bool telnet, std::unique_ptr<Login> login, std::string peer)
    : ApiCommand(broadcaster, faces),
      sockfd(fd),
      epollFd(epollFd),
      peer(std::move(peer)),
      interest(EPOLLIN),
      login(std::move(login)),
      stage(this->login ? LoginStage::Username : LoginStage::Done) {
    if (telnet)
        this->telnet.emplace();
    if (!loginPending())
        joinBroadcaster();
}

ApiHandle::~ApiHandle() {
    // The server destroys no connection whose work still runs; this only keeps a thread
    // from outliving what it uses.
    if (asideThread.joinable())
        asideThread.join();
    // The wait is registered under the descriptor number, which a later connection may be given.
    if (waitingForToken)
        login->checks->cancel(sockfd);
    leaveBroadcaster();
    // What was collected may hold a password.
    memset(buffer, 0, sizeof buffer);
}

void ApiHandle::writeText(const char* text) {
    write(text, static_cast<int>(strlen(text)));
}

void ApiHandle::greet(const char* banner, Clock::TimePoint now) {
    loginStarted = now;
    writeText(banner);
    if (loginPending())
        writeText(kUsernamePrompt);
}

ApiHandle::Verdict ApiHandle::receive(Clock::TimePoint now) {
    const int room = std::min(kReceiveChunk, freeSpace());
    // Input that arrives while lines are held back waits in the socket.
    if (room == 0 || peerClosed || loginWaiting() || busy)
        return Verdict::Keep;
    // room is at least 1 here, so a result of zero means the end of the peer's stream.
    const ssize_t count = recv(sockfd, getFreeSpace(), static_cast<size_t>(room), 0);
    if (count < 0)
        return errno == EAGAIN || errno == EINTR ? Verdict::Keep : Verdict::Close;
    if (count > 0)
        return takeReceived(static_cast<int>(count), now);
    // The peer sends no more but may still read: what is queued for it goes out first.
    peerClosed = true;
    updateInterest();
    return queuedOutput() == 0 ? Verdict::Close : Verdict::Keep;
}

ApiHandle::Verdict ApiHandle::takeReceived(int count, Clock::TimePoint now) {
    char* received = getFreeSpace();
    if (telnet) {
        std::string replies;
        const int raw = count;
        // The filter works in place and may leave fewer bytes; the tail is zeroed so that the
        // buffer stays zero after its text.
        count = static_cast<int>(telnet->filter(received, static_cast<size_t>(count), replies));
        memset(received + count, 0, static_cast<size_t>(raw - count));
        if (!replies.empty())
            write(replies.data(), static_cast<int>(replies.size()));
    }
    // An interrupt byte anywhere in the chunk closes the connection before any line completed by
    // that chunk runs.
    if (memchr(received, kInterruptByte, static_cast<size_t>(count))) {
        LOG_DEBUG("fd[%d] recv ctrl+c", sockfd);
        return Verdict::Close;
    }
    if (discarding) {
        const auto* end = static_cast<char*>(memchr(received, '\n', static_cast<size_t>(count)));
        if (!end) {
            memset(received, 0, static_cast<size_t>(count));
            return Verdict::Keep;
        }
        // With "xyz\nset" received, end is at 3 and rest is 3: "set" moves to the front and the
        // last 4 bytes are zeroed.
        const int rest = static_cast<int>(received + count - (end + 1));
        memmove(received, end + 1, static_cast<size_t>(rest));
        memset(received + rest, 0, static_cast<size_t>(count - rest));
        discarding = false;
        count = rest;
    }
    // freeSpace leaves out the buffer's last byte, so this index is at most kLineBufferSize - 1.
    received[count] = '\0';
    fillCount += count;
    return dealMessage(now);
}

ApiHandle::Verdict ApiHandle::dealMessage(Clock::TimePoint now) {
    Verdict verdict = Verdict::Keep;
    bool backlogged = true;
    // A pass that stopped for output goes on once sending what it gathered has made room: no
    // writable event may come for a queue that is empty again.
    while (verdict == Verdict::Keep && backlogged && !outputBacklogged()) {
        gatherOutput();
        verdict = dealLines(now, backlogged);
        sendGathered();
    }
    // The pass may have begun a login wait, started work aside or freed buffer space, and each of
    // these changes whether input is wanted.
    updateInterest();
    return verdict;
}

ApiHandle::Verdict ApiHandle::dealLines(Clock::TimePoint now, bool& backlogged) {
    backlogged = false;
    // A line waiting for a check token is tried again: dealPassword takes one if it is there.
    while (!peerClosed && !retryAt && !busy) {
        if (outputBacklogged()) {
            backlogged = true;
            break;
        }
        const auto* end = static_cast<const char*>(memchr(buffer, '\n', fillCount));
        if (!end) {
            if (freeSpace() == 0)
                dropOverlongLine();
            break;
        }
        const int length = static_cast<int>(end - buffer) + 1;
        if (loginPending()) {
            const LoginStep step = dealLogin(length, now);
            if (step == LoginStep::Close)
                return Verdict::Close;
            // The line is not taken, so a later pass offers the same password again.
            if (step == LoginStep::Wait)
                break;
        } else {
            handleCommand(buffer, length);
            LOG_DEBUG("fd[%d] message: %s", sockfd,
                      LogExcerpt(std::string(buffer, static_cast<size_t>(length))).c_str());
        }
        takeLine(length);
    }
    return Verdict::Keep;
}

void ApiHandle::takeLine(int length) {
    // With 12 bytes collected and a line of 5, the last 7 move to the front and bytes 7 to 11 are
    // zeroed.
    const int rest = fillCount - length;
    memmove(buffer, buffer + length, static_cast<size_t>(rest));
    memset(buffer + rest, 0, static_cast<size_t>(length));
    fillCount = rest;
}

void ApiHandle::dropOverlongLine() {
    // A line longer than the buffer is no command: drop it whole, its tail included.
    if (overlongLines.admit(peer))
        LOG_INFO("fd[%d] line longer than %d bytes dropped", sockfd, kLineBufferSize - 1);
    memset(buffer, 0, static_cast<size_t>(fillCount));
    fillCount = 0;
    discarding = true;
}

std::optional<Clock::TimePoint> ApiHandle::deadline(Clock::TimePoint now) {
    if (!loginPending())
        return std::nullopt;
    Clock::TimePoint due = loginDeadline();
    if (retryAt)
        due = std::min(due, *retryAt);
    if (waitingForToken)
        due = std::min(due, login->checks->nextTurn(sockfd, now));
    return due;
}

Clock::TimePoint ApiHandle::turn() const {
    return waitingForToken ? waitingSince : retryAt.value_or(loginDeadline());
}

ApiHandle::Verdict ApiHandle::onTimer(Clock::TimePoint now) {
    if (!loginPending())
        return Verdict::Keep;
    if (now >= loginDeadline()) {
        if (loginsRefused.admit(peer))
            LOG_INFO("fd[%d] telnet login timed out", sockfd);
        login->places->penalize(peer, now);
        writeText(kLoginTimedOut);
        return Verdict::Close;
    }
    // dealLines handles no line while retryAt is set, so it is cleared before the pass below,
    // which also retries a password waiting for a token.
    if (retryAt && now >= *retryAt) {
        retryAt.reset();
        writeText(kUsernamePrompt);
    }
    return dealMessage(now);
}
