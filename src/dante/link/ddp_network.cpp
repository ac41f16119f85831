/*
 * Builds and parses the two network messages on top of the generic packet code. For NETWORK_BASIC
 * the caller first opens the response into a message reader, then passes that reader to the item
 * functions, which find interfaces, addresses, DNS servers and domains through count and offset
 * fields inside the message. NETWORK_CONFIG is handled in one call each way, with a bit mask
 * saying which fields carry a value. The host-order variants convert and then delegate to the
 * network-order ones, so the layout is written down once.
 */
#include "dante/link/ddp_network.h"

#include <cstring>

#include "dante/link/bigendian.h"
#include "dante/link/ddp_family.h"
#include "dante/link/ddp_names.h"
#include "dante/link/link_result.h"

namespace {

// Shortest message that holds the fixed fields: the last one read is the domain array's offset at
// bytes 30 and 31.
constexpr size_t kBasicMinimum = 32;
// The last fixed field read is the domain's offset at bytes 36 and 37, so 40 covers it with the
// length kept a multiple of 4.
constexpr size_t kNetworkConfigMinimum = 40;
// Smallest record the readers below can use: an interface's last field, the offset of its address
// array, sits at bytes 18 and 19.
constexpr size_t kInterfaceRecord = 20;
constexpr size_t kAddressRecord = 16;
constexpr size_t kDnsRecord = 8;
// The family reported with a NETWORK_CONFIG DNS server.
constexpr uint16_t kIpv4Family = 2;

// Run again by each item lookup, because the reader comes from the caller and may hold a different
// message; the fixed offsets mean nothing under another opcode.
int checkBasic(const DdpMessageReader* message) {
    return ddpCheckMessage(message, DDP_OP_NETWORK_BASIC, kBasicMinimum);
}

// The interface array is described by three fixed fields: count at 16, entry size at 18, offset at
// 20. The entry size comes from the message, so the records may be spaced wider than the 20 bytes
// read here.
int interfaceRecord(const DdpMessageReader* message, size_t index, const uint8_t** record) {
    const int result = checkBasic(message);
    if (result != DDP_OK)
        return result;
    return ddpArrayRecord(message, ddp_message_u16(message, 20), ddp_message_u16(message, 16),
                          ddp_message_u16(message, 18), index, kInterfaceRecord, kInterfaceRecord,
                          record);
}

// Two-step lookup: the interface record itself describes its address array, with the count at byte
// 14, the entry size at 16 and the offset at 18. The interface index is therefore checked before
// the address index.
int addressRecord(const DdpMessageReader* message, size_t interfaceIndex, size_t addressIndex,
                  const uint8_t** record) {
    const uint8_t* owner = nullptr;
    const int result = interfaceRecord(message, interfaceIndex, &owner);
    if (result != DDP_OK)
        return result;
    return ddpArrayRecord(message, loadBe16(owner + 18), loadBe16(owner + 14), loadBe16(owner + 16),
                          addressIndex, kAddressRecord, kAddressRecord, record);
}

// Same scheme as the interface array, with count, entry size and offset at 22, 24 and 26.
int dnsRecord(const DdpMessageReader* message, size_t index, const uint8_t** record) {
    const int result = checkBasic(message);
    if (result != DDP_OK)
        return result;
    return ddpArrayRecord(message, ddp_message_u16(message, 26), ddp_message_u16(message, 22),
                          ddp_message_u16(message, 24), index, kDnsRecord, kDnsRecord, record);
}

bool isZero(const uint8_t (&address)[4]) {
    return (address[0] | address[1] | address[2] | address[3]) == 0;
}

// Most significant byte first: 0x01020304 becomes 1, 2, 3, 4.
void toBytes(uint32_t hostOrder, uint8_t (&address)[4]) {
    storeBe32(address, hostOrder);
}

}  // namespace

int ddp_network_basic_request(DdpPacketWriter* writer, uint16_t requestId) {
    return ddpQuery(writer, DDP_OP_NETWORK_BASIC, requestId);
}

// The outputs other than the message are optional and stay untouched on failure. The status is
// handed over without being judged, so DDP_OK means only that the message was well formed; the
// caller has to look at the status itself.
int ddp_network_basic_response_read(const DdpPacketReader* packet, size_t offset,
                                    DdpMessageReader* message, uint16_t* requestId,
                                    uint16_t* status, DdpNetworkBasicSummary* summary) {
    if (!message)
        return DDP_ERR_ARGUMENT;
    const int result =
        ddp_read_message_of(packet, offset, DDP_OP_NETWORK_BASIC, kBasicMinimum, message);
    if (result != DDP_OK)
        return result;
    if (requestId)
        *requestId = ddp_message_request_id(message);
    if (status)
        *status = ddp_message_status(message);
    // These are the counts the sender declared. Whether the arrays really fit in the message is
    // checked only when an item is fetched.
    if (summary) {
        summary->value = ddp_message_u32(message, 12);
        summary->interfaceCount = ddp_message_u16(message, 16);
        summary->dnsServerCount = ddp_message_u16(message, 22);
        summary->domainCount = ddp_message_u16(message, 28);
    }
    return DDP_OK;
}

