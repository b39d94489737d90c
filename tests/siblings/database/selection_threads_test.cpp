// Selections and entry watchers from several threads of one process: a
// thread's selection and watcher are its own until it ends them, another
// thread waits for them, and no thread ever fetches or watches another's
// entries.
#include "store_fixture.h"

#include <chrono>
#include <cstring>
#include <future>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Characteristic 1 with 60 subgroups of 3 values, 2 with 40 subgroups of 2,
// and 3 with none; every value tells its subgroup.
std::string three_characteristics_csv()
{
    // Builds the record file as text: a subgroup's row comes before its value rows. The 60 * 3 =
    // 180 and 40 * 2 = 80 values are the counts that SetUp() asserts.
    std::ostringstream csv;
    csv << "characteristic,1,wide,,,,,,\ncharacteristic,2,narrow,,,,,,\n"
        << "characteristic,3,empty,,,,,,\ndefinition,1,1,d\n";
    // Runs on across both characteristics, so ids 1 to 60 belong to characteristic 1 and 61 to 100
    // to characteristic 2. Value 2 of subgroup 61 is written as 61.2, a number that characteristic
    // 1 does not have.
    int32_t subgroup = 0;
    for (const auto &[characteristic, subgroups, values] : {std::tuple{1, 60, 3}, {2, 40, 2}}) {
        for (int32_t k = 0; k < subgroups; ++k) {
            ++subgroup;
            csv << "subgroup," << subgroup << "," << characteristic << ",1," << k << "," << values
                << ",2024-01-01T00:00:00\n";
            for (int32_t position = 1; position <= values; ++position) {
                csv << "value," << subgroup << "," << position << ",0," << subgroup << "."
                    << position << "\n";
            }
        }
    }
    return csv.str();
}

// Compares whole entries byte by byte, so a difference in a field that no test names still shows.
// The sizes must be compared first: memcmp takes its length from `a` and would read past the end
// of a shorter `b`.
bool same_fetch(const DriverFetch &a, const DriverFetch &b)
{
    return a.n == b.n && a.values.size() == b.values.size() &&
           a.subgroups.size() == b.subgroups.size() &&
           std::memcmp(a.values.data(), b.values.data(),
                       a.values.size() * sizeof(PROCESS_VALUE_ENTRY)) == 0 &&
           std::memcmp(a.subgroups.data(), b.subgroups.data(),
                       a.subgroups.size() * sizeof(PROCESS_SUBGROUP_ENTRY)) == 0;
}

// The entries that a thread's watcher saw, and any that were not its own.
struct Watched {
    // Set by the thread before it registers the watcher; the default 0 matches none of the store's
    // characteristics.
    int32_t characteristic_id = 0;
    int64_t values = 0;
    int64_t subgroups = 0;
    // Counts entries, not calls, whose characteristic differs from characteristic_id.
    int64_t foreign = 0;
};

// The context is the Watched that was registered together with this function. Counts are added up,
// so entries may come in several batches and over several fetches. The fields are plain integers
// without a lock, and the tests read them once the watched fetch is over.
void ZEP_HOST_CALL count_entries(void *context, const void *entries, int32_t count, int32_t kind)
{
    auto &watched = *static_cast<Watched *>(context);
    auto check = [&](int32_t characteristic_id) {
        watched.foreign += characteristic_id != watched.characteristic_id ? 1 : 0;
    };
    // The kind decides which struct the untyped entries are read as; anything but
    // PROCESS_ENTRY_VALUES is taken for subgroup entries.
    if (kind == PROCESS_ENTRY_VALUES) {
        watched.values += count;
        zep_store::for_each_entry<PROCESS_VALUE_ENTRY>(
            entries, count, [&](const PROCESS_VALUE_ENTRY &entry) {
                // A placeholder has been counted in `values` above, but its characteristic id is
                // not checked.
                if ((entry.entry_flags & PROCESS_VALUE_PLACEHOLDER) == 0) {
                    check(entry.characteristic_id);
                }
            });
    } else {
        watched.subgroups += count;
        zep_store::for_each_entry<PROCESS_SUBGROUP_ENTRY>(
            entries, count,
            [&](const PROCESS_SUBGROUP_ENTRY &entry) { check(entry.characteristic_id); });
    }
}

