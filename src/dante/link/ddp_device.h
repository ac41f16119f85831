#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/link/ddp_packet.h"

// The device family (0x1000 to 0x1011): identity, versions and manufacturer of the module, its
// friendly name, identification and the device controls. Builders take the packet writer and
// the request id first and fail with 3 for a missing writer or an argument outside its set and
// with 6 when something does not fit. Readers take the packet reader and the message offset and
// fill an optional output (null only validates): 3 for a missing reader or an offset past the
// packet, 4 for another opcode or a message shorter than the fields they read. Strings are
// handed out as pointers into the message (null when absent or not terminated inside it), as
// are the 8-byte identifiers.

inline constexpr size_t kDdpIdSize = 8;

int ddp_device_general_request(DdpPacketWriter* writer, uint16_t requestId);

// The manufacturer's set request. Null texts and zero values are not sent; texts are under
// 32 characters.
struct DdpDeviceManfInfo {
    const char* manufacturerName = nullptr;
    const char* modelName = nullptr;
    uint32_t values[6] = {};
    const char* versionText = nullptr;
};
int ddp_device_manf_request(DdpPacketWriter* writer, uint16_t requestId,
                            const DdpDeviceManfInfo* info);

// The arguments both forms of the upgrade request share; the identifiers are optional 8-byte
// values.
struct DdpUpgradeArgs {
    uint16_t first = 0;
    uint32_t second = 0;
    uint32_t third = 0;
    const uint8_t* firstId = nullptr;
    const uint8_t* secondId = nullptr;
};
// An upgrade from a named source. The last four bytes go out as given.
struct DdpUpgradeNamedSource {
    const char* name = nullptr;
    uint32_t value = 0;
    uint16_t values16[2] = {};
    uint8_t opaque[4] = {};
};
// An upgrade over a bus: type 3 is a clocked bus (rate one of the clocked-bus rates, four
// parameters of 1 or 2), types 1 and 2 asynchronous serial (rate a baud rate, parameters 1 to 3
// and 1 or 2); the length must not be 0.
struct DdpUpgradeBusInterface {
    uint16_t type = 0;
    uint32_t rate = 0;
    uint32_t length = 0;
    uint8_t clockedParams[4] = {};
    uint8_t serialParams[2] = {};
};
int ddp_device_upgrade_named_request(DdpPacketWriter* writer, uint16_t requestId,
                                     const DdpUpgradeArgs& args,
                                     const DdpUpgradeNamedSource* source);
int ddp_device_upgrade_bus_request(DdpPacketWriter* writer, uint16_t requestId,
                                   const DdpUpgradeArgs& args, const DdpUpgradeBusInterface* bus);

int ddp_erase_config_request(DdpPacketWriter* writer, uint16_t requestId, uint16_t first,
                             uint16_t second);
int ddp_device_reboot_request(DdpPacketWriter* writer, uint16_t requestId, uint16_t first,
                              uint16_t second);
// The friendly name, or null to send none.
int ddp_device_identity_request(DdpPacketWriter* writer, uint16_t requestId,
                                const char* friendlyName);
int ddp_device_gpio_request(DdpPacketWriter* writer, uint16_t requestId, uint32_t mask,
                            uint32_t values);
// Mode 1 to 4, or 0 for none.
int ddp_device_switch_led_request(DdpPacketWriter* writer, uint16_t requestId, unsigned mode);
int ddp_device_aes67_request(DdpPacketWriter* writer, uint16_t requestId, uint16_t flags,
                             uint8_t value);
int ddp_device_lock_query(DdpPacketWriter* writer, uint16_t requestId);
int ddp_device_vlan_config_request(DdpPacketWriter* writer, uint16_t requestId, uint16_t flags,
                                   uint8_t value);
int ddp_device_dante_domain_query(DdpPacketWriter* writer, uint16_t requestId);
int ddp_device_switch_status_query(DdpPacketWriter* writer, uint16_t requestId);

struct DdpDeviceGeneral {
    uint16_t requestId = 0;
    uint16_t status = 0;
    const uint8_t* modelId = nullptr;
    const char* modelIdText = nullptr;
    uint32_t softwareVersion = 0;
    uint32_t softwareBuild = 0;
    uint32_t firmwareVersion = 0;
    uint32_t firmwareBuild = 0;
    uint32_t bootloaderVersion = 0;
    uint32_t bootloaderBuild = 0;
    uint32_t apiVersion = 0;
    uint32_t capabilityFlags = 0;
    uint32_t statusFlags = 0;
};
int ddp_device_general_read(const DdpPacketReader* packet, size_t offset, DdpDeviceGeneral* out);

