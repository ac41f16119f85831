/*
 * Decides for each event whether it gets its own line or is counted in a sum. admit asks the
 * entry's EventWindow under one shared mutex and, when a window starts to hold events back, wakes
 * a single detached thread, which closes the windows that have ended and logs their sums. Entries
 * are registered by raw pointer and stay listed as long as the process runs.
 */
#include "foundation/logdigest.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "foundation/clock.h"
#include "foundation/eventwindow.h"
#include "foundation/logging.h"

struct LogDigestEntry {
    const char* what;
    int level;
    EventWindow window;
};

namespace {

// Never destroyed: the writer's thread runs as long as the process.
struct Digests {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<LogDigestEntry*> entries;
    bool writing = false;
};

Digests& digests() {
    static Digests* instance = new Digests();
    return *instance;
}

void writeSum(const LogDigestEntry& entry, const EventWindow::Sum& sum) {
    const int seconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(EventWindow::kWindow).count());
    if (sum.addresses == 0)
        AMP_LOG(entry.level, "%d %s in the last %d s", sum.events, entry.what, seconds);
    else
        AMP_LOG(entry.level, "%d %s from %zu%s addresses in the last %d s", sum.events, entry.what,
                sum.addresses, sum.addresses >= EventWindow::kAddressesMax ? " or more" : "",
                seconds);
}

// Writes each sum when its window ends.
void writeSums() {
    Digests& all = digests();
    std::unique_lock<std::mutex> lock(all.mutex);
    for (;;) {
        const Clock::TimePoint now = Clock::now();
        std::vector<std::pair<LogDigestEntry*, EventWindow::Sum>> sums;
        std::optional<Clock::TimePoint> next;
        for (LogDigestEntry* entry : all.entries) {
            if (const auto sum = entry->window.close(now))
                sums.emplace_back(entry, *sum);
            const auto due = entry->window.due();
            if (due && (!next || *due < *next))
                next = due;
        }
        // The sums are logged with the lock released, so that admit does not wait for log output.
        // Windows may have changed by the time the lock is back, so the loop starts over with a
        // fresh clock reading instead of waiting for the old next.
        if (!sums.empty()) {
            lock.unlock();
            for (const auto& [entry, sum] : sums)
                writeSum(*entry, sum);
            lock.lock();
            continue;
        }
        // The earliest due time bounds the wait. A wake-up without cause does no harm, as the loop
        // looks at every entry again.
        if (next)
            all.changed.wait_for(lock, Clock::real(*next - now));
        else
            all.changed.wait(lock);
    }
}

}  // namespace

LogDigest::LogDigest(const char* what, int level) : entry(new LogDigestEntry{what, level, {}}) {
    Digests& all = digests();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.entries.push_back(entry);
}

bool LogDigest::admit(const std::string& address) {
    Digests& all = digests();
    std::lock_guard<std::mutex> lock(all.mutex);
    // Read before note can change it: only the step from no due time to one needs a wake-up,
    // because the writer already waits for a window that was due.
    const bool wasDue = entry->window.due().has_value();
    const bool own = entry->window.note(address, Clock::now());
    if (!own && !wasDue) {
        // A window begins to hold events back: the writer learns when it ends.
        if (!all.writing) {
            // Set under the mutex, so that two callers cannot both start a writer.
            all.writing = true;
            std::thread(writeSums).detach();
        }
        all.changed.notify_one();
    }
    return own;
}
