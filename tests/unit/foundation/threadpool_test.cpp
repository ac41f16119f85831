/*
 * Checks that a ThreadPool started with one worker holds back addTask while that worker is busy,
 * and runs tasks in the order they were added. Promises and futures mark each step, so the tests
 * wait for events and not for guessed delays, except where blocking itself is to be shown.
 */
#include "foundation/threadpool.h"

#include <chrono>
#include <future>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(ThreadPool, AddTaskWaitsWhileTheOnlySlotIsBusy) {
    ThreadPool pool;
    pool.start(1);

    std::promise<void> firstStarted;
    std::promise<void> releaseFirst;
    auto release = releaseFirst.get_future().share();
    pool.addTask([&] {
        firstStarted.set_value();
        release.wait();
    });
    // Without this wait the second task could be added before the first occupies the slot.
    firstStarted.get_future().wait();

    std::promise<void> secondRan;
    // Since addTask blocks its caller, it runs on a separate thread, leaving this one free to
    // release the first task.
    auto secondAdded =
        std::async(std::launch::async, [&] { pool.addTask([&] { secondRan.set_value(); }); });
    EXPECT_EQ(std::future_status::timeout, secondAdded.wait_for(200ms));

    releaseFirst.set_value();
    EXPECT_EQ(std::future_status::ready, secondAdded.wait_for(5s));
    EXPECT_EQ(std::future_status::ready, secondRan.get_future().wait_for(5s));
}

TEST(ThreadPool, RunsTasksInOrder) {
    ThreadPool pool;
    pool.start(1);
    // Needs no lock: one worker does all the writing, and the promise set by the last task orders
    // those writes before the read here.
    std::vector<int> order;
    std::promise<void> done;
    for (int i = 0; i < 5; ++i)
        pool.addTask([&order, i] { order.push_back(i); });
    pool.addTask([&] { done.set_value(); });
    ASSERT_EQ(std::future_status::ready, done.get_future().wait_for(5s));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), order);
}

}  // namespace
