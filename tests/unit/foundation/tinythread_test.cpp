#include "foundation/tinythread.h"

#include <chrono>
#include <future>
#include <thread>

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

}  // namespace
