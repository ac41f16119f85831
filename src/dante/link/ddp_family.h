#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/link/ddp_packet.h"

// What the builders and readers of the message families share.

// A request without a body (a query).
int ddpQuery(DdpPacketWriter* writer, uint16_t opcode, uint16_t requestId);

// For a reader that works on a message opened before: 3 without it, 4 unless it is a message
// of opcode at least minLength bytes long.
int ddpCheckMessage(const DdpMessageReader* message, uint16_t opcode, size_t minLength);

// Copies the request id and status into a reader's output.
template <class Out>
void ddpTakeIds(const DdpMessageReader& message, Out& out) {
    out.requestId = ddp_message_request_id(&message);
    out.status = ddp_message_status(&message);
}

// The record at distance apart, index records into the array of count records of declaredSize
// bytes at arrayOffset, validated with the stride rule: 3 for an index not below the count, the
// view's failure, 4 when the record (size bytes) does not lie wholly inside the view.
int ddpArrayRecord(const DdpMessageReader* message, size_t arrayOffset, size_t count,
                   uint16_t declaredSize, size_t index, size_t distance, size_t size,
                   const uint8_t** record);
