// The roads through one trend extraction: the whole call sequence, every
// way out (cancels, no data, failed blocks), and what the caller finds in
// the request, the arrays and the summary on each of them.
#include "extraction_fixture.h"

#include <cstring>
#include <limits>
#include <optional>

namespace {

using scripted::definition;
using Texts = std::vector<std::string>;

// Blocks 1 and 2 hold the values and the subgroups, block 3 the subgroups
// after the shrink, blocks 4 and 5 the definitions before and after theirs.
TEST_F(ExtractionTest, OneWholeExtractionCallsTheHostInOrder)
{
    // Intervals start at 0 and are 10 wide, so the keys 0 and 15 below fall into the first and the
    // second of them.
    ask_for(0, 10, 2, OLMTRD_STAT_MEAN);
    deliver({{0, {1, 2}, 2, 7}, {15, {3}, 1, 7}});
    host.database.definitions = {definition(7, 1)};
    host.database.key_columns[7] = {7};
    // Gives the address a fixed name in the call log, where it would otherwise differ from run to
    // run. The vector must not be resized afterwards, or its data may move away from the named
    // address.
    host.name_pointer(host.database.key_columns[7].data(), "definition keys");
    EXPECT_EQ(run(), 1);

    // The sizes follow from 3 selected values: 3 * 32 = 96 bytes for the values and 3 * 64 = 192
    // for the subgroups, cut to 2 * 64 = 128 once two have arrived. A resize is preceded by an
    // unlock and followed by a new lock, and the handle it returns replaces the old one. The
    // blocks are released in reverse order, before the records are closed.
    const Texts expected{
        "TraceFunctionEntry(\"zepTrend\", \"OLMTRD_PROC\")",
        "ShowBusyCursor(0)",
        "SelectStoredData(11, 22, 33, 44, 3)",
        "GlobalAlloc(66, 96)",
        "GlobalLock(handle 1)",
        "GlobalAlloc(66, 192)",
        "GlobalLock(handle 2)",
        "FetchSelectedEntries(block 1, 3, 512)",
        "FetchSelectedEntries(block 2, 3, 1)",
        "GlobalUnlock(handle 2)",
        "GlobalReAlloc(handle 2, 128, 64)",
        "GlobalLock(handle 3)",
        "EndSelection()",
        "ShowBusyCursor(0)",
        "QueryCancel(11, 2)",
        "CollectEntryKeys(block 3, 1, 2, ptr, 10000)",
        "CollectEntryKeys(block 1, 512, 3, ptr, 10000)",
        "GetKeyList(ptr, 0, 0, 8, 2)",
        "GetKeyList(ptr, 0, 0, 8, 4)",
        "GetKeyList(ptr, 0, 0, 1, 2)",
        "GetKeyList(ptr, 0, 0, 1, 4)",
        "GetKeyList(ptr, 0, 0, 7, 2)",
        "GetKeyList(ptr, 0, 0, 7, 4)",
        "GetKeyList(ptr, 0, 0, 2, 2)",
        "GetKeyList(ptr, 0, 0, 2, 4)",
        "CountDefinitionEntries(11, 22, 0, 0, 0, 0, definition keys, 1, 66)",
        "GlobalAlloc(66, 352)",
        "GlobalLock(handle 4)",
        "ReadDefinitionEntries(11, 22, 0, 0, 0, 0, definition keys, 1, 66, block 4, 1)",
        "GlobalUnlock(handle 4)",
        "GlobalReAlloc(handle 4, 352, 64)",
        "GlobalLock(handle 5)",
        "ShowBusyCursor(0)",
        "QueryCancel(11, 2)",
        "OpenCharacteristicRecords(22, block 3, 2, 0)",
        "ShowBusyCursor(0)",
        "QueryCancel(11, 2)",
        "ReadCharacteristicRecord(24301, 0, ptr)",
        "ShowBusyCursor(0)",
        "QueryCancel(11, 2)",
        "ReadCharacteristicRecord(24301, 1, ptr)",
        "SetCursor(192)",
        "GlobalUnlock(handle 5)",
        "GlobalFree(handle 5)",
        "GlobalUnlock(handle 3)",
        "GlobalFree(handle 3)",
        "GlobalUnlock(handle 1)",
        "GlobalFree(handle 1)",
        "CloseCharacteristicRecords(24301)"};
    // Compares the full list, so an extra, missing or swapped call fails, not just a wrong
    // argument.
    EXPECT_EQ(host.call_texts(), expected);

    // One key table for every key call, one characteristic buffer for every
    // record read.
    const auto collects = host.calls_to("CollectEntryKeys");
    // The log prints these arguments as `ptr`, so the text comparison cannot show whether they are
    // the same address.
    const void *key_table = collects.at(0).pointer(3);
    EXPECT_EQ(collects.at(1).pointer(3), key_table);
    for (const auto &call : host.calls_to("GetKeyList")) {
        EXPECT_EQ(call.pointer(0), key_table);
    }
    const auto reads = host.calls_to("ReadCharacteristicRecord");
    EXPECT_EQ(reads.at(0).pointer(2), reads.at(1).pointer(2));
    // Interval 0 averages 1 and 2 to 1.5; interval 1 holds the single 3.
    EXPECT_EQ(results, (std::vector<double>{1.5, 3.0}));
}

TEST_F(ExtractionTest, ProcIsProcessWithRecordOptionZero)
{
    ask_for(0, 10, 2, OLMTRD_STAT_MEAN);
    deliver({{0, {1, 2}}, {15, {3}}});
    EXPECT_EQ(run(false), 1);
    // Copies are taken here because the reset and the second run overwrite the log, the results
    // and the request.
    const Texts via_proc = host.call_texts();
    const auto proc_results = results;
    const auto proc_request = request;

    host.reset();
    ask_for(0, 10, 2, OLMTRD_STAT_MEAN);
    deliver({{0, {1, 2}}, {15, {3}}});
    EXPECT_EQ(run(true, 0), 1);
    EXPECT_EQ(host.call_texts(), via_proc);
    EXPECT_EQ(results, proc_results);
    // Compares the request as raw bytes, so fields that no assertion names are covered as well.
    EXPECT_EQ(std::memcmp(&request, &proc_request, sizeof request), 0);

    host.reset();
    deliver({{0, {1, 2}}});
    ask_for(0, 10, 2, OLMTRD_STAT_MEAN);
    run(true, 5);
    // The fourth argument of the open call carries the record option. A nonzero value is needed
    // here, since 0 would look the same as an option that was dropped.
    EXPECT_EQ(host.calls_to("OpenCharacteristicRecords").at(0).integer(3), 5);
}

TEST_F(ExtractionTest, ArraysAreInitialisedBeforeAnyStoredDataAndWidthFixed)
{
    // A width of 0 or below is replaced by 1 and written back to the request, so the ends step by
    // one: 101, 102, 103.
    for (int32_t width : {0, -5}) {
        host.reset();
        ask_for(100, width, 3, OLMTRD_STAT_MEAN);
        // The run stops without delivering anything, so ends that are filled in must have been
        // written early on.
        host.dialog.cancel_at_query = 1;
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(request.interval_width, 1);
        EXPECT_EQ(interval_ends, (std::vector<int32_t>{101, 102, 103}));
    }
    host.reset();
    ask_for(100, 10, 3, OLMTRD_STAT_MEAN);
    EXPECT_EQ(run(), 0); // nothing selected
    // Each end is the start plus the width times the position counted from 1, so it is also the
    // start of the next interval.
    EXPECT_EQ(interval_ends, (std::vector<int32_t>{110, 120, 130}));
    EXPECT_EQ(counts, (std::vector<int32_t>{0, 0, 0}));
}

// Keys 10, 11, ... 39 with one value each, equal to the key: subgroups 0-9
// form interval 0, 10-19 interval 1, 20-29 interval 2.
class Cancel : public ExtractionTest {
protected:
    // The base fixture is set up first, then the request, the data and a recognisable old range,
    // so each test can tell whether its run replaced the range.
    void SetUp() override
    {
        ExtractionTest::SetUp();
        ask_for(10, 10, 3, OLMTRD_STAT_MEAN);
        std::vector<StoredSubgroup> subgroups;
        for (int32_t key = 10; key < 40; ++key) {
            subgroups.push_back({key, {static_cast<double>(key)}});
        }
        deliver(subgroups);
        leave_range_behind(-50.0, 50.0);
    }

