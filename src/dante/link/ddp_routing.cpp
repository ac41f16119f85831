/*
 * Builds routing requests for channels and flows, decodes the responses, and adds channel and flow
 * records to messages being written. A request checks its arguments, reserves a body or array,
 * then appends strings and arrays to the heap and stores their offsets in record fields. For a
 * response, a read function opens the message first; the record, slot, address and iterator
 * functions then take that open message and an index, and look the record up afresh on each call.
 * Strings and pointers handed out lie in the received buffer, which must stay unchanged while they
 * are used.
 */
#include "dante/link/ddp_routing.h"

#include <cstring>

#include "dante/link/bigendian.h"
#include "dante/link/ddp_family.h"
#include "dante/link/ddp_names.h"
#include "dante/link/link_result.h"

namespace {

// 12 bytes of message header and common part plus the first 4 body bytes, so a message of this
// length holds at least the count at offset 12.
constexpr size_t kRecordReaderMinimum = 16;
// The last field read from a receive channel record is the slot id at bytes 26-27.
constexpr size_t kRxChannelRecord = 28;
// Only the part that both channel record kinds share; readChannel reads nothing past byte 13.
constexpr size_t kTxChannelRecord = 16;
constexpr size_t kFlowRecord = 64;
// The last field used here is the offset of the custom encoding list at bytes 12-13.
constexpr size_t kFormatRecord = 16;
constexpr size_t kSubscriptionRecord = 8;
constexpr size_t kLabelRecord = 4;
constexpr size_t kFlowAddress = 8;
constexpr size_t kStatusEntry = 8;
// Where a flow record describes its slot and address arrays (count, size, offset).
constexpr size_t kSlotDescriptor = 52;
// A descriptor is three 16-bit fields, so this one ends at 58 + 6 = 64, exactly the end of a flow
// record.
constexpr size_t kAddressDescriptor = 58;
// Factor between time fields in a message and the times callers see: multiplied when written,
// divided when read.
constexpr uint32_t kThousand = 1000;

// Null and empty text both count as absent, so callers skip the heap item instead of writing one
// that holds only a terminator.
bool given(const char* text) {
    return text && *text;
}

// Builds a request that carries one range, first to last inclusive. The argument goes into the
// second 16-bit field of the body and is 0 for every query here except the flow delete.
int rangeQuery(DdpPacketWriter* writer, uint16_t opcode, uint16_t requestId, uint32_t first,
               uint32_t last, uint16_t argument = 0) {
    // The bounds arrive as 32-bit values and are checked before they are narrowed to 16 bits
    // below; otherwise a value that is too large would wrap and select other records. 0 is never a
    // valid bound, and first equal to last asks for a single record.
    if (first == 0 || last == 0 || first > last || last > kMax16)
        return DDP_ERR_ARGUMENT;
    DdpRangeListBuilder ranges;
    const int result = ddp_request_begin_range_list(writer, &ranges, opcode, requestId, 0);
    if (result != DDP_OK)
        return result;
    storeBe16(ranges.message.body + 2, argument);
    return ddp_range_list_add(&ranges, static_cast<uint16_t>(first), static_cast<uint16_t>(last));
}

// Writes one 4-byte record per entry, channel at 0 and label offset at 2, with the label texts
// following in the heap. Nothing is rolled back on an error midway: the begun message and the
// earlier entries stay in the packet, so a packet should not be sent after a failure.
int labelSet(DdpPacketWriter* writer, uint16_t opcode, uint16_t requestId, size_t n,
             const DdpChannelLabel* entries) {
    if (!entries || n == 0)
        return DDP_ERR_ARGUMENT;
    DdpArrayBuilder array;
    const int result = ddp_request_begin_array(writer, &array, opcode, requestId, kLabelRecord, n);
    if (result != DDP_OK)
        return result;
    for (size_t i = 0; i < n; ++i) {
        uint8_t* record = ddp_array_builder_next(&array);
        if (!record)
            return DDP_ERR_LIMIT;
        // Checked per entry, after the array has been started, so a bad channel in a later entry
        // fails with the earlier ones already written.
        if (entries[i].channel > kMax16)
            return DDP_ERR_ARGUMENT;
        storeBe16(record, entries[i].channel);
        // Without a label the offset field is not written; an offset of 0 reads as absent. The
        // record pointer remains usable while the heap grows because the packet buffer never
        // moves.
        if (given(entries[i].label) &&
            !ddp_heap_string(&array.message, record + 2, entries[i].label))
            return DDP_ERR_NO_SPACE;
    }
    return DDP_OK;
}

// A response whose body names an offset list of records.
int readRecords(const DdpPacketReader* packet, size_t offset, uint16_t opcode,
                DdpMessageReader* message, uint16_t* requestId, uint16_t* status, uint16_t* count) {
    if (!message)
        return DDP_ERR_ARGUMENT;
    int result = ddp_read_message_of(packet, offset, opcode, kRecordReaderMinimum, message);
    if (result != DDP_OK)
        return result;
    // The list is checked before any output is written. If it is bad, the message is already open
    // but the request id, status and count of the caller are untouched.
    DdpOffsetListView view;
    result = ddp_body_offset_list_view(message, &view);
    if (result != DDP_OK)
        return result;
    if (requestId)
        *requestId = ddp_message_request_id(message);
    // The status from the response is only passed on. A nonzero one still returns DDP_OK, so
    // callers must look at it separately.
    if (status)
        *status = ddp_message_status(message);
    if (count)
        *count = view.count;
    return DDP_OK;
}

// Opens a response whose body holds a count at message offset 12 and the offset of its entries at
// 16. Neither is compared with the message length here; ddp_routing_status_entry does that for
// each entry.
int readStatus(const DdpPacketReader* packet, size_t offset, uint16_t opcode,
               DdpMessageReader* message, uint16_t* requestId, uint16_t* status,
               DdpStatusView* view) {
    if (!message)
        return DDP_ERR_ARGUMENT;
    const int result = ddp_read_message_of(packet, offset, opcode, kRecordReaderMinimum, message);
    if (result != DDP_OK)
        return result;
    if (requestId)
        *requestId = ddp_message_request_id(message);
    if (status)
        *status = ddp_message_status(message);
    // The view keeps the message pointer, so the message reader must outlive it. A message of just
    // 16 bytes passes the minimum length, and the entries offset then reads as 0, which later
    // counts as missing.
    if (view)
        *view = {message, ddp_message_u16(message, 12), ddp_message_u16(message, 16)};
    return DDP_OK;
}

// For responses where only the common part matters: 12 bytes are enough, and no body is needed.
// The outputs are written only on success, and either may be null.
int readIds(const DdpPacketReader* packet, size_t offset, uint16_t opcode, uint16_t* requestId,
            uint16_t* status) {
    DdpMessageReader message;
    const int result = ddp_read_message_of(packet, offset, opcode, 12, &message);
    if (result == DDP_OK) {
        if (requestId)
            *requestId = ddp_message_request_id(&message);
        if (status)
            *status = ddp_message_status(&message);
    }
    return result;
}

// Record index of a response's offset list, size bytes long.
int recordOf(const DdpMessageReader* message, size_t index, size_t size, const uint8_t** record) {
    if (!message)
        return DDP_ERR_ARGUMENT;
    DdpOffsetListView view;
    const int result = ddp_body_offset_list_view(message, &view);
    if (result != DDP_OK)
        return result;
    // An index past the end is an argument error here, while iterRecord reports the same case as
    // the end of the iteration.
    if (index >= view.count)
        return DDP_ERR_ARGUMENT;
    *record = ddp_offset_list_record(&view, index, size);
    // The lookup asks for the full size, so a record that cannot supply that many bytes is
    // reported as missing and the callers can read its fixed fields directly.
    return *record ? DDP_OK : DDP_ERR_MISSING;
}

// The field holds a 16-bit offset from the message start. The result is null for offset 0 or a
// text without a terminator inside the message, so callers must expect null names.
const char* stringAt(const DdpMessageReader* message, const uint8_t* field) {
    return ddp_heap_string_read(message, loadBe16(field));
}

// Follows the offset at bytes 6-7 of a channel record to its format record. When that is absent or
// does not fit in the message, the format keeps its default values and no error is reported.
DdpChannelFormat formatOf(const DdpMessageReader* message, const uint8_t* record) {
    DdpChannelFormat format;
    if (const uint8_t* sub = ddp_heap_resolve(message, loadBe16(record + 6), kFormatRecord)) {
        format.encoding = loadBe16(sub + 2);
        format.sampleRate = loadBe32(sub + 4);
        format.pcmMap = loadBe16(sub + 8);
        format.customEncodingCount = loadBe16(sub + 10);
    }
    return format;
}

// The fields the first 16 bytes of rx and tx channel records share.
void readChannel(const DdpMessageReader* message, const uint8_t* record, DdpTxChannel* out) {
    out->channelId = loadBe16(record + 2);
    out->name = stringAt(message, record + 4);
    out->flags = loadBe16(record + 8);
    out->value10 = loadBe16(record + 10);
    out->label = stringAt(message, record + 12);
    out->format = formatOf(message, record);
}

// Works for both channel record kinds, since the format offset lies in their shared part;
// recordSize only tells recordOf how many bytes must be present.
int customEncoding(const DdpMessageReader* message, size_t recordSize, size_t recordIndex,
                   size_t encodingIndex, uint16_t* encoding) {
    if (!encoding)
        return DDP_ERR_ARGUMENT;
    const uint8_t* record = nullptr;
    const int result = recordOf(message, recordIndex, recordSize, &record);
    if (result != DDP_OK)
        return result;
    const uint8_t* format = ddp_heap_resolve(message, loadBe16(record + 6), kFormatRecord);
    if (!format)
        return DDP_ERR_MISSING;
    // The count comes from the format record itself, so callers can take customEncodingCount from
    // the decoded channel as the upper limit for the index.
    if (encodingIndex >= loadBe16(format + 10))
        return DDP_ERR_ARGUMENT;
    // Entries are 4 bytes apart and only the first two bytes hold the encoding: with the list at
    // offset 100, index 3 reads bytes 112-113. A list offset of 0 is tested first, because adding
    // 4 * index would turn it into an offset that looks present.
    const size_t array = loadBe16(format + 12);
    const uint8_t* entry =
        array ? ddp_heap_resolve(message, array + 4 * encodingIndex, 4) : nullptr;
    if (!entry)
        return DDP_ERR_MISSING;
    *encoding = loadBe16(entry);
    return DDP_OK;
}

// Decodes the fields that receive and transmit flow records share. Bytes 20-35 are left out, as
// only ddp_tx_flow_record reads them. The arrays are not followed; just their declared counts are
// taken, so a count here does not prove that the array fits in the message.
void readFlow(const DdpMessageReader* message, const uint8_t* record, DdpRxFlow* out) {
    out->flowId = loadBe16(record + 2);
    out->name = stringAt(message, record + 4);
    for (size_t i = 0; i < 3; ++i)
        out->values16[i] = loadBe16(record + 6 + 2 * i);
    out->values32[0] = loadBe32(record + 12);
    out->values32[1] = loadBe32(record + 16);
    out->byte36 = record[36];
    out->byte38 = record[38];
    out->byte39 = record[39];
    out->value40 = loadBe32(record + 40);
    // Integer division drops the remainder: a field of 1999 gives 1.
    out->time = loadBe32(record + 44) / kThousand;
    out->values48[0] = loadBe16(record + 48);
    out->values48[1] = loadBe16(record + 50);
    out->slotCount = loadBe16(record + kSlotDescriptor);
    out->addressCount = loadBe16(record + kAddressDescriptor);
}

// The slot array of flow record recordIndex as a value list.
int flowSlots(const DdpMessageReader* message, size_t recordIndex, DdpBodyArrayReader* slots) {
    const uint8_t* record = nullptr;
    const int result = recordOf(message, recordIndex, kFlowRecord, &record);
    if (result != DDP_OK)
        return result;
    // The value list reader wants an offset from the message start, not a pointer. For a record at
    // offset 40 the slot descriptor is at 40 + 52 = 92.
    return ddp_value_list_read(
        message, static_cast<size_t>(record - message->message) + kSlotDescriptor, slots);
}

// Finds one 8-byte address entry through the record's address descriptor, which holds the count at
// 0, the entry size at 2 and the array offset at 4.
int flowAddress(const DdpMessageReader* message, size_t recordIndex, size_t addressIndex,
                const uint8_t** entry) {
    const uint8_t* record = nullptr;
    const int result = recordOf(message, recordIndex, kFlowRecord, &record);
    if (result != DDP_OK)
        return result;
    const uint8_t* descriptor = record + kAddressDescriptor;
    return ddpArrayRecord(message, loadBe16(descriptor + 4), loadBe16(descriptor),
                          loadBe16(descriptor + 2), addressIndex, kFlowAddress, kFlowAddress,
                          entry);
}

// Positions an iteration on record index, whatever its own length says it is.
int iterRecord(const DdpMessageReader* message, size_t index, const uint8_t** record) {
    if (!message)
        return DDP_ERR_ARGUMENT;
    DdpOffsetListView view;
    const int result = ddp_body_offset_list_view(message, &view);
    if (result != DDP_OK)
        return result;
    // A distinct code for running past the last record lets callers count up from index 0 until
    // they get DDP_ERR_END, without knowing the count beforehand.
    if (index >= view.count)
        return DDP_ERR_END;
    *record = ddp_offset_list_record(&view, index, 0);
    return *record ? DDP_OK : DDP_ERR_MALFORMED;
}

// Resets the iterator before the lookup, so after a failure it holds defaults and not the previous
// record. Fields that the record's own length does not cover also stay at their defaults.
int channelIter(const DdpMessageReader* message, size_t index, DdpChannelIter* iter, bool rx) {
    if (!iter)
        return DDP_ERR_ARGUMENT;
    *iter = DdpChannelIter{};
    const uint8_t* record = nullptr;
    const int result = iterRecord(message, index, &record);
    if (result != DDP_OK)
        return result;
    iter->index = static_cast<uint16_t>(index);
    iter->record = record;
    // Records may differ in length, so each field is taken only if the declared length reaches it:
    // 8 covers the name and format offsets at bytes 4-7.
    const uint16_t length = loadBe16(record);
    if (length >= 8) {
        iter->name = stringAt(message, record + 4);
        iter->format = ddp_heap_resolve(message, loadBe16(record + 6), kFormatRecord);
    }
    // The subscribed device is at bytes 22-23, hence the 24. That position has this meaning in
    // receive records only, so the transmit variant must not read it.
    if (rx && length >= 24)
        iter->subscribedDevice = stringAt(message, record + 22);
    return DDP_OK;
}

// Positions on a flow record and finds its arrays. With values set, the slots come back as a value
// list; otherwise as a direct pointer to 16-bit elements.
int flowIter(const DdpMessageReader* message, size_t index, DdpFlowIter* iter, bool values) {
    if (!iter)
        return DDP_ERR_ARGUMENT;
    *iter = DdpFlowIter{};
    const uint8_t* record = nullptr;
    const int result = iterRecord(message, index, &record);
    if (result != DDP_OK)
        return result;
    iter->index = static_cast<uint16_t>(index);
    iter->record = record;
    // Both descriptors are at the end of the 64-byte record. A shorter one still counts as a
    // success, with only its index and position filled in.
    if (loadBe16(record) < kFlowRecord)
        return DDP_OK;
    DdpArrayView view;
    const uint8_t* addresses = record + kAddressDescriptor;
    // An address array that does not fit in the message is skipped without an error, and its count
    // and pointer keep their defaults. The declared entry size is rounded up to a multiple of 4
    // beyond 2, so 6 is walked as 8.
    if (ddp_array_view(message, &view, loadBe16(addresses + 4), loadBe16(addresses),
                       ddp_array_stride(loadBe16(addresses + 2))) == DDP_OK) {
        iter->addressCount = view.count;
        iter->addresses = view.first;
    }
    const uint8_t* slots = record + kSlotDescriptor;
    if (values) {
        ddp_value_list_read(message, static_cast<size_t>(slots - message->message),
                            &iter->slotValues);
        iter->slotCount = iter->slotValues.count;
    } else if (loadBe16(slots + 2) == 2 &&
               ddp_array_view(message, &view, loadBe16(slots + 4), loadBe16(slots), 2) == DDP_OK) {
        iter->slotCount = view.count;
        iter->slots = view.first;
    }
    return DDP_OK;
}

// Adds a record to an offset list and writes the start common to channel and flow records: length
// at 0, id at 2, name offset at 4. Null can also mean that the name did not fit after the record
// had already been added.
uint8_t* addRecord(DdpMessageWriter* message, uint8_t* list, size_t size, uint16_t id,
                   const char* name) {
    uint8_t* record = ddp_offset_list_add_item(message, list, size);
    if (!record)
        return nullptr;
    // The iterators decide from this length which fields the record has, so it must match the
    // reserved size.
    storeBe16(record, static_cast<uint32_t>(size));
    storeBe16(record + 2, id);
    // Only a null name is skipped here. An empty one is stored as a terminator and reads back as
    // an empty string, unlike in the set requests.
    if (name && !ddp_heap_string(message, record + 4, name))
        return nullptr;
    return record;
}

}  // namespace

