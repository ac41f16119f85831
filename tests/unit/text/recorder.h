#pragma once

#include <string>

#include "interfaces/text/apicommand.h"

// A text connection of no carrier and no broadcaster that keeps what it is sent.
class Recorder : public ApiCommand {
public:
    Recorder() : ApiCommand(nullptr) {}
    int write(const char* data, int length) override {
        written.append(data, static_cast<size_t>(length));
        return length;
    }
    std::string written;
};
