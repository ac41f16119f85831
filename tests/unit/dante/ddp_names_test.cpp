/*
 * Checks the lookups that turn DDP wire codes into text, and the predicates that accept bus and
 * baud rates. The name lookups are driven from tables that pair known codes with neighbouring
 * unknown ones, for which the result is the string "?" and not a null pointer.
 */
#include "dante/link/ddp_names.h"

#include <gtest/gtest.h>

namespace {

// The unknown codes mostly sit right after named ones, so a lookup that ran past the end of a
// block would show: 0x1011 has a name, 0x1012 gives "?".
TEST(DdpNames, NamesOpcodesAndNothingBetweenThem) {
    struct Case {
        uint16_t opcode;
        const char* name;
    } cases[] = {
        {0x1000, "DEVICE_GENERAL"},
        {0x100B, "DEVICE_LOCK_UNLOCK"},
        {0x1011, "DEVICE_SWITCH_STATUS"},
        {0x1100, "NETWORK_BASIC"},
        {0x1101, "NETWORK_CONFIG"},
        {0x1203, "CLOCK_BASIC2"},
        {0x1303, "ROUTING_RX_CHAN_CONFIG_STATE"},
        {0x1310, "ROUTING_FLOW_DELETE"},
        {0x1406, "AUDIO_INTERFACE"},
        {0x1502, "MDNS_DEREGISTER_SERVICE"},
        {0x4001, "LOCAL_CLOCK_PULLUP"},
        {0x8005, "MONITOR_TIMER_ACCURACY"},
        {0x1012, "?"},
        {0x1102, "?"},
        {0x1204, "?"},
        {0x1311, "?"},
        {0x1407, "?"},
        {0x1503, "?"},
        {0x4002, "?"},
        {0x8006, "?"},
        {0x0001, "?"},
        {0x0000, "?"},
        {0xFFFF, "?"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.name, ddp_opcode_to_string(c.opcode)) << std::hex << c.opcode;
}

TEST(DdpNames, NamesCodesAndStates) {
    struct Case {
        // One table serves several lookups because they share this signature.
        const char* (*name)(uint8_t);
        uint8_t value;
        const char* expected;
    } cases[] = {
        {ddp_message_type_to_string, 0, "None"},
        {ddp_message_type_to_string, 1, "?"},
        {ddp_message_type_to_string, 2, "Request"},
        {ddp_message_type_to_string, 3, "Response"},
        {ddp_clock_port_state_to_string, 0, "INVALID"},
        {ddp_clock_port_state_to_string, 6, "PRE_MASTER"},
        {ddp_clock_port_state_to_string, 11, "STANDBY"},
        {ddp_clock_port_state_to_string, 12, "?"},
        {ddp_clock_sync_state_to_string, 5, "DELAY_RESET"},
        {ddp_clock_sync_state_to_string, 6, "?"},
        {ddp_clock_pullup_to_string, 1, "PULLUP_+4.1667%"},
        {ddp_clock_pullup_to_string, 4, "PULLUP_-4.0%"},
        {ddp_clock_pullup_to_string, 5, "?"},
        {ddp_flow_kind_to_string, 2, "MULTICAST"},
        {ddp_flow_kind_to_string, 3, "?"},
    };
    // The value is printed as an int because a uint8_t would stream as a character.
    for (const auto& c : cases)
        EXPECT_STREQ(c.expected, c.name(c.value)) << int(c.value);
    // Status codes are wider than the table's uint8_t: 0x8000 would be cut to 0 there and match
    // NO_ERROR.
    EXPECT_STREQ("NO_ERROR", ddp_status_to_string(0));
    EXPECT_STREQ("ERROR_UNSUPPORTED_OPCODE", ddp_status_to_string(2));
    EXPECT_STREQ("ERROR_REBOOT_REQUIRED", ddp_status_to_string(7));
    EXPECT_STREQ("?", ddp_status_to_string(8));
    EXPECT_STREQ("?", ddp_status_to_string(0x8000));
}

TEST(DdpNames, KnowsTheBusAndBaudRates) {
    for (uint32_t rate : {48828u, 3125000u, 25000000u})
        EXPECT_TRUE(ddp_bus_rate_valid(rate)) << rate;
    // Rates must match exactly: 48829 is one above a valid rate, and 3000000 lies between two
    // valid ones.
    for (uint32_t rate : {0u, 3000000u, 48829u, 50000000u})
        EXPECT_FALSE(ddp_bus_rate_valid(rate)) << rate;
    for (uint32_t baud : {9600u, 115200u})
        EXPECT_TRUE(ddp_baud_rate_valid(baud)) << baud;
    for (uint32_t baud : {0u, 4800u, 230400u})
        EXPECT_FALSE(ddp_baud_rate_valid(baud)) << baud;
}

}  // namespace
