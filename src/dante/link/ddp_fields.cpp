/*
 * Writes and reads the variable-sized parts of a message, linked by big-endian 16-bit offsets that
 * count from the start of the message. Writers reserve a small body first, then allocate heap
 * items whose offsets go into the body or a parent item; readers resolve such an offset against
 * the message before they hand out a pointer. Counts and capacities of arrays, offset lists and
 * range lists live in the message bytes, so each call reloads them. The range and value list
 * builders carry their own copy of the message writer, and later additions go through that copy.
 */
#include "dante/link/ddp_fields.h"

#include <strings.h>

#include <cstring>

#include "dante/link/bigendian.h"
#include "dante/link/link_result.h"

namespace {

constexpr size_t kListHeader = 4;
constexpr size_t kPairSize = 4;
constexpr uint16_t kValueListBit = 0x8000;

// The first two bytes hold the current message length. A new heap item starts there, which
// ddp_value_list_set and ddp_string_pool_copy use to learn an item's offset in advance.
uint16_t lengthOf(const DdpMessageWriter* message) {
    return loadBe16(message->message);
}

uint16_t bodySizeOf(const DdpMessageWriter* message) {
    return loadBe16(message->message + 6);
}

// A range list's upper end; 0 means none.
uint32_t endOf(uint16_t last) {
    // 0x10000 lies above each 16-bit bound, so an open range compares as the longest. The 32-bit
    // type also keeps the + 1 in the merge test from wrapping at 65535.
    return last == 0 ? 0x10000 : last;
}

bool rangeValid(uint16_t first, uint16_t last) {
    // A first of 0 is refused even for an open range. (5, 0) and (5, 5) pass, (5, 4) does not.
    return first != 0 && (last == 0 || first <= last);
}

}  // namespace

int ddp_body_array_begin(DdpMessageWriter* message, size_t elementSize) {
    if (elementSize == 0 || elementSize > kMax16)
        return DDP_ERR_ARGUMENT;
    const int result = ddp_body_reserve(message, kDdpBodyArraySize);
    // Count and offset are not written here: ddp_body_array_append takes an offset of 0 to mean
    // that no elements exist yet.
    if (result == DDP_OK)
        storeBe16(message->body + 2, static_cast<uint32_t>(elementSize));
    return result;
}

uint8_t* ddp_body_array_append(DdpMessageWriter* message, size_t n) {
    // The body size test makes sure the 8-byte descriptor was reserved before its fields are read
    // and written.
    if (!message || !message->body || n == 0 || n > kMax16 ||
        bodySizeOf(message) < kDdpBodyArraySize)
        return nullptr;
    uint8_t* body = message->body;
    const size_t count = loadBe16(body);
    const size_t size = loadBe16(body + 2);
    const size_t offset = loadBe16(body + 4);
    // Both the new count and the byte size of the addition must fit a 16-bit field: 65530 elements
    // plus 10 more would make 65540 and are refused.
    if (count + n > kMax16 || n * size > kMax16)
        return nullptr;
    // On the first append the elements become a new heap item and their offset lands in the
    // descriptor. The count is set once the allocation has succeeded.
    if (offset == 0) {
        uint8_t* elements = ddp_heap_alloc(message, body + 4, n * size);
        if (elements)
            storeBe16(body, static_cast<uint32_t>(n));
        return elements;
    }
    // The new elements follow the last one, so the array must still end the message.
    const size_t end = offset + count * size;
    // With two 8-byte elements at offset 24, end is 40. If the message is longer than that end
    // with its padding, another item follows the array and growing in place would overwrite it.
    if (ddpPadded(end) != lengthOf(message) || !ddp_message_extend(message, n * size))
        return nullptr;
    uint8_t* added = message->message + end;
    // Clearing starts at end, not at the old message length, because the new elements begin inside
    // whatever padding followed the last one.
    memset(added, 0, n * size);
    storeBe16(body, static_cast<uint32_t>(count + n));
    return added;
}

