#include "foundation/tinythread.h"

#include <chrono>
#include <future>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class OneShot : public TinyThread {
public:
    std::promise<void>* finished = nullptr;

protected:
    void run() override { finished->set_value(); }
};

void waitUntilStopped(const TinyThread& thread) {
    for (int i = 0; i < 500 && thread.state() != TinyThread::kStopped; ++i) {
        std::this_thread::sleep_for(1ms);
    }
}

TEST(TinyThread, EndsWhenRunReturnsAndCanStartAgain) {
    OneShot thread;
    EXPECT_EQ(TinyThread::kStopped, thread.state());
    for (int round = 0; round < 2; ++round) {
        std::promise<void> finished;
        thread.finished = &finished;
        ASSERT_EQ(1, thread.start());
        ASSERT_EQ(std::future_status::ready, finished.get_future().wait_for(5s));
        waitUntilStopped(thread);
        EXPECT_EQ(TinyThread::kStopped, thread.state());
    }
}

// An object may be gone as soon as its run() returns: here run() itself ends its life (once
// start() has returned), and the sanitized builds see any later touch of it.
class SelfDeleting final : public TinyThread {
public:
    SelfDeleting(std::shared_future<void> started, std::promise<void>& finished)
        : started(std::move(started)), finished(finished) {}

protected:
    void run() override {
        started.wait();
        std::promise<void>& done = finished;
        delete this;
        done.set_value();
    }

private:
    std::shared_future<void> started;
    std::promise<void>& finished;
};

TEST(TinyThread, TouchesNothingOfTheObjectAfterRunReturns) {
    std::promise<void> started;
    std::promise<void> finished;
    auto* thread = new SelfDeleting(started.get_future().share(), finished);
    ASSERT_EQ(1, thread->start());
    started.set_value();
    ASSERT_EQ(std::future_status::ready, finished.get_future().wait_for(5s));
    // The thread's last steps come after the promise: give them time to run into a fault.
    std::this_thread::sleep_for(50ms);
}

}  // namespace
