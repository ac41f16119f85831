#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "../deadline.h"
#include "foundation/uniquefd.h"

// The far end of the board's RS-232 control port: what the program writes to "/dev/ttyS1"
// arrives here, and what is written here the program reads.
class FarEnd {
public:
    FarEnd() { drain(); }

    bool valid() const { return port.valid(); }
    int fd() const { return port.get(); }

    // Whatever earlier tests sent.
    void drain() {
        char buffer[512];
        while (::read(port.get(), buffer, sizeof buffer) > 0) {
        }
    }

    // `count` bytes, or what came within a few seconds.
    std::string read(size_t count) {
        std::string data;
        const auto deadline = deadlineIn(std::chrono::seconds(5));
        while (data.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd readable{port.get(), POLLIN, 0};
            if (poll(&readable, 1, 100) <= 0)
                continue;
            char buffer[512];
            const ssize_t got = ::read(port.get(), buffer, sizeof buffer);
            if (got > 0)
                data.append(buffer, static_cast<size_t>(got));
        }
        return data;
    }

    // True when nothing arrives for a while.
    bool quiet() {
        pollfd readable{port.get(), POLLIN, 0};
        return poll(&readable, 1, 300) == 0;
    }

private:
    UniqueFd port{open("/dev/board/ttyS1", O_RDWR | O_NOCTTY | O_NONBLOCK)};
};
