#pragma once

#include "foundation/tinythread.h"

// Placeholder that starts and idles until the websocket server lands.
class WSHandle : public TinyThread {
public:
    static WSHandle& getInstance();

protected:
    void run() override;

private:
    WSHandle() = default;
};
