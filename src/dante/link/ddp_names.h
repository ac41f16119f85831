/*
 * Fixes the 16-bit numbers that tell one DDP message kind from another and declares lookups that
 * turn raw wire values into text. The message writer stores an opcode in a message's header, and
 * the reader compares it before fixed offsets are trusted to mean anything. The lookups take plain
 * integers, so a received value can be passed unchecked. Two further checks cover the rates
 * accepted for an upgrade over a bus.
 */
#pragma once

#include <cstdint>

// DDP opcodes, and the names with which diagnostics print opcodes, codes and enumerations.

enum DdpOpcode : uint16_t {
    // The high byte groups the opcodes: 0x10 device, 0x11 network, 0x12 clock, 0x13 routing, 0x14
    // audio, 0x15 mDNS, 0x40 local, 0x80 monitor. So 0x130A is entry 0x0A of the routing group.
    // The values go on the wire, so renumbering one breaks the exchange with devices.
    DDP_OP_DEVICE_GENERAL = 0x1000,
    DDP_OP_DEVICE_MANF = 0x1001,
    DDP_OP_DEVICE_SECURITY = 0x1002,
    DDP_OP_DEVICE_UPGRADE = 0x1003,
    DDP_OP_ERASE_CONFIG = 0x1004,
    DDP_OP_DEVICE_REBOOT = 0x1005,
    DDP_OP_DEVICE_IDENTITY = 0x1006,
    DDP_OP_DEVICE_IDENTIFY = 0x1007,
    DDP_OP_DEVICE_GPIO = 0x1008,
    DDP_OP_DEVICE_SWITCH_LED = 0x1009,
    DDP_OP_DEVICE_AES67 = 0x100A,
    DDP_OP_DEVICE_LOCK_UNLOCK = 0x100B,
    DDP_OP_DEVICE_SWITCH_REDUNDANCY = 0x100C,
    DDP_OP_DEVICE_UART_CONFIG = 0x100D,
    DDP_OP_DEVICE_VLAN_CONFIG = 0x100E,
    DDP_OP_DEVICE_METER_CONFIG = 0x100F,
    DDP_OP_DEVICE_DANTE_DOMAIN = 0x1010,
    DDP_OP_DEVICE_SWITCH_STATUS = 0x1011,
    DDP_OP_NETWORK_BASIC = 0x1100,
    DDP_OP_NETWORK_CONFIG = 0x1101,
    DDP_OP_CLOCK_BASIC_LEGACY = 0x1200,
    DDP_OP_CLOCK_CONFIG = 0x1201,
    DDP_OP_CLOCK_PULLUP = 0x1202,
    DDP_OP_CLOCK_BASIC2 = 0x1203,
    DDP_OP_ROUTING_BASIC = 0x1300,
    DDP_OP_ROUTING_READY_STATE = 0x1301,
    DDP_OP_ROUTING_PERFORMANCE_CONFIG = 0x1302,
    DDP_OP_ROUTING_RX_CHAN_CONFIG_STATE = 0x1303,
    DDP_OP_ROUTING_TX_CHAN_CONFIG_STATE = 0x1304,
    DDP_OP_ROUTING_RX_FLOW_CONFIG_STATE = 0x1305,
    DDP_OP_ROUTING_TX_FLOW_CONFIG_STATE = 0x1306,
    DDP_OP_ROUTING_RX_CHAN_STATUS = 0x1307,
    DDP_OP_ROUTING_RX_FLOW_STATUS = 0x1308,
    DDP_OP_ROUTING_RX_SUBSCRIBE_SET = 0x1309,
    DDP_OP_ROUTING_RX_UNSUB_CHAN = 0x130A,
    DDP_OP_ROUTING_RX_CHAN_LABEL_SET = 0x130B,
    DDP_OP_ROUTING_TX_CHAN_LABEL_SET = 0x130C,
    DDP_OP_ROUTING_MCAST_TX_FLOW_CONFIG_SET = 0x130D,
    DDP_OP_ROUTING_MANUAL_RX_FLOW_CONFIG_SET = 0x130E,
    DDP_OP_ROUTING_MANUAL_TX_FLOW_CONFIG_SET = 0x130F,
    DDP_OP_ROUTING_FLOW_DELETE = 0x1310,
    DDP_OP_AUDIO_BASIC = 0x1400,
    DDP_OP_AUDIO_SRATE_CONFIG = 0x1401,
    DDP_OP_AUDIO_ENC_CONFIG = 0x1402,
    DDP_OP_AUDIO_ERROR = 0x1403,
    DDP_OP_AUDIO_SIGNAL_PRESENCE_CONFIG = 0x1404,
    DDP_OP_AUDIO_SIGNAL_PRESENCE_DATA = 0x1405,
    DDP_OP_AUDIO_INTERFACE = 0x1406,
    DDP_OP_MDNS_CONFIG = 0x1500,
    DDP_OP_MDNS_REGISTER_SERVICE = 0x1501,
    DDP_OP_MDNS_DEREGISTER_SERVICE = 0x1502,
    DDP_OP_LOCAL_AUDIO_FORMAT = 0x4000,
    DDP_OP_LOCAL_CLOCK_PULLUP = 0x4001,
    DDP_OP_MONITOR_INTERFACE_STATISTICS = 0x8000,
    DDP_OP_MONITOR_CLOCK = 0x8001,
    DDP_OP_MONITOR_SIGNAL_PRESENCE = 0x8002,
    DDP_OP_MONITOR_RXFLOW_MAX_LATENCY = 0x8003,
    DDP_OP_MONITOR_LATE_PACKETS = 0x8004,
    // ddp_message_open exempts this opcode from its rule that common and body sizes are multiples
    // of 4.
    DDP_OP_MONITOR_TIMER_ACCURACY = 0x8005,
};

// Each name function gives a static text, "?" for a value it does not know.
const char* ddp_opcode_to_string(uint16_t opcode);
// Takes the status word as ddp_message_status returns it, which is also 0 when the message has no
// status.
const char* ddp_status_to_string(uint16_t status);
const char* ddp_message_type_to_string(uint8_t type);
const char* ddp_clock_port_state_to_string(uint8_t state);
const char* ddp_clock_sync_state_to_string(uint8_t state);
const char* ddp_clock_pullup_to_string(uint8_t pullup);
const char* ddp_flow_kind_to_string(uint8_t kind);

// True for the clocked-bus rates (25 MHz divided by 1 to 512) and the serial baud rates that a
// firmware upgrade over a bus may use.
bool ddp_bus_rate_valid(uint32_t rateHz);
bool ddp_baud_rate_valid(uint32_t baud);