struct DdpDeviceManf {
    uint16_t requestId = 0;
    uint16_t status = 0;
    const uint8_t* manufacturerId = nullptr;
    const char* manufacturerName = nullptr;
    const char* modelIdText = nullptr;
    const uint8_t* modelId = nullptr;
    uint32_t softwareVersion = 0;
    uint32_t softwareBuild = 0;
    uint32_t firmwareVersion = 0;
    uint32_t firmwareBuild = 0;
    uint32_t capabilityFlags = 0;
    uint32_t modelVersion = 0;
    const char* modelVersionText = nullptr;
};
int ddp_device_manf_read(const DdpPacketReader* packet, size_t offset, DdpDeviceManf* out);

struct DdpDeviceUpgrade {
    uint16_t requestId = 0;
    uint16_t status = 0;
    uint16_t values16[2] = {};
    uint32_t values32[3] = {};
    const uint8_t* ids[2] = {};
};
int ddp_device_upgrade_read(const DdpPacketReader* packet, size_t offset, DdpDeviceUpgrade* out);

// The answer to ERASE_CONFIG and DEVICE_REBOOT: two 16-bit values.
struct DdpDeviceArgs {
    uint16_t requestId = 0;
    uint16_t status = 0;
    uint16_t values[2] = {};
};
int ddp_erase_config_read(const DdpPacketReader* packet, size_t offset, DdpDeviceArgs* out);
int ddp_device_reboot_read(const DdpPacketReader* packet, size_t offset, DdpDeviceArgs* out);

struct DdpDeviceIdentity {
    uint16_t requestId = 0;
    uint16_t status = 0;
    uint16_t statusFlags = 0;
    uint16_t processId = 0;
    const uint8_t* deviceId = nullptr;
    const char* defaultName = nullptr;
    const char* friendlyName = nullptr;
    const char* domain = nullptr;
    const char* advertisedName = nullptr;
};
int ddp_device_identity_response_read(const DdpPacketReader* packet, size_t offset,
                                      DdpDeviceIdentity* out);

// The request id and status of a message that carries nothing else.
struct DdpMessageIds {
    uint16_t requestId = 0;
    uint16_t status = 0;
};
int ddp_device_identify_read(const DdpPacketReader* packet, size_t offset, DdpMessageIds* out);

struct DdpDeviceGpio {
    uint16_t requestId = 0;
    uint16_t status = 0;
    uint32_t values[5] = {};
};
int ddp_device_gpio_read(const DdpPacketReader* packet, size_t offset, DdpDeviceGpio* out);

// The answers whose fields are bytes: the switch LED mode (one), AES67 (three), the lock state
// (one).
struct DdpDeviceBytes {
    uint16_t requestId = 0;
    uint16_t status = 0;
    uint8_t bytes[3] = {};
};
int ddp_device_switch_led_read(const DdpPacketReader* packet, size_t offset, DdpDeviceBytes* out);
int ddp_device_aes67_read(const DdpPacketReader* packet, size_t offset, DdpDeviceBytes* out);
int ddp_device_lock_read(const DdpPacketReader* packet, size_t offset, DdpDeviceBytes* out);

struct DdpDeviceVlanConfig {
    uint16_t requestId = 0;
    uint16_t status = 0;
    // Byte 1 counts the names.
    uint8_t bytes[4] = {};
    uint16_t value = 0;
    uint16_t entrySize = 0;
    uint16_t entriesOffset = 0;
    uint16_t namesOffset = 0;
};
// Opens the message into the caller's message reader for the entry and name readers.
int ddp_device_vlan_config_read(const DdpPacketReader* packet, size_t offset,
                                DdpMessageReader* message, DdpDeviceVlanConfig* out);
// Entry index of count entries (the caller knows the count): four 32-bit values.
int ddp_device_vlan_entry(const DdpMessageReader* message, size_t count, size_t index,
                          uint32_t values[4]);
int ddp_device_vlan_name(const DdpMessageReader* message, size_t index, const char** name);

struct DdpDeviceDanteDomain {
    uint16_t requestId = 0;
    uint16_t status = 0;
    uint32_t validBits = 0;
    uint16_t supportBits = 0;
    uint16_t stateBits = 0;
    // Per feature: 1 unsupported, 2 supported, 3 supported and on.
    uint8_t features[2] = {};
    // Each 0 unless its valid bit is set.
    uint8_t bytes[2] = {};
};
int ddp_device_dante_domain_read(const DdpPacketReader* packet, size_t offset,
                                 DdpDeviceDanteDomain* out);

struct DdpDeviceSwitchStatus {
    uint16_t requestId = 0;
    uint16_t status = 0;
    uint16_t value = 0;
    uint8_t portCount = 0;
    uint8_t portRecordSize = 0;
    uint16_t portsOffset = 0;
};
int ddp_device_switch_status_read(const DdpPacketReader* packet, size_t offset,
                                  DdpMessageReader* message, DdpDeviceSwitchStatus* out);
// A copy of port record index, its numbers in host order; the message is left as received.
struct DdpSwitchPort {
    uint16_t values16[2] = {};
    uint8_t raw[4] = {};
    uint32_t value32 = 0;
};
int ddp_device_switch_port(const DdpMessageReader* message, size_t index, DdpSwitchPort* out);