    // The two counters that are 0 on each of these cancels are fixed here. values_read and the
    // closed handle are parameters because they depend on how far the run got.
    void expect_cancelled(int32_t values_read, int64_t handle)
    {
        EXPECT_EQ(request.subgroups_read, 0);
        EXPECT_EQ(request.values_read, values_read);
        EXPECT_EQ(request.interval_count, 0);
        EXPECT_EQ(closed_handle(), handle);
    }
};

// The first query comes after the selection has ended but before the counts reach the request, so
// values_read is still -1. No interval was evaluated, which leaves the old range in the summary.
TEST_F(Cancel, AtTheFirstQueryLeavesValuesReadAndTheOldRange)
{
    host.dialog.cancel_at_query = 1;
    EXPECT_EQ(run(), 0);
    expect_cancelled(-1, 0);
    EXPECT_EQ(counts, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(summary.value_total, 0);
    EXPECT_EQ(summary_minimum(), -50.0);
    EXPECT_EQ(summary_maximum(), 50.0);
    EXPECT_TRUE(host.calls_to("CollectEntryKeys").empty());
}

// By now the 30 values have been counted and the definitions dealt with, but no records are open,
// so the closing call gets handle 0.
TEST_F(Cancel, AtTheSecondQueryBeforeTheRecordsAreOpened)
{
    host.dialog.cancel_at_query = 2;
    EXPECT_EQ(run(), 0);
    expect_cancelled(30, 0);
    EXPECT_TRUE(host.calls_to("OpenCharacteristicRecords").empty());
}

// This query sits between opening the records and the first read, so the real handle has to reach
// the closing call although nothing was read.
TEST_F(Cancel, AtTheThirdQueryClosesTheOpenedRecords)
{
    host.dialog.cancel_at_query = 3;
    EXPECT_EQ(run(), 0);
    expect_cancelled(30, host.database.record_handle);
    EXPECT_TRUE(host.calls_to("ReadCharacteristicRecord").empty());
}

TEST_F(Cancel, AfterTheFirstSubgroupEvaluatesWhatWasTakenIn)
{
    // Three queries come before the walk; the fourth follows the first subgroup, whose key and
    // value are both 10.
    host.dialog.cancel_at_query = 4;
    EXPECT_EQ(run(), 0);
    expect_cancelled(30, host.database.record_handle);
    EXPECT_EQ(results[0], 10.0);
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 0, 0}));
    EXPECT_EQ(summary_minimum(), 10.0);
    EXPECT_EQ(summary_maximum(), 10.0);
}

