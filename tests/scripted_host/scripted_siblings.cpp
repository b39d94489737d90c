// The sibling libraries' operations and the Windows services as the trend
// library sees them, answering from the scripted host.
#include "scripted_host.h"

#include "host/capability_library.h"
#include "host/database_library.h"
#include "host/dialog_library.h"
#include "host/math_library.h"
#include "host/util_library.h"
#include "host/windows_services.h"

#include <algorithm>
#include <cstring>

using scripted::Arg;
using scripted::host;

namespace {

// Any object pointer becomes const void *, the one pointer type Arg holds and the key type of the
// heap names.
Arg ptr(const void *pointer) { return Arg{pointer}; }

// Widens to int64_t, the alternative that Call::integer and the call texts look for.
Arg num(int64_t value) { return Arg{value}; }

Arg real(double value) { return Arg{value}; }

// How many entries a fetch writes: the scripted ones, never more than asked.
template <typename Entry>
int32_t copy_entries(void *buffer, int32_t count, const std::vector<Entry> &entries)
{
    // Tested before the cast, since a count of -1 would turn into a huge size_t. With five
    // scripted entries a count of 3 writes 3; with two, a count of 5 writes 2 and leaves the rest
    // of the buffer as it was.
    const size_t limit = count > 0 ? static_cast<size_t>(count) : 0;
    const size_t written = std::min(limit, entries.size());
    // With nothing to copy, the buffer or the empty vector's data may be null, which memcpy does
    // not allow.
    if (written > 0) {
        std::memcpy(buffer, entries.data(), written * sizeof(Entry));
    }
    return static_cast<int32_t>(written);
}

// Shared body of the six index operations. The ordinal goes to the scripted function only; in the
// log the operations differ by name.
double capability(int32_t ordinal, const char *name, double p0, double p1, double p2, int32_t flags,
                  double mean, double std_dev)
{
    host().record(name, {real(p0), real(p1), real(p2), num(flags), real(mean), real(std_dev)});
    return host().capability.index(ordinal, p0, p1, p2, flags, mean, std_dev);
}

} // namespace

// ---- utility library -------------------------------------------------------

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL TraceFunctionEntry(const char *module_name,
                                                         const char *function_name)
{
    // The names are copied into the log, so it stays valid after the caller's strings are gone.
    // Both must be non-null.
    host().record("TraceFunctionEntry",
                  {Arg{std::string(module_name)}, Arg{std::string(function_name)}});
    return host().util.trace_result;
}

// ---- math library ----------------------------------------------------------

ZEP_HOST_EXTERN double ZEP_HOST_CALL ComputeFProbability(double df_numerator, double df_denominator,
                                                         double f_value)
{
    // Logged before the scripted function runs, so if that function calls another double, the log
    // still shows the calls in the order they began.
    host().record("ComputeFProbability", {real(df_numerator), real(df_denominator), real(f_value)});
    return host().math.f_probability(df_numerator, df_denominator, f_value);
}

ZEP_HOST_EXTERN double ZEP_HOST_CALL ComputeMean(const double *values, int32_t count)
{
    // The log holds the address and the count, not the values; a test that wants to check the
    // values must read them in its scripted function, while the array is still there.
    host().record("ComputeMean", {ptr(values), num(count)});
    return host().math.mean(values, count);
}

ZEP_HOST_EXTERN double ZEP_HOST_CALL ComputeStandardDeviation(const double *values, int32_t count)
{
    host().record("ComputeStandardDeviation", {ptr(values), num(count)});
    return host().math.std_dev(values, count);
}

ZEP_HOST_EXTERN double ZEP_HOST_CALL ComputeFCriticalValue(double confidence_level,
                                                           int32_t df_numerator,
                                                           int32_t df_denominator)
{
    // The confidence level comes first here and the degrees of freedom are logged as integers,
    // whereas ComputeFProbability logs its degrees as doubles and its value last.
    host().record("ComputeFCriticalValue",
                  {real(confidence_level), num(df_numerator), num(df_denominator)});
    return host().math.f_critical(confidence_level, df_numerator, df_denominator);
}

