/*
 * Program time is the steady clock's distance from a fixed origin, multiplied by a speed factor;
 * waits go the other way and divide by it. Origin and factor are function-local statics, set on
 * first use and shared by all threads.
 */
#include "foundation/clock.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "foundation/textnumber.h"

namespace {

constexpr int kMaxSpeed = 1000;

int speedFromEnvironment() {
    const char* text = std::getenv("AMP_CLOCK_SPEED");
    long long value = 1;
    if (text == nullptr || readWholeInt(text, 1, kMaxSpeed, value) != NumberRead::Ok)
        return 1;
    return static_cast<int>(value);
}

std::atomic<int>& speedFactor() {
    static std::atomic<int> factor{speedFromEnvironment()};
    return factor;
}

// The program's time counts from here, so that scaling keeps it small.
const Clock::TimePoint& origin() {
    static const Clock::TimePoint start = std::chrono::steady_clock::now();
    return start;
}

}  // namespace

namespace Clock {

int speed() {
    return speedFactor().load(std::memory_order_relaxed);
}

void setSpeed(int factor) {
    // Clamping to at least 1 also keeps the divisions in real and sleepUntil from dividing by
    // zero.
    speedFactor().store(factor < 1 ? 1 : (factor > kMaxSpeed ? kMaxSpeed : factor));
}

TimePoint now() {
    // Taken before the clock is read again: on the very first call a later origin would make the
    // difference negative.
    const TimePoint start = origin();
    return start + (std::chrono::steady_clock::now() - start) * speed();
}

uint32_t nowMs() {
    return msOf(now());
}

uint32_t msOf(TimePoint time) {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(time - origin()).count());
}

int64_t wallSeconds() {
    static const auto wallStart = std::chrono::system_clock::now();
    // Both starting points are fixed on the first call; at speed 10, one real second later the
    // result is 10 seconds higher.
    static const TimePoint programStart = now();
    const auto elapsed = now() - programStart;
    return std::chrono::duration_cast<std::chrono::seconds>(
               (wallStart + elapsed).time_since_epoch())
        .count();
}

Duration real(Duration nominal) {
    return nominal / speed();
}

void sleepFor(Duration nominal) {
    std::this_thread::sleep_for(real(nominal));
}

void sleepUntil(TimePoint time) {
    const TimePoint start = origin();
    // At speed 10, a time point 50 s after the origin is reached 5 real seconds after it.
    std::this_thread::sleep_until(start + (time - start) / speed());
}

}  // namespace Clock