TEST_F(Cancel, AfterSubgroupTwentyFiveEvaluatesTheOpenInterval)
{
    host.dialog.cancel_at_query = 5;
    EXPECT_EQ(run(), 0);
    expect_cancelled(30, host.database.record_handle);
    // Subgroups 0 to 25 have been read when the fifth query answers, which makes 26 reads.
    EXPECT_EQ(host.calls_to("ReadCharacteristicRecord").size(), 26u);
    // The third interval is cut short after the values 30 to 35, whose mean is 32.5. The two
    // complete ones average 10 to 19 and 20 to 29.
    EXPECT_EQ(results, (std::vector<double>{14.5, 24.5, 32.5}));
    EXPECT_EQ(counts, (std::vector<int32_t>{10, 10, 6}));
    EXPECT_EQ(summary.value_total, 26);
    EXPECT_EQ(summary_minimum(), 14.5);
    EXPECT_EQ(summary_maximum(), 32.5);
}

TEST_F(Cancel, QueriesInTheWalkFollowSubgroupsZeroTwentyFiveAndFifty)
{
    // Sixty subgroups reach past index 50 but not as far as 75, so the walk asks three times.
    std::vector<StoredSubgroup> subgroups(60, StoredSubgroup{10, {1.0}});
    deliver(subgroups);
    EXPECT_EQ(run(), 1);
    std::vector<int64_t> read_before_query;
    // Stays -1 until the first record is read, so the queries made before the walk are skipped.
    int64_t last_read = -1;
    for (const auto &call : host.calls) {
        if (call.operation == "ReadCharacteristicRecord") {
            last_read = call.integer(1);
        } else if (call.operation == "QueryCancel" && last_read >= 0) {
            read_before_query.push_back(last_read);
        }
    }
    EXPECT_EQ(read_before_query, (std::vector<int64_t>{0, 25, 50}));
    // Three queries before the walk and three within it.
    EXPECT_EQ(host.dialog.queries, 6);
}