int ddp_routing_rx_chan_config_state_request(DdpPacketWriter* writer, uint16_t requestId,
                                             uint32_t first, uint32_t last) {
    return rangeQuery(writer, DDP_OP_ROUTING_RX_CHAN_CONFIG_STATE, requestId, first, last);
}

int ddp_routing_tx_chan_config_state_request(DdpPacketWriter* writer, uint16_t requestId,
                                             uint32_t first, uint32_t last) {
    return rangeQuery(writer, DDP_OP_ROUTING_TX_CHAN_CONFIG_STATE, requestId, first, last);
}

int ddp_routing_rx_flow_config_state_request(DdpPacketWriter* writer, uint16_t requestId,
                                             uint32_t first, uint32_t last) {
    return rangeQuery(writer, DDP_OP_ROUTING_RX_FLOW_CONFIG_STATE, requestId, first, last);
}

int ddp_routing_tx_flow_config_state_request(DdpPacketWriter* writer, uint16_t requestId,
                                             uint32_t first, uint32_t last) {
    return rangeQuery(writer, DDP_OP_ROUTING_TX_FLOW_CONFIG_STATE, requestId, first, last);
}

int ddp_routing_rx_chan_status_request(DdpPacketWriter* writer, uint16_t requestId, uint32_t first,
                                       uint32_t last) {
    return rangeQuery(writer, DDP_OP_ROUTING_RX_CHAN_STATUS, requestId, first, last);
}

