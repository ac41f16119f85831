#pragma once

#include "foundation/tinythread.h"

// Placeholder that starts and idles until the Dante module handle lands.
class DanteHandle : public TinyThread {
public:
    static DanteHandle& getInstance();

protected:
    void run() override;

private:
    DanteHandle() = default;
};
