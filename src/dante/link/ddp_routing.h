#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/link/ddp_fields.h"
#include "dante/link/ddp_packet.h"

// The routing family (0x1300 to 0x1310): the module's receive (rx) and transmit (tx) channels
// with their names, labels and formats, the subscription of rx channels to tx channels of other
// devices, the flows that carry the audio, and their status. Failures as in ddp_device.h; a
// record that is absent gives 36, an offset list that does not resolve 13.

// Range queries name channels or flows first to last: both 1 to 65535, first not above last
// (else 3). A number that does not fit its 16-bit field is refused rather than cut.
int ddp_routing_rx_chan_config_state_request(DdpPacketWriter* writer, uint16_t requestId,
                                             uint32_t first, uint32_t last);
int ddp_routing_tx_chan_config_state_request(DdpPacketWriter* writer, uint16_t requestId,
                                             uint32_t first, uint32_t last);
int ddp_routing_rx_flow_config_state_request(DdpPacketWriter* writer, uint16_t requestId,
                                             uint32_t first, uint32_t last);
int ddp_routing_tx_flow_config_state_request(DdpPacketWriter* writer, uint16_t requestId,
                                             uint32_t first, uint32_t last);
int ddp_routing_rx_chan_status_request(DdpPacketWriter* writer, uint16_t requestId, uint32_t first,
                                       uint32_t last);
int ddp_routing_rx_flow_status_request(DdpPacketWriter* writer, uint16_t requestId, uint32_t first,
                                       uint32_t last);
int ddp_routing_rx_unsub_chan_request(DdpPacketWriter* writer, uint16_t requestId, uint32_t first,
                                      uint32_t last);
int ddp_routing_flow_delete_request(DdpPacketWriter* writer, uint16_t requestId, uint32_t first,
                                    uint32_t last, uint16_t argument);

// One subscription: both names (subscribe rxChannel to txChannel at txDevice) or neither
// (remove its subscription); null and empty names count as not given.
struct DdpRxSubscription {
    uint32_t rxChannel = 0;
    const char* txChannel = nullptr;
    const char* txDevice = nullptr;
};
// 3 for no entries, one name without the other or a channel above 65535.
int ddp_routing_rx_subscribe_set_request(DdpPacketWriter* writer, uint16_t requestId, size_t n,
                                         const DdpRxSubscription* entries);

// A label for a channel; a null or empty label clears it.
struct DdpChannelLabel {
    uint32_t channel = 0;
    const char* label = nullptr;
};
int ddp_routing_rx_chan_label_set_request(DdpPacketWriter* writer, uint16_t requestId, size_t n,
                                          const DdpChannelLabel* entries);
int ddp_routing_tx_chan_label_set_request(DdpPacketWriter* writer, uint16_t requestId, size_t n,
                                          const DdpChannelLabel* entries);

// A multicast tx flow to create.
struct DdpFlowDescription {
    uint16_t flowId = 0;
    const char* name = nullptr;
    uint32_t values32[2] = {};
    uint16_t values16[2] = {};
    uint16_t slotCount = 0;
    // slotCount channel numbers, one per slot.
    const uint16_t* slots = nullptr;
};
void ddp_flow_description_set_slots(DdpFlowDescription* flow, uint16_t count,
                                    const uint16_t* slots);
int ddp_routing_mcast_tx_flow_request(DdpPacketWriter* writer, uint16_t requestId,
                                      const DdpFlowDescription* flow);

// A flow record being built: a request whose 64-byte body is one flow record with slotCount
// slots (at least one, else 6) and addressCount addresses of 8 bytes in the heap.
struct DdpFlowBuilder {
    DdpMessageWriter message;
    uint8_t* record = nullptr;
    uint8_t* slots = nullptr;
    uint8_t* addresses = nullptr;
};
int ddp_routing_flow_record_begin(DdpPacketWriter* writer, DdpFlowBuilder* builder,
                                  uint16_t requestId, uint16_t opcode, uint16_t flowId,
                                  uint16_t slotCount, uint16_t addressCount);
// The flow's name (null or empty: none).
int ddp_routing_flow_set_name(DdpFlowBuilder* builder, const char* name);

int ddp_routing_basic_request(DdpPacketWriter* writer, uint16_t requestId);
int ddp_routing_ready_state_request(DdpPacketWriter* writer, uint16_t requestId);

// A performance group: flags 0x01 sends the value, 0x02 the time (in thousandths on the wire).
// A group with flags 0 is absent.
struct DdpPerformanceGroup {
    uint16_t flags = 0;
    uint16_t value = 0;
    uint32_t time = 0;
};
// 3 when a time does not fit in thousandths.
int ddp_routing_performance_request(DdpPacketWriter* writer, uint16_t requestId,
                                    const DdpPerformanceGroup& first,
                                    const DdpPerformanceGroup& second);