int ddp_routing_rx_flow_status_request(DdpPacketWriter* writer, uint16_t requestId, uint32_t first,
                                       uint32_t last) {
    return rangeQuery(writer, DDP_OP_ROUTING_RX_FLOW_STATUS, requestId, first, last);
}

int ddp_routing_rx_unsub_chan_request(DdpPacketWriter* writer, uint16_t requestId, uint32_t first,
                                      uint32_t last) {
    return rangeQuery(writer, DDP_OP_ROUTING_RX_UNSUB_CHAN, requestId, first, last);
}

int ddp_routing_flow_delete_request(DdpPacketWriter* writer, uint16_t requestId, uint32_t first,
                                    uint32_t last, uint16_t argument) {
    return rangeQuery(writer, DDP_OP_ROUTING_FLOW_DELETE, requestId, first, last, argument);
}

// Each 8-byte record holds the receive channel at 0, the transmit channel name offset at 4 and the
// device name offset at 6. As with labels, an error midway leaves the begun message in the packet.
int ddp_routing_rx_subscribe_set_request(DdpPacketWriter* writer, uint16_t requestId, size_t n,
                                         const DdpRxSubscription* entries) {
    if (!entries || n == 0)
        return DDP_ERR_ARGUMENT;
    DdpArrayBuilder array;
    const int result = ddp_request_begin_array(writer, &array, DDP_OP_ROUTING_RX_SUBSCRIBE_SET,
                                               requestId, kSubscriptionRecord, n);
    if (result != DDP_OK)
        return result;
    for (size_t i = 0; i < n; ++i) {
        const DdpRxSubscription& entry = entries[i];
        uint8_t* record = ddp_array_builder_next(&array);
        if (!record)
            return DDP_ERR_LIMIT;
        // Both names must be given or both left out. An entry with just one of them is refused,
        // since it would name a channel without its device or the reverse.
        const bool names = given(entry.txChannel);
        if (names != given(entry.txDevice) || entry.rxChannel > kMax16)
            return DDP_ERR_ARGUMENT;
        storeBe16(record, entry.rxChannel);
        // Without names the record carries just the receive channel, and no heap items are written
        // for it.
        if (!names)
            continue;
        if (!ddp_heap_string(&array.message, record + 4, entry.txChannel))
            return DDP_ERR_NO_SPACE;
        if (!ddp_heap_string(&array.message, record + 6, entry.txDevice)) {
            // Takes back the channel name offset, so the record never names a channel without a
            // device. The text itself stays in the heap, unreferenced.
            storeBe16(record + 4, 0);
            return DDP_ERR_NO_SPACE;
        }
    }
    return DDP_OK;
}

