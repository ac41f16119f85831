#include "interfaces/factory/factorylink.h"

#include <atomic>

namespace {

std::atomic<FactoryHardware*> connected{nullptr};

}  // namespace

void FactoryLink::connect(FactoryHardware* hardware) {
    connected = hardware;
}

FactoryHardware* FactoryLink::hardware() {
    return connected;
}