int ddp_request_begin_array(DdpPacketWriter* writer, DdpArrayBuilder* builder, uint16_t opcode,
                            uint16_t requestId, size_t elementSize, size_t n) {
    // Checked before the request is begun, so a bad count leaves the writer untouched.
    if (!builder || n == 0 || n > kMax16)
        return DDP_ERR_ARGUMENT;
    int result = ddp_request_begin(writer, &builder->message, opcode, requestId);
    if (result == DDP_OK)
        result = ddp_body_array_begin(&builder->message, elementSize);
    if (result != DDP_OK)
        return result;
    builder->elements = ddp_body_array_append(&builder->message, n);
    if (!builder->elements)
        return DDP_ERR_NO_SPACE;
    // Neither cast loses bits: ddp_body_array_begin refused larger element sizes, and n was
    // checked at the top.
    builder->elementSize = static_cast<uint16_t>(elementSize);
    builder->capacity = static_cast<uint16_t>(n);
    builder->filled = 0;
    return DDP_OK;
}

uint8_t* ddp_array_builder_next(DdpArrayBuilder* builder) {
    if (!builder || !builder->elements || builder->filled >= builder->capacity)
        return nullptr;
    // The slot counts as filled as soon as it is handed out. With 12-byte elements the third call
    // returns elements + 24.
    return builder->elements + static_cast<size_t>(builder->filled++) * builder->elementSize;
}

int ddp_body_array_read(const DdpMessageReader* message, size_t descriptor,
                        DdpBodyArrayReader* array) {
    if (!message || !message->message || !array)
        return DDP_ERR_ARGUMENT;
    // The first test keeps the unsigned subtraction from wrapping. In a 20-byte message a
    // descriptor at 14 leaves exactly 6 bytes and passes, one at 16 leaves 4 and fails.
    if (descriptor > message->length || message->length - descriptor < 6)
        return DDP_ERR_MALFORMED;
    const uint8_t* fields = message->message + descriptor;
    const size_t count = loadBe16(fields);
    const size_t size = loadBe16(fields + 2);
    const size_t offset = loadBe16(fields + 4);
    // Tested before count and size, so an absent array is reported as such even when its other
    // fields are 0.
    if (offset == 0)
        return DDP_ERR_END;
    if (count == 0 || size == 0)
        return DDP_ERR_ARGUMENT;
    // Two 16-bit factors give at most 4294836225, which fits even a 32-bit size_t. The whole array
    // is resolved at once, so ddp_body_array_element needs no more than an index check.
    const uint8_t* first = ddp_heap_resolve(message, offset, count * size);
    if (!first)
        return DDP_ERR_MALFORMED;
    // The reader keeps this pointer because ddp_value_list_get resolves further offsets through
    // it, so the message must outlive the array reader.
    array->message = message;
    array->count = static_cast<uint16_t>(count);
    array->elementSize = static_cast<uint16_t>(size);
    array->first = first;
    return DDP_OK;
}

const uint8_t* ddp_body_array_element(const DdpBodyArrayReader* array, size_t index) {
    if (!array || !array->first || index >= array->count)
        return nullptr;
    return array->first + index * array->elementSize;
}

int ddp_value_list_read(const DdpMessageReader* message, size_t descriptor,
                        DdpBodyArrayReader* array) {
    // Read into a local first, so the caller's reader changes only when the element size fits too.
    DdpBodyArrayReader values;
    const int result = ddp_body_array_read(message, descriptor, &values);
    if (result != DDP_OK)
        return result;
    if (values.elementSize != 2)
        return DDP_ERR_MALFORMED;
    *array = values;
    return DDP_OK;
}

