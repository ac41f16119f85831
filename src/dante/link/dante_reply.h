#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/link/dantereplystate.h"
#include "dante/link/ddp_packet.h"

// The host's handlers of the module's DDP messages: each reads its message and prints what it
// holds on standard output, one item a line. The NETWORK_BASIC handler keeps the module's MAC
// address and the ROUTING_RX_CHAN_CONFIG_STATE handler the status texts of receive channels 1
// and 2, both in state. A handler whose message does not read prints nothing and returns the
// reader's code; 0 otherwise.

using DanteReplyHandler = int (*)(const DdpPacketReader* packet, size_t offset,
                                  DanteReplyState& state);

int dante_host_handle_device_general(const DdpPacketReader* packet, size_t offset,
                                     DanteReplyState& state);
int dante_host_handle_device_manf(const DdpPacketReader* packet, size_t offset,
                                  DanteReplyState& state);
int dante_host_handle_device_identity(const DdpPacketReader* packet, size_t offset,
                                      DanteReplyState& state);
int dante_host_handle_device_identify(const DdpPacketReader* packet, size_t offset,
                                      DanteReplyState& state);
// Keeps the MAC address of the first interface that has one (not all zero).
int dante_host_handle_network_basic(const DdpPacketReader* packet, size_t offset,
                                    DanteReplyState& state);
int dante_host_handle_network_config(const DdpPacketReader* packet, size_t offset,
                                     DanteReplyState& state);
int dante_host_handle_rx_chan_config_state(const DdpPacketReader* packet, size_t offset,
                                           DanteReplyState& state);

// The handler of an opcode, or null when the host has none.
DanteReplyHandler dante_host_reply_handler(uint16_t opcode);