// ---- database library ------------------------------------------------------

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL SelectStoredData(int32_t owner, int32_t source,
                                                       int32_t selector_1, int32_t selector_2,
                                                       int32_t mode)
{
    host().record("SelectStoredData",
                  {num(owner), num(source), num(selector_1), num(selector_2), num(mode)});
    // This answer is not derived from the scripted entries; a test that wants the count to match
    // them sets both.
    return host().database.select_result;
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL FetchSelectedEntries(void *buffer, int32_t count,
                                                           int32_t kind)
{
    host().record("FetchSelectedEntries", {ptr(buffer), num(count), num(kind)});
    auto &db = host().database;
    // Kind 512 delivers values, every other kind subgroups. No position is kept between calls, so
    // each fetch starts again at the first scripted entry.
    const int32_t written = kind == 512 ? copy_entries(buffer, count, db.values)
                                        : copy_entries(buffer, count, db.subgroups);
    // Runs after the copy, so the watcher sees a filled buffer and the number of entries really
    // written. With three values scripted, room for them and value_fetch_result at 5, it is told 3
    // while the caller gets 5.
    if (db.fetch_watcher && written > 0) {
        db.fetch_watcher(buffer, written, kind);
    }
    return (kind == 512 ? db.value_fetch_result : db.subgroup_fetch_result).value_or(written);
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL EndSelection(void)
{
    host().record("EndSelection", {});
    return 0;
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL CollectEntryKeys(const void *entries, int32_t kind,
                                                       int32_t count, void *key_table,
                                                       int32_t capacity)
{
    // The key table is only logged, not filled: the keys that GetKeyList answers come from
    // database.key_columns.
    host().record("CollectEntryKeys",
                  {ptr(entries), num(kind), num(count), ptr(key_table), num(capacity)});
    return 0;
}

ZEP_HOST_EXTERN intptr_t ZEP_HOST_CALL GetKeyList(const void *key_table, int32_t zero_1,
                                                  int32_t zero_2, int32_t column, int32_t request)
{
    host().record("GetKeyList",
                  {ptr(key_table), num(zero_1), num(zero_2), num(column), num(request)});
    auto &db = host().database;
    // A column the test did not script is added here as an empty one, so its count is 0. The
    // reference stays good because map elements do not move when others are added.
    const std::vector<int32_t> &keys = db.key_columns[column];
    // Any request other than 2 is answered with the address.
    if (request == 2) {
        const auto found = db.key_count_result.find(column);
        return found != db.key_count_result.end() ? found->second
                                                  : static_cast<intptr_t>(keys.size());
    }
    const auto found = db.key_address_result.find(column);
    // This is the address of the script's own vector, not a copy, so it holds until the test
    // changes that column or resets the host.
    return found != db.key_address_result.end() ? found->second
                                                : reinterpret_cast<intptr_t>(keys.data());
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL CountDefinitionEntries(int32_t owner, int32_t source,
                                                             int32_t z1, int32_t z2, int32_t z3,
                                                             int32_t z4, const int32_t *keys,
                                                             int32_t key_count, int32_t mode)
{
    host().record("CountDefinitionEntries", {num(owner), num(source), num(z1), num(z2), num(z3),
                                             num(z4), ptr(keys), num(key_count), num(mode)});
    auto &db = host().database;
    // The keys are logged but do not filter: every scripted definition counts.
    return db.definition_count_result.value_or(static_cast<int32_t>(db.definitions.size()));
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ReadDefinitionEntries(int32_t owner, int32_t source,
                                                            int32_t z1, int32_t z2, int32_t z3,
                                                            int32_t z4, const int32_t *keys,
                                                            int32_t key_count, int32_t mode,
                                                            void *entries, int32_t capacity)
{
    host().record("ReadDefinitionEntries",
                  {num(owner), num(source), num(z1), num(z2), num(z3), num(z4), ptr(keys),
                   num(key_count), num(mode), ptr(entries), num(capacity)});
    auto &db = host().database;
    // The override changes the answer, not the copy. With three definitions, capacity 4 and
    // definition_read_result at 1, all three are written and 1 is returned.
    const int32_t written = copy_entries(entries, capacity, db.definitions);
    return db.definition_read_result.value_or(written);
}

ZEP_HOST_EXTERN intptr_t ZEP_HOST_CALL OpenCharacteristicRecords(int32_t source,
                                                                 const void *subgroups,
                                                                 int32_t subgroup_count,
                                                                 int32_t record_option)
{
    host().record("OpenCharacteristicRecords",
                  {num(source), ptr(subgroups), num(subgroup_count), num(record_option)});
    // The handle is a plain number from the script; the read and close operations log it but do
    // not check it.
    return host().database.record_handle;
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ReadCharacteristicRecord(intptr_t records, int32_t index,
                                                               void *record)
{
    host().record("ReadCharacteristicRecord", {num(records), num(index), ptr(record)});
    const auto &scripted_records = host().database.records;
    if (index >= 0 && static_cast<size_t>(index) < scripted_records.size()) {
        std::memcpy(record, &scripted_records[static_cast<size_t>(index)],
                    sizeof(DB_CHARACTERISTIC_RECORD));
    }
    // The answer is 1 whether or not a record was copied, so a caller cannot tell an index past
    // the list from the result.
    return 1;
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL CloseCharacteristicRecords(intptr_t records)
{
    host().record("CloseCharacteristicRecords", {num(records)});
    return 1;
}

// ---- dialog library --------------------------------------------------------

ZEP_HOST_EXTERN intptr_t ZEP_HOST_CALL ShowBusyCursor(int32_t zero)
{
    host().record("ShowBusyCursor", {num(zero)});
    auto &dialog = host().dialog;
    // The count goes up before the comparison, so the first call gets saved_cursor and later ones
    // busy_cursor. The two differ by default, so the SetCursor argument in the log shows which one
    // the caller put back.
    return ++dialog.busy_calls == 1 ? dialog.saved_cursor : dialog.busy_cursor;
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL QueryCancel(int32_t owner, int32_t what)
{
    host().record("QueryCancel", {num(owner), num(what)});
    auto &dialog = host().dialog;
    // With cancel_at_query at 2, the first query gets go_on_answer, the second 1 and the third
    // go_on_answer again. The default 0 never matches, as the count is at least 1 here.
    return ++dialog.queries == dialog.cancel_at_query ? 1 : dialog.go_on_answer;
}

// On Windows the cursor is user32's, and the trend library calls that.
#if !defined(_WIN32)
ZEP_HOST_EXTERN intptr_t ZEP_HOST_CALL SetCursor(intptr_t cursor)
{
    host().record("SetCursor", {num(cursor)});
    return 0;
}
#endif

// ---- capability library ----------------------------------------------------

#define SCRIPTED_CAPABILITY(letter, ordinal)                                                       \
    ZEP_HOST_EXTERN double ZEP_HOST_CALL ComputeCapabilityIndex##letter(                           \
        double p0, double p1, double p2, int32_t flags, double mean, double std_dev)               \
    {                                                                                              \
        return capability(ordinal, "ComputeCapabilityIndex" #letter, p0, p1, p2, flags, mean,      \
                          std_dev);                                                                \
    }

// The letter is pasted into the function's name and into the logged text, so the first line
// defines ComputeCapabilityIndexA and logs it under that name. The ordinals go up by ten to 170
// and then jump to 190 for F.
SCRIPTED_CAPABILITY(A, 130)
SCRIPTED_CAPABILITY(B, 140)
SCRIPTED_CAPABILITY(C, 150)
SCRIPTED_CAPABILITY(D, 160)
SCRIPTED_CAPABILITY(E, 170)
SCRIPTED_CAPABILITY(F, 190)

// ---- Windows global heap ---------------------------------------------------

// On Windows the trend library uses kernel32's global heap.
#if !defined(_WIN32)

extern "C" HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes)
{
    host().record("GlobalAlloc", {num(flags), num(static_cast<int64_t>(bytes))});
    auto &heap = host().heap;
    // Counted before the failure test, so failed calls count too: with fail_alloc_number at 2, the
    // second call fails even if the first one did.
    ++heap.allocs;
    if (heap.fail_next_alloc || heap.allocs == heap.fail_alloc_number ||
        bytes > heap.largest_block) {
        // This flag serves for one failure; largest_block stays in force for later calls. A block
        // of exactly largest_block bytes still succeeds.
        heap.fail_next_alloc = false;
        return nullptr;
    }
    return host().new_block(bytes);
}

extern "C" HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, uint32_t flags)
{
    host().record("GlobalReAlloc", {ptr(block), num(static_cast<int64_t>(bytes)), num(flags)});
    // Failing here, before anything moves, leaves the old block with its handle and contents in
    // place, as a failed GlobalReAlloc does on Windows.
    if (host().heap.fail_next_resize || bytes > host().heap.largest_block) {
        host().heap.fail_next_resize = false;
        return nullptr;
    }
    // A locked block cannot move, and this heap always moves on a resize.
    if (host().block(block)->lock_count != 0) {
        return nullptr;
    }
    // The old handle and any address got from locking it are dead after this; the caller must go
    // on with the returned handle and lock it again.
    return host().move_block(block, bytes);
}

extern "C" void *GlobalLock(HGLOBAL block)
{
    host().record("GlobalLock", {ptr(block)});
    scripted::HeapBlock *found = host().block(block);
    // Locks nest: after two GlobalLock calls it takes two GlobalUnlock calls before the block can
    // be resized.
    ++found->lock_count;
    // The bytes live at another address than the handle, so the log shows the handle as "handle k"
    // and this address as "block k".
    return found->bytes.get();
}

extern "C" int32_t GlobalUnlock(HGLOBAL block)
{
    host().record("GlobalUnlock", {ptr(block)});
    // Takes back one lock; at 0 GlobalReAlloc may move the block again.
    --host().block(block)->lock_count;
    return 0;
}

extern "C" HGLOBAL GlobalFree(HGLOBAL block)
{
    // Logged while the block is still alive, since record finds its name only among live blocks.
    host().record("GlobalFree", {ptr(block)});
    host().free_block(block);
    // Null is how GlobalFree reports success.
    return nullptr;
}

#endif