uint8_t* ddp_offset_list_alloc(DdpMessageWriter* message, uint8_t* offsetField, size_t capacity) {
    // Keeps the 4-byte header plus 2 bytes per entry within kMax16.
    if (capacity > (kMax16 - kListHeader) / 2) {
        // A refused list also clears the field that should have named it, so no old offset is left
        // for a reader to follow.
        if (offsetField)
            storeBe16(offsetField, 0);
        return nullptr;
    }
    uint8_t* list = ddp_heap_alloc(message, offsetField, kListHeader + 2 * capacity);
    // The count is left at the 0 of the cleared item, and ddp_offset_list_add_item starts from it.
    if (list)
        storeBe16(list + 2, static_cast<uint32_t>(capacity));
    return list;
}

uint8_t* ddp_offset_list_add_item(DdpMessageWriter* message, uint8_t* list, size_t n) {
    if (!list || n == 0)
        return nullptr;
    const uint16_t count = loadBe16(list);
    if (count >= loadBe16(list + 2))
        return nullptr;
    // The next free slot itself serves as the offset field: with 3 items present it lies at byte
    // 10 of the list. The count rises after success, so a failed item leaves its slot for the next
    // attempt.
    uint8_t* item = ddp_heap_alloc(message, list + kListHeader + 2 * count, n);
    if (item)
        storeBe16(list, count + 1u);
    return item;
}

uint8_t* ddp_offset_list_add_string(DdpMessageWriter* message, uint8_t* list, const char* text) {
    if (!text)
        return nullptr;
    // The terminating zero is stored too, so an empty string still makes a 1-byte item.
    const size_t size = strlen(text) + 1;
    uint8_t* item = ddp_offset_list_add_item(message, list, size);
    if (item)
        memcpy(item, text, size);
    return item;
}

int ddp_body_offset_list(DdpMessageWriter* message, uint8_t** list, size_t capacity) {
    if (capacity == 0)
        return DDP_ERR_NO_SPACE;
    const int result = ddp_body_reserve(message, 4);
    if (result != DDP_OK)
        return result;
    uint8_t* created = ddp_offset_list_alloc(message, message->body, capacity);
    if (!created)
        return DDP_ERR_NO_SPACE;
    if (list)
        *list = created;
    return DDP_OK;
}

int ddp_offset_list_view(const DdpMessageReader* message, DdpOffsetListView* view,
                         size_t listOffset) {
    if (!message || !view)
        return DDP_ERR_ARGUMENT;
    // 6 bytes are the header and one entry. The remaining entries are not covered by this check,
    // so ddp_offset_list_entry tests each one against the message length.
    const uint8_t* list = ddp_heap_resolve(message, listOffset, 6);
    if (!list)
        return DDP_ERR_LIMIT;
    view->message = message;
    view->count = loadBe16(list);
    view->entrySize = 2;
    view->entries = list + kListHeader;
    view->list = list;
    return DDP_OK;
}

int ddp_body_offset_list_view(const DdpMessageReader* message, DdpOffsetListView* view) {
    if (!message || !message->body || message->bodySize < 2)
        return DDP_ERR_ARGUMENT;
    return ddp_offset_list_view(message, view, loadBe16(message->body));
}

uint16_t ddp_offset_list_entry(const DdpOffsetListView* view, size_t index) {
    if (!view || !view->entries || !view->message || index >= view->count)
        return 0;
    // Computed as a position from the message start, so it can be compared with the length before
    // a pointer to the entry is formed.
    const size_t at = static_cast<size_t>(view->entries - view->message->message) + 2 * index;
    if (at + 2 > view->message->length)
        return 0;
    return loadBe16(view->message->message + at);
}

const uint8_t* ddp_offset_list_record(const DdpOffsetListView* view, size_t index, size_t size) {
    const uint16_t entry = ddp_offset_list_entry(view, index);
    // 0 covers an unused slot as well as a bad index or an entry beyond the message.
    if (entry == 0)
        return nullptr;
    // Here the item starts with its own length, which includes the 2 bytes of that field, hence
    // the minimum of 2. Those 2 bytes are resolved before they are read.
    if (size == 0) {
        const uint8_t* head = ddp_heap_resolve(view->message, entry, 2);
        if (!head)
            return nullptr;
        size = loadBe16(head);
        if (size < 2)
            return nullptr;
    }
    return ddp_heap_resolve(view->message, entry, size);
}

