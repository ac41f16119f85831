// Bytes as a decoded UHIP packet's DDP payload, walked as the host walks it: every message is
// handed to the host's printout handler of its opcode, and to every reader of the message
// families with their item readers, iterators and the core's heap, array and list readers.
// Nothing may read outside the input; every pointer handed out must lie inside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dante/link/dante_reply.h"
#include "dante/link/ddp_audio.h"
#include "dante/link/ddp_clock.h"
#include "dante/link/ddp_device.h"
#include "dante/link/ddp_fields.h"
#include "dante/link/ddp_local.h"
#include "dante/link/ddp_network.h"
#include "dante/link/ddp_packet.h"
#include "dante/link/ddp_routing.h"
#include "dante/link/link_result.h"

namespace {

// Item indexes tried past what a message claims.
constexpr size_t kIndexes = 40;

// Both ends of the current input's copy, a half-open range. They are set at the start of each run,
// before any reader is called, since inside() measures every pointer against them.
const uint8_t* begin = nullptr;
const uint8_t* end = nullptr;

// A null pointer passes, as it stands for a field the message leaves out. With a 10-byte input, a
// pointer at offset 4 with n = 8 ends at 12 and aborts; at offset 2 it ends at 10 and passes.
void inside(const void* pointer, size_t n = 1) {
    const auto* p = static_cast<const uint8_t*>(pointer);
    if (p && (p < begin || p + n > end))
        abort();
}

// Checks the first byte before strlen starts from it, then the whole string with its terminator: a
// four-letter name needs five bytes inside the input.
void insideString(const char* text) {
    if (!text)
        return;
    inside(text);
    inside(text, strlen(text) + 1);
}

// Each reader is tried on each message whatever its opcode, so a reader also meets bodies of other
// families. Pointers are looked at only after DDP_OK, because the structs start out uninitialised.
void deviceReaders(const DdpPacketReader* packet, size_t offset) {
    DdpDeviceGeneral general;
    if (ddp_device_general_read(packet, offset, &general) == DDP_OK) {
        inside(general.modelId, 8);
        insideString(general.modelIdText);
    }
    DdpDeviceManf manf;
    if (ddp_device_manf_read(packet, offset, &manf) == DDP_OK) {
        insideString(manf.manufacturerName);
        insideString(manf.modelVersionText);
    }
    DdpDeviceIdentity identity;
    if (ddp_device_identity_response_read(packet, offset, &identity) == DDP_OK) {
        inside(identity.deviceId, 8);
        for (const char* text : {identity.defaultName, identity.friendlyName, identity.domain,
                                 identity.advertisedName})
            insideString(text);
    }
    DdpDeviceUpgrade upgrade;
    // From here down to the VLAN reader the results are dropped: these calls are made for the
    // reads they do on the input.
    ddp_device_upgrade_read(packet, offset, &upgrade);
    DdpDeviceArgs args;
    ddp_erase_config_read(packet, offset, &args);
    ddp_device_reboot_read(packet, offset, &args);
    ddp_device_identify_read(packet, offset, nullptr);
    DdpDeviceGpio gpio;
    ddp_device_gpio_read(packet, offset, &gpio);
    DdpDeviceBytes bytes;
    ddp_device_switch_led_read(packet, offset, &bytes);
    ddp_device_aes67_read(packet, offset, &bytes);
    ddp_device_lock_read(packet, offset, &bytes);
    DdpDeviceDanteDomain domain;
    ddp_device_dante_domain_read(packet, offset, &domain);
    DdpMessageReader message;
    DdpDeviceVlanConfig vlan;
    if (ddp_device_vlan_config_read(packet, offset, &message, &vlan) == DDP_OK) {
        uint32_t values[4];
        // The index runs to 39 whatever the message holds, so the item readers must refuse the
        // surplus by themselves.
        for (size_t i = 0; i < kIndexes; ++i) {
            ddp_device_vlan_entry(&message, vlan.bytes[0], i, values);
            // Null again on each pass, so that an index the reader refuses is not checked with the
            // name of the index before.
            const char* name = nullptr;
            ddp_device_vlan_name(&message, i, &name);
            insideString(name);
        }
    }
    // The message reader is used again here, so the loop over the ports has to follow this read
    // and not the VLAN one.
    DdpDeviceSwitchStatus status;
    if (ddp_device_switch_status_read(packet, offset, &message, &status) == DDP_OK) {
        DdpSwitchPort port;
        for (size_t i = 0; i < kIndexes; ++i)
            ddp_device_switch_port(&message, i, &port);
    }
}

// The basic response is probed item by item through the message reader it fills; the config reader
// gives one struct, whose domain is the only field checked.
void networkReaders(const DdpPacketReader* packet, size_t offset) {
    DdpMessageReader message;
    DdpNetworkBasicSummary summary;
    if (ddp_network_basic_response_read(packet, offset, &message, nullptr, nullptr, &summary) ==
        DDP_OK) {
        for (size_t i = 0; i < kIndexes; ++i) {
            DdpNetworkInterface interface;
            ddp_network_interface(&message, i, &interface);
            DdpNetworkAddressHost address;
            // One loop varies both indexes: i = 5 asks interface 1 for address 5, and i = 39 asks
            // interface 3 for address 39.
            ddp_network_interface_address_host(&message, i % 4, i, &address);
            uint16_t family;
            uint32_t dns;
            ddp_network_dns_server_host(&message, i, &family, &dns);
            const char* name = nullptr;
            ddp_network_domain(&message, i, &name);
            insideString(name);
        }
    }
    DdpNetworkConfigHost config;
    if (ddp_network_config_read_host(packet, offset, &config) == DDP_OK)
        insideString(config.domain);
}

// Takes a message that one of the channel readers accepted, with the count it reported. Going up
// to i == count tries one record past the end: a count of 2 tries 0, 1 and 2. Receive and transmit
// record readers both run on it, whichever kind the message is.
void channelRecords(const DdpMessageReader* message, uint16_t count) {
    for (size_t i = 0; i < kIndexes && i <= count; ++i) {
        DdpRxChannel rx;
        if (ddp_rx_channel_record(message, i, &rx) == DDP_OK) {
            for (const char* text : {rx.name, rx.label, rx.subscribedChannel, rx.subscribedDevice})
                insideString(text);
        }
        DdpTxChannel tx;
        if (ddp_tx_channel_record(message, i, &tx) == DDP_OK)
            insideString(tx.name);
        uint16_t encoding;
        // Four encoding indexes for each record, tried even where the record itself was refused.
        for (size_t e = 0; e < 4; ++e) {
            ddp_rx_channel_custom_encoding(message, i, e, &encoding);
            ddp_tx_channel_custom_encoding(message, i, e, &encoding);
        }
        DdpChannelIter channel;
        if (ddp_routing_rx_channel_iter(message, i, &channel) == DDP_OK) {
            insideString(channel.name);
            insideString(channel.subscribedDevice);
            inside(channel.format, 16);
        }
    }
}

// Does for flows what channelRecords does for channels, including the one index past the count.
// The slot and address readers run even when the flow record was refused.
void flowRecords(const DdpMessageReader* message, uint16_t count) {
    for (size_t i = 0; i < kIndexes && i <= count; ++i) {
        DdpTxFlow flow;
        if (ddp_tx_flow_record(message, i, &flow) == DDP_OK) {
            insideString(flow.name);
            insideString(flow.secondName);
            insideString(flow.thirdName);
        }
        uint16_t channels[16], values[64], n = 0;
        // The array sizes 16 and 64 go in as capacities, so a slot listing more channels than that
        // must not write past the arrays.
        for (size_t slot = 0; slot < 8; ++slot)
            ddp_flow_slot_channels(message, i, slot, channels, 16, &n);
        ddp_flow_slot_values(message, i, values, 64, &n);
        uint32_t address;
        for (size_t a = 0; a < 4; ++a)
            ddp_flow_address_host(message, i, a, &address, &n);
        DdpFlowIter iter;
        // Slots take two bytes each, so a slotCount of 3 must have 6 bytes inside the input.
        if (ddp_routing_flow_iter(message, i, &iter) == DDP_OK)
            inside(iter.slots, 2u * iter.slotCount);
        // Fills the same iterator again, this time with the addresses and the per-slot value lists
        // that the loop below walks.
        if (ddp_routing_flow_iter_values(message, i, &iter) == DDP_OK) {
            inside(iter.addresses);
            for (size_t slot = 0; slot < iter.slotCount && slot < 8; ++slot) {
                const uint8_t* list = nullptr;
                const int values16 = ddp_value_list_get(&iter.slotValues, slot, &list);
                // The result is a count of 16-bit values; zero or a negative result means there is
                // no list to check.
                if (values16 > 0)
                    inside(list, 2u * values16);
            }
        }
    }
}

// Readers of the same signature sit in tables, and the table decides whether channelRecords or
// flowRecords walks the message. A new reader belongs in the table that matches its records.
void routingReaders(const DdpPacketReader* packet, size_t offset) {
    using RecordReader =
        int (*)(const DdpPacketReader*, size_t, DdpMessageReader*, uint16_t*, uint16_t*, uint16_t*);
    static const RecordReader channels[] = {
        ddp_routing_rx_chan_config_state_read, ddp_routing_tx_chan_config_state_read,
        ddp_routing_rx_subscribe_set_read,     ddp_routing_rx_chan_label_set_read,
        ddp_routing_tx_chan_label_set_read,
    };
    static const RecordReader flows[] = {ddp_routing_rx_flow_config_state_read,
                                         ddp_routing_tx_flow_config_state_read,
                                         ddp_routing_mcast_tx_flow_read};
    DdpMessageReader message;
    uint16_t count = 0;
    for (RecordReader read : channels) {
        if (read(packet, offset, &message, nullptr, nullptr, &count) == DDP_OK)
            channelRecords(&message, count);
    }
    for (RecordReader read : flows) {
        if (read(packet, offset, &message, nullptr, nullptr, &count) == DDP_OK)
            flowRecords(&message, count);
    }
    DdpStatusView view;
    // These two report through a status view instead of a count, so they cannot join the tables
    // above.
    for (auto read : {ddp_routing_rx_chan_status_read, ddp_routing_rx_flow_status_read}) {
        if (read(packet, offset, &message, nullptr, nullptr, &view) != DDP_OK)
            continue;
        for (size_t i = 0; i < kIndexes; ++i)
            ddp_routing_status_entry(&view, i, nullptr, nullptr, nullptr, nullptr);
    }
    DdpRoutingBasic basic;
    ddp_routing_basic_read(packet, offset, &basic);
    DdpRoutingReadyState ready;
    ddp_routing_ready_state_read(packet, offset, &ready);
    DdpRoutingPerformance performance;
    ddp_routing_performance_read(packet, offset, &performance);
    ddp_routing_rx_unsub_chan_read(packet, offset, nullptr, nullptr);
    ddp_routing_flow_delete_read(packet, offset, nullptr, nullptr);
}

// Same scheme as the other families: a reader that fills the message reader is followed at once by
// its item loop, before the next reader uses that message reader again.
void clockAudioLocalReaders(const DdpPacketReader* packet, size_t offset) {
    DdpMessageReader message;
    DdpClockBasicLegacy legacy;
    ddp_clock_basic_legacy_read(packet, offset, &legacy);
    DdpClockSettings settings;
    uint16_t count = 0;
    if (ddp_clock_config_read(packet, offset, &message, nullptr, nullptr, &settings, &count) ==
        DDP_OK) {
        DdpClockConfigEntry entry;
        for (size_t i = 0; i < kIndexes; ++i)
            ddp_clock_config_entry(&message, i, &entry);
    }
    DdpClockPullup pullup;
    if (ddp_clock_pullup_read(packet, offset, &pullup) == DDP_OK) {
        // Four bytes an entry: an entryCount of 5 needs 20 bytes inside the input.
        inside(pullup.entries, 4u * pullup.entryCount);
        // These strings carry a length and are checked by it, not by a terminator. A length of
        // zero passes even at the very end of the input.
        for (const DdpByteString& text : pullup.strings)
            inside(text.data, text.length);
    }
    DdpClockBasic2 basic2;
    if (ddp_clock_basic2_read(packet, offset, &message, &basic2) == DDP_OK) {
        for (const DdpByteString& text : basic2.strings)
            inside(text.data, text.length);
        DdpClockBasic2Entry entry;
        for (size_t i = 0; i < kIndexes; ++i)
            ddp_clock_basic2_entry(&message, i, &entry);
    }
    DdpAudioBasic basic;
    ddp_audio_basic_read(packet, offset, &basic);
    DdpAudioConfig srate;
    if (ddp_audio_srate_read(packet, offset, &message, &srate) == DDP_OK) {
        uint32_t rate;
        for (size_t i = 0; i < kIndexes; ++i)
            ddp_audio_srate_entry(&message, i, &rate);
    }
    DdpAudioConfig enc;
    if (ddp_audio_enc_read(packet, offset, &message, &enc) == DDP_OK) {
        uint16_t encoding;
        for (size_t i = 0; i < kIndexes; ++i)
            ddp_audio_enc_entry(&message, i, &encoding);
    }
    DdpAudioSignalPresence presence;
    ddp_audio_signal_presence_read(packet, offset, &presence);
    DdpAudioSignalPresenceData data;
    if (ddp_audio_signal_presence_data_read(packet, offset, &message, &data) == DDP_OK) {
        uint8_t value;
        for (size_t i = 0; i < kIndexes; ++i) {
            ddp_audio_signal_presence_value1(&message, i, &value);
            ddp_audio_signal_presence_value2(&message, i, &value);
        }
    }
    DdpLocalAudioFormat format;
    ddp_local_audio_format_read(packet, offset, &format);
    DdpLocalClockPullup localPullup;
    ddp_local_clock_pullup_read(packet, offset, &localPullup);
}

// The core's readers on whatever the body's first fields name.
void coreReaders(const DdpMessageReader* message) {
    // Treats each of the first 16-bit fields as an offset, though many are not, so the heap, list
    // and array readers get arbitrary values to refuse.
    ddp_message_request_id(message);
    ddp_message_status(message);
    // The sum at + 2 keeps the field within the message: with a length of 7 the last field read is
    // at 4. The limit of 64 allows 32 fields at most.
    for (size_t at = 0; at + 2 <= message->length && at < 64; at += 2) {
        const uint16_t offset = ddp_message_u16(message, at);
        insideString(ddp_heap_string_read(message, offset));
        // The size asked for and the size checked must stay the same.
        inside(ddp_heap_resolve(message, offset, 8), 8);
        DdpOffsetListView view;
        if (ddp_offset_list_view(message, &view, offset) == DDP_OK) {
            for (size_t i = 0; i < kIndexes && i <= view.count; ++i)
                inside(ddp_offset_list_record(&view, i, 0));
        }
        DdpBodyArrayReader array;
        // Unlike the heap and list readers above, this one gets the position of the field and not
        // the value found there.
        if (ddp_value_list_read(message, at, &array) == DDP_OK) {
            for (size_t i = 0; i < kIndexes && i <= array.count; ++i) {
                const uint8_t* values = nullptr;
                const int n = ddp_value_list_get(&array, i, &values);
                if (n > 0)
                    inside(values, 2u * n);
            }
        }
    }
    // The first two bytes are a big-endian count, followed by two more bytes and then four for
    // each range: 00 03 gives 4 + 12 = 16 bytes to check.
    if (const uint8_t* ranges = ddp_range_list_read(message))
        inside(ranges, 4u + 4u * ((ranges[0] << 8) | ranges[1]));
}

}  // namespace

