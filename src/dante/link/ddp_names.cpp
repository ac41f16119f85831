/*
 * Turns numeric message codes into constant text and checks rates against fixed lists. Opcodes are
 * looked up by binary search in a sorted table, while statuses, states, pullups and flow kinds
 * index an array directly. A value without a name gives "?" rather than null, so the result can be
 * printed without a check. The returned strings are literals: callers must not free them, and they
 * stay valid for the life of the program.
 */
#include "dante/link/ddp_names.h"

#include <algorithm>
#include <iterator>

namespace {

// Pairs a code with its text, because opcodes are looked up by value and not by position.
struct OpcodeName {
    uint16_t opcode;
    const char* name;
};

// In opcode order, for a binary search.
constexpr OpcodeName kOpcodeNames[] = {
    {DDP_OP_DEVICE_GENERAL, "DEVICE_GENERAL"},
    {DDP_OP_DEVICE_MANF, "DEVICE_MANF"},
    {DDP_OP_DEVICE_SECURITY, "DEVICE_SECURITY"},
    {DDP_OP_DEVICE_UPGRADE, "DEVICE_UPGRADE"},
    {DDP_OP_ERASE_CONFIG, "ERASE_CONFIG"},
    {DDP_OP_DEVICE_REBOOT, "DEVICE_REBOOT"},
    {DDP_OP_DEVICE_IDENTITY, "DEVICE_IDENTITY"},
    {DDP_OP_DEVICE_IDENTIFY, "DEVICE_IDENTIFY"},
    {DDP_OP_DEVICE_GPIO, "DEVICE_GPIO"},
    {DDP_OP_DEVICE_SWITCH_LED, "DEVICE_SWITCH_LED"},
    {DDP_OP_DEVICE_AES67, "DEVICE_AES67"},
    {DDP_OP_DEVICE_LOCK_UNLOCK, "DEVICE_LOCK_UNLOCK"},
    {DDP_OP_DEVICE_SWITCH_REDUNDANCY, "DEVICE_SWITCH_REDUNDANCY"},
    {DDP_OP_DEVICE_UART_CONFIG, "DEVICE_UART_CONFIG"},
    {DDP_OP_DEVICE_VLAN_CONFIG, "DEVICE_VLAN_CONFIG"},
    {DDP_OP_DEVICE_METER_CONFIG, "DEVICE_METER_CONFIG"},
    {DDP_OP_DEVICE_DANTE_DOMAIN, "DEVICE_DANTE_DOMAIN"},
    {DDP_OP_DEVICE_SWITCH_STATUS, "DEVICE_SWITCH_STATUS"},
    {DDP_OP_NETWORK_BASIC, "NETWORK_BASIC"},
    {DDP_OP_NETWORK_CONFIG, "NETWORK_CONFIG"},
    {DDP_OP_CLOCK_BASIC_LEGACY, "CLOCK_BASIC_LEGACY"},
    {DDP_OP_CLOCK_CONFIG, "CLOCK_CONFIG"},
    {DDP_OP_CLOCK_PULLUP, "CLOCK_PULLUP"},
    {DDP_OP_CLOCK_BASIC2, "CLOCK_BASIC2"},
    {DDP_OP_ROUTING_BASIC, "ROUTING_BASIC"},
    {DDP_OP_ROUTING_READY_STATE, "ROUTING_READY_STATE"},
    {DDP_OP_ROUTING_PERFORMANCE_CONFIG, "ROUTING_PERFORMANCE_CONFIG"},
    {DDP_OP_ROUTING_RX_CHAN_CONFIG_STATE, "ROUTING_RX_CHAN_CONFIG_STATE"},
    {DDP_OP_ROUTING_TX_CHAN_CONFIG_STATE, "ROUTING_TX_CHAN_CONFIG_STATE"},
    {DDP_OP_ROUTING_RX_FLOW_CONFIG_STATE, "ROUTING_RX_FLOW_CONFIG_STATE"},
    {DDP_OP_ROUTING_TX_FLOW_CONFIG_STATE, "ROUTING_TX_FLOW_CONFIG_STATE"},
    {DDP_OP_ROUTING_RX_CHAN_STATUS, "ROUTING_RX_CHAN_STATUS"},
    {DDP_OP_ROUTING_RX_FLOW_STATUS, "ROUTING_RX_FLOW_STATUS"},
    {DDP_OP_ROUTING_RX_SUBSCRIBE_SET, "ROUTING_RX_SUBSCRIBE_SET"},
    {DDP_OP_ROUTING_RX_UNSUB_CHAN, "ROUTING_RX_UNSUB_CHAN"},
    {DDP_OP_ROUTING_RX_CHAN_LABEL_SET, "ROUTING_RX_CHAN_LABEL_SET"},
    {DDP_OP_ROUTING_TX_CHAN_LABEL_SET, "ROUTING_TX_CHAN_LABEL_SET"},
    {DDP_OP_ROUTING_MCAST_TX_FLOW_CONFIG_SET, "ROUTING_MCAST_TX_FLOW_CONFIG_SET"},
    {DDP_OP_ROUTING_MANUAL_RX_FLOW_CONFIG_SET, "ROUTING_MANUAL_RX_FLOW_CONFIG_SET"},
    {DDP_OP_ROUTING_MANUAL_TX_FLOW_CONFIG_SET, "ROUTING_MANUAL_TX_FLOW_CONFIG_SET"},
    {DDP_OP_ROUTING_FLOW_DELETE, "ROUTING_FLOW_DELETE"},
    {DDP_OP_AUDIO_BASIC, "AUDIO_BASIC"},
    {DDP_OP_AUDIO_SRATE_CONFIG, "AUDIO_SRATE_CONFIG"},
    {DDP_OP_AUDIO_ENC_CONFIG, "AUDIO_ENC_CONFIG"},
    {DDP_OP_AUDIO_ERROR, "AUDIO_ERROR"},
    {DDP_OP_AUDIO_SIGNAL_PRESENCE_CONFIG, "AUDIO_SIGNAL_PRESENCE_CONFIG"},
    {DDP_OP_AUDIO_SIGNAL_PRESENCE_DATA, "AUDIO_SIGNAL_PRESENCE_DATA"},
    {DDP_OP_AUDIO_INTERFACE, "AUDIO_INTERFACE"},
    {DDP_OP_MDNS_CONFIG, "MDNS_CONFIG"},
    {DDP_OP_MDNS_REGISTER_SERVICE, "MDNS_REGISTER_SERVICE"},
    {DDP_OP_MDNS_DEREGISTER_SERVICE, "MDNS_DEREGISTER_SERVICE"},
    {DDP_OP_LOCAL_AUDIO_FORMAT, "LOCAL_AUDIO_FORMAT"},
    {DDP_OP_LOCAL_CLOCK_PULLUP, "LOCAL_CLOCK_PULLUP"},
    {DDP_OP_MONITOR_INTERFACE_STATISTICS, "MONITOR_INTERFACE_STATISTICS"},
    {DDP_OP_MONITOR_CLOCK, "MONITOR_CLOCK"},
    {DDP_OP_MONITOR_SIGNAL_PRESENCE, "MONITOR_SIGNAL_PRESENCE"},
    {DDP_OP_MONITOR_RXFLOW_MAX_LATENCY, "MONITOR_RXFLOW_MAX_LATENCY"},
    {DDP_OP_MONITOR_LATE_PACKETS, "MONITOR_LATE_PACKETS"},
    {DDP_OP_MONITOR_TIMER_ACCURACY, "MONITOR_TIMER_ACCURACY"},
};

// The position is the status code, so status 4 reads "ERROR_INVALID_FORMAT". Inserting a name in
// the middle would shift the meaning of those after it; the same holds for the name arrays below.
constexpr const char* kStatusNames[] = {
    "NO_ERROR",
    "ERROR_OTHER",
    "ERROR_UNSUPPORTED_OPCODE",
    "ERROR_UNSUPPORTED_VERSION",
    "ERROR_INVALID_FORMAT",
    "ERROR_INVALID_DATA",
    "ERROR_PERMISSION_DENIED",
    "ERROR_REBOOT_REQUIRED",
};
// Twelve names for states 0 to 11, read row by row: 6 is "PRE_MASTER" and 11 is "STANDBY".
constexpr const char* kPortStateNames[] = {
    "INVALID",    "STARTUP", "INITIALIZING", "FAULTY",       "DISABLED", "LISTENING",
    "PRE_MASTER", "MASTER",  "PASSIVE",      "UNCALIBRATED", "SLAVE",    "STANDBY",
};
constexpr const char* kSyncStateNames[] = {"INVALID", "UNKNOWN", "RESET",
                                           "SYNCING", "SYNC",    "DELAY_RESET"};
// Indexed by the pullup code, not by a percentage: code 3 gives "PULLUP_-0.1%".
constexpr const char* kPullupNames[] = {"PULLUP_NONE", "PULLUP_+4.1667%", "PULLUP_+0.1%",
                                        "PULLUP_-0.1%", "PULLUP_-4.0%"};
constexpr const char* kFlowKindNames[] = {"INVALID", "UNICAST", "MULTICAST"};

// Each rate is 25 MHz divided by a power of two with the fraction dropped: 25000000 / 512 is
// 48828.125 and is listed as 48828.
constexpr uint32_t kBusRates[] = {48828,   97656,   195312,  390625,   781250,
                                  1562500, 3125000, 6250000, 12500000, 25000000};
constexpr uint32_t kBaudRates[] = {9600, 19200, 38400, 57600, 115200};

// N is deduced from the array, so the bound follows when names are added or removed. A plain
// pointer would lose it.
template <size_t N>
const char* nameAt(const char* const (&names)[N], unsigned value) {
    return value < N ? names[value] : "?";
}

}  // namespace

