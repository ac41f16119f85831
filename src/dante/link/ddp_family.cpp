/*
 * Starts requests that carry no body and checks messages and array records that a family reader
 * opened earlier, turning failures into the link result codes.
 */
#include "dante/link/ddp_family.h"

#include "dante/link/link_result.h"

int ddpQuery(DdpPacketWriter* writer, uint16_t opcode, uint16_t requestId) {
    DdpMessageWriter message;
    return ddp_request_begin_with_body(writer, &message, opcode, requestId, 0);
}

int ddpCheckMessage(const DdpMessageReader* message, uint16_t opcode, size_t minLength) {
    // Tested before opcode and length, so a missing message counts as a caller error, not as
    // malformed data.
    if (!message || !message->message)
        return DDP_ERR_ARGUMENT;
    if (message->opcode != opcode || message->length < minLength)
        return DDP_ERR_MALFORMED;
    return DDP_OK;
}

int ddpArrayRecord(const DdpMessageReader* message, size_t arrayOffset, size_t count,
                   uint16_t declaredSize, size_t index, size_t distance, size_t size,
                   const uint8_t** record) {
    if (index >= count)
        return DDP_ERR_ARGUMENT;
    // The view steps by the stride derived from declaredSize, while size is just the span the
    // caller wants to read.
    DdpArrayView view;
    const int result =
        ddp_array_view(message, &view, arrayOffset, count, ddp_array_stride(declaredSize));
    if (result != DDP_OK)
        return result;
    *record = ddp_array_record(&view, index, distance, size);
    return *record ? DDP_OK : DDP_ERR_MALFORMED;
}