struct DdpRoutingBasic {
    uint16_t requestId = 0;
    uint16_t status = 0;
    // The 16-bit values at 16, 20, 22, 24, 26, 36, 40, 42, 48, 50, 52, 54, 56 and 58.
    uint16_t values16[14] = {};
    // The 32-bit values at 28 and 32, the bytes at 60 to 65.
    uint32_t values32[2] = {};
    uint8_t bytes[6] = {};
};
int ddp_routing_basic_read(const DdpPacketReader* packet, size_t offset, DdpRoutingBasic* out);

struct DdpRoutingReadyState {
    uint16_t requestId = 0;
    uint16_t status = 0;
    uint8_t bytes[2] = {};
};
int ddp_routing_ready_state_read(const DdpPacketReader* packet, size_t offset,
                                 DdpRoutingReadyState* out);

struct DdpRoutingPerformance {
    uint16_t requestId = 0;
    uint16_t status = 0;
    uint16_t groupBits = 0;
    // Absent groups and fields read 0; times in whole units.
    DdpPerformanceGroup groups[2];
};
int ddp_routing_performance_read(const DdpPacketReader* packet, size_t offset,
                                 DdpRoutingPerformance* out);

// Responses that carry channel or flow records: the request id, the status and the record
// count; the message opens into the caller's reader for the record readers.
int ddp_routing_rx_chan_config_state_read(const DdpPacketReader* packet, size_t offset,
                                          DdpMessageReader* message, uint16_t* requestId,
                                          uint16_t* status, uint16_t* count);
int ddp_routing_tx_chan_config_state_read(const DdpPacketReader* packet, size_t offset,
                                          DdpMessageReader* message, uint16_t* requestId,
                                          uint16_t* status, uint16_t* count);
int ddp_routing_rx_flow_config_state_read(const DdpPacketReader* packet, size_t offset,
                                          DdpMessageReader* message, uint16_t* requestId,
                                          uint16_t* status, uint16_t* count);
int ddp_routing_tx_flow_config_state_read(const DdpPacketReader* packet, size_t offset,
                                          DdpMessageReader* message, uint16_t* requestId,
                                          uint16_t* status, uint16_t* count);
int ddp_routing_rx_subscribe_set_read(const DdpPacketReader* packet, size_t offset,
                                      DdpMessageReader* message, uint16_t* requestId,
                                      uint16_t* status, uint16_t* count);
int ddp_routing_rx_chan_label_set_read(const DdpPacketReader* packet, size_t offset,
                                       DdpMessageReader* message, uint16_t* requestId,
                                       uint16_t* status, uint16_t* count);
int ddp_routing_tx_chan_label_set_read(const DdpPacketReader* packet, size_t offset,
                                       DdpMessageReader* message, uint16_t* requestId,
                                       uint16_t* status, uint16_t* count);
int ddp_routing_mcast_tx_flow_read(const DdpPacketReader* packet, size_t offset,
                                   DdpMessageReader* message, uint16_t* requestId, uint16_t* status,
                                   uint16_t* count);

// The status entries of ROUTING_RX_CHAN_STATUS and ROUTING_RX_FLOW_STATUS.
struct DdpStatusView {
    const DdpMessageReader* message = nullptr;
    uint16_t count = 0;
    uint16_t entriesOffset = 0;
};
int ddp_routing_rx_chan_status_read(const DdpPacketReader* packet, size_t offset,
                                    DdpMessageReader* message, uint16_t* requestId,
                                    uint16_t* status, DdpStatusView* view);
int ddp_routing_rx_flow_status_read(const DdpPacketReader* packet, size_t offset,
                                    DdpMessageReader* message, uint16_t* requestId,
                                    uint16_t* status, DdpStatusView* view);
// 3 for an index not below the count, 36 without entries, 4 for an entry outside the message.
int ddp_routing_status_entry(const DdpStatusView* view, size_t index, uint16_t* id,
                             uint16_t* status, uint8_t* byte4, uint8_t* byte5);

int ddp_routing_rx_unsub_chan_read(const DdpPacketReader* packet, size_t offset,
                                   uint16_t* requestId, uint16_t* status);
int ddp_routing_flow_delete_read(const DdpPacketReader* packet, size_t offset, uint16_t* requestId,
                                 uint16_t* status);