class SelectionThreadsTest : public StoreTest {
public:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip in the base SetUp() returns from that function alone, so it has to be asked for
        // here before a store is built.
        if (IsSkipped()) {
            return; // no server for this back end
        }
        source = store_with(three_characteristics_csv());
        // Fetched on one thread before a test starts others, so the references come from
        // selections that nothing competes with. Characteristic 3 has no subgroups and gets no
        // reference.
        for (int32_t characteristic : {1, 2}) {
            reference[characteristic] = fetch_like_the_driver(source, characteristic);
        }
        // Guards the comparisons: two fetches that both came back empty would count as the same. A
        // fatal failure here keeps the test body from running.
        ASSERT_EQ(reference[1].n, 180);
        ASSERT_EQ(reference[2].n, 80);
    }

    int32_t source = 0;
    // Indexed by characteristic id, so slot 0 stays unused. Threads read it without a lock, which
    // holds as long as nothing writes to it after SetUp().
    DriverFetch reference[3];
};

TEST_F(SelectionThreadsTest, SelectionsOfSeveralThreadsRunOneAfterTheOtherAndEachGetsItsOwn)
{
    std::vector<std::future<int>> mismatches;
    for (int32_t thread = 0; thread < 4; ++thread) {
        // Threads 0 and 2 take characteristic 1, threads 1 and 3 take 2, so threads compete both
        // for the same entries and for different ones.
        const int32_t characteristic = 1 + thread % 2;
        // The async policy forces a thread for each task; the default policy could put the work
        // off until get() and run it on the main thread. `characteristic` is captured by copy
        // because it goes out of scope before the task ends.
        mismatches.push_back(std::async(std::launch::async, [&, characteristic] {
            int mismatched = 0;
            for (int round = 0; round < 200; ++round) {
                mismatched += same_fetch(fetch_like_the_driver(source, characteristic),
                                         reference[characteristic])
                                  ? 0
                                  : 1;
            }
            return mismatched;
        }));
    }
    for (auto &mismatched : mismatches) {
        EXPECT_EQ(mismatched.get(), 0);
    }
}

TEST_F(SelectionThreadsTest, AWatcherSeesOnlyTheEntriesOfItsOwnThread)
{
    std::vector<std::future<Watched>> watches;
    for (int32_t thread = 0; thread < 4; ++thread) {
        const int32_t characteristic = 1 + thread % 2;
        watches.push_back(std::async(std::launch::async, [&, characteristic] {
            Watched watched;
            watched.characteristic_id = characteristic;
            for (int round = 0; round < 100; ++round) {
                // Registered and ended anew in each round, so that the threads take turns. Without
                // the null call at the end of a round, the other threads would go on waiting for
                // this watcher.
                WatchSelectedEntries(count_entries, &watched);
                fetch_like_the_driver(source, characteristic);
                WatchSelectedEntries(nullptr, nullptr);
            }
            // The watcher has been ended by now, so nothing counts into this local any more when
            // it is copied out.
            return watched;
        }));
    }
    for (int32_t thread = 0; thread < 4; ++thread) {
        const Watched watched = watches[static_cast<size_t>(thread)].get();
        const DriverFetch &expected = reference[watched.characteristic_id];
        // For characteristic 1 that is 100 rounds of 180 values, 18000. The totals catch what
        // `foreign` cannot: entries from the other thread that reads the same characteristic carry
        // the right id, but would make the count too high.
        EXPECT_EQ(watched.values, 100 * static_cast<int64_t>(expected.values.size()));
        EXPECT_EQ(watched.subgroups, 100 * static_cast<int64_t>(expected.subgroups.size()));
        EXPECT_EQ(watched.foreign, 0);
    }
}

