/* CountDefinitionEntries and ReadDefinitionEntries: the definitions of the
 * store whose keys stand in a key list, in ascending key order. */
#include "field_helpers.h"
#include "process_store.h"
#include "store_message.h"
#include "store_registry.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zep_store {

namespace {

// Shared by both exports below, so the count and the entries come from the same checks and the
// same query. Failures leave as a StoreError, which the callers' at_boundary has to handle.
std::vector<PROCESS_DEFINITION_ENTRY> read_definitions(int32_t source, const int32_t *keys,
                                                       int32_t key_count, int32_t mode)
{
    if (mode != PROCESS_DEFINITIONS_OF_KEYS) {
        throw StoreError("definition mode " + std::to_string(mode) +
                         " is not supported (66: the definitions of a key list)");
    }
    // A null list passes when key_count is zero or negative; the range built below is then empty.
    if (keys == nullptr && key_count > 0) {
        throw StoreError("no key list to read definitions for");
    }
    StoreInUse store = find_store(source);
    // The max turns a negative key_count into an empty range instead of an end before its start.
    // Keys 7, 3, 7 become 3, 7, so an entry's index does not match its key's place in the caller's
    // list.
    std::vector<int32_t> wanted =
        ascending_distinct(std::vector<int32_t>(keys, keys + std::max(key_count, 0)));
    std::vector<PROCESS_DEFINITION_ENTRY> definitions;
    for (const DefinitionRow &row : store->backend->definitions(wanted)) {
        // Zeroed first, so a field not set here does not reach the caller with leftover bytes.
        PROCESS_DEFINITION_ENTRY entry{};
        entry.definition_key = row.key;
        entry.counting_mode = row.counting_mode;
        // The name goes into a fixed array, so its size is passed as the limit.
        put_text(entry.name, sizeof entry.name, row.name);
        definitions.push_back(entry);
    }
    return definitions;
}

} // namespace

} // namespace zep_store

using namespace zep_store;

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL CountDefinitionEntries(int32_t owner, int32_t source,
                                                             int32_t z1, int32_t z2, int32_t z3,
                                                             int32_t z4, const int32_t *keys,
                                                             int32_t key_count, int32_t mode)
{
    static_cast<void>(owner);
    static_cast<void>(z1);
    static_cast<void>(z2);
    static_cast<void>(z3);
    static_cast<void>(z4);
    // The fallback is -1 because 0 is a valid count, that of a list matching no definition.
    return at_boundary<int32_t>(-1, [&] {
        // Builds the full entries just to count them. The count fits a later ReadDefinitionEntries
        // only for the same source, keys and mode.
        return static_cast<int32_t>(read_definitions(source, keys, key_count, mode).size());
    });
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ReadDefinitionEntries(int32_t owner, int32_t source,
                                                            int32_t z1, int32_t z2, int32_t z3,
                                                            int32_t z4, const int32_t *keys,
                                                            int32_t key_count, int32_t mode,
                                                            void *entries, int32_t capacity)
{
    static_cast<void>(owner);
    static_cast<void>(z1);
    static_cast<void>(z2);
    static_cast<void>(z3);
    static_cast<void>(z4);
    // Here the fallback is 0, so a failure looks the same as no entries copied;
    // CountDefinitionEntries tells the two apart.
    return at_boundary<int32_t>(0, [&] {
        return copy_entries(read_definitions(source, keys, key_count, mode), 0, entries, capacity);
    });
}