int ddp_routing_rx_chan_label_set_request(DdpPacketWriter* writer, uint16_t requestId, size_t n,
                                          const DdpChannelLabel* entries) {
    return labelSet(writer, DDP_OP_ROUTING_RX_CHAN_LABEL_SET, requestId, n, entries);
}

int ddp_routing_tx_chan_label_set_request(DdpPacketWriter* writer, uint16_t requestId, size_t n,
                                          const DdpChannelLabel* entries) {
    return labelSet(writer, DDP_OP_ROUTING_TX_CHAN_LABEL_SET, requestId, n, entries);
}

// Keeps the pointer without copying the slots; the array must live until
// ddp_routing_mcast_tx_flow_request has read it.
void ddp_flow_description_set_slots(DdpFlowDescription* flow, uint16_t count,
                                    const uint16_t* slots) {
    if (!flow)
        return;
    flow->slotCount = count;
    flow->slots = slots;
}

// Starts a request whose body is a single flow record, then appends a cleared slot array and, if
// asked for, a cleared address array. The caller fills both through the builder. With 4 slots and
// 2 addresses the record takes message offsets 12-75, the slots 76-83 and the addresses 84-99.
int ddp_routing_flow_record_begin(DdpPacketWriter* writer, DdpFlowBuilder* builder,
                                  uint16_t requestId, uint16_t opcode, uint16_t flowId,
                                  uint16_t slotCount, uint16_t addressCount) {
    if (!builder)
        return DDP_ERR_ARGUMENT;
    // Refused before anything is written. An allocation of 0 bytes would fail further down as
    // well, but by then the message would already have been started.
    if (slotCount == 0)
        return DDP_ERR_NO_SPACE;
    const int result =
        ddp_request_begin_with_body(writer, &builder->message, opcode, requestId, kFlowRecord);
    if (result != DDP_OK)
        return result;
    uint8_t* record = builder->message.body;
    builder->record = record;
    storeBe16(record, kFlowRecord);
    storeBe16(record + 2, flowId);
    storeBe16(record + kSlotDescriptor, slotCount);
    storeBe16(record + kSlotDescriptor + 2, 2);
    builder->slots =
        ddp_heap_alloc_zeroed(&builder->message, record + kSlotDescriptor + 4, 2u * slotCount);
    if (!builder->slots)
        return DDP_ERR_NO_SPACE;
    // With no addresses the descriptor is not written and builder->addresses is not assigned, so
    // callers must not rely on that pointer.
    if (addressCount > 0) {
        storeBe16(record + kAddressDescriptor, addressCount);
        storeBe16(record + kAddressDescriptor + 2, kFlowAddress);
        builder->addresses = ddp_heap_alloc_zeroed(
            &builder->message, record + kAddressDescriptor + 4, kFlowAddress * addressCount);
        if (!builder->addresses)
            return DDP_ERR_NO_SPACE;
    }
    return DDP_OK;
}

