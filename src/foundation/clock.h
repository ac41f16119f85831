#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The program's own time. Every wait of the program goes through here, so that a test can
// run the program's time faster than the wall clock: with AMP_CLOCK_SPEED=N in the
// environment every wait lasts 1/N of its nominal time and the clock runs N times faster.
// Real time when the variable is absent or not a whole number from 1 to 1000.
namespace Clock {

using Duration = std::chrono::steady_clock::duration;
using TimePoint = std::chrono::steady_clock::time_point;

// The speed factor, read once from the environment.
int speed();
// For a unit test, before the code under test starts its threads.
void setSpeed(int factor);

// The program's steady time.
TimePoint now();
// Milliseconds of the program's time since it first asked; wraps at 2^32.
uint32_t nowMs();
// The same milliseconds of a time point of the program's time.
uint32_t msOf(TimePoint time);
// Seconds since 1970 in the program's time: the wall clock at the program's first reading of
// it, then running at the program's speed.
int64_t wallSeconds();
// The wall-clock time that a nominal duration lasts.
Duration real(Duration nominal);

void sleepFor(Duration nominal);
// Until the time point of the program's time; at once when it has passed.
void sleepUntil(TimePoint time);
inline void sleepMs(int64_t ms) {
    sleepFor(std::chrono::milliseconds(ms));
}

// A condition wait of a nominal duration: the predicate's value at the end.
template <class Predicate>
bool waitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
             Duration nominal, Predicate predicate) {
    return condition.wait_for(lock, real(nominal), predicate);
}

}  // namespace Clock