int ddp_range_list_begin(DdpMessageWriter* message, DdpRangeListBuilder* builder, size_t capacity) {
    if (!message || !builder)
        return DDP_ERR_ARGUMENT;
    if (capacity > (kMax16 - kListHeader) / kPairSize)
        return DDP_ERR_NO_SPACE;
    const int result = ddp_body_reserve(message, 4);
    if (result != DDP_OK)
        return result;
    // A growing list (capacity 0) gets room for one pair at once: 8 bytes. A capacity of 3 gives 4
    // + 3 * 4 = 16.
    const size_t size = capacity < 2 ? kListHeader + kPairSize : kListHeader + kPairSize * capacity;
    uint8_t* list = ddp_heap_alloc(message, message->body, size);
    if (!list)
        return DDP_ERR_NO_SPACE;
    storeBe16(list + 2, static_cast<uint32_t>(capacity));
    // Copied after the reservation and the allocation, so the builder's writer includes both.
    builder->message = *message;
    builder->list = list;
    return DDP_OK;
}

int ddp_range_list_add(DdpRangeListBuilder* builder, uint16_t first, uint16_t last) {
    if (!builder || !builder->list || !builder->message.message)
        return DDP_ERR_ARGUMENT;
    uint8_t* list = builder->list;
    const size_t count = loadBe16(list);
    const size_t capacity = loadBe16(list + 2);
    uint8_t* pair = list + kListHeader + kPairSize * count;
    if (capacity != 0 && count >= capacity)
        return DDP_ERR_NO_SPACE;
    // The first pair uses the room reserved at the start; later ones extend the message by 4
    // bytes. A heap item added in between moves the message end away from pair and stops the
    // growth.
    if (capacity == 0 && count > 0) {
        // A growing list must still end the message.
        const uint8_t* end = builder->message.message + lengthOf(&builder->message);
        if (pair != end || !ddp_message_extend(&builder->message, kPairSize))
            return DDP_ERR_NO_SPACE;
    }
    storeBe16(pair, first);
    storeBe16(pair + 2, last);
    // Written last, so a failed addition leaves the list as it was.
    storeBe16(list, static_cast<uint32_t>(count + 1));
    return DDP_OK;
}

int ddp_range_list_merge_add(DdpRangeListBuilder* builder, uint16_t first, uint16_t last) {
    if (!builder || !builder->list)
        return DDP_ERR_ARGUMENT;
    // Comes before rangeValid, which would refuse this pair for its first of 0.
    if (first == 0 && last == 0)
        return DDP_OK;
    if (!rangeValid(first, last))
        return DDP_ERR_LIMIT;
    const size_t count = loadBe16(builder->list);
    if (count > 0) {
        uint8_t* pair = builder->list + kListHeader + kPairSize * (count - 1);
        const uint16_t oldFirst = loadBe16(pair);
        const uint16_t oldLast = loadBe16(pair + 2);
        // Just the last pair is compared, so pairs given out of order may stay separate. After
        // 5-8, adding 9-12 passes both tests (9 <= 9, 5 <= 13) and gives 5-12; adding 10-12 fails
        // the first and is appended. The old pair is checked as well because ddp_range_list_add
        // stores pairs unchecked.
        if (rangeValid(oldFirst, oldLast) && first <= endOf(oldLast) + 1 &&
            oldFirst <= endOf(last) + 1) {
            storeBe16(pair, first < oldFirst ? first : oldFirst);
            // An open end on either side wins: 5-8 merged with (7, 0) becomes (5, 0), not 5-8.
            storeBe16(pair + 2, oldLast == 0 || last == 0 ? 0 : (last > oldLast ? last : oldLast));
            return DDP_OK;
        }
    }
    return ddp_range_list_add(builder, first, last);
}