TEST_F(Cancel, AnyAnswerButOneGoesOn)
{
    // The host answers each query with 2 here; a test for nonzero instead of for 1 would take that
    // for a cancel.
    host.dialog.go_on_answer = 2;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(request.subgroups_read, 30);
}

struct NoDataCase {
    const char *name;
    // The count the selection answers; 0 leaves the count that belongs to the delivered subgroups.
    int32_t select_result;
    // Which GlobalAlloc call fails, counted from 1; 0 lets them succeed.
    int32_t failing_alloc;
    std::vector<StoredSubgroup> subgroups;
    int32_t values_read;
    // The number of GlobalAlloc calls expected, the failing one included.
    size_t allocations;
    // Whether EndSelection is due. The table expects it once the selection has answered a positive
    // count, even if no block could be had.
    bool selection_ended;
    friend void PrintTo(const NoDataCase &c, std::ostream *out) { *out << c.name; }
};

class NoData : public ExtractionTest, public ::testing::WithParamInterface<NoDataCase> {};

TEST_P(NoData, EndsWithNothingReadAndResultZero)
{
    const NoDataCase &c = GetParam();
    ask_for(0, 10, 2, OLMTRD_STAT_MEAN);
    deliver(c.subgroups);
    // Applied after deliver, so the scripted answer overrides the count that belongs to the data.
    if (c.select_result != 0) {
        host.database.select_result = c.select_result;
    }
    host.heap.fail_alloc_number = c.failing_alloc;
    // A range unlike any result here, so the checks on the summary show that it was passed on
    // unchanged.
    leave_range_behind(-3.0, 4.0);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(request.subgroups_read, 0);
    EXPECT_EQ(request.values_read, c.values_read);
    EXPECT_EQ(request.interval_count, 0);
    EXPECT_EQ(summary.value_total, 0);
    EXPECT_EQ(summary_minimum(), -3.0);
    EXPECT_EQ(summary_maximum(), 4.0);
    EXPECT_EQ(closed_handle(), 0);
    EXPECT_EQ(host.calls_to("GlobalAlloc").size(), c.allocations);
    EXPECT_EQ(host.calls_to("EndSelection").size(), c.selection_ended ? 1u : 0u);
    EXPECT_TRUE(host.calls_to("CollectEntryKeys").empty());
    // The result array must keep its initial content on each of these roads, since no interval was
    // evaluated.
    EXPECT_EQ(results, (std::vector<double>{untouched, untouched}));
}

// A count of 0 or below ends the run before any block is asked for, and a negative one is still
// handed back in values_read. If the first block fails, the second is not tried, hence one
// allocation against two.
INSTANTIATE_TEST_SUITE_P(
    Roads, NoData,
    ::testing::Values(
        NoDataCase{"selection of nothing", 0, 0, {}, 0, 0, false},
        NoDataCase{"selection answers a negative count", -3, 0, {}, -3, 0, false},
        NoDataCase{"value block fails", 0, 1, {{0, {1.0}}}, 0, 1, true},
        NoDataCase{"subgroup block fails", 0, 2, {{0, {1.0}}}, 0, 2, true},
        NoDataCase{"a count but nothing fetched", 2, 0, {}, 0, 2, true},
        // N x 32 bytes is 2^32 + 32, which would wrap to 32: no block is
        // asked for.
        NoDataCase{"a count too large for a block", (1 << 27) + 1, 0, {{0, {1.0}}}, 0, 0, true}));

