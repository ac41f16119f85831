/*
 * Sends a connection's output and keeps epoll's interest in step with it. write may run on any
 * thread, so the queue, the overflow mark and the interest are touched under outputMutex. What the
 * socket does not take raises interest in writable events; flushOutput then drains the queue and
 * resumes the held-back lines once little enough is left.
 */
#include <sys/epoll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "foundation/logging.h"
#include "interfaces/text/apihandle.h"

int ApiHandle::write(const char* data, int length) {
    std::lock_guard<std::mutex> lock(outputMutex);
    if (overflowed || length < 0)
        return -1;
    switch (output.write(sockfd, data, static_cast<size_t>(length))) {
        case OutputQueue::Result::Sent:
        // Gathered bytes count as written although they leave only with sendGathered or a later
        // flush.
        case OutputQueue::Result::Gathered:
            return length;
        case OutputQueue::Result::Waiting:
            updateInterestLocked();
            return length;
        case OutputQueue::Result::Overflow:
            overflowed = true;
            LOG_INFO("fd[%d] reader too slow: over %zu bytes waiting, closed", sockfd,
                     kOutputQueueBound);
            // The server's thread sees the hang-up and removes the connection; this may be
            // another thread, which must not pull the connection from under it.
            shutdown(sockfd, SHUT_RDWR);
            return -1;
        case OutputQueue::Result::Failed:
            break;
    }
    return -1;
}

ApiHandle::Verdict ApiHandle::flushOutput(Clock::TimePoint now) {
    size_t left;
    {
        // The lock ends with this block because dealMessage below locks the same mutex, which is
        // not recursive.
        std::lock_guard<std::mutex> lock(outputMutex);
        if (output.flush(sockfd) == OutputQueue::Result::Failed)
            return Verdict::Close;
        left = output.size();
        updateInterestLocked();
    }
    if (peerClosed)
        return left == 0 ? Verdict::Close : Verdict::Keep;
    return left < kOutputHighWater ? dealMessage(now) : Verdict::Keep;
}

void ApiHandle::gatherOutput() {
    std::lock_guard<std::mutex> lock(outputMutex);
    output.gather();
}

void ApiHandle::sendGathered() {
    std::lock_guard<std::mutex> lock(outputMutex);
    // A failed socket shows to the server as a hang-up; the output's interest is set after.
    output.flush(sockfd);
}

size_t ApiHandle::queuedOutput() {
    std::lock_guard<std::mutex> lock(outputMutex);
    return output.size();
}

bool ApiHandle::outputBacklogged() {
    return queuedOutput() >= kOutputHighWater;
}

void ApiHandle::updateInterest() {
    std::lock_guard<std::mutex> lock(outputMutex);
    // Stored as a flag so that a write on another thread can recompute the interest without
    // reading the line buffer or login state, which belong to the server's thread.
    reading = !peerClosed && !loginWaiting() && !busy && freeSpace() > 0;
    updateInterestLocked();
}

void ApiHandle::updateInterestLocked() {
    const size_t waiting = output.size();
    // While reading, 100 waiting bytes ask for input and output, 70000 for output alone, as that
    // is past the high water of 65536.
    const uint32_t wanted =
        (reading && waiting < kOutputHighWater ? EPOLLIN : 0u) | (waiting > 0 ? EPOLLOUT : 0u);
    if (wanted == interest || epollFd < 0 || retired)
        return;
    epoll_event event{};
    event.events = wanted;
    event.data.fd = sockfd;
    // interest changes only on success, so a failed change is tried again at the next update.
    if (epoll_ctl(epollFd, EPOLL_CTL_MOD, sockfd, &event) < 0)
        LOG_ERROR("fd: %d epoll_ctl: %s", sockfd, strerror(errno));
    else
        interest = wanted;
}
