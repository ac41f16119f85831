#pragma once

#include <atomic>

// The fan-out of text lines to every live text command connection.
class ApiBroadcaster {
public:
    std::atomic<bool> enabled{true};
};