// Call this after the record has been begun and before another message is started, since only the
// last message of a packet can grow. A null or empty name succeeds and changes nothing. A second
// name replaces the offset, while the first text goes on taking up space.
int ddp_routing_flow_set_name(DdpFlowBuilder* builder, const char* name) {
    if (!builder || !builder->record)
        return DDP_ERR_ARGUMENT;
    if (given(name) && !ddp_heap_string(&builder->message, builder->record + 4, name))
        return DDP_ERR_NO_SPACE;
    return DDP_OK;
}

int ddp_routing_mcast_tx_flow_request(DdpPacketWriter* writer, uint16_t requestId,
                                      const DdpFlowDescription* flow) {
    // A slot count of 0 with null slots gets past this check and is then refused by
    // ddp_routing_flow_record_begin with DDP_ERR_NO_SPACE.
    if (!flow || (flow->slotCount > 0 && !flow->slots))
        return DDP_ERR_ARGUMENT;
    DdpFlowBuilder builder;
    int result = ddp_routing_flow_record_begin(writer, &builder, requestId,
                                               DDP_OP_ROUTING_MCAST_TX_FLOW_CONFIG_SET,
                                               flow->flowId, flow->slotCount, 0);
    if (result == DDP_OK)
        result = ddp_routing_flow_set_name(&builder, flow->name);
    if (result != DDP_OK)
        return result;
    uint8_t* record = builder.record;
    record[36] = 1;
    storeBe32(record + 40, flow->values32[0]);
    storeBe32(record + 44, flow->values32[1]);
    storeBe16(record + 48, flow->values16[0]);
    storeBe16(record + 50, flow->values16[1]);
    // The slot array was sized from the same slotCount, 2 bytes each, so the loop ends exactly at
    // its end.
    for (size_t i = 0; i < flow->slotCount; ++i)
        storeBe16(builder.slots + 2 * i, flow->slots[i]);
    return DDP_OK;
}

int ddp_routing_basic_request(DdpPacketWriter* writer, uint16_t requestId) {
    return ddpQuery(writer, DDP_OP_ROUTING_BASIC, requestId);
}

int ddp_routing_ready_state_request(DdpPacketWriter* writer, uint16_t requestId) {
    return ddpQuery(writer, DDP_OP_ROUTING_READY_STATE, requestId);
}

// The body has the mask of present groups at 0 and two 8-byte groups from byte 4: flags at 0,
// value at 2, time at 4 within each. Flag 0x01 marks the value and 0x02 the time.
int ddp_routing_performance_request(DdpPacketWriter* writer, uint16_t requestId,
                                    const DdpPerformanceGroup& first,
                                    const DdpPerformanceGroup& second) {
    const DdpPerformanceGroup* groups[] = {&first, &second};
    for (const DdpPerformanceGroup* group : groups) {
        // Both groups are checked before the message is begun, so a bad time leaves the packet as
        // it was. The limit is 4294967: multiplied by 1000 it still fits in 32 bits, while 4294968
        // would wrap. Without flag 0x02 the time is not used and may be anything.
        if ((group->flags & 0x02) && group->time > UINT32_MAX / kThousand)
            return DDP_ERR_ARGUMENT;
    }
    DdpMessageWriter message;
    const int result = ddp_request_begin_with_body(
        writer, &message, DDP_OP_ROUTING_PERFORMANCE_CONFIG, requestId, 20);
    if (result != DDP_OK)
        return result;
    uint8_t* body = message.body;
    uint16_t present = 0;
    storeBe16(body + 2, 8);
    for (size_t i = 0; i < 2; ++i) {
        const DdpPerformanceGroup& group = *groups[i];
        if (group.flags == 0)
            continue;
        uint8_t* fields = body + 4 + 8 * i;
        // Bit i stands for group i. If only the first group has flags, say 0x02 with time 5, the
        // mask is 1, the flags are at body byte 4 and 5000 is at byte 8.
        present |= 1u << i;
        storeBe16(fields, group.flags);
        if (group.flags & 0x01)
            storeBe16(fields + 2, group.value);
        if (group.flags & 0x02)
            storeBe32(fields + 4, group.time * kThousand);
    }
    // Stored last because the mask is known only after both groups have been looked at.
    storeBe16(body, present);
    return DDP_OK;
}