// Nothing to set up, but the replay program calls it by this name, so it has to exist.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so that any read past it is caught.
    std::vector<uint8_t> packetBytes(data, data + size);
    begin = packetBytes.data();
    end = begin + size;
    DdpPacketReader packet;
    if (ddp_packet_init_read(&packet, begin, size) != DDP_OK)
        return 0;
    // Only the success of this read matters here; the two values are not used further on.
    uint16_t length = 0, opcode = 0;
    if (ddp_packet_read_block_header(&packet, 0, &length, &opcode) != DDP_OK)
        return 0;
    // New for each input but shared by its messages, so that handlers see what earlier messages
    // left and a replayed input starts from the same state.
    DanteReplyState state;
    DdpMessageReader message;
    // Each step starts where the last message ended: offset 8 with length 24 leads to 32. The walk
    // ends at the first message refused, and gets ahead only by lengths above zero.
    for (size_t offset = 0; ddp_packet_read_message(&packet, &message, offset) == DDP_OK;
         offset = message.offset + message.length) {
        inside(message.message, message.length);
        // An opcode without a handler gives null and goes on to the readers alone.
        if (DanteReplyHandler handler = dante_host_reply_handler(message.opcode))
            handler(&packet, message.offset, state);
        deviceReaders(&packet, message.offset);
        networkReaders(&packet, message.offset);
        routingReaders(&packet, message.offset);
        clockAudioLocalReaders(&packet, message.offset);
        coreReaders(&message);
    }
    return 0;
}