TEST_F(ExtractionTest, NoSubgroupFetchedKeepsTheValueCount)
{
    ask_for(0, 10, 2, OLMTRD_STAT_MEAN);
    // The values are placed directly, without deliver, because the case needs value entries that
    // belong to no subgroup.
    host.database.values = {scripted::value_entry(1.0), scripted::value_entry(2.0)};
    host.database.select_result = 2;
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(request.values_read, 2);
    EXPECT_EQ(request.subgroups_read, 0);
}

TEST_F(ExtractionTest, AFailedResizeKeepsTheBlockAndGoesOn)
{
    ask_for(0, 10, 1, OLMTRD_STAT_MEAN);
    deliver({{0, {1, 3}}, {0, {}}});
    host.database.select_result = 5; // the subgroup block shrinks from 5 entries to 2
    // The subgroup block is the first to be resized, so it is the one that fails. GlobalReAlloc
    // leaves the old block valid on failure, and the run has to lock and use that one again.
    host.heap.fail_next_resize = true;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(results[0], 2.0);
}

// ---- Requests and databases outside the ordinary ------------------------

TEST_F(ExtractionTest, NoElementsMeansNoDatabaseCallAndResultZero)
{
    for (int32_t interval_count : {0, -2}) {
        host.reset();
        ask_for(0, 0, interval_count, OLMTRD_STAT_MEAN);
        // A leftover total, to show that the summary is cleared even when the run does nothing
        // else.
        summary.value_total = 99;
        leave_range_behind(-3.0, 4.0);
        EXPECT_EQ(run(), 0);
        // The closing call is still made, with handle 0, and no allocation or selection takes
        // place.
        EXPECT_EQ(host.operations(), (Texts{"TraceFunctionEntry", "ShowBusyCursor", "SetCursor",
                                            "CloseCharacteristicRecords"}));
        EXPECT_EQ(closed_handle(), 0);
        EXPECT_EQ(results[0], untouched);
        // -7 and `untouched` are what the arrays held beforehand, so no element was written for a
        // count of 0 or below.
        EXPECT_EQ(counts[0], -7);
        EXPECT_EQ(interval_ends[0], -7);
        EXPECT_EQ(request.interval_width, 1);
        EXPECT_EQ(request.subgroups_read, 0);
        EXPECT_EQ(request.values_read, -1);
        EXPECT_EQ(request.interval_count, 0);
        EXPECT_EQ(summary.value_total, 0);
        EXPECT_EQ(summary_minimum(), -3.0);
        EXPECT_EQ(summary_maximum(), 4.0);
    }
}

TEST_F(ExtractionTest, IntervalEndsWrapAsThirtyTwoBitArithmetic)
{
    constexpr int32_t top = std::numeric_limits<int32_t>::max();
    constexpr int32_t bottom = std::numeric_limits<int32_t>::min();
    ask_for(top - 15, 10, 3, OLMTRD_STAT_MEAN);
    deliver({{top, {1.0}}});
    EXPECT_EQ(run(), 1);
    // The second end would be top + 5. Since top + 1 wraps to bottom, it becomes bottom + 4, and
    // the third lies 10 further on.
    EXPECT_EQ(interval_ends, (std::vector<int32_t>{top - 5, bottom + 4, bottom + 14}));
}

