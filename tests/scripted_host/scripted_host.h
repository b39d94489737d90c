// The scripted host: test doubles of the five sibling libraries and of the
// Windows services, linked into the test programs in place of the real ones.
// Every call is recorded (operation and every argument, in order), and every
// answer comes from a script that the test sets up before it calls an export.
//
//     scripted::ScriptedHost &host = scripted::host();   // reset by the fixture
//     host.database.select_result = 4;
//     host.dialog.cancel_at_query = 2;
//     ... call an export ...
//     EXPECT_EQ(host.call_texts()[0], "TraceFunctionEntry(\"zepTrend\", \"OLMTRD_PROC\")");
#ifndef SCRIPTED_HOST_H
#define SCRIPTED_HOST_H

#include "process_store.h"
#include "zepTrend6.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace scripted {

using Arg = std::variant<int64_t, double, const void *, std::string>;

struct Call {
    std::string operation;
    std::vector<Arg> args;
    // Per argument: the heap block or handle it was when the call was made
    // ("block 2", "handle 2"), or empty.
    std::vector<std::string> heap_names;

    int64_t integer(size_t index) const { return std::get<int64_t>(args.at(index)); }
    double real(size_t index) const { return std::get<double>(args.at(index)); }
    const void *pointer(size_t index) const { return std::get<const void *>(args.at(index)); }
    const std::string &text_arg(size_t index) const
    {
        return std::get<std::string>(args.at(index));
    }
};

struct UtilScript {
    int32_t trace_result = 1;
};

// Answers of the math library; each defaults to 0.0.
struct MathScript {
    std::function<double(const double *, int32_t)> mean = [](const double *, int32_t) {
        return 0.0;
    };
    std::function<double(const double *, int32_t)> std_dev = [](const double *, int32_t) {
        return 0.0;
    };
    std::function<double(double, double, double)> f_probability = [](double, double, double) {
        return 0.0;
    };
    std::function<double(double, int32_t, int32_t)> f_critical = [](double, int32_t, int32_t) {
        return 0.0;
    };
};

// Answers of the database library. Fetches write the scripted entries, never
// more than the count they are given; the *_result overrides make an
// operation answer a count of the test's choosing (to break promises).
struct DatabaseScript {
    int32_t select_result = 0;
    std::vector<DB_VALUE_ENTRY> values;
    std::vector<DB_SUBGROUP_ENTRY> subgroups;
    std::optional<int32_t> value_fetch_result;
    std::optional<int32_t> subgroup_fetch_result;
    // GetKeyList: the keys of each column; request 2 answers their number,
    // request 4 their address.
    std::map<int32_t, std::vector<int32_t>> key_columns;
    std::map<int32_t, int32_t> key_count_result;    // overrides request 2
    std::map<int32_t, intptr_t> key_address_result; // overrides request 4
    std::vector<DB_DEFINITION_ENTRY> definitions;
    std::optional<int32_t> definition_count_result; // CountDefinitionEntries
    std::optional<int32_t> definition_read_result;  // ReadDefinitionEntries
    // ReadCharacteristicRecord(handle, i, buffer) copies records[i]; an index
    // beyond the list leaves the buffer as it is.
    std::vector<DB_CHARACTERISTIC_RECORD> records;
    intptr_t record_handle = 0x5eed;
    // Sees every fetch that delivers entries, as the database library's
    // entry watcher does (set by the scripted WatchSelectedEntries).
    std::function<void(const void *entries, int32_t count, int32_t kind)> fetch_watcher;
};

// Answers of the database library's own operations (process_store.h) and of
// the dialog library's WasCancelRequested, for hosts of those operations
// (scripted_store.cpp, which test programs link when they need it).
struct StoreScript {
    int32_t source = 7; // OpenProcessStore's handle; 0 refuses
    std::string error;  // GetStoreError's message
    std::vector<PROCESS_CHARACTERISTIC_RECORD> characteristics; // found by name or decimal id
    PROCESS_KEY_TIME key_time{};                                // unit_seconds 0: keys are no times
    std::optional<PROCESS_SUBGROUP_SPAN> span;                  // none: no subgroups
    std::vector<PROCESS_LIMIT_SETTING> limit_settings;          // ListLimitSettings' answer
    std::vector<PROCESS_SUBGROUP_PERIOD> subgroup_periods;      // ListSubgroupPeriods' answer
    std::vector<PROCESS_CHART_LIMITS> chart_limits;             // ListChartLimits' answer
    std::vector<PROCESS_INSPECTION_SIZE> inspection_sizes;      // ListInspectionSizes' answer
    int32_t cancel_requested = 0;                               // WasCancelRequested's answer
};