// With a null out this only checks that the message is present and long enough. The 68 bytes cover
// all fields read below, the last of which is the byte at 65.
int ddp_routing_basic_read(const DdpPacketReader* packet, size_t offset, DdpRoutingBasic* out) {
    DdpMessageReader message;
    const int result = ddp_read_message_of(packet, offset, DDP_OP_ROUTING_BASIC, 68, &message);
    if (result != DDP_OK || !out)
        return result;
    // Message offsets in the order of values16, so offset 36 lands in values16[5]. The 32-bit
    // fields at 28 and 32 are read separately. The loop takes sizeof as the number of entries,
    // which holds only while the elements are one byte wide.
    static const uint8_t k16[] = {16, 20, 22, 24, 26, 36, 40, 42, 48, 50, 52, 54, 56, 58};
    *out = DdpRoutingBasic{};
    // Must follow the reset above, which would otherwise wipe the ids again.
    ddpTakeIds(message, *out);
    for (size_t i = 0; i < sizeof k16; ++i)
        out->values16[i] = ddp_message_u16(&message, k16[i]);
    out->values32[0] = ddp_message_u32(&message, 28);
    out->values32[1] = ddp_message_u32(&message, 32);
    for (size_t i = 0; i < 6; ++i)
        out->bytes[i] = ddp_message_u8(&message, 60 + i);
    return DDP_OK;
}

// Unlike the other two readers with an out structure, this one does not reset it first; it writes
// the ids and two bytes and leaves anything else as it was.
int ddp_routing_ready_state_read(const DdpPacketReader* packet, size_t offset,
                                 DdpRoutingReadyState* out) {
    DdpMessageReader message;
    const int result =
        ddp_read_message_of(packet, offset, DDP_OP_ROUTING_READY_STATE, 16, &message);
    if (result == DDP_OK && out) {
        ddpTakeIds(message, *out);
        out->bytes[0] = ddp_message_u8(&message, 12);
        out->bytes[1] = ddp_message_u8(&message, 13);
    }
    return result;
}

// Mirrors ddp_routing_performance_request: the minimum of 32 is the 12 bytes before the body plus
// its 20 bytes, so both groups are within the message even when only one is marked present.
int ddp_routing_performance_read(const DdpPacketReader* packet, size_t offset,
                                 DdpRoutingPerformance* out) {
    DdpMessageReader message;
    const int result =
        ddp_read_message_of(packet, offset, DDP_OP_ROUTING_PERFORMANCE_CONFIG, 32, &message);
    if (result != DDP_OK || !out)
        return result;
    *out = DdpRoutingPerformance{};
    ddpTakeIds(message, *out);
    out->groupBits = ddp_message_u16(&message, 12);
    for (size_t i = 0; i < 2; ++i) {
        // Groups that are not marked keep their defaults, even if their bytes hold something.
        if (!(out->groupBits & (1u << i)))
            continue;
        const size_t at = 16 + 8 * i;
        DdpPerformanceGroup& group = out->groups[i];
        group.flags = ddp_message_u16(&message, at);
        if (group.flags & 0x01)
            group.value = ddp_message_u16(&message, at + 2);
        // The division undoes the scaling of the request, so 5000 comes back as 5.
        if (group.flags & 0x02)
            group.time = ddp_message_u32(&message, at + 4) / kThousand;
    }
    return DDP_OK;
}

int ddp_routing_rx_chan_config_state_read(const DdpPacketReader* packet, size_t offset,
                                          DdpMessageReader* message, uint16_t* requestId,
                                          uint16_t* status, uint16_t* count) {
    return readRecords(packet, offset, DDP_OP_ROUTING_RX_CHAN_CONFIG_STATE, message, requestId,
                       status, count);
}

int ddp_routing_tx_chan_config_state_read(const DdpPacketReader* packet, size_t offset,
                                          DdpMessageReader* message, uint16_t* requestId,
                                          uint16_t* status, uint16_t* count) {
    return readRecords(packet, offset, DDP_OP_ROUTING_TX_CHAN_CONFIG_STATE, message, requestId,
                       status, count);
}

int ddp_routing_rx_flow_config_state_read(const DdpPacketReader* packet, size_t offset,
                                          DdpMessageReader* message, uint16_t* requestId,
                                          uint16_t* status, uint16_t* count) {
    return readRecords(packet, offset, DDP_OP_ROUTING_RX_FLOW_CONFIG_STATE, message, requestId,
                       status, count);
}

int ddp_routing_tx_flow_config_state_read(const DdpPacketReader* packet, size_t offset,
                                          DdpMessageReader* message, uint16_t* requestId,
                                          uint16_t* status, uint16_t* count) {
    return readRecords(packet, offset, DDP_OP_ROUTING_TX_FLOW_CONFIG_STATE, message, requestId,
                       status, count);
}

// The response differs in shape from the request with the same opcode: the request holds an array
// of 8-byte records, the response an offset list like the state queries.
int ddp_routing_rx_subscribe_set_read(const DdpPacketReader* packet, size_t offset,
                                      DdpMessageReader* message, uint16_t* requestId,
                                      uint16_t* status, uint16_t* count) {
    return readRecords(packet, offset, DDP_OP_ROUTING_RX_SUBSCRIBE_SET, message, requestId, status,
                       count);
}

int ddp_routing_rx_chan_label_set_read(const DdpPacketReader* packet, size_t offset,
                                       DdpMessageReader* message, uint16_t* requestId,
                                       uint16_t* status, uint16_t* count) {
    return readRecords(packet, offset, DDP_OP_ROUTING_RX_CHAN_LABEL_SET, message, requestId, status,
                       count);
}

int ddp_routing_tx_chan_label_set_read(const DdpPacketReader* packet, size_t offset,
                                       DdpMessageReader* message, uint16_t* requestId,
                                       uint16_t* status, uint16_t* count) {
    return readRecords(packet, offset, DDP_OP_ROUTING_TX_CHAN_LABEL_SET, message, requestId, status,
                       count);
}