// With out null this still validates the index, so it can serve as a test that the interface
// exists.
int ddp_network_interface(const DdpMessageReader* message, size_t index, DdpNetworkInterface* out) {
    const uint8_t* record = nullptr;
    const int result = interfaceRecord(message, index, &record);
    if (result != DDP_OK || !out)
        return result;
    out->flags = loadBe16(record);
    out->mode = loadBe16(record + 2);
    out->linkSpeed = loadBe32(record + 4);
    // The MAC address fills bytes 8 to 13, which puts the address count at 14.
    memcpy(out->mac, record + 8, sizeof out->mac);
    out->addressCount = loadBe16(record + 14);
    return DDP_OK;
}

// As with the interface reader, a null out leaves just the check of both indexes. The family takes
// the first two bytes, and the three addresses start at byte 4.
int ddp_network_interface_address(const DdpMessageReader* message, size_t interfaceIndex,
                                  size_t addressIndex, DdpNetworkAddress* out) {
    const uint8_t* record = nullptr;
    const int result = addressRecord(message, interfaceIndex, addressIndex, &record);
    if (result != DDP_OK || !out)
        return result;
    out->family = loadBe16(record);
    memcpy(out->address, record + 4, 4);
    memcpy(out->netmask, record + 8, 4);
    memcpy(out->gateway, record + 12, 4);
    return DDP_OK;
}

int ddp_network_interface_address_host(const DdpMessageReader* message, size_t interfaceIndex,
                                       size_t addressIndex, DdpNetworkAddressHost* out) {
    // Passing null on when out is null keeps the index check while skipping the copy.
    DdpNetworkAddress address;
    const int result = ddp_network_interface_address(message, interfaceIndex, addressIndex,
                                                     out ? &address : nullptr);
    if (result == DDP_OK && out)
        *out = {address.family, loadBe32(address.address), loadBe32(address.netmask),
                loadBe32(address.gateway)};
    return result;
}

int ddp_network_dns_server(const DdpMessageReader* message, size_t index, uint16_t* family,
                           uint8_t address[4]) {
    // This comes before any check, so DDP_OK with an output missing says nothing about the message
    // or the index.
    if (!family || !address)
        return DDP_OK;
    const uint8_t* record = nullptr;
    const int result = dnsRecord(message, index, &record);
    if (result != DDP_OK)
        return result;
    *family = loadBe16(record);
    memcpy(address, record + 4, 4);
    return DDP_OK;
}

int ddp_network_dns_server_host(const DdpMessageReader* message, size_t index, uint16_t* family,
                                uint32_t* address) {
    if (!family || !address)
        return DDP_OK;
    // On failure neither output is written: the inner call stores the family only after its own
    // lookup succeeded.
    uint8_t bytes[4];
    const int result = ddp_network_dns_server(message, index, family, bytes);
    if (result == DDP_OK)
        *address = loadBe32(bytes);
    return result;
}

int ddp_network_domain(const DdpMessageReader* message, size_t index, const char** name) {
    if (!name)
        return DDP_OK;
    int result = checkBasic(message);
    if (result != DDP_OK)
        return result;
    // A domain entry is just a two-byte offset of a string in the message. The message has no
    // entry-size field for this array, so 2 is passed as a constant.
    const uint8_t* entry = nullptr;
    result = ddpArrayRecord(message, ddp_message_u16(message, 30), ddp_message_u16(message, 28), 2,
                            index, 2, 2, &entry);
    // The name points into the packet buffer and is valid only as long as that buffer is kept
    // unchanged.
    if (result == DDP_OK)
        *name = ddp_heap_string_read(message, loadBe16(entry));
    return result;
}