struct DialogScript {
    intptr_t saved_cursor = 0xc0; // what the first ShowBusyCursor returns
    intptr_t busy_cursor = 0xb5;  // what later calls return
    int32_t cancel_at_query = 0;  // QueryCancel answers 1 at this query (1-based)
    int32_t go_on_answer = 0;     // its answer at every other query
    int32_t queries = 0;          // QueryCancel calls so far
    int32_t busy_calls = 0;       // ShowBusyCursor calls so far
};

// Answers of the capability library: by default each operation returns its
// ordinal (130.0 for A ... 190.0 for F), so a test sees which one was called.
struct CapabilityScript {
    std::function<double(int32_t ordinal, double, double, double, int32_t, double, double)> index =
        [](int32_t ordinal, double, double, double, int32_t, double, double) {
            return static_cast<double>(ordinal);
        };
};

// The global heap: every block is a separate allocation of its exact size,
// and a resize always moves the block, so stale addresses and overruns show
// under the sanitizers.
struct HeapScript {
    bool fail_next_alloc = false;
    bool fail_next_resize = false;
    int32_t fail_alloc_number = 0;   // fails the k-th GlobalAlloc of the test (1-based)
    size_t largest_block = SIZE_MAX; // a larger block fails, as a heap out of memory does
    int32_t allocs = 0;              // GlobalAlloc calls so far
};

struct HeapBlock {
    std::unique_ptr<unsigned char[]> bytes;
    size_t size = 0;
    int lock_count = 0;
};

class ScriptedHost {
public:
    UtilScript util;
    MathScript math;
    DatabaseScript database;
    DialogScript dialog;
    CapabilityScript capability;
    HeapScript heap;
    StoreScript store;

    std::vector<Call> calls;

    // Back to an empty script and call log; frees any block left over.
    void reset();

    // Names a pointer in call texts ("results" instead of "ptr").
    void name_pointer(const void *pointer, std::string name);

    // One line per call, e.g. "SelectStoredData(1, 2, 3, 4, 3)"; pointers by
    // the name a test gave them, else as the heap block they were ("handle
    // k" for the k-th block made since the reset, "block k" for its bytes),
    // else "null" or "ptr"; doubles with 17 significant digits.
    std::vector<std::string> call_texts() const;
    std::string text(const Call &call) const;
    // Only the operations, in order.
    std::vector<std::string> operations() const;
    std::vector<Call> calls_to(std::string_view operation) const;

    size_t live_blocks() const { return blocks_.size(); }
    HeapBlock *block(const void *handle);

    // Used by the doubles themselves.
    void record(std::string operation, std::vector<Arg> args);
    void *new_block(size_t bytes);
    void *move_block(void *handle, size_t bytes);
    void free_block(void *handle);

private:
    std::map<const void *, std::unique_ptr<HeapBlock>> blocks_;
    std::map<const void *, std::string> pointer_names_;
    // The live blocks' handles and bytes by their names.
    std::map<const void *, std::string> heap_names_;
    int blocks_made_ = 0;
};

ScriptedHost &host();

// Helpers for building entries and records.
DB_SUBGROUP_ENTRY subgroup(int32_t interval_key, int32_t first_value, int32_t last_value,
                           int32_t stored_count = 0, int32_t definition_key = 0);
DB_VALUE_ENTRY value_entry(double value, int32_t value_key = 0);
DB_DEFINITION_ENTRY definition(int32_t definition_key, int32_t counting_mode);
DB_CHARACTERISTIC_RECORD characteristic(int32_t flags = 0, double upper_bound = 0.0,
                                        double lower_bound = 0.0, double p0 = 0.0, double p1 = 0.0,
                                        double p2 = 0.0);

} // namespace scripted

#endif