// The request puts its one flow record directly in the body, but the response names its records
// through an offset list, so the flow record functions take index 0 for the first.
int ddp_routing_mcast_tx_flow_read(const DdpPacketReader* packet, size_t offset,
                                   DdpMessageReader* message, uint16_t* requestId, uint16_t* status,
                                   uint16_t* count) {
    return readRecords(packet, offset, DDP_OP_ROUTING_MCAST_TX_FLOW_CONFIG_SET, message, requestId,
                       status, count);
}

int ddp_routing_rx_chan_status_read(const DdpPacketReader* packet, size_t offset,
                                    DdpMessageReader* message, uint16_t* requestId,
                                    uint16_t* status, DdpStatusView* view) {
    return readStatus(packet, offset, DDP_OP_ROUTING_RX_CHAN_STATUS, message, requestId, status,
                      view);
}

int ddp_routing_rx_flow_status_read(const DdpPacketReader* packet, size_t offset,
                                    DdpMessageReader* message, uint16_t* requestId,
                                    uint16_t* status, DdpStatusView* view) {
    return readStatus(packet, offset, DDP_OP_ROUTING_RX_FLOW_STATUS, message, requestId, status,
                      view);
}

// Reads one entry of a view filled by a status reader: id at 0, status at 2, then two single
// bytes. Each output may be null. An index past the count is an argument error.
int ddp_routing_status_entry(const DdpStatusView* view, size_t index, uint16_t* id,
                             uint16_t* status, uint8_t* byte4, uint8_t* byte5) {
    if (!view || !view->message)
        return DDP_ERR_ARGUMENT;
    if (index >= view->count)
        return DDP_ERR_ARGUMENT;
    // Absent entries are told apart from entries that run past the message. Without this test,
    // offset 0 would make the message header read as an entry.
    if (view->entriesOffset == 0)
        return DDP_ERR_MISSING;
    // The bounds are checked for this entry only: with entries at offset 20, index 2 needs bytes
    // 36-43. Earlier entries can therefore be read even when the declared count is larger than
    // what fits.
    const uint8_t* entry =
        ddp_message_bytes(view->message, view->entriesOffset + kStatusEntry * index, kStatusEntry);
    if (!entry)
        return DDP_ERR_MALFORMED;
    if (id)
        *id = loadBe16(entry);
    if (status)
        *status = loadBe16(entry + 2);
    if (byte4)
        *byte4 = entry[4];
    if (byte5)
        *byte5 = entry[5];
    return DDP_OK;
}

int ddp_routing_rx_unsub_chan_read(const DdpPacketReader* packet, size_t offset,
                                   uint16_t* requestId, uint16_t* status) {
    return readIds(packet, offset, DDP_OP_ROUTING_RX_UNSUB_CHAN, requestId, status);
}

int ddp_routing_flow_delete_read(const DdpPacketReader* packet, size_t offset, uint16_t* requestId,
                                 uint16_t* status) {
    return readIds(packet, offset, DDP_OP_ROUTING_FLOW_DELETE, requestId, status);
}

int ddp_rx_channel_record(const DdpMessageReader* message, size_t index, DdpRxChannel* out) {
    if (!out)
        return DDP_ERR_ARGUMENT;
    const uint8_t* record = nullptr;
    const int result = recordOf(message, index, kRxChannelRecord, &record);
    if (result != DDP_OK)
        return result;
    // The receive channel structure is passed as a transmit one, so the shared part has a single
    // decoder; only the fields from byte 16 on are added here.
    readChannel(message, record, out);
    out->status = loadBe16(record + 16);
    out->byte18 = record[18];
    out->byte19 = record[19];
    out->subscribedChannel = stringAt(message, record + 20);
    // Null when the record names no device, as for the channel above.
    out->subscribedDevice = stringAt(message, record + 22);
    out->flowId = loadBe16(record + 24);
    out->slotId = loadBe16(record + 26);
    return DDP_OK;
}

int ddp_tx_channel_record(const DdpMessageReader* message, size_t index, DdpTxChannel* out) {
    if (!out)
        return DDP_ERR_ARGUMENT;
    const uint8_t* record = nullptr;
    const int result = recordOf(message, index, kTxChannelRecord, &record);
    if (result == DDP_OK)
        readChannel(message, record, out);
    return result;
}

int ddp_rx_channel_custom_encoding(const DdpMessageReader* message, size_t recordIndex,
                                   size_t encodingIndex, uint16_t* encoding) {
    return customEncoding(message, kRxChannelRecord, recordIndex, encodingIndex, encoding);
}

int ddp_tx_channel_custom_encoding(const DdpMessageReader* message, size_t recordIndex,
                                   size_t encodingIndex, uint16_t* encoding) {
    return customEncoding(message, kTxChannelRecord, recordIndex, encodingIndex, encoding);
}

int ddp_rx_flow_record(const DdpMessageReader* message, size_t index, DdpRxFlow* out) {
    if (!out)
        return DDP_ERR_ARGUMENT;
    const uint8_t* record = nullptr;
    const int result = recordOf(message, index, kFlowRecord, &record);
    if (result == DDP_OK)
        readFlow(message, record, out);
    return result;
}

// Reads a flow record like ddp_rx_flow_record, then adds bytes 20-35, which the shared decoder
// leaves out. The output is untouched if the record lookup fails.
int ddp_tx_flow_record(const DdpMessageReader* message, size_t index, DdpTxFlow* out) {
    if (!out)
        return DDP_ERR_ARGUMENT;
    const uint8_t* record = nullptr;
    const int result = recordOf(message, index, kFlowRecord, &record);
    if (result != DDP_OK)
        return result;
    readFlow(message, record, out);
    out->value20 = loadBe16(record + 20);
    out->secondName = stringAt(message, record + 22);
    memcpy(out->raw24, record + 24, sizeof out->raw24);
    out->value32 = loadBe16(record + 32);
    out->thirdName = stringAt(message, record + 34);
    return DDP_OK;
}