int ddp_request_begin_range_list(DdpPacketWriter* writer, DdpRangeListBuilder* builder,
                                 uint16_t opcode, uint16_t requestId, size_t capacity) {
    if (!builder)
        return DDP_ERR_ARGUMENT;
    // A local writer suffices, since ddp_range_list_begin copies it into the builder.
    DdpMessageWriter message;
    const int result = ddp_request_begin(writer, &message, opcode, requestId);
    return result == DDP_OK ? ddp_range_list_begin(&message, builder, capacity) : result;
}

const uint8_t* ddp_range_list_read(const DdpMessageReader* message) {
    if (!message || !message->body || message->bodySize < 2)
        return nullptr;
    const size_t offset = loadBe16(message->body);
    // The header must resolve before its count can be trusted for the full size. The first check
    // also asks for one pair, so even an empty list needs the 8 bytes that ddp_range_list_begin
    // reserves.
    const uint8_t* list = ddp_heap_resolve(message, offset, kListHeader + kPairSize);
    if (!list)
        return nullptr;
    return ddp_heap_resolve(message, offset, kListHeader + kPairSize * loadBe16(list)) ? list
                                                                                       : nullptr;
}

int ddp_value_list_begin(DdpMessageWriter* message, DdpValueListBuilder* builder, uint8_t* header,
                         size_t n) {
    if (!message || !builder || !header || n == 0 || n > kMax16 / 2)
        return DDP_ERR_ARGUMENT;
    // The offset goes into bytes 4 and 5 of header. With the count and size stored below, this
    // forms the descriptor that ddp_value_list_read expects.
    uint8_t* entries = ddp_heap_alloc(message, header + 4, 2 * n);
    if (!entries)
        return DDP_ERR_NO_SPACE;
    storeBe16(header, static_cast<uint32_t>(n));
    storeBe16(header + 2, 2);
    builder->message = *message;
    builder->entries = entries;
    builder->count = static_cast<uint16_t>(n);
    return DDP_OK;
}

uint8_t* ddp_value_list_set(DdpValueListBuilder* builder, size_t index, size_t n) {
    if (!builder || !builder->entries || !builder->message.message || index >= builder->count ||
        n > (kMax16 - 2) / 2)
        return nullptr;
    // Bit 15 marks a list, so its offset must stay below it.
    const uint16_t offset = lengthOf(&builder->message);
    if (offset >= kValueListBit)
        return nullptr;
    // The list begins at the offset read above, as new items go to the message end. No offset
    // field is passed because the entry needs the list bit added.
    uint8_t* list = ddp_heap_alloc(&builder->message, nullptr, 2 + 2 * n);
    if (!list)
        return nullptr;
    storeBe16(list, static_cast<uint32_t>(n));
    // An offset of 40 (0x0028) is stored as 0x8028, and ddp_value_list_get masks the bit off
    // again.
    storeBe16(builder->entries + 2 * index, offset | kValueListBit);
    return list + 2;
}

int ddp_value_list_get(const DdpBodyArrayReader* array, size_t index, const uint8_t** values) {
    // Cleared up front, so results of 0 and -1 leave no stale pointer behind.
    if (values)
        *values = nullptr;
    const uint8_t* entry = ddp_body_array_element(array, index);
    if (!entry || array->elementSize != 2)
        return -1;
    const uint16_t value = loadBe16(entry);
    if (value == 0)
        return 0;
    // An inline value is returned in place: *values points at the entry itself, and the value
    // stays below 0x8000.
    if (!(value & kValueListBit)) {
        if (values)
            *values = entry;
        return 1;
    }
    const size_t offset = value & ~kValueListBit;
    if (offset == 0)
        return 0;
    // Resolved twice: 2 bytes to read the count, then the count and its values together. A list of
    // 3 values needs 8 bytes.
    const uint8_t* list = ddp_heap_resolve(array->message, offset, 2);
    if (!list)
        return -1;
    const size_t count = loadBe16(list);
    if (count == 0)
        return 0;
    if (!ddp_heap_resolve(array->message, offset, 2 + 2 * count))
        return -1;
    if (values)
        *values = list + 2;
    return static_cast<int>(count);
}

