#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/link/ddp_packet.h"

// The structured fields that DDP messages share: arrays described in the body, offset lists,
// range lists, value lists, a string pool that writes equal strings once, and the two-slot
// interface table.

// Body array: an 8-byte body of count, element size, heap offset of the elements and 0.
inline constexpr size_t kDdpBodyArraySize = 8;

// Begins the body array (3 for an element size of 0, or the body's failure).
int ddp_body_array_begin(DdpMessageWriter* message, size_t elementSize);
// Adds n cleared elements and returns the first of them, or null (n of 0, no room, or the array
// is no longer the message's last heap item).
uint8_t* ddp_body_array_append(DdpMessageWriter* message, size_t n);

// A body array being filled in order.
struct DdpArrayBuilder {
    DdpMessageWriter message;
    uint8_t* elements = nullptr;
    uint16_t elementSize = 0;
    uint16_t capacity = 0;
    uint16_t filled = 0;
};
// A request whose body is an array of n elements of elementSize bytes (3 when n is 0).
int ddp_request_begin_array(DdpPacketWriter* writer, DdpArrayBuilder* builder, uint16_t opcode,
                            uint16_t requestId, size_t elementSize, size_t n);
// The next element to fill, or null when all are filled.
uint8_t* ddp_array_builder_next(DdpArrayBuilder* builder);

struct DdpBodyArrayReader {
    const DdpMessageReader* message = nullptr;
    uint16_t count = 0;
    uint16_t elementSize = 0;
    const uint8_t* first = nullptr;
};
// Reads the array whose 6-byte descriptor (count, element size, offset) lies at descriptor
// bytes into the message: 11 when its offset is 0, 3 for a size or count of 0, 4 when the
// descriptor or the elements do not lie in the message.
int ddp_body_array_read(const DdpMessageReader* message, size_t descriptor,
                        DdpBodyArrayReader* array);
const uint8_t* ddp_body_array_element(const DdpBodyArrayReader* array, size_t index);
// The same for an array of 16-bit values (element size 2, else 4).
int ddp_value_list_read(const DdpMessageReader* message, size_t descriptor,
                        DdpBodyArrayReader* array);

// Offset list: a heap item of count, capacity and capacity 16-bit offsets of other items.
uint8_t* ddp_offset_list_alloc(DdpMessageWriter* message, uint8_t* offsetField, size_t capacity);
// Adds a cleared item of n bytes to the list; null when n is 0, the list is full or no room.
uint8_t* ddp_offset_list_add_item(DdpMessageWriter* message, uint8_t* list, size_t n);
uint8_t* ddp_offset_list_add_string(DdpMessageWriter* message, uint8_t* list, const char* text);
// A 4-byte body whose first field names a new list: 6 when capacity is 0 or there is no room.
int ddp_body_offset_list(DdpMessageWriter* message, uint8_t** list, size_t capacity);

struct DdpOffsetListView {
    const DdpMessageReader* message = nullptr;
    uint16_t count = 0;
    uint16_t entrySize = 2;
    const uint8_t* entries = nullptr;
    const uint8_t* list = nullptr;
};
// 13 unless 6 bytes of the list resolve at listOffset.
int ddp_offset_list_view(const DdpMessageReader* message, DdpOffsetListView* view,
                         size_t listOffset);
// The list named by the body's first field (3 without a body).
int ddp_body_offset_list_view(const DdpMessageReader* message, DdpOffsetListView* view);
// Entry index, or 0 when it is not below the count or does not lie in the message.
uint16_t ddp_offset_list_entry(const DdpOffsetListView* view, size_t index);
// The item of entry index as size bytes; with size 0, as a record whose first 16-bit field is
// its own length. Null unless it lies in the message.
const uint8_t* ddp_offset_list_record(const DdpOffsetListView* view, size_t index, size_t size);

// Range list: a 4-byte body naming a heap list of count, capacity (0: it grows at the message
// end) and count pairs of first and last.
struct DdpRangeListBuilder {
    DdpMessageWriter message;
    uint8_t* list = nullptr;
};
int ddp_range_list_begin(DdpMessageWriter* message, DdpRangeListBuilder* builder, size_t capacity);
// Appends a pair: 6 when the list is full or there is no room.
int ddp_range_list_add(DdpRangeListBuilder* builder, uint16_t first, uint16_t last);
// Merges the pair into the last one when they touch or overlap, else appends it. A last of 0
// means no upper bound; (0, 0) is ignored; a bounded pair with first 0 or above last gives 13.
int ddp_range_list_merge_add(DdpRangeListBuilder* builder, uint16_t first, uint16_t last);
int ddp_request_begin_range_list(DdpPacketWriter* writer, DdpRangeListBuilder* builder,
                                 uint16_t opcode, uint16_t requestId, size_t capacity);
// The list named by the body's first field, when it and all its pairs lie in the message.
const uint8_t* ddp_range_list_read(const DdpMessageReader* message);

// Value list: 16-bit entries, each one inline value or, with bit 15 set, the offset of a heap
// list of n values.
struct DdpValueListBuilder {
    DdpMessageWriter message;
    uint8_t* entries = nullptr;
    uint16_t count = 0;
};
// n cleared entries; the 6-byte header at header gets count n, size 2 and their offset.
int ddp_value_list_begin(DdpMessageWriter* message, DdpValueListBuilder* builder, uint8_t* header,
                         size_t n);
// Makes entry index a list of n values; the first value's slot, or null.
uint8_t* ddp_value_list_set(DdpValueListBuilder* builder, size_t index, size_t n);
// The number of values of entry index (pointer to the first in *values), or -1 when index is
// not below the count or the entry's list does not lie in the message.
int ddp_value_list_get(const DdpBodyArrayReader* array, size_t index, const uint8_t** values);

// A caller-owned pool of the heap items written into one message, so that equal data is
// written once.
struct DdpStringPoolEntry {
    const uint8_t* data = nullptr;
    uint16_t length = 0;
    uint16_t offset = 0;
};
struct DdpStringPool {
    uint32_t capacity = 0;
    uint32_t count = 0;
    DdpStringPoolEntry* entries = nullptr;
};
// The entry holding length bytes of data (or, with length 0, the string data), or null.
const DdpStringPoolEntry* ddp_string_pool_find(const DdpStringPool* pool, const void* data,
                                               size_t length);
const DdpStringPoolEntry* ddp_string_pool_find_nocase(const DdpStringPool* pool, const char* text);
// The pooled item (its offset stored into offsetField), written first when the pool does not
// hold it yet; null when it does not fit or the pool is full. Without a pool: ddp_heap_copy.
const uint8_t* ddp_string_pool_copy(DdpMessageWriter* message, DdpStringPool* pool,
                                    uint8_t* offsetField, const void* data, size_t length);
const uint8_t* ddp_string_pool_string(DdpMessageWriter* message, DdpStringPool* pool,
                                      uint8_t* offsetField, const char* text);

// The two-slot interface table: a 20-byte record of the mask of filled slots, entry size 8,
// then two entries of flags (bit 1 value32, bit 0 value16), value16 and value32. Zero values
// are not written. 3 for a slot other than 1 or 2.
inline constexpr size_t kDdpInterfaceTableSize = 20;
int ddp_interface_table_set(uint8_t* table, int slot, uint32_t value32, uint16_t value16);
