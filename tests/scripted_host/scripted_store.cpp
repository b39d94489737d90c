// The database library's own operations and the dialog library's
// WasCancelRequested, answering from the scripted host's store script, for
// test programs of code that hosts those operations.
#include "scripted_host.h"

#include "busy_indicator.h"
#include "process_store.h"

#include <string>

using scripted::Arg;
using scripted::host;

namespace {

// Widens to int64_t, the integer alternative of Arg.
Arg num(int64_t value) { return Arg{value}; }

// The scripted characteristic named `name_or_id`, or null.
const PROCESS_CHARACTERISTIC_RECORD *find(const char *name_or_id)
{
    // The first match in script order wins, by name or by id: "12" finds the record with id 12
    // unless an earlier one is named "12". The result points into the script's vector and holds
    // until the test changes it.
    for (const auto &record : host().store.characteristics) {
        // Making a std::string of one side compares the characters; two char pointers would
        // compare addresses.
        if (name_or_id == std::string(record.name) ||
            name_or_id == std::to_string(record.characteristic_id)) {
            return &record;
        }
    }
    return nullptr;
}

} // namespace

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL OpenProcessStore(const char *path, int32_t read_only)
{
    host().record("OpenProcessStore", {Arg{std::string(path)}, num(read_only)});
    // The same handle answers every path, so a test of a failed open sets source to 0 and, if it
    // wants a message, error.
    return host().store.source;
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL CloseProcessStore(int32_t source)
{
    host().record("CloseProcessStore", {num(source)});
    return 1;
}

// Not logged, so a caller asking for the message leaves no line in the call texts. The pointer is
// into the script's string and holds until that string changes.
ZEP_HOST_EXTERN const char *ZEP_HOST_CALL GetStoreError(void) { return host().store.error.c_str(); }

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListCharacteristics(int32_t source,
                                                          PROCESS_CHARACTERISTIC_RECORD *records,
                                                          int32_t capacity)
{
    host().record("ListCharacteristics", {num(source), num(capacity)});
    const auto &all = host().store.characteristics;
    // With capacity 0 nothing is written, so records may then be null.
    for (size_t i = 0; i < all.size() && static_cast<int32_t>(i) < capacity; ++i) {
        records[i] = all[i];
    }
    // Answers the full number, not the number copied: three characteristics with capacity 2 write
    // two records and return 3, which lets a caller ask for the size first.
    return static_cast<int32_t>(all.size());
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL DescribeCharacteristic(int32_t source, const char *name_or_id,
                                                             PROCESS_CHARACTERISTIC_RECORD *record)
{
    host().record("DescribeCharacteristic", {num(source), Arg{std::string(name_or_id)}});
    const PROCESS_CHARACTERISTIC_RECORD *found = find(name_or_id);
    // Not found answers 0 and leaves the caller's record as it was.
    if (found == nullptr) {
        return 0;
    }
    *record = *found;
    // Returns the id from the record, so a caller that asked by name learns the id as well.
    return found->characteristic_id;
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL GetKeyTime(int32_t source, int32_t characteristic_id,
                                                 PROCESS_KEY_TIME *key_time)
{
    host().record("GetKeyTime", {num(source), num(characteristic_id)});
    *key_time = host().store.key_time;
    // The key time is written in either case; the answer only says whether keys stand for times.
    return key_time->unit_seconds != 0 ? 1 : 0;
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL GetSubgroupSpan(int32_t source, int32_t characteristic_id,
                                                      PROCESS_SUBGROUP_SPAN *span)
{
    host().record("GetSubgroupSpan", {num(source), num(characteristic_id)});
    const auto &scripted = host().store.span;
    *span = scripted.value_or(PROCESS_SUBGROUP_SPAN{});
    // Without a scripted span the caller's span has been overwritten with a value-initialised one,
    // and 0 tells it that there are no subgroups.
    return scripted ? 1 : 0;
}

namespace {

// Shared by the four list operations below. Null records skip the copy, so a caller can first ask
// for the number and then call again with room for it; the full number is returned both times.
template <typename Record>
int32_t copy_listed(const std::vector<Record> &scripted, Record *records, int32_t capacity)
{
    for (size_t i = 0; records != nullptr && i < scripted.size() && i < size_t(capacity); ++i) {
        records[i] = scripted[i];
    }
    return static_cast<int32_t>(scripted.size());
}

} // namespace

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListLimitSettings(int32_t source, int32_t characteristic_id,
                                                        PROCESS_LIMIT_SETTING *records,
                                                        int32_t capacity)
{
    // The capacity is left out of the log, so the counting call and the reading call give the same
    // text.
    host().record("ListLimitSettings", {num(source), num(characteristic_id)});
    return copy_listed(host().store.limit_settings, records, capacity);
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListSubgroupPeriods(int32_t source, int32_t characteristic_id,
                                                          PROCESS_SUBGROUP_PERIOD *periods,
                                                          int32_t capacity)
{
    host().record("ListSubgroupPeriods", {num(source), num(characteristic_id)});
    return copy_listed(host().store.subgroup_periods, periods, capacity);
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListChartLimits(int32_t source, int32_t characteristic_id,
                                                      PROCESS_CHART_LIMITS *records,
                                                      int32_t capacity)
{
    host().record("ListChartLimits", {num(source), num(characteristic_id)});
    return copy_listed(host().store.chart_limits, records, capacity);
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListInspectionSizes(int32_t source, int32_t characteristic_id,
                                                          PROCESS_INSPECTION_SIZE *records,
                                                          int32_t capacity)
{
    host().record("ListInspectionSizes", {num(source), num(characteristic_id)});
    // The characteristic id is logged but does not select: every id gets the same scripted list.
    return copy_listed(host().store.inspection_sizes, records, capacity);
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL UseCharacteristicLimits(int32_t source,
                                                              int32_t characteristic_id,
                                                              const PROCESS_LIMIT_SETTING *limits)
{
    // Logs the limits' given field in place of an address; null limits are logged as 0, the same
    // as limits whose given is 0.
    host().record("UseCharacteristicLimits",
                  {num(source), num(characteristic_id),
                   Arg{limits == nullptr ? int64_t{0} : int64_t{limits->given}}});
    return 1;
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListImports(int32_t source, PROCESS_IMPORT_RECORD *records,
                                                  int32_t capacity)
{
    host().record("ListImports", {num(source)});
    static_cast<void>(records);
    static_cast<void>(capacity);
    // There is no script for imports: the answer is 0 and records is left untouched.
    return 0;
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL WatchSelectedEntries(ZEP_ENTRY_WATCHER watcher, void *context)
{
    // Logs 1 or 0 for set or cleared, since a function's address may change from run to run.
    host().record("WatchSelectedEntries", {Arg{watcher == nullptr ? int64_t{0} : int64_t{1}}});
    auto &fetch_watcher = host().database.fetch_watcher;
    // The former watcher goes first, so there is at most one, and a null watcher just ends the
    // watching.
    fetch_watcher = nullptr;
    if (watcher != nullptr) {
        // Called from FetchSelectedEntries whenever entries are written. It keeps the context
        // pointer, not what it points to, so the context must stay alive until the watcher is
        // replaced or the host is reset.
        fetch_watcher = [watcher, context](const void *entries, int32_t count, int32_t kind) {
            watcher(context, entries, count, kind);
        };
    }
    return 1;
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL WasCancelRequested(void)
{
    host().record("WasCancelRequested", {});
    // Reading does not clear the flag: once set, each call answers the same until the test changes
    // it. It is separate from the dialog script that QueryCancel uses.
    return host().store.cancel_requested;
}
