/*
 * Turns the module's DDP messages into printed text and into the few values that the reply state
 * keeps. dante_host_reply_handler picks a handler by opcode; the handler has the matching reader
 * decode the message at the given offset, returns the reader's error before printing anything if
 * that fails, and otherwise prints the fields and returns DDP_OK. Messages with arrays are read in
 * two stages: a summary with counts first, then each record by index through the same message
 * reader. The reply state is written in two places, by the network handler for the MAC address and
 * by the receive channel handler for channels 1 and 2.
 */
#include "dante/link/dante_reply.h"

#include <algorithm>
#include <string>

#include "dante/link/dante_id.h"
#include "dante/link/ddp_device.h"
#include "dante/link/ddp_names.h"
#include "dante/link/ddp_network.h"
#include "dante/link/ddp_routing.h"
#include "dante/link/link_print.h"
#include "dante/link/link_result.h"

namespace {

// Versions pack major (bits 31-24), minor (23-16) and patch (15-0).
void printVersion(const char* what, uint32_t version) {
    // For example 0x01020003 prints as 1.2.3; the patch part has 16 bits, so it can run to 65535.
    link_printf("%s: %d.%d.%d\n", what, static_cast<int>(version >> 24),
                static_cast<int>((version >> 16) & 0xFF), static_cast<int>(version & 0xFFFF));
}

// A null text prints nothing at all, not even the label, so a string that the reader left null
// leaves no line behind. The format must hold exactly one %s and no newline, which is added here.
void printText(const char* format, const char* text) {
    if (text) {
        link_printf(format, text);
        link_printf("\n");
    }
}

// The hex flag is set so that an identifier made of letters prints as digits too, instead of
// switching form with its content.
void printId(const char* format, const uint8_t* id) {
    char text[kDanteIdTextSize];
    link_printf(format, dante_id_to_text(id, text, sizeof text, true));
    link_printf("\n");
}

// The format needs four integer conversions, one for each byte in the order stored; address must
// point to at least 4 bytes.
void printAddress(const char* format, const uint8_t* address) {
    link_printf(format, address[0], address[1], address[2], address[3]);
    link_printf("\n");
}

bool allZero(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

// The index counts from 0 for the reader and is printed from 1. The interface record holds only
// the number of its addresses, so they are fetched from the message, which must be the one the
// record was read from, with the same index.
void printInterface(const DdpMessageReader& message, size_t index,
                    const DdpNetworkInterface& interface) {
    link_printf("Interface[%d]: \n", static_cast<int>(index + 1));
    link_printf("  Flags: 0x%04X\n", interface.flags);
    link_printf("  Mode: 0x%d\n", interface.mode);
    link_printf("  Link speed: %d\n", static_cast<int>(interface.linkSpeed));
    const uint8_t* mac = interface.mac;
    link_printf("  MAC address: %02X:%02X:%02X:%02X:%02X:%02X\n", mac[0], mac[1], mac[2], mac[3],
                mac[4], mac[5]);
    link_printf("  Num addresses: %d\n", interface.addressCount);
    for (size_t j = 0; j < interface.addressCount; ++j) {
        DdpNetworkAddress address;
        // Later addresses lie further out of the same array: none of them reads either.
        if (ddp_network_interface_address(&message, index, j, &address) != DDP_OK)
            break;
        link_printf("  Address[%d]: \n", static_cast<int>(j + 1));
        link_printf("    Family: %d\n", address.family);
        printAddress("    IP address: %d.%d.%d.%d", address.address);
        printAddress("    Net mask: %d.%d.%d.%d", address.netmask);
        printAddress("    Gateway: %d.%d.%d.%d", address.gateway);
    }
}

}  // namespace

// The state parameter is unused and unnamed, but stays in the signature because all handlers are
// returned as one DanteReplyHandler type.
int dante_host_handle_device_general(const DdpPacketReader* packet, size_t offset,
                                     DanteReplyState&) {
    DdpDeviceGeneral general;
    const int result = ddp_device_general_read(packet, offset, &general);
    if (result != DDP_OK)
        return result;
    printId("Model ID: 0x%s", general.modelId);
    printText("Model ID string: %s", general.modelIdText);
    printVersion("Software version", general.softwareVersion);
    link_printf("Software build: %d\n", static_cast<int>(general.softwareBuild));
    printVersion("Firmware version", general.firmwareVersion);
    link_printf("Firmware build: %d\n", static_cast<int>(general.firmwareBuild));
    link_printf("Bootloader version: %d\n", static_cast<int>(general.bootloaderVersion));
    link_printf("Bootloader build: %d\n", static_cast<int>(general.bootloaderBuild));
    link_printf("API version: %d\n", static_cast<int>(general.apiVersion));
    link_printf("Capability flags: 0x%08X\n", general.capabilityFlags);
    link_printf("Status flags: 0x%08X\n", general.statusFlags);
    return DDP_OK;
}

// Close to the general handler, but with the manufacturer's fields and a model version; the texts
// that are null are left out while the numbers are printed even when 0.
int dante_host_handle_device_manf(const DdpPacketReader* packet, size_t offset, DanteReplyState&) {
    DdpDeviceManf manf;
    const int result = ddp_device_manf_read(packet, offset, &manf);
    if (result != DDP_OK)
        return result;
    printId("Manufacturer ID: 0x%s", manf.manufacturerId);
    printText("Manufacturer ID string: %s", manf.manufacturerName);
    printId("Model ID: 0x%s", manf.modelId);
    printText("Model ID string: %s", manf.modelIdText);
    printVersion("Software version", manf.softwareVersion);
    link_printf("Software build: %d\n", static_cast<int>(manf.softwareBuild));
    printVersion("Firmware version", manf.firmwareVersion);
    link_printf("Firmware build: %d\n", static_cast<int>(manf.firmwareBuild));
    link_printf("Capability flags: 0x%08X\n", manf.capabilityFlags);
    link_printf("Model version: %d\n", static_cast<int>(manf.modelVersion));
    printText("Model version string: %s", manf.modelVersionText);
    return DDP_OK;
}

int dante_host_handle_device_identity(const DdpPacketReader* packet, size_t offset,
                                      DanteReplyState&) {
    DdpDeviceIdentity identity;
    const int result = ddp_device_identity_response_read(packet, offset, &identity);
    if (result != DDP_OK)
        return result;
    link_printf("Identity status flags: 0x%04X\n", identity.statusFlags);
    link_printf("Process ID: %d\n", identity.processId);
    char id[kDanteIdTextSize];
    // Unlike the model and manufacturer identifiers, this one is written with all 8 bytes, zeros
    // included, which takes 17 of the 18 characters of the buffer.
    link_printf("Dante device ID: 0x%s\n", dante_id64_to_hex(identity.deviceId, id, sizeof id));
    printText("Default name: %s", identity.defaultName);
    printText("Friendly name: %s", identity.friendlyName);
    printText("Dante domain: %s", identity.domain);
    printText("Advertised name: %s", identity.advertisedName);
    return DDP_OK;
}

int dante_host_handle_device_identify(const DdpPacketReader* packet, size_t offset,
                                      DanteReplyState&) {
    // No output structure is passed because only the outcome matters here: the message is reported
    // if it reads well, and the reader's result is handed on either way.
    const int result = ddp_device_identify_read(packet, offset, nullptr);
    if (result == DDP_OK)
        link_printf("Identify message received!\n");
    return result;
}

// Works in the order DNS servers, interfaces, domains, and the order matters on errors: a DNS
// record that fails to read ends the handler with its error, so no interface is printed and no MAC
// address kept. A failing interface or domain record only ends its own loop, and the result is
// still DDP_OK.
int dante_host_handle_network_basic(const DdpPacketReader* packet, size_t offset,
                                    DanteReplyState& state) {
    DdpMessageReader message;
    DdpNetworkBasicSummary summary;
    // Fills message, which the lookups below index into, and summary, whose counts bound the
    // loops.
    int result =
        ddp_network_basic_response_read(packet, offset, &message, nullptr, nullptr, &summary);
    if (result != DDP_OK)
        return result;
    link_printf("Number of interfaces: %d\n", summary.interfaceCount);
    link_printf("Number of DNS servers: %d\n", summary.dnsServerCount);
    for (size_t i = 0; i < summary.dnsServerCount; ++i) {
        uint16_t family = 0;
        uint8_t address[4];
        result = ddp_network_dns_server(&message, i, &family, address);
        if (result != DDP_OK)
            return result;
        link_printf("DNS[%d]: Family: %d\n", static_cast<int>(i + 1), family);
        link_printf("DNS[%d]: IP address: %d.%d.%d.%d\n", static_cast<int>(i + 1), address[0],
                    address[1], address[2], address[3]);
    }
    // An interface without an address may report none; the first that has one is the module's.
    bool macKept = false;
    for (size_t i = 0; i < summary.interfaceCount; ++i) {
        DdpNetworkInterface interface;
        // Later records lie further out of the same array: none of them reads either.
        if (ddp_network_interface(&message, i, &interface) != DDP_OK)
            break;
        printInterface(message, i, interface);
        // With an all-zero MAC address on interface 1 and real ones on 2 and 3, all three are
        // printed but only that of interface 2 is stored. If every one is zero, the state is not
        // touched and keeps what it had.
        if (!macKept && !allZero(interface.mac, sizeof interface.mac)) {
            DanteReplyState::Mac mac;
            std::copy(interface.mac, interface.mac + mac.size(), mac.begin());
            state.setMacAddress(mac);
            macKept = true;
        }
    }
    for (size_t i = 0; i < summary.domainCount; ++i) {
        const char* name = nullptr;
        if (ddp_network_domain(&message, i, &name) != DDP_OK)
            break;
        // A null name is skipped without closing the gap, so the printed number remains the
        // position in the message: if the first of two is null, the other still prints as
        // Domain[2].
        if (name)
            link_printf("Domain[%d]: %s\n", static_cast<int>(i + 1), name);
    }
    return DDP_OK;
}

int dante_host_handle_network_config(const DdpPacketReader* packet, size_t offset,
                                     DanteReplyState&) {
    DdpNetworkConfig config;
    const int result = ddp_network_config_read(packet, offset, &config);
    if (result != DDP_OK)
        return result;
    link_printf("Change flags: 0x%02X\n", config.changeFlags);
    link_printf("Current mode: %d\n", config.currentMode);
    link_printf("Reboot mode: %d\n", config.rebootMode);
    // Pairs each label with an address inside config, which the pointers refer to without copying,
    // so the table must not outlive it.
    const struct {
        const char* format;
        const uint8_t* address;
    } addresses[] = {
        {"Reboot IP address: %d.%d.%d.%d", config.addresses.address},
        {"Reboot subnet mask: %d.%d.%d.%d", config.addresses.netmask},
        {"Reboot gateway: %d.%d.%d.%d", config.addresses.gateway},
        {"Reboot static DNS server: %d.%d.%d.%d", config.dns.address},
    };
    for (const auto& line : addresses) {
        // Four zero bytes count as not set and print no line, so a message without static settings
        // shows just the flags and modes.
        if (!allZero(line.address, 4))
            printAddress(line.format, line.address);
    }
    printText("Reboot static domain: %s", config.domain);
    return DDP_OK;
}

// Prints one line per channel, built from several calls and ended by the newline at the bottom of
// the loop. A record that fails to read returns its error at once, but the channels before it have
// been printed and, for 1 and 2, already stored.
int dante_host_handle_rx_chan_config_state(const DdpPacketReader* packet, size_t offset,
                                           DanteReplyState& state) {
    DdpMessageReader message;
    uint16_t count = 0;
    int result =
        ddp_routing_rx_chan_config_state_read(packet, offset, &message, nullptr, nullptr, &count);
    if (result != DDP_OK)
        return result;
    for (size_t i = 0; i < count; ++i) {
        DdpRxChannel channel;
        result = ddp_rx_channel_record(&message, i, &channel);
        if (result != DDP_OK)
            return result;
        link_printf("Channel Id %d: Flags 0x%04x ", channel.channelId, channel.flags);
        link_printf("rate=%d enc=%d pcm_map=0x%04x  ", static_cast<int>(channel.format.sampleRate),
                    channel.format.encoding, channel.format.pcmMap);
        // With a null name the chosen format has no conversion, so the null argument is passed but
        // never formatted; the label works the same way.
        link_printf(channel.name ? " Name=%s" : " Name=''", channel.name);
        link_printf(channel.label ? " Label=%s" : " Label=''", channel.label);
        link_printf(" in Flow Id %d slot id %d status=0x%04x ", channel.flowId, channel.slotId,
                    channel.status);
        if (channel.subscribedChannel)
            link_printf("sub=%s", channel.subscribedChannel);
        else
            link_printf("sub='' ");
        if (channel.subscribedDevice)
            link_printf("@%s ", channel.subscribedDevice);
        if (channel.channelId == 1 || channel.channelId == 2) {
            link_printf(" (sub channel is always empty for channels 1 and 2)");
            // Joins the parts that are present: channel "Left" at device "Mixer" gives
            // "Left@Mixer", a device alone gives "@Mixer". With neither, the empty text is still
            // stored, so that an ended subscription replaces the earlier status.
            std::string text = channel.subscribedChannel ? channel.subscribedChannel : "";
            if (channel.subscribedDevice)
                text = text + "@" + channel.subscribedDevice;
            state.setConnectStatus(channel.channelId, text);
        }
        // Needs both indexes, i for the channel record and e for the encoding within it. This runs
        // after the status is stored, so a failure here does not undo it.
        if (channel.format.customEncodingCount > 0) {
            link_printf("Custom Encs= ");
            for (size_t e = 0; e < channel.format.customEncodingCount; ++e) {
                uint16_t encoding = 0;
                result = ddp_rx_channel_custom_encoding(&message, i, e, &encoding);
                if (result != DDP_OK) {
                    // Ends the unfinished line before leaving, so that whatever is printed next
                    // starts on its own line.
                    link_printf("\n");
                    return result;
                }
                link_printf("%u ", encoding);
            }
        }
        link_printf("\n");
    }
    return DDP_OK;
}

// The caller must test for null before calling, since an opcode without a handler here yields
// nullptr. A new message type needs a function with the shared signature and a case in this
// switch.
DanteReplyHandler dante_host_reply_handler(uint16_t opcode) {
    switch (opcode) {
        case DDP_OP_DEVICE_GENERAL:
            return dante_host_handle_device_general;
        case DDP_OP_DEVICE_MANF:
            return dante_host_handle_device_manf;
        case DDP_OP_DEVICE_IDENTITY:
            return dante_host_handle_device_identity;
        case DDP_OP_DEVICE_IDENTIFY:
            return dante_host_handle_device_identify;
        case DDP_OP_NETWORK_BASIC:
            return dante_host_handle_network_basic;
        case DDP_OP_NETWORK_CONFIG:
            return dante_host_handle_network_config;
        case DDP_OP_ROUTING_RX_CHAN_CONFIG_STATE:
            return dante_host_handle_rx_chan_config_state;
        default:
            return nullptr;
    }
}
