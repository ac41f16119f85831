/*
 * Answers control requests as the SPI board driver would. serve() applies and logs the three
 * settings itself and hands transfer requests to transfer(), which exchanges bytes with the codec.
 * The mode and word settings last from one request to the next and, together with the codec's own
 * readiness, decide whether a record reaches it.
 */
#include "spibus.h"

#include <cerrno>
#include <cstring>

#include "buslog.h"

namespace ampboard {

SpiBus::SpiBus(std::string name, std::string path, BusLog& log, CodecChip& codec)
    : BusNodeModel(std::move(name), std::move(path)), log(log), codec(codec) {}

void SpiBus::clear() {
    mode = 0;
    word = 1;
}

int32_t SpiBus::serve(const BusFrame& request, const uint8_t* payload,
                      std::vector<uint8_t>& reply) {
    if (request.op != kBusControl)
        return -EINVAL;
    if (isSpiTransfer(request.request))
        return transfer(request, payload, reply);
    if (request.request != kSetMode && request.request != kSetWord && request.request != kResetLine)
        return -ENOTTY;
    // The size is encoded in the request code: 0x40016B01 carries 1 byte and 0x40046B04 carries 4.
    if (request.size != _IOC_SIZE(request.request))
        return -EINVAL;
    // Starts at zero because a one-byte setting fills only part of it.
    uint32_t value = 0;
    memcpy(&value, payload, request.size);
    if (request.request == kSetMode)
        mode = value;
    else if (request.request == kSetWord)
        word = value;
    else
        codec.setResetLine(value != 0);
    log.record(requestEvent(name(), request.request, value));
    return 0;
}

int32_t SpiBus::transfer(const BusFrame& request, const uint8_t* payload,
                         std::vector<uint8_t>& reply) {
    // The record count arrives in value and has to agree with the size encoded in the request
    // code.
    if (request.value != static_cast<int32_t>(_IOC_SIZE(request.request) / kSpiRecordSize))
        return -EINVAL;
    struct Record {
        BusSpiRecord header;
        const uint8_t* sent;
    };
    // Every record is parsed before the first is carried out, so a malformed request returns with
    // the codec, the log and the reply untouched.
    std::vector<Record> records;
    PayloadReader reader(payload, request.size);
    size_t toReceive = 0;
    for (int32_t i = 0; i < request.value; ++i) {
        Record record{};
        if (!reader.take(record.header) || !reader.take(record.header.length, record.sent))
            return -EINVAL;
        if (record.header.receive)
            toReceive += record.header.length;
        records.push_back(record);
    }
    if (!reader.finished() || toReceive > kBusFrameMaxPayload)
        return -EINVAL;
    int32_t total = 0;
    for (const Record& record : records) {
        const std::vector<uint8_t> sent(record.sent, record.sent + record.header.length);
        const bool reached = codecSelected() && codec.answers();
        const std::vector<uint8_t> received =
            reached ? codec.transfer(sent) : std::vector<uint8_t>(sent.size(), 0);
        BusEvent event;
        event.bus = name();
        event.op = "xfer";
        event.chip = reached ? codec.name() : "";
        event.length = sent.size();
        event.data = ByteHead(sent.data(), sent.size());
        event.received = ByteHead(received.data(), received.size());
        log.record(std::move(event));
        // Received bytes are logged either way, but join the reply only if the record asked for
        // them.
        if (record.header.receive)
            reply.insert(reply.end(), received.begin(), received.end());
        // The result counts the bytes sent by all records, including those that reached no chip.
        total += static_cast<int32_t>(sent.size());
    }
    return total;
}

}  // namespace ampboard