// Null channels make the shared function stop once it has stored the count, so the capacity of 0
// is never tested.
int ddp_flow_slot_channel_count(const DdpMessageReader* message, size_t recordIndex,
                                size_t slotIndex, uint16_t* count) {
    return ddp_flow_slot_channels(message, recordIndex, slotIndex, nullptr, 0, count);
}

// Lists the channels of one slot of a flow record. To size the buffer, ask for the count first or
// call again after DDP_ERR_LIMIT.
int ddp_flow_slot_channels(const DdpMessageReader* message, size_t recordIndex, size_t slotIndex,
                           uint16_t* channels, size_t capacity, uint16_t* count) {
    DdpBodyArrayReader slots;
    const int result = flowSlots(message, recordIndex, &slots);
    if (result != DDP_OK)
        return result;
    if (slotIndex >= slots.count)
        return DDP_ERR_ARGUMENT;
    const uint8_t* values = nullptr;
    const int n = ddp_value_list_get(&slots, slotIndex, &values);
    if (n < 0)
        return DDP_ERR_MALFORMED;
    // Stored before the capacity check, so the caller learns the size needed: 5 channels with room
    // for 4 give DDP_ERR_LIMIT and a count of 5, and no channel is copied.
    if (count)
        *count = static_cast<uint16_t>(n);
    if (!channels)
        return DDP_OK;
    if (static_cast<size_t>(n) > capacity)
        return DDP_ERR_LIMIT;
    for (int i = 0; i < n; ++i)
        channels[i] = loadBe16(values + 2 * i);
    return DDP_OK;
}

// Returns the 16-bit element of each slot as it stands in the slot array, without following it to
// the channels it may name.
int ddp_flow_slot_values(const DdpMessageReader* message, size_t recordIndex, uint16_t* values,
                         size_t capacity, uint16_t* count) {
    if (!values)
        return DDP_ERR_ARGUMENT;
    DdpBodyArrayReader slots;
    const int result = flowSlots(message, recordIndex, &slots);
    if (result != DDP_OK)
        return result;
    // Here the count is not set on this failure, unlike in ddp_flow_slot_channels. Nothing is
    // copied partially.
    if (slots.count > capacity)
        return DDP_ERR_LIMIT;
    for (size_t i = 0; i < slots.count; ++i)
        values[i] = loadBe16(ddp_body_array_element(&slots, i));
    if (count)
        *count = slots.count;
    return DDP_OK;
}

// An entry holds a 16-bit value at 2 and the four address bytes at 4. Either output may be null,
// and neither is written on failure.
int ddp_flow_address(const DdpMessageReader* message, size_t recordIndex, size_t addressIndex,
                     uint8_t address[4], uint16_t* value) {
    const uint8_t* entry = nullptr;
    const int result = flowAddress(message, recordIndex, addressIndex, &entry);
    if (result != DDP_OK)
        return result;
    if (value)
        *value = loadBe16(entry + 2);
    // Copied in message order, without conversion; ddp_flow_address_host gives the same address as
    // a number.
    if (address)
        memcpy(address, entry + 4, 4);
    return DDP_OK;
}

int ddp_flow_address_host(const DdpMessageReader* message, size_t recordIndex, size_t addressIndex,
                          uint32_t* address, uint16_t* value) {
    uint8_t bytes[4];
    const int result = ddp_flow_address(message, recordIndex, addressIndex, bytes, value);
    // Makes a host integer with the first byte highest: bytes 1, 2, 3, 4 become 0x01020304. The
    // local bytes are filled only on success, so the result is tested first.
    if (result == DDP_OK && address)
        *address = loadBe32(bytes);
    return result;
}

// For either channel record kind, but it never fills in the subscribed device; use
// ddp_routing_rx_channel_iter for that.
int ddp_routing_channel_iter(const DdpMessageReader* message, size_t index, DdpChannelIter* iter) {
    return channelIter(message, index, iter, false);
}

int ddp_routing_rx_channel_iter(const DdpMessageReader* message, size_t index,
                                DdpChannelIter* iter) {
    return channelIter(message, index, iter, true);
}

int ddp_routing_flow_iter(const DdpMessageReader* message, size_t index, DdpFlowIter* iter) {
    return flowIter(message, index, iter, false);
}

int ddp_routing_flow_iter_values(const DdpMessageReader* message, size_t index, DdpFlowIter* iter) {
    return flowIter(message, index, iter, true);
}

// Returns the new 28-byte record, so that the caller can set the remaining fields such as the
// status and subscription. A null label leaves the label offset unwritten.
uint8_t* ddp_add_rx_channel_record(DdpMessageWriter* message, uint8_t* list, uint16_t channelId,
                                   const char* name, const char* label) {
    uint8_t* record = addRecord(message, list, kRxChannelRecord, channelId, name);
    if (!record || !label)
        return record;
    // An equal label shares the heap text of the name by copying its two offset bytes, already
    // big-endian. For "In1" as both, one 4-byte item is stored where two would be needed.
    if (name && strcmp(name, label) == 0) {
        memcpy(record + 12, record + 4, 2);
        return record;
    }
    // On failure the record and its name are already in the message, even though the result is
    // null.
    return ddp_heap_string(message, record + 12, label) ? record : nullptr;
}

uint8_t* ddp_add_tx_channel_record(DdpMessageWriter* message, uint8_t* list, uint16_t channelId,
                                   const char* name) {
    return addRecord(message, list, kTxChannelRecord, channelId, name);
}

// Writes the length, id and name only. The slot and address descriptors and their arrays are left
// to the caller, through the returned record.
uint8_t* ddp_add_flow_record(DdpMessageWriter* message, uint8_t* list, uint16_t flowId,
                             const char* name) {
    return addRecord(message, list, kFlowRecord, flowId, name);
}
