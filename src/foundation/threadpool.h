#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

// Workers taking argument-less tasks from a bounded queue. A task runs with the pool's
// mutex held, so tasks never overlap and addTask waits while one runs. One condition serves
// both waits; every change wakes all waiters so that no wake-up reaches the wrong side.
class ThreadPool {
public:
    ThreadPool() = default;
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;
    ~ThreadPool();

    void start(int n);
    void addTask(std::function<void()> task);

private:
    void runTask();

    int m_limit = 0;
    std::list<std::thread> m_workers;
    std::deque<std::function<void()>> m_tasks;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_stop = false;
    bool m_empty = true;
    bool m_full = false;
};