// A channel's format sub-record; all 0 when the record has none.
struct DdpChannelFormat {
    uint16_t encoding = 0;
    uint32_t sampleRate = 0;
    uint16_t pcmMap = 0;
    uint16_t customEncodingCount = 0;
};
// The fields rx and tx channel records share.
struct DdpTxChannel {
    uint16_t channelId = 0;
    const char* name = nullptr;
    uint16_t flags = 0;
    uint16_t value10 = 0;
    const char* label = nullptr;
    DdpChannelFormat format;
};
struct DdpRxChannel : DdpTxChannel {
    uint16_t status = 0;
    uint8_t byte18 = 0;
    uint8_t byte19 = 0;
    const char* subscribedChannel = nullptr;
    const char* subscribedDevice = nullptr;
    uint16_t flowId = 0;
    uint16_t slotId = 0;
};
int ddp_rx_channel_record(const DdpMessageReader* message, size_t index, DdpRxChannel* out);
int ddp_tx_channel_record(const DdpMessageReader* message, size_t index, DdpTxChannel* out);
// Custom encoding encodingIndex of the record's format.
int ddp_rx_channel_custom_encoding(const DdpMessageReader* message, size_t recordIndex,
                                   size_t encodingIndex, uint16_t* encoding);
int ddp_tx_channel_custom_encoding(const DdpMessageReader* message, size_t recordIndex,
                                   size_t encodingIndex, uint16_t* encoding);

struct DdpRxFlow {
    uint16_t flowId = 0;
    const char* name = nullptr;
    uint16_t values16[3] = {};
    uint32_t values32[2] = {};
    uint8_t byte36 = 0;
    uint8_t byte38 = 0;
    uint8_t byte39 = 0;
    uint32_t value40 = 0;
    // Whole units (thousandths on the wire).
    uint32_t time = 0;
    uint16_t values48[2] = {};
    uint16_t slotCount = 0;
    uint16_t addressCount = 0;
};
struct DdpTxFlow : DdpRxFlow {
    uint16_t value20 = 0;
    const char* secondName = nullptr;
    uint8_t raw24[8] = {};
    uint16_t value32 = 0;
    const char* thirdName = nullptr;
};
int ddp_rx_flow_record(const DdpMessageReader* message, size_t index, DdpRxFlow* out);
int ddp_tx_flow_record(const DdpMessageReader* message, size_t index, DdpTxFlow* out);
// The number of channels of slot slotIndex of flow record recordIndex.
int ddp_flow_slot_channel_count(const DdpMessageReader* message, size_t recordIndex,
                                size_t slotIndex, uint16_t* count);
// Copies the slot's channel ids into channels (capacity entries; 13 when they do not fit).
int ddp_flow_slot_channels(const DdpMessageReader* message, size_t recordIndex, size_t slotIndex,
                           uint16_t* channels, size_t capacity, uint16_t* count);
// Copies every slot's 16-bit entry (capacity entries; 13 when they do not fit).
int ddp_flow_slot_values(const DdpMessageReader* message, size_t recordIndex, uint16_t* values,
                         size_t capacity, uint16_t* count);
int ddp_flow_address(const DdpMessageReader* message, size_t recordIndex, size_t addressIndex,
                     uint8_t address[4], uint16_t* value);
int ddp_flow_address_host(const DdpMessageReader* message, size_t recordIndex, size_t addressIndex,
                          uint32_t* address, uint16_t* value);

// Iteration over the records of a response: positions on record index (11 past the last, 4
// when the record, by its own length, does not lie in the message).
struct DdpChannelIter {
    uint16_t index = 0;
    const uint8_t* record = nullptr;
    const char* name = nullptr;
    const uint8_t* format = nullptr;
    // Rx records only (ddp_routing_rx_channel_iter).
    const char* subscribedDevice = nullptr;
};
int ddp_routing_channel_iter(const DdpMessageReader* message, size_t index, DdpChannelIter* iter);
int ddp_routing_rx_channel_iter(const DdpMessageReader* message, size_t index,
                                DdpChannelIter* iter);
struct DdpFlowIter {
    uint16_t index = 0;
    const uint8_t* record = nullptr;
    uint16_t addressCount = 0;
    const uint8_t* addresses = nullptr;
    // The slots as a plain 16-bit array (ddp_routing_flow_iter) or as a value list
    // (ddp_routing_flow_iter_values); each stored only when it resolves.
    uint16_t slotCount = 0;
    const uint8_t* slots = nullptr;
    DdpBodyArrayReader slotValues;
};
int ddp_routing_flow_iter(const DdpMessageReader* message, size_t index, DdpFlowIter* iter);
int ddp_routing_flow_iter_values(const DdpMessageReader* message, size_t index, DdpFlowIter* iter);

// Response records, for a module-side responder: each adds a cleared record to the offset list
// and returns it, or null. An rx record's label shares the name's heap item when equal.
uint8_t* ddp_add_rx_channel_record(DdpMessageWriter* message, uint8_t* list, uint16_t channelId,
                                   const char* name, const char* label);
uint8_t* ddp_add_tx_channel_record(DdpMessageWriter* message, uint8_t* list, uint16_t channelId,
                                   const char* name);
uint8_t* ddp_add_flow_record(DdpMessageWriter* message, uint8_t* list, uint16_t flowId,
                             const char* name);
