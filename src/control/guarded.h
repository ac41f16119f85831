#pragma once

#include <cstdint>
#include <mutex>
#include <utility>

// A value that several threads share, with the lock that guards it. The lock is a leaf: it is
// held only to copy the value or to do a short piece of work on it, never while calling out of
// the hub (database, hardware, broadcasts, other locks). A stored change hands its new texts to
// the value under this lock once the database has taken them (control/storedchange.h).
//
// The value has a version, 1 at first and one more at each set, write or stored change, so that
// a reader that keeps something made from it makes that again only when it has changed.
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
        ++version_;
    }
    // A copy taken under the lock when the value's version is another than `seen`, which then
    // becomes the present one: whether it was.
    bool getIfChanged(uint64_t& seen, T& copy) const {
        std::lock_guard<std::mutex> lock(mutex_);
        if (version_ == seen)
            return false;
        seen = version_;
        copy = value_;
        return true;
    }
    // f(const T&) under the lock when the value's version is another than `seen`, which then
    // becomes the present one: whether it was.
    template <class F>
    bool readIfChanged(uint64_t& seen, F&& f) const {
        std::lock_guard<std::mutex> lock(mutex_);
        if (version_ == seen)
            return false;
        seen = version_;
        f(value_);
        return true;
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
        ++version_;
        return f(value_);
    }

private:
    friend class StoredChange;

    mutable std::mutex mutex_;
    T value_{};
    uint64_t version_ = 1;
};