// The first body word is a mask of the fields sent: 0x01 mode, 0x02 address, 0x04 netmask, 0x08
// gateway, 0x10 DNS, 0x20 domain. A mode with address, netmask and domain gives 0x01 + 0x02 + 0x04
// + 0x20 = 0x27. The byte argument has no bit.
int ddp_network_config_request(DdpPacketWriter* writer, uint16_t requestId, uint8_t byteArgument,
                               uint8_t mode, const DdpNetworkAddresses* addresses,
                               const DdpNetworkDnsServer* dns, const char* domain) {
    // Checked before the message is begun, so a refused DNS server leaves the packet as it was.
    if (dns && (isZero(dns->address) || dns->family == 0))
        return DDP_ERR_ARGUMENT;
    DdpMessageWriter message;
    const int result =
        ddp_request_begin_with_body(writer, &message, DDP_OP_NETWORK_CONFIG, requestId, 24);
    if (result != DDP_OK)
        return result;
    uint8_t* body = message.body;
    uint16_t valid = 0;
    if (mode != 0) {
        body[2] = mode;
        valid |= 0x01;
    }
    body[3] = byteArgument;
    if (addresses) {
        const uint8_t(*fields[])[4] = {&addresses->address, &addresses->netmask,
                                       &addresses->gateway};
        // Index i selects both the place and the bit: the netmask, i = 1, goes to body + 8 and
        // sets 0x04. A skipped address leaves zeros, since the body was cleared when reserved.
        for (size_t i = 0; i < 3; ++i) {
            if (!isZero(*fields[i])) {
                memcpy(body + 4 + 4 * i, *fields[i], 4);
                valid |= 0x02 << i;
            }
        }
    }
    if (dns) {
        // The record goes behind the body and its offset into body + 18. If this or the domain
        // finds no room, the begun message stays in the packet with its mask still 0, because the
        // mask is stored last.
        uint8_t* record = ddp_heap_alloc_zeroed(&message, body + 18, kDnsRecord);
        if (!record)
            return DDP_ERR_NO_SPACE;
        storeBe16(body + 16, kDnsRecord);
        memcpy(record, dns->address, 4);
        storeBe16(record + 4, dns->family);
        valid |= 0x10;
    }
    if (domain) {
        if (!ddp_heap_string(&message, body + 20, domain))
            return DDP_ERR_NO_SPACE;
        valid |= 0x20;
    }
    storeBe16(body, valid);
    return DDP_OK;
}

// Null pointers are passed on as null, because the two cases differ: an absent DNS server is left
// out, while one with a zero address is refused.
int ddp_network_config_request_host(DdpPacketWriter* writer, uint16_t requestId,
                                    uint8_t byteArgument, uint8_t mode,
                                    const DdpNetworkAddressesHost* addresses,
                                    const DdpNetworkDnsServerHost* dns, const char* domain) {
    DdpNetworkAddresses wireAddresses;
    DdpNetworkDnsServer wireDns;
    if (addresses) {
        toBytes(addresses->address, wireAddresses.address);
        toBytes(addresses->netmask, wireAddresses.netmask);
        toBytes(addresses->gateway, wireAddresses.gateway);
    }
    if (dns) {
        toBytes(dns->address, wireDns.address);
        wireDns.family = dns->family;
    }
    return ddp_network_config_request(writer, requestId, byteArgument, mode,
                                      addresses ? &wireAddresses : nullptr,
                                      dns ? &wireDns : nullptr, domain);
}

int ddp_network_config_read(const DdpPacketReader* packet, size_t offset, DdpNetworkConfig* out) {
    DdpMessageReader message;
    const int result =
        ddp_read_message_of(packet, offset, DDP_OP_NETWORK_CONFIG, kNetworkConfigMinimum, &message);
    if (result != DDP_OK || !out)
        return result;
    ddpTakeIds(message, *out);
    // The mask is 32 bits wide here and its bits differ from the request's, because there are two
    // modes: 0x04 to 0x20 stand for address, netmask, gateway and DNS, 0x40 for the domain. A mask
    // of 0x2C fills address, netmask and DNS server and leaves the gateway alone.
    const uint32_t valid = ddp_message_u32(&message, 12);
    out->changeFlags = ddp_message_u8(&message, 16);
    out->byte19 = ddp_message_u8(&message, 19);
    if (valid & 0x01)
        out->currentMode = ddp_message_u8(&message, 17);
    if (valid & 0x02)
        out->rebootMode = ddp_message_u8(&message, 18);
    // The order matters: entry i belongs to bit 0x04 << i and to the four bytes at 20 + 4 * i, so
    // the DNS address is read from 32.
    uint8_t(*addresses[])[4] = {&out->addresses.address, &out->addresses.netmask,
                                &out->addresses.gateway, &out->dns.address};
    for (size_t i = 0; i < 4; ++i) {
        if (valid & (0x04u << i))
            memcpy(*addresses[i], ddp_message_bytes(&message, 20 + 4 * i, 4), 4);
    }
    // The family is filled in so that the result can be handed to ddp_network_config_request,
    // which refuses family 0.
    if (valid & 0x20)
        out->dns.family = kIpv4Family;
    // Set in both cases, so no pointer into an earlier packet survives in a reused structure.
    out->domain = valid & 0x40 ? ddp_message_string(&message, 36) : nullptr;
    return DDP_OK;
}

int ddp_network_config_read_host(const DdpPacketReader* packet, size_t offset,
                                 DdpNetworkConfigHost* out) {
    // A fresh structure for each call is what makes absent fields 0 here. The assignment below is
    // positional, so its order must follow the members of DdpNetworkConfigHost.
    DdpNetworkConfig config;
    const int result = ddp_network_config_read(packet, offset, out ? &config : nullptr);
    if (result != DDP_OK || !out)
        return result;
    *out = {config.requestId,
            config.byte19,
            config.status,
            config.changeFlags,
            config.currentMode,
            config.rebootMode,
            {loadBe32(config.addresses.address), loadBe32(config.addresses.netmask),
             loadBe32(config.addresses.gateway)},
            {loadBe32(config.dns.address), config.dns.family},
            config.domain};
    return DDP_OK;
}
