#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

// What the module's replies leave behind for the rest of the system: its MAC address (from
// which the friendly name is formed) and the subscription of receive channels 1 and 2 as
// "channel@device". The link thread writes them; text commands read the status texts.
class DanteReplyState {
public:
    using Mac = std::array<uint8_t, 6>;

    // All zero until a NETWORK_BASIC reply names one.
    Mac macAddress() const;
    void setMacAddress(const Mac& mac);

    // The status text of receive channel 1 or 2; "" for any other channel.
    std::string connectStatus(unsigned channel) const;
    // Channels other than 1 and 2 keep nothing.
    void setConnectStatus(unsigned channel, const std::string& text);

private:
    mutable std::mutex mutex;
    Mac mac{};
    std::string status[2];
};
