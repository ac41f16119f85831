/*
 * Passes tasks from addTask() to the workers through a queue that is full at the thread count
 * given to start(). m_full and m_empty follow the queue's length under the mutex and are what the
 * waits test. Destruction sets m_stop, wakes every waiter and joins the workers, dropping tasks
 * still queued.
 */
#include "foundation/threadpool.h"

#include <cstdio>

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_condition.notify_all();
    for (auto& worker : m_workers)
        worker.join();
}

void ThreadPool::start(int n) {
    m_limit = n;
    for (int i = 0; i < n; ++i)
        m_workers.emplace_back(&ThreadPool::runTask, this);
}

void ThreadPool::addTask(std::function<void()> task) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_condition.wait(lock, [this] { return !m_full || m_stop; });
    if (m_stop)
        return;
    m_tasks.push_back(std::move(task));
    if (static_cast<int>(m_tasks.size()) == m_limit)
        m_full = true;
    fputs("Add a task\n", stdout);
    fflush(stdout);
    m_empty = false;
    m_condition.notify_all();
}

void ThreadPool::runTask() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_condition.wait(lock, [this] { return !m_empty || m_stop; });
        if (m_stop)
            return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_full = false;
        if (m_tasks.empty())
            m_empty = true;
        // A task must not call addTask on its own pool: its thread already holds the mutex.
        task();
        m_condition.notify_all();
    }
}
