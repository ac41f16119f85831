/*
 * Moves a handler's long work to a thread and brings its answer back to the server's thread.
 * runAside starts the work and marks the connection busy, which holds back its lines; the finished
 * thread wakes the server, whose finishAside joins it, runs the answer and resumes the lines.
 */
#include <sys/socket.h>

#include <system_error>

#include "foundation/logging.h"
#include "interfaces/text/apihandle.h"

void ApiHandle::runAside(Step work, Step then) {
    if (!wakeServer) {
        ApiCommand::runAside(std::move(work), std::move(then));
        return;
    }
    asideWork = std::move(work);
    // Reset before the thread starts, or it could overwrite the flag of work that has already
    // ended.
    asideFinished = false;
    try {
        asideThread = std::thread([this] {
            asideWork();
            asideFinished = true;
            wakeServer();
        });
    } catch (const std::system_error& error) {
        LOG_ERROR("fd[%d] no thread for a long command (%s): it holds up the server", sockfd,
                  error.what());
        asideWork();
        asideWork = nullptr;
        if (then)
            then();
        return;
    }
    asideThen = std::move(then);
    busy = true;
}

ApiHandle::Verdict ApiHandle::finishAside(Clock::TimePoint now) {
    asideThread.join();
    busy = false;
    asideWork = nullptr;
    // Moved out first, because the answer may itself call runAside and set asideThen anew.
    const Step then = std::move(asideThen);
    asideThen = nullptr;
    if (then)
        then();
    return retired ? Verdict::Close : dealMessage(now);
}

void ApiHandle::retire() {
    {
        // From here on no write touches epoll's interest, which the server is about to drop.
        std::lock_guard<std::mutex> lock(outputMutex);
        retired = true;
    }
    leaveBroadcaster();
    shutdown(sockfd, SHUT_RDWR);
}
