// The power request queue with a fake power manager: what a series of posts carries out, and
// in which order.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../deadline.h"
#include "../foundation/logcapture.h"
#include "hardware/powerhandle.h"

namespace {

using Calls = std::vector<std::string>;
constexpr auto kPowerDeadline = std::chrono::seconds(30);

// Records each transition; while `hold` is set, the next one waits for release().
class FakeTransitions : public PowerTransitions {
public:
    int device_poweroff() override { return record("device_poweroff"); }
    int device_poweron() override { return record("device_poweron"); }
    void device_powersleep() override { record("device_powersleep"); }
    void onlyPowerOnDSP(std::unique_lock<std::mutex>& requestLock) override {
        requestLock.unlock();
        record("onlyPowerOnDSP");
    }

    void holdNext() {
        std::lock_guard<std::mutex> lock(mutex);
        hold = true;
    }
    // Waits until a held transition runs.
    bool waitHeld() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, scaled(kPowerDeadline), [this] { return holding; });
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            hold = holding = false;
        }
        changed.notify_all();
    }
    // The calls once there are `count` of them (fewer after the deadline).
    Calls waitCalls(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, scaled(kPowerDeadline), [&] { return calls.size() >= count; });
        return calls;
    }

private:
    int record(const char* name) {
        std::unique_lock<std::mutex> lock(mutex);
        calls.push_back(name);
        holding = hold;
        changed.notify_all();
        changed.wait(lock, [this] { return !holding; });
        return 0;
    }

    std::mutex mutex;
    std::condition_variable changed;
    Calls calls;
    bool hold = false;
    bool holding = false;
};

// A queue of its own for each case: its thread never ends, so neither do the queue and its fake.
struct Queue {
    PowerOnOffEventHandler* handler = new PowerOnOffEventHandler();
    FakeTransitions* fake = new FakeTransitions();
};

bool waitTaken(PowerOnOffEventHandler& handler) {
    const auto deadline = deadlineIn(kPowerDeadline);
    while (handler.HasPending()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(PowerRequestQueue, PostsCarryOutTheLastValueOncePerPost) {
    const LogCapture log;
    const struct Case {
        const char* what;
        // Each batch is posted at once, the next when the queue has taken the one before (or,
        // with holdFirst, while the first batch's transition runs).
        std::vector<std::vector<int>> batches;
        bool holdFirst;
        Calls expected;
    } cases[] = {
        {"2 then 0 within 100 ms: network standby twice",
         {{2, 0}},
         false,
         {"device_poweroff", "device_poweroff"}},
        {"0 then 1: power-on twice", {{0, 1}}, false, {"device_poweron", "device_poweron"}},
        {"0 and 2 posted during a power-on: after it, low-power standby twice",
         {{1}, {0, 2}},
         true,
         {"device_poweron", "device_powersleep", "device_powersleep"}},
        {"one of each, one at a time",
         {{0}, {1}, {2}, {3}},
         false,
         {"device_poweroff", "device_poweron", "device_powersleep", "onlyPowerOnDSP"}},
        {"a value such as 5 is taken and does nothing", {{5}, {1}}, false, {"device_poweron"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Queue queue;
        queue.handler->bind(queue.fake);
        if (c.holdFirst)
            queue.fake->holdNext();
        for (size_t batch = 0; batch < c.batches.size(); ++batch) {
            for (const int state : c.batches[batch])
                queue.handler->sendEvent(state);
            if (batch + 1 == c.batches.size())
                break;
            if (c.holdFirst && batch == 0)
                ASSERT_TRUE(queue.fake->waitHeld());
            else
                ASSERT_TRUE(waitTaken(*queue.handler));
        }
        queue.fake->release();
        EXPECT_EQ(c.expected, queue.fake->waitCalls(c.expected.size()));
        ASSERT_TRUE(waitTaken(*queue.handler));
        // Nothing more comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(c.expected, queue.fake->waitCalls(0));
    }
    EXPECT_TRUE(log.has("info", "sendEvent poweron: 5"));
    EXPECT_TRUE(log.has("debug", "velmor deep sleep unit"));
}

TEST(PowerRequestQueue, PostsWaitUntilAPowerManagerIsBound) {
    Queue queue;
    queue.handler->sendEvent(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(queue.handler->HasPending());
    EXPECT_EQ(Calls{}, queue.fake->waitCalls(0));
    queue.handler->bind(queue.fake);
    EXPECT_EQ(Calls{"device_poweron"}, queue.fake->waitCalls(1));
}

}  // namespace
