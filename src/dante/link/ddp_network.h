#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/link/ddp_packet.h"

// The network family: NETWORK_BASIC (0x1100) reports the module's interfaces with their MAC
// and IPv4 addresses, its DNS servers and domains; NETWORK_CONFIG (0x1101) reports and sets the
// addressing the module applies at its next start. IPv4 addresses are four bytes in network
// order unless a host-order variant is named. Failures as in ddp_device.h; item readers also
// fail with 3 for an index not below its count and with 4 for an array outside the message.

int ddp_network_basic_request(DdpPacketWriter* writer, uint16_t requestId);

struct DdpNetworkBasicSummary {
    // Passed on as received.
    uint32_t value = 0;
    uint16_t interfaceCount = 0;
    uint16_t dnsServerCount = 0;
    uint16_t domainCount = 0;
};
// Opens the response into the caller's message reader, which the item readers then use.
int ddp_network_basic_response_read(const DdpPacketReader* packet, size_t offset,
                                    DdpMessageReader* message, uint16_t* requestId,
                                    uint16_t* status, DdpNetworkBasicSummary* summary);

struct DdpNetworkInterface {
    uint16_t flags = 0;
    uint16_t mode = 0;
    uint32_t linkSpeed = 0;
    uint8_t mac[6] = {};
    uint16_t addressCount = 0;
};
int ddp_network_interface(const DdpMessageReader* message, size_t index, DdpNetworkInterface* out);

struct DdpNetworkAddress {
    uint16_t family = 0;
    uint8_t address[4] = {};
    uint8_t netmask[4] = {};
    uint8_t gateway[4] = {};
};
struct DdpNetworkAddressHost {
    uint16_t family = 0;
    uint32_t address = 0;
    uint32_t netmask = 0;
    uint32_t gateway = 0;
};
int ddp_network_interface_address(const DdpMessageReader* message, size_t interfaceIndex,
                                  size_t addressIndex, DdpNetworkAddress* out);
int ddp_network_interface_address_host(const DdpMessageReader* message, size_t interfaceIndex,
                                       size_t addressIndex, DdpNetworkAddressHost* out);

// With either output missing it succeeds and writes nothing.
int ddp_network_dns_server(const DdpMessageReader* message, size_t index, uint16_t* family,
                           uint8_t address[4]);
int ddp_network_dns_server_host(const DdpMessageReader* message, size_t index, uint16_t* family,
                                uint32_t* address);
// Domain index; *name is null when its entry is 0 or the string is not valid. With name
// missing it succeeds and writes nothing.
int ddp_network_domain(const DdpMessageReader* message, size_t index, const char** name);

// The static addresses of NETWORK_CONFIG, network order.
struct DdpNetworkAddresses {
    uint8_t address[4] = {};
    uint8_t netmask[4] = {};
    uint8_t gateway[4] = {};
};
struct DdpNetworkDnsServer {
    uint8_t address[4] = {};
    uint16_t family = 0;
};
struct DdpNetworkAddressesHost {
    uint32_t address = 0;
    uint32_t netmask = 0;
    uint32_t gateway = 0;
};
struct DdpNetworkDnsServerHost {
    uint32_t address = 0;
    uint16_t family = 0;
};
// The mode is sent when non-zero, the byte argument always; zero addresses are not sent; a DNS
// server needs an address and a family (else 3).
int ddp_network_config_request(DdpPacketWriter* writer, uint16_t requestId, uint8_t byteArgument,
                               uint8_t mode, const DdpNetworkAddresses* addresses,
                               const DdpNetworkDnsServer* dns, const char* domain);
int ddp_network_config_request_host(DdpPacketWriter* writer, uint16_t requestId,
                                    uint8_t byteArgument, uint8_t mode,
                                    const DdpNetworkAddressesHost* addresses,
                                    const DdpNetworkDnsServerHost* dns, const char* domain);

struct DdpNetworkConfig {
    uint16_t requestId = 0;
    // Passed on as received.
    uint8_t byte19 = 0;
    uint16_t status = 0;
    uint8_t changeFlags = 0;
    uint8_t currentMode = 0;
    uint8_t rebootMode = 0;
    DdpNetworkAddresses addresses;
    DdpNetworkDnsServer dns;
    const char* domain = nullptr;
};
// Fields whose valid bit is clear keep what the caller put there, except the domain (null).
int ddp_network_config_read(const DdpPacketReader* packet, size_t offset, DdpNetworkConfig* out);

struct DdpNetworkConfigHost {
    uint16_t requestId = 0;
    uint8_t byte19 = 0;
    uint16_t status = 0;
    uint8_t changeFlags = 0;
    uint8_t currentMode = 0;
    uint8_t rebootMode = 0;
    DdpNetworkAddressesHost addresses;
    DdpNetworkDnsServerHost dns;
    const char* domain = nullptr;
};
// The same in host order; fields whose valid bit is clear read as 0.
int ddp_network_config_read_host(const DdpPacketReader* packet, size_t offset,
                                 DdpNetworkConfigHost* out);