TEST_F(ExtractionTest, IntervalIndexOfAFarKeyDoesNotOverflow)
{
    constexpr int32_t top = std::numeric_limits<int32_t>::max();
    constexpr int32_t bottom = std::numeric_limits<int32_t>::min();
    // The distance from bottom to top is 2^32 - 1. In 32 bits it would wrap to -1 and give an
    // index before the first interval; the key has to count as lying beyond the last one.
    ask_for(bottom, 1, 2, OLMTRD_STAT_MEAN);
    deliver({{bottom, {4.0}}, {top, {1.0}}});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(results[0], 4.0);
    EXPECT_EQ(request.interval_count, 1);
}

// Two stored counts of 2^31 - 1 in one interval: the count and the total
// wrap to -2, and an interval whose count is not positive is not evaluated.
TEST_F(ExtractionTest, CountsWrapAsThirtyTwoBitArithmetic)
{
    constexpr int32_t top = std::numeric_limits<int32_t>::max();
    ask_for(0, 10, 1, OLMTRD_STAT_MEAN);
    // The third member is the stored count, which need not match the number of values listed.
    deliver({{0, {1.0}, top}, {1, {2.0}, top}});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(counts[0], -2);
    EXPECT_EQ(summary.value_total, -2);
    EXPECT_EQ(results[0], untouched);
    // The skipped interval still counts as delivered, and the run still answers 1.
    EXPECT_EQ(request.interval_count, 1);
}

struct FetchCase {
    const char *name;
    // The number of entries N that the blocks are allocated for.
    int32_t select_result;
    // An empty optional lets the host answer with the number of values it really delivered.
    std::optional<int32_t> value_answer;
    int32_t subgroup_answer;
    int32_t values_read;
    int32_t subgroups_read;
    // The count passed to the second fetch, which is the number of values taken and not N.
    int32_t subgroups_asked_for;
    friend void PrintTo(const FetchCase &c, std::ostream *out) { *out << c.name; }
};

class FetchCounts : public ExtractionTest, public ::testing::WithParamInterface<FetchCase> {};

// A fetch that answers more than the N entries its block holds is taken as
// N, a negative answer as 0; the subgroups are asked for by the value count,
// and their block shrinks to what was taken.
TEST_P(FetchCounts, AreKeptWithinTheBlocks)
{
    const FetchCase &c = GetParam();
    ask_for(0, 10, 1, OLMTRD_STAT_MEAN);
    deliver({{0, {1, 2}}});
    host.database.select_result = c.select_result;
    host.database.value_fetch_result = c.value_answer;
    host.database.subgroup_fetch_result = c.subgroup_answer;
    EXPECT_EQ(run(), c.subgroups_read > 0 && c.values_read > 0 ? 1 : 0);
    EXPECT_EQ(request.values_read, c.values_read);
    EXPECT_EQ(request.subgroups_read, c.subgroups_read);
    // The values are fetched first, so index 1 is the fetch of the subgroups.
    EXPECT_EQ(host.calls_to("FetchSelectedEntries").at(1).integer(1), c.subgroups_asked_for);
    // 64 bytes for each subgroup taken. If none was, the resize is still asked for, with 0 bytes.
    EXPECT_EQ(host.calls_to("GlobalReAlloc").at(0).integer(1), c.subgroups_read * 64);
}

// In the second case N is 4, 2 values arrive and 2 subgroups are asked for, yet an answer of 3 is
// accepted: the limit is what the block holds, not what was requested.
INSTANTIATE_TEST_SUITE_P(Answers, FetchCounts,
                         ::testing::Values(FetchCase{"both above N", 4, 50, 40, 4, 4, 4},
                                           FetchCase{"subgroups above the value count", 4,
                                                     std::nullopt, 3, 2, 3, 2},
                                           FetchCase{"both negative", 2, -4, -5, 0, 0, 0}));

