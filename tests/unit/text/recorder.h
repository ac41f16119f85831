#pragma once

#include <string>

#include "control/systemcontrol.h"
#include "interfaces/text/apicommand.h"

// A text connection of no carrier and no broadcaster, on the hub, that keeps what it is sent.
class Recorder : public ApiCommand {
public:
    Recorder() : ApiCommand(nullptr, SystemControl::getInstance().faces()) {}
    int write(const char* data, int length) override {
        written.append(data, static_cast<size_t>(length));
        return length;
    }
    std::string written;
};
