/*
 * Guards the MAC address and both status texts with one mutex, and hands out copies so that no
 * caller keeps a reference to something another thread may be rewriting.
 */
#include "dante/link/dantereplystate.h"

DanteReplyState::Mac DanteReplyState::macAddress() const {
    std::lock_guard<std::mutex> lock(mutex);
    return mac;
}

void DanteReplyState::setMacAddress(const Mac& address) {
    std::lock_guard<std::mutex> lock(mutex);
    mac = address;
}

std::string DanteReplyState::connectStatus(unsigned channel) const {
    if (channel != 1 && channel != 2)
        return "";
    std::lock_guard<std::mutex> lock(mutex);
    // Channels 1 and 2 use slots 0 and 1.
    return status[channel - 1];
}

void DanteReplyState::setConnectStatus(unsigned channel, const std::string& text) {
    if (channel != 1 && channel != 2)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    status[channel - 1] = text;
}