// Subgroups delivered for a value count of 0: they count as read, and the
// extraction ends before the keys.
TEST_F(ExtractionTest, SubgroupsWithoutValueEntriesEndAfterTheCounts)
{
    // The statistic code decides how many intervals are reported: one for the mean, none for
    // individuals and subgroup means.
    for (const auto &[code, delivered] :
         {std::pair{OLMTRD_STAT_MEAN, 1}, std::pair{OLMTRD_STAT_INDIVIDUALS, 0},
          std::pair{OLMTRD_STAT_SUBGROUP_MEANS, 0}}) {
        host.reset();
        ask_for(0, 10, 2, code);
        deliver({{0, {1.0}}, {1, {2.0}}});
        // Both answers are forced, because the delivered data would otherwise give two values for
        // its two subgroups.
        host.database.value_fetch_result = 0;
        host.database.subgroup_fetch_result = 2;
        // The result is 1 although no value was read: having subgroups is enough.
        EXPECT_EQ(run(), 1) << "code " << code;
        EXPECT_EQ(request.subgroups_read, 2);
        EXPECT_EQ(request.values_read, 0);
        EXPECT_EQ(request.interval_count, delivered);
        // The run ends before the records are opened, so the closing call gets 0.
        EXPECT_EQ(closed_handle(), 0);
        EXPECT_TRUE(host.calls_to("CollectEntryKeys").empty());
    }
}

TEST_F(ExtractionTest, ValueRunsAreClippedToTheValueEntries)
{
    ask_for(0, 10, 1, OLMTRD_STAT_MEAN);
    // The stored count is 0, so the 4 expected below can come only from the entries that were
    // walked.
    deliver({{0, {1, 2, 3, 4}, 0, 7}});
    // The run from -3 to 100 is cut to the entries 0 to 3, which average (1 + 2 + 3 + 4) / 4 =
    // 2.5. Unclipped, it would read on both sides of the value block.
    host.database.subgroups[0].first_value = -3;
    host.database.subgroups[0].last_value = 100;
    host.database.definitions = {definition(7, 1)};
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(counts[0], 4);
    EXPECT_EQ(results[0], 2.5);
}

TEST_F(ExtractionTest, DefinitionReadsAreKeptWithinTheBlock)
{
    ask_for(0, 10, 1, OLMTRD_STAT_MEAN);
    deliver({{0, {1, 2}, 9, 5}}); // key 5 matches nothing: the whole list is searched
    host.database.definitions = {definition(7, 1), definition(8, 1)};
    // The read claims 9 definitions where the block was sized for 2. Because no key matches, the
    // search runs to the end of the list and would leave the block if 9 were believed.
    host.database.definition_read_result = 9;
    EXPECT_EQ(run(), 1);
    // The definitions are resized after the subgroups, so the last resize is theirs: 352 bytes for
    // each of the 2 kept.
    EXPECT_EQ(host.calls_to("GlobalReAlloc").back().integer(1), 2 * 352);
    // With no matching definition the interval takes the stored count of 9, not the 2 delivered
    // values.
    EXPECT_EQ(counts[0], 9);
}

TEST_F(ExtractionTest, BrokenKeyListsAreEmpty)
{
    ask_for(0, 10, 1, OLMTRD_STAT_PERCENT);
    deliver({{0, {1, 2}, 2, 0, {5, 5}}});
    host.database.key_columns[8] = {5};
    // The column does hold key 5, which both values carry, so an answer of 0.0 shows that the
    // negative count made the list empty.
    host.database.key_count_result[8] = -1;
    host.database.key_count_result[7] = 3;
    // Three keys are claimed at a null address; the list has to count as empty, which shows in the
    // count of 0 passed on to CountDefinitionEntries.
    host.database.key_address_result[7] = 0;
    EXPECT_EQ(run(), 1);
    // 0.0 and not `untouched`: the interval was evaluated and found no matching value.
    EXPECT_EQ(results[0], 0.0);
    EXPECT_EQ(host.calls_to("CountDefinitionEntries").at(0).integer(7), 0);

    host.reset();
    ask_for(0, 10, 1, OLMTRD_STAT_PERCENT);
    deliver({{0, {1, 2}, 2, 0, {5, 5}}});
    // The same null address with a positive count, now for the column that the percentage depends
    // on.
    host.database.key_count_result[8] = 4;
    host.database.key_address_result[8] = 0;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(results[0], 0.0);
}

} // namespace