const DdpStringPoolEntry* ddp_string_pool_find(const DdpStringPool* pool, const void* data,
                                               size_t length) {
    if (!pool || !pool->entries || !data)
        return nullptr;
    // The terminator is counted, to match the lengths that ddp_string_pool_string stores.
    if (length == 0)
        length = strlen(static_cast<const char*>(data)) + 1;
    for (uint32_t i = 0; i < pool->count && i < pool->capacity; ++i) {
        const DdpStringPoolEntry& entry = pool->entries[i];
        if (entry.length == length && memcmp(entry.data, data, length) == 0)
            return &entry;
    }
    return nullptr;
}

const DdpStringPoolEntry* ddp_string_pool_find_nocase(const DdpStringPool* pool, const char* text) {
    if (!pool || !pool->entries || !text)
        return nullptr;
    const size_t length = strlen(text) + 1;
    for (uint32_t i = 0; i < pool->count && i < pool->capacity; ++i) {
        const DdpStringPoolEntry& entry = pool->entries[i];
        // Pool entries may be raw bytes, so the last one must be 0 before strcasecmp may treat the
        // data as a string.
        if (entry.length == length && entry.data[length - 1] == 0 &&
            strcasecmp(reinterpret_cast<const char*>(entry.data), text) == 0)
            return &entry;
    }
    return nullptr;
}

const uint8_t* ddp_string_pool_copy(DdpMessageWriter* message, DdpStringPool* pool,
                                    uint8_t* offsetField, const void* data, size_t length) {
    if (!pool)
        return ddp_heap_copy(message, offsetField, length, data);
    // A length of 0 is refused here, so the search below does not fall into its string mode.
    if (!data || length == 0 || length > kMax16) {
        if (offsetField)
            storeBe16(offsetField, 0);
        return nullptr;
    }
    if (const DdpStringPoolEntry* found = ddp_string_pool_find(pool, data, length)) {
        if (offsetField)
            storeBe16(offsetField, found->offset);
        return found->data;
    }
    // A full pool refuses new data rather than writing it unpooled, and clears the field. Data
    // already pooled is still found above.
    if (!pool->entries || pool->count >= pool->capacity || !message || !message->message) {
        if (offsetField)
            storeBe16(offsetField, 0);
        return nullptr;
    }
    // Must be read before the copy, which makes the message longer.
    const uint16_t offset = lengthOf(message);
    uint8_t* item = ddp_heap_copy(message, offsetField, length, data);
    // The entry points into the message buffer and its offset counts from that message, so a pool
    // must not be carried over to another message.
    if (item)
        pool->entries[pool->count++] = {item, static_cast<uint16_t>(length), offset};
    return item;
}

const uint8_t* ddp_string_pool_string(DdpMessageWriter* message, DdpStringPool* pool,
                                      uint8_t* offsetField, const char* text) {
    return ddp_string_pool_copy(message, pool, offsetField, text, text ? strlen(text) + 1 : 0);
}

int ddp_interface_table_set(uint8_t* table, int slot, uint32_t value32, uint16_t value16) {
    if (!table || (slot != 1 && slot != 2))
        return DDP_ERR_ARGUMENT;
    // Slot 1 starts at byte 4 and slot 2 at 12, ending at the table's 20 bytes.
    uint8_t* entry = table + 4 + 8 * (slot - 1);
    uint16_t flags = 0;
    if (value16 != 0) {
        storeBe16(entry + 2, value16);
        flags |= 0x01;
    }
    if (value32 != 0) {
        storeBe32(entry + 4, value32);
        flags |= 0x02;
    }
    // Setting a slot again replaces its flags. A value of 0 leaves the old bytes in place and
    // drops the flag, so the flags decide which values count.
    storeBe16(entry, flags);
    // The other slot's bit is kept: filling both gives a mask of 3.
    storeBe16(table, loadBe16(table) | (1u << (slot - 1)));
    storeBe16(table + 2, 8);
    return DDP_OK;
}