TEST_F(SelectionThreadsTest, AnotherThreadWaitsForASelectionToEndAndCannotTouchIt)
{
    // Left open on purpose until EndSelection() further down; the steps between run against this
    // thread's open selection.
    ASSERT_EQ(SelectStoredData(0, source, 1, 0, PROCESS_SELECT_SUBGROUPS_WITH_VALUES), 180);
    // These calls must return at once, not wait, or join() would never come back. The error text
    // is read on the thread that caused it.
    std::thread([&] {
        std::vector<PROCESS_VALUE_ENTRY> values(10);
        EXPECT_EQ(FetchSelectedEntries(values.data(), 10, PROCESS_ENTRY_VALUES), 0);
        EXPECT_STREQ(GetStoreError(), "no selection to fetch from");
        EXPECT_EQ(EndSelection(), 0);
    }).join();
    auto other = std::async(std::launch::async, [&] { return fetch_like_the_driver(source, 2); });
    // A timeout is the wanted result: the fetch has not finished while this thread's selection is
    // open.
    EXPECT_EQ(other.wait_for(200ms), std::future_status::timeout);

    std::vector<PROCESS_VALUE_ENTRY> values(180);
    // Gets the full 180 entries, so neither the other thread's fetch nor its EndSelection() moved
    // or ended this selection.
    EXPECT_EQ(FetchSelectedEntries(values.data(), 180, PROCESS_ENTRY_VALUES), 180);
    EXPECT_EQ(std::memcmp(values.data(), reference[1].values.data(), sizeof(values[0]) * 180), 0);
    // Has to come before other.get(), which would otherwise wait for a thread that is itself
    // waiting for this selection to end.
    EXPECT_EQ(EndSelection(), 1);
    EXPECT_TRUE(same_fetch(other.get(), reference[2]));
}

TEST_F(SelectionThreadsTest, AnotherThreadsWatcherWaitsAndANullWatcherEndsNothingOfAnother)
{
    Watched watched;
    watched.characteristic_id = 1;
    ASSERT_EQ(WatchSelectedEntries(count_entries, &watched), 1);
    // Returns 1 although this thread has no watcher to end. That the main thread's watcher
    // survived it shows in the 180 values counted below.
    std::thread([] { EXPECT_EQ(WatchSelectedEntries(nullptr, nullptr), 1); }).join();
    // Declared before `other`, so it outlives the task: the future of std::async waits for its
    // task when destroyed, and locals are destroyed in reverse order.
    Watched other_watched;
    other_watched.characteristic_id = 2;
    auto other = std::async(std::launch::async, [&] {
        WatchSelectedEntries(count_entries, &other_watched);
        fetch_like_the_driver(source, 2);
        WatchSelectedEntries(nullptr, nullptr);
    });
    EXPECT_EQ(other.wait_for(200ms), std::future_status::timeout);
    // This thread can still fetch while the other one waits, and its 60 * 3 values go to its own
    // watcher.
    fetch_like_the_driver(source, 1);
    EXPECT_EQ(watched.values, 180);
    // Lets the other thread go on; calling other.get() first would leave both waiting.
    WatchSelectedEntries(nullptr, nullptr);
    other.get();
    EXPECT_EQ(other_watched.values, 80);
    EXPECT_EQ(watched.foreign + other_watched.foreign, 0);
}

TEST_F(SelectionThreadsTest, AnEmptySelectionHoldsNoOtherThreadUp)
{
    // A result of 0 is no failure here: the characteristic exists and has no subgroups.
    ASSERT_EQ(SelectStoredData(0, source, 3, 0, PROCESS_SELECT_SUBGROUPS_WITH_VALUES), 0)
        << GetStoreError();
    auto other = std::async(std::launch::async, [&] { return fetch_like_the_driver(source, 1); });
    ASSERT_EQ(other.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(same_fetch(other.get(), reference[1]));
    PROCESS_VALUE_ENTRY value{};
    EXPECT_EQ(FetchSelectedEntries(&value, 1, PROCESS_ENTRY_VALUES), 0);
    // An empty selection gives no entries and no error, unlike a thread without a selection, which
    // gets "no selection to fetch from".
    EXPECT_STREQ(GetStoreError(), "");
    // The empty selection still belonged to this thread, so the first call ends it and the second
    // finds none.
    EXPECT_EQ(EndSelection(), 1);
    EXPECT_EQ(EndSelection(), 0);
}

} // namespace