const char* ddp_opcode_to_string(uint16_t opcode) {
    const auto* end = std::end(kOpcodeNames);
    // Finds the first entry not below the opcode. This works only while the table stays sorted; an
    // entry out of order could make existing opcodes come back as "?".
    const auto* found = std::lower_bound(
        std::begin(kOpcodeNames), end, opcode,
        [](const OpcodeName& entry, uint16_t value) { return entry.opcode < value; });
    // For an unknown opcode the search stops at the next higher entry or at the end, so a match
    // has to be confirmed. The end test comes first because end must not be dereferenced.
    return found != end && found->opcode == opcode ? found->name : "?";
}

const char* ddp_status_to_string(uint16_t status) {
    return nameAt(kStatusNames, status);
}

const char* ddp_message_type_to_string(uint8_t type) {
    // A switch is used here instead of a name array because value 1 has no name and falls to "?",
    // as do values above 3.
    switch (type) {
        case 0:
            return "None";
        case 2:
            return "Request";
        case 3:
            return "Response";
        default:
            return "?";
    }
}

const char* ddp_clock_port_state_to_string(uint8_t state) {
    return nameAt(kPortStateNames, state);
}

const char* ddp_clock_sync_state_to_string(uint8_t state) {
    return nameAt(kSyncStateNames, state);
}

const char* ddp_clock_pullup_to_string(uint8_t pullup) {
    return nameAt(kPullupNames, pullup);
}

const char* ddp_flow_kind_to_string(uint8_t kind) {
    return nameAt(kFlowKindNames, kind);
}

bool ddp_bus_rate_valid(uint32_t rateHz) {
    // Exact match, with no rounding or tolerance: 48828 is accepted, 48829 is not. Callers must
    // pass the truncated figure from the list.
    return std::find(std::begin(kBusRates), std::end(kBusRates), rateHz) != std::end(kBusRates);
}

bool ddp_baud_rate_valid(uint32_t baud) {
    // A linear search is enough for five entries, and their order does not matter here. A rate of
    // 0 is refused since it is not listed.
    return std::find(std::begin(kBaudRates), std::end(kBaudRates), baud) != std::end(kBaudRates);
}
