#pragma once

#include <condition_variable>
#include <mutex>

#include "foundation/clock.h"
#include "foundation/tinythread.h"

class InputsControl;

// What follows the web input puts, carried by one thread for all of them. The hub's
// input-change flag is set while a put runs and cleared 2 s after its end, unless another put
// has begun since; input clip detection, which a put's mute cycle switched off, comes back
// 10 s after that, unless another mute cycle has begun since. Only the latest put and the
// latest mute cycle are waited for: an older one would find a newer ticket and do nothing.
class InputSettle final : public TinyThread {
public:
    static InputSettle& getInstance();

    // The inputs whose flag and clip detection it sets: given where the program is wired,
    // before the first put.
    void connect(InputsControl& hubInputs);

    // A put begins: sets the input-change flag and returns the put's ticket.
    int beginPut();
    // A mute cycle begins: its ticket.
    int beginMuteCycle();
    // The put of the ticket has ended; cycleTicket is that of its last mute cycle, 0 for none.
    void settle(int ticket, int cycleTicket);

protected:
    void run() override;

private:
    // A step due at a moment, for the put or mute cycle of its ticket.
    struct Step {
        bool due = false;
        int ticket = 0;
        Clock::TimePoint at;
    };

    InputSettle() = default;
    // With the mutex held: takes the steps that are due; the moment of the next one, or false
    // when none is left.
    bool takeDueSteps(Clock::TimePoint now, Clock::TimePoint& next);

    InputsControl* inputs = nullptr;
    std::mutex mutex;
    std::condition_variable wake;
    bool started = false;
    // Bumped by every settle: the thread looks at the steps again.
    unsigned generation = 0;
    int putCount = 0;
    int muteCycleCount = 0;
    Step flagStep;
    Step clipStep;
};
