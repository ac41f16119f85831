#pragma once

#include <mutex>
#include <utility>

// A value that several threads share, with the lock that guards it. The lock is a leaf: it is
// held only to copy the value or to do a short piece of work on it, never while calling out of
// the hub (database, hardware, broadcasts, other locks). A stored change hands its new texts to
// the value under this lock once the database has taken them (control/storedchange.h).
template <class T>
class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    // A copy taken under the lock.
    T get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard<std::mutex> lock(mutex_);
        value_ = std::move(value);
    }
    // f(const T&) under the lock: its result.
    template <class F>
    auto read(F&& f) const -> decltype(f(std::declval<const T&>())) {
        std::lock_guard<std::mutex> lock(mutex_);
        return f(value_);
    }
    // f(T&) under the lock: its result.
    template <class F>
    auto write(F&& f) -> decltype(f(std::declval<T&>())) {
        std::lock_guard<std::mutex> lock(mutex_);
        return f(value_);
    }

private:
    friend class StoredChange;

    mutable std::mutex mutex_;
    T value_{};
};
