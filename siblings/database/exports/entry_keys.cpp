/* CollectEntryKeys and GetKeyList. The key table is the caller's storage;
 * its layout is this library's:
 *
 *   slot 0       key_table_magic, so that GetKeyList knows a filled table
 *   slot 1       the slots the table may use: min(capacity, 10000)
 *   slots 2-9    first slot and number of keys of columns 1, 2, 7 and 8
 *   slots 10-    the keys, column after column
 *
 * Columns, each ascending and without repeats:
 *   7  the definition keys of the subgroup entries (kind 1)
 *   1  the characteristic ids of the subgroup entries (kind 1)
 *   8  the value keys of the value entries that are counted keys of their
 *      characteristic (kind 512)
 *   2  all value keys of the value entries, placeholders left out (kind 512)
 * They are filled in this order; keys that do not fit are dropped.
 * SelectStoredData refuses a selection whose keys would not all fit in a
 * table of DB_KEY_TABLE_SLOTS slots. */
#include "entry_keys.h"
#include "entry_kinds.h"
#include "field_helpers.h"
#include "process_store.h"
#include "store_message.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace zep_store {

namespace {

constexpr int32_t key_table_magic = 0x4b657954; // "KeyT"
constexpr int32_t request_count = 2;
constexpr int32_t request_address = 4;

struct KeySpan {
    int32_t first;
    int32_t count;
};

// Columns 1, 2, 7 and 8, in this order of `spans`.
constexpr std::array<int32_t, 4> column_numbers = {1, 2, 7, 8};
enum ColumnIndex { characteristics = 0, all_value_keys = 1, definition_keys = 2, counted_keys = 3 };

struct KeyTableHeader {
    int32_t magic;
    int32_t usable_slots;
    std::array<KeySpan, 4> spans;
};
constexpr int32_t header_slots = sizeof(KeyTableHeader) / sizeof(int32_t);
static_assert(header_slots == key_table_header_slots);

class KeyTable {
public:
    KeyTable(void *table, int32_t usable_slots) : slots_(static_cast<int32_t *>(table))
    {
        header_.magic = key_table_magic;
        header_.usable_slots = usable_slots;
        for (KeySpan &span : header_.spans) {
            span = {header_slots, 0};
        }
    }

    // Takes over the subgroup columns of a table that a kind-1 call filled.
    void keep_subgroup_columns_of(const KeyTableHeader &filled)
    {
        for (ColumnIndex column : {characteristics, definition_keys}) {
            const KeySpan &span = filled.spans[column];
            if (span.count <= header_.usable_slots - span.first) {
                header_.spans[column] = span;
            }
        }
    }

    // Writes `keys` as the column after every column already written.
    int32_t put_column(ColumnIndex column, const std::vector<int32_t> &keys)
    {
        int32_t first = header_slots;
        for (const KeySpan &span : header_.spans) {
            first = std::max(first, span.first + span.count);
        }
        int32_t room = std::max(header_.usable_slots - first, 0);
        int32_t count = static_cast<int32_t>(std::min(keys.size(), static_cast<size_t>(room)));
        std::copy_n(keys.begin(), count, slots_ + first);
        header_.spans[column] = {first, count};
        return count;
    }

    void write_header() { std::memcpy(slots_, &header_, sizeof header_); }

private:
    int32_t *slots_;
    KeyTableHeader header_{};
};

// The header of a table that CollectEntryKeys filled, or nothing.
std::optional<KeyTableHeader> filled_header(const void *table)
{
    KeyTableHeader header{};
    std::memcpy(&header, table, sizeof header);
    if (header.magic != key_table_magic || header.usable_slots < header_slots ||
        header.usable_slots > DB_KEY_TABLE_SLOTS) {
        return std::nullopt;
    }
    for (const KeySpan &span : header.spans) {
        if (span.first < header_slots || span.count < 0 ||
            span.count > header.usable_slots - span.first) {
            return std::nullopt;
        }
    }
    return header;
}

int32_t collect_subgroup_keys(KeyTable &table, const void *entries, int32_t count)
{
    DistinctKeys definition, characteristic;
    for_each_entry<PROCESS_SUBGROUP_ENTRY>(entries, count,
                                           [&](const PROCESS_SUBGROUP_ENTRY &entry) {
                                               definition.add(entry.definition_key);
                                               characteristic.add(entry.characteristic_id);
                                           });
    return table.put_column(definition_keys, definition.ascending()) +
           table.put_column(characteristics, characteristic.ascending());
}

int32_t collect_value_keys(KeyTable &table, const void *entries, int32_t count)
{
    DistinctKeys counted, all;
    for_each_entry<PROCESS_VALUE_ENTRY>(entries, count, [&](const PROCESS_VALUE_ENTRY &entry) {
        if ((entry.entry_flags & PROCESS_VALUE_PLACEHOLDER) != 0) {
            return;
        }
        all.add(entry.value_key);
        if ((entry.entry_flags & PROCESS_VALUE_COUNTED) != 0) {
            counted.add(entry.value_key);
        }
    });
    return table.put_column(counted_keys, counted.ascending()) +
           table.put_column(all_value_keys, all.ascending());
}

} // namespace

} // namespace zep_store

using namespace zep_store;

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL CollectEntryKeys(const void *entries, int32_t kind,
                                                       int32_t count, void *key_table,
                                                       int32_t capacity)
{
    return at_boundary<int32_t>(-1, [&] {
        check_entry_kind(kind);
        if (key_table == nullptr || capacity < header_slots) {
            throw StoreError("a key table needs at least " + std::to_string(header_slots) +
                             " slots");
        }
        if (entries == nullptr && count > 0) {
            throw StoreError("no entries to collect keys from");
        }
        KeyTable table(key_table, std::min(capacity, DB_KEY_TABLE_SLOTS));
        int32_t stored = 0;
        if (kind == PROCESS_ENTRY_SUBGROUPS) {
            stored = collect_subgroup_keys(table, entries, count);
        } else {
            if (std::optional<KeyTableHeader> filled = filled_header(key_table)) {
                table.keep_subgroup_columns_of(*filled);
            }
            stored = collect_value_keys(table, entries, count);
        }
        table.write_header();
        return stored;
    });
}

ZEP_HOST_EXTERN intptr_t ZEP_HOST_CALL GetKeyList(const void *key_table, int32_t zero_1,
                                                  int32_t zero_2, int32_t column, int32_t request)
{
    static_cast<void>(zero_1);
    static_cast<void>(zero_2);
    if (key_table == nullptr) {
        return 0;
    }
    std::optional<KeyTableHeader> header = filled_header(key_table);
    auto number = std::find(column_numbers.begin(), column_numbers.end(), column);
    if (!header || number == column_numbers.end()) {
        return 0;
    }
    const KeySpan &span = header->spans[static_cast<size_t>(number - column_numbers.begin())];
    if (request == request_count) {
        return span.count;
    }
    if (request == request_address) {
        return reinterpret_cast<intptr_t>(static_cast<const int32_t *>(key_table) + span.first);
    }
    return 0;
}
