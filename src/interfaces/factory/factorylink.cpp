/*
 * Keeps the hardware pointer and a copy of the hub's faces in process-wide storage, which connect
 * fills before the factory tests read it.
 */
#include "interfaces/factory/factorylink.h"

#include <atomic>
#include <optional>

namespace {

std::atomic<FactoryHardware*> connected{nullptr};
std::optional<HubFaces> hubFaces;

}  // namespace

void FactoryLink::connect(FactoryHardware* hardware, const HubFaces& faces) {
    connected = hardware;
    hubFaces.emplace(faces);
}

FactoryHardware* FactoryLink::hardware() {
    return connected;
}

const HubFaces& FactoryLink::faces() {
    return *hubFaces;
}
