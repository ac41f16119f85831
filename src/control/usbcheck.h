#pragma once

#include "foundation/tinythread.h"

// Placeholder that starts and idles until the firmware update lands (issue 8).
class UsbCheck : public TinyThread {
public:
    static UsbCheck& getInstance();

protected:
    void run() override;

private:
    UsbCheck() = default;
};
