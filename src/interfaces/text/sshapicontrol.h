#pragma once

#include "foundation/tinythread.h"

// Placeholder that starts and idles until the text command servers land (issue 5).
class SshApiControl : public TinyThread {
public:
    SshApiControl() = default;

protected:
    void run() override;
};
