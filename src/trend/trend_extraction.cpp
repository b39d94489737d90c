/* The trend extraction from its start to its end: selection and fetch of
 * the stored entries, their keys and definition entries, the characteristic
 * records, the walk (subgroup_walk.cpp), and the end that every road takes:
 * open interval, summary, cursor, delivered count, blocks, records, result. */
#include "trend/trend_extraction.h"

#include "host/database_library.h"
#include "host/dialog_library.h"
#include "trend/extraction_state.h"
#include "trend/interval_evaluation.h"
#include "trend/running_range.h"
#include "trend/trend_constants.h"
#include "trend/working_block.h"

#include <limits>

namespace {

/* first_start + (i + 1) * interval_width in 32-bit two's-complement
 * arithmetic, as a 32-bit host computes it, without undefined behaviour. */
int32_t interval_end(int32_t first_start, int32_t interval_width, int32_t index)
{
    const uint32_t end =
        static_cast<uint32_t>(first_start) +
        (static_cast<uint32_t>(index) + 1u) * static_cast<uint32_t>(interval_width);
    return static_cast<int32_t>(end);
}

/* A count that a database operation answered, kept within 0 .. bound. */
int32_t within(int32_t answered, int32_t bound)
{
    return answered < 0 ? 0 : answered > bound ? bound : answered;
}

/* Allocates a block for `count` entries of `entry_bytes`; a size beyond the
 * 32-bit range fails like an allocation that the heap refuses. */
bool alloc_entries(trd_working_block &block, int32_t count, int32_t entry_bytes)
{
    const int64_t bytes = static_cast<int64_t>(count) * entry_bytes;
    if (bytes > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    return trd_block_alloc(block.handle, block.address, static_cast<int32_t>(bytes)) == 1;
}

void shrink_entries(trd_working_block &block, int32_t count, int32_t entry_bytes)
{
    static_cast<void>(trd_block_resize(block.handle, block.address, count * entry_bytes));
}

void free_block(trd_working_block &block)
{
    if (block.handle != nullptr) {
        static_cast<void>(trd_block_free(block.handle));
    }
}

void start(trd_extraction &x)
{
    OLMTRD_TREND_REQUEST &request = *x.in.request;
    trd_range_reset();
    x.in.summary->value_total = 0;
    x.saved_cursor = ShowBusyCursor(0);
    if (request.interval_width < 1) {
        request.interval_width = 1;
    }
    x.in.first_start = request.first_start;
    x.in.interval_width = request.interval_width;
    x.in.capacity = request.interval_count;
    x.in.statistic_code = request.statistic_code;
    for (int32_t i = 0; i < x.in.capacity; ++i) {
        x.in.counts[i] = 0;
        x.in.interval_ends[i] = interval_end(x.in.first_start, x.in.interval_width, i);
    }
}

/* Selects the stored data and fetches the value and subgroup entries. */
void select_and_fetch(trd_extraction &x)
{
    const int32_t n = SelectStoredData(x.in.owner, x.in.source, x.in.selector_1, x.in.selector_2,
                                       trd_select_mode);
    if (n <= 0) {
        x.value_count = n;
        x.subgroup_count = 0;
        return;
    }
    if (alloc_entries(x.value_block, n, trd_value_entry_bytes) &&
        alloc_entries(x.subgroup_block, n, trd_subgroup_entry_bytes)) {
        x.value_count = within(FetchSelectedEntries(x.value_block.address, n, trd_kind_values), n);
        // The subgroups are asked for by the value count that came back; the
        // block holds N of them, which bounds what is taken.
        x.subgroup_count = within(
            FetchSelectedEntries(x.subgroup_block.address, x.value_count, trd_kind_subgroups), n);
        shrink_entries(x.subgroup_block, x.subgroup_count, trd_subgroup_entry_bytes);
    } else {
        x.value_count = 0;
        x.subgroup_count = 0;
    }
    static_cast<void>(EndSelection());
}

/* One column of the key table: its number of keys, then their address. A
 * negative count, or no address for a positive count, is an empty list. */
trd_key_list key_list(trd_extraction &x, int32_t column)
{
    trd_key_list list;
    list.count =
        static_cast<int32_t>(GetKeyList(&x.key_table, 0, 0, column, trd_request_key_count));
    list.keys = reinterpret_cast<const int32_t *>(
        GetKeyList(&x.key_table, 0, 0, column, trd_request_key_address));
    if (list.count < 0 || list.keys == nullptr) {
        list.count = 0;
    }
    return list;
}

void collect_keys(trd_extraction &x)
{
    static_cast<void>(CollectEntryKeys(x.subgroup_block.address, trd_kind_subgroups,
                                       x.subgroup_count, &x.key_table, trd_key_table_capacity));
    static_cast<void>(CollectEntryKeys(x.value_block.address, trd_kind_values, x.value_count,
                                       &x.key_table, trd_key_table_capacity));
    x.counted_keys = key_list(x, trd_column_counted_keys);
    static_cast<void>(key_list(x, trd_column_unused_1));
    x.definition_keys = key_list(x, trd_column_definition_keys);
    static_cast<void>(key_list(x, trd_column_unused_2));
}

/* Reads the definition entries of the definition-key list; without them
 * (none counted, or no block) the walk runs with an all-zero definition. */
void read_definitions(trd_extraction &x)
{
    const trd_key_list &keys = x.definition_keys;
    const int32_t k = CountDefinitionEntries(x.in.owner, x.in.source, 0, 0, 0, 0, keys.keys,
                                             keys.count, trd_definition_mode);
    if (k <= 0 || !alloc_entries(x.definition_block, k, trd_definition_entry_bytes)) {
        x.definition_count = 0;
        return;
    }
    x.definition_count =
        within(ReadDefinitionEntries(x.in.owner, x.in.source, 0, 0, 0, 0, keys.keys, keys.count,
                                     trd_definition_mode, x.definition_block.address, k),
               k);
    shrink_entries(x.definition_block, x.definition_count, trd_definition_entry_bytes);
}

/* Everything from the selection to the end of the walk; returns where the
 * end begins. */
trd_end_start select_and_walk(trd_extraction &x)
{
    select_and_fetch(x);
    if (trd_user_cancels(x)) {
        return trd_end_start::evaluate_open_interval;
    }
    x.in.request->values_read = x.value_count;
    x.in.request->subgroups_read = x.subgroup_count;
    if (x.subgroup_count == 0 || x.value_count == 0) {
        return trd_end_start::evaluate_open_interval;
    }

    collect_keys(x);
    read_definitions(x);
    if (trd_user_cancels(x)) {
        return trd_end_start::evaluate_open_interval;
    }
    x.record_handle = OpenCharacteristicRecords(x.in.source, x.subgroup_block.address,
                                                x.subgroup_count, x.in.record_option);
    if (trd_user_cancels(x)) {
        return trd_end_start::evaluate_open_interval;
    }
    return trd_walk_subgroups(x);
}

int32_t finish(trd_extraction &x, trd_end_start from)
{
    const int32_t g = x.element;
    if (from == trd_end_start::evaluate_open_interval && g < x.in.capacity && x.in.counts[g] > 0) {
        trd_evaluate_interval(x.in.results, g, x.in.statistic_code, x.in.counts[g], x.sums,
                              &x.characteristic);
    }
    x.in.summary->minimum = trd_range_min;
    x.in.summary->maximum = trd_range_max;
    trd_restore_cursor(x.saved_cursor);

    OLMTRD_TREND_REQUEST &request = *x.in.request;
    request.interval_count = trd_is_per_value_code(x.in.statistic_code) ? g : g + 1;
    free_block(x.definition_block);
    free_block(x.subgroup_block);
    free_block(x.value_block);
    static_cast<void>(CloseCharacteristicRecords(x.record_handle));
    if (request.subgroups_read == 0) {
        request.interval_count = 0;
        return 0;
    }
    return 1;
}

} // namespace

bool trd_user_cancels(trd_extraction &x)
{
    static_cast<void>(ShowBusyCursor(0));
    if (QueryCancel(x.in.owner, trd_cancel_question) != trd_cancel_answer) {
        return false;
    }
    trd_report_nothing_read(x);
    return true;
}

int32_t trd_extract_trend(int32_t owner, int32_t source, int32_t selector_1, int32_t selector_2,
                          double *results, int32_t *counts, int32_t *interval_ends,
                          OLMTRD_TREND_SUMMARY *summary, OLMTRD_TREND_REQUEST *request,
                          int32_t record_option)
{
    trd_extraction x{};
    x.in = trd_extraction_request{owner,
                                  source,
                                  selector_1,
                                  selector_2,
                                  record_option,
                                  results,
                                  counts,
                                  interval_ends,
                                  summary,
                                  request,
                                  0,
                                  0,
                                  0,
                                  0};
    start(x);
    if (x.in.capacity < 1) {
        // No element to deliver into: refused before any database call.
        trd_report_nothing_read(x);
        return finish(x, trd_end_start::evaluate_open_interval);
    }
    return finish(x, select_and_walk(x));
}
