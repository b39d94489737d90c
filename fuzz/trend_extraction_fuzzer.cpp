// OLMTRD_PROCESS_LT against a scripted database whose every answer comes
// from the fuzzer's bytes: selection sizes, subgroup entries with any first
// and last value, fetches that answer more than they were asked for or less
// than nothing, key lists, definitions, characteristic records, any values,
// a failing allocation and a cancel. The sanitizers watch that the export
// stays inside the caller's arrays and the host's blocks; afterwards every
// block is freed, the records are closed once, the cursor is restored, and
// no more elements are reported than were given.
#include "fuzz_check.h"
#include "scripted_host.h"
#include "zepTrend6.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Mostly a number within `low` to `high`; now and then any 32-bit one.
int32_t some_number(FuzzedDataProvider &in, int32_t low, int32_t high)
{
    return in.ConsumeBool() ? in.ConsumeIntegral<int32_t>()
                            : in.ConsumeIntegralInRange<int32_t>(low, high);
}

// Any double, NaN and the infinities among them.
double any_double(FuzzedDataProvider &in)
{
    return std::bit_cast<double>(in.ConsumeIntegral<uint64_t>());
}

std::optional<int32_t> some_override(FuzzedDataProvider &in, int32_t typical)
{
    if (!in.ConsumeBool()) {
        return std::nullopt;
    }
    return some_number(in, -2, typical + 2);
}

void script_selection(FuzzedDataProvider &in, scripted::DatabaseScript &db)
{
    const int32_t value_count = in.ConsumeIntegralInRange<int32_t>(0, 48);
    for (int32_t v = 0; v < value_count; ++v) {
        db.values.push_back(scripted::value_entry(any_double(in), some_number(in, -1, 9)));
    }
    const int32_t subgroup_count = in.ConsumeIntegralInRange<int32_t>(0, 24);
    for (int32_t s = 0; s < subgroup_count; ++s) {
        const int32_t interval_key = some_number(in, -4, 40);
        const int32_t first_value = some_number(in, -2, value_count + 1);
        const int32_t last_value = some_number(in, -3, value_count + 1);
        db.subgroups.push_back(scripted::subgroup(interval_key, first_value, last_value,
                                                  some_number(in, -1, 8), some_number(in, 0, 4)));
    }
    db.select_result = some_number(in, -2, std::max(value_count, subgroup_count) + 2);
    db.value_fetch_result = some_override(in, value_count);
    db.subgroup_fetch_result = some_override(in, subgroup_count);
}

// The key lists answer a count the list holds, or a negative one: their
// address is the host's promise that so many keys lie there.
void script_keys(FuzzedDataProvider &in, scripted::DatabaseScript &db)
{
    for (const int32_t column : {7, 8}) {
        std::vector<int32_t> &keys = db.key_columns[column];
        const int32_t count = in.ConsumeIntegralInRange<int32_t>(0, 6);
        for (int32_t k = 0; k < count; ++k) {
            keys.push_back(some_number(in, -1, 9));
        }
        if (in.ConsumeBool()) {
            db.key_count_result[column] = in.ConsumeIntegralInRange<int32_t>(-3, count);
        }
    }
}

void script_definitions_and_records(FuzzedDataProvider &in, scripted::DatabaseScript &db)
{
    const int32_t definition_count = in.ConsumeIntegralInRange<int32_t>(0, 4);
    for (int32_t d = 0; d < definition_count; ++d) {
        db.definitions.push_back(
            scripted::definition(some_number(in, 0, 4), some_number(in, 0, 2)));
    }
    db.definition_count_result = some_override(in, definition_count);
    db.definition_read_result = some_override(in, definition_count);
    const int32_t record_count = in.ConsumeIntegralInRange<int32_t>(0, 8);
    for (int32_t r = 0; r < record_count; ++r) {
        db.records.push_back(scripted::characteristic(in.ConsumeIntegral<uint8_t>(), any_double(in),
                                                      any_double(in), any_double(in),
                                                      any_double(in), any_double(in)));
    }
}

void check_host_left_in_order(const scripted::ScriptedHost &host)
{
    require(host.live_blocks() == 0, "every working block is freed");
    const auto closes = host.calls_to("CloseCharacteristicRecords");
    const bool opened = !host.calls_to("OpenCharacteristicRecords").empty();
    require(closes.size() == 1 &&
                closes[0].integer(0) == (opened ? host.database.record_handle : 0),
            "the characteristic records are closed once, with handle 0 when never opened");
    const auto restored = host.calls_to("SetCursor");
    require(restored.size() == 1 && restored[0].integer(0) == host.dialog.saved_cursor,
            "the saved cursor is restored once");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    scripted::ScriptedHost &host = scripted::host();
    host.reset();

    OLMTRD_TREND_REQUEST request{};
    request.first_start = some_number(in, -4, 8);
    request.interval_width = some_number(in, -1, 8);
    request.interval_count = in.ConsumeIntegralInRange<int32_t>(-2, 40);
    request.statistic_code = in.ConsumeIntegralInRange<int32_t>(-1, 14);
    const int32_t record_option = in.ConsumeIntegralInRange<int32_t>(0, 2);
    host.heap.fail_alloc_number = in.ConsumeIntegralInRange<int32_t>(0, 6);
    // A selection of any size asks for blocks of any size; a real heap
    // refuses what it cannot give.
    host.heap.largest_block = 1 << 20;
    host.dialog.cancel_at_query = in.ConsumeIntegralInRange<int32_t>(0, 4);
    const double capability_answer = any_double(in);
    host.capability.index = [capability_answer](int32_t, double, double, double, int32_t, double,
                                                double) { return capability_answer; };
    script_selection(in, host.database);
    script_keys(in, host.database);
    script_definitions_and_records(in, host.database);

    // Arrays of exactly the elements given, so that the sanitizer sees a
    // write beyond them.
    const int32_t given = request.interval_count;
    const std::size_t elements = given > 0 ? static_cast<std::size_t>(given) : 0;
    const auto results = std::make_unique<double[]>(elements);
    const auto counts = std::make_unique<int32_t[]>(elements);
    const auto interval_ends = std::make_unique<int32_t[]>(elements);
    OLMTRD_TREND_SUMMARY summary{};

    static_cast<void>(OLMTRD_PROCESS_LT(1, 2, 3, 4, results.get(), counts.get(),
                                        interval_ends.get(), &summary, &request, record_option));

    check_host_left_in_order(host);
    require(request.interval_count >= 0 && request.interval_count <= std::max(given, 0),
            "no more elements are reported than were given");
    require(request.interval_width >= 1, "the width is at least 1");
    // A subgroup that counts by its stored count adds it, whatever its sign,
    // in 32-bit arithmetic that wraps.
    const auto &subgroups = host.database.subgroups;
    if (std::all_of(subgroups.begin(), subgroups.end(), [](const DB_SUBGROUP_ENTRY &s) {
            return s.stored_count >= 0 && s.stored_count <= 1000;
        })) {
        require(summary.value_total >= 0, "the values taken in are not fewer than none");
        for (std::size_t i = 0; i < elements; ++i) {
            require(counts[i] >= 0, "an element's count is not negative");
        }
    }
    host.reset();
    return 0;
}
