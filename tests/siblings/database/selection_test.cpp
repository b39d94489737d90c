// Selections: the order of subgroups and values, the runs, the sizes that
// SelectStoredData promises, and fetches that never write beyond their count.
#include "store_fixture.h"

#include <algorithm>
#include <cstring>

namespace {

// Subgroups stored out of order, values stored out of position order, and a
// subgroup of another characteristic that no selection of x may show.
const char *const unordered_csv = "characteristic,1,x,,,,,,\n"
                                  "characteristic,2,y,,,,,,\n"
                                  "definition,1,1,d\n"
                                  "counted_key,x,7\n"
                                  "subgroup,5,x,1,20,2,2024-01-01T10:00:00\n"
                                  "subgroup,3,x,1,10,1,2024-01-01T12:00:00\n"
                                  "subgroup,4,x,1,10,0,2024-01-01T11:00:00\n"
                                  "subgroup,2,x,1,10,2,2024-01-01T11:00:00\n"
                                  "subgroup,1,x,1,-5,1,2024-01-02T00:00:00\n"
                                  "subgroup,6,y,1,0,1,2024-01-01T00:00:00\n"
                                  "value,5,2,7,5.2\n"
                                  "value,5,1,0,5.1\n"
                                  "value,3,1,7,3.1\n"
                                  "value,2,9,0,2.9\n"
                                  "value,2,3,7,2.3\n"
                                  "value,1,1,0,1.1\n"
                                  "value,6,1,7,6.1\n";

// The ids are kept in the order of delivery and not sorted, so comparing the result with a list
// checks the order as well as the choice of subgroups.
std::vector<int32_t> subgroup_ids(const std::vector<PROCESS_SUBGROUP_ENTRY> &subgroups)
{
    std::vector<int32_t> ids;
    for (const auto &entry : subgroups) {
        ids.push_back(entry.subgroup_id);
    }
    return ids;
}

TEST_F(StoreTest, SubgroupsComeByIntervalKeyThenTimeStampThenIdWithTheirRuns)
{
    int32_t source = store_with(unordered_csv);
    DriverFetch fetched = fetch_like_the_driver(source, 1);
    // Subgroups 5 and 2 hold two values each, 3 and 1 one each, and 4 none, which makes 6. The
    // value of subgroup 6 belongs to y and is not counted.
    ASSERT_EQ(fetched.n, 6) << GetStoreError();
    ASSERT_EQ(fetched.values.size(), 6u);
    ASSERT_EQ(fetched.subgroups.size(), 5u);
    // Interval key -5 puts subgroup 1 first and 20 puts 5 last. The other three share key 10: 2
    // and 4 also share 11:00 and fall back to their ids, while 3 follows them because of its
    // 12:00, although its id is lower than 4.
    EXPECT_EQ(subgroup_ids(fetched.subgroups), (std::vector<int32_t>{1, 2, 4, 3, 5}));

    struct Run {
        int32_t first, last;
    };
    // A run holds its first and last index, both included. Subgroup 4 has no values: its run {3,
    // 2} starts where the next one starts and ends one before, so last - first + 1 gives 0 without
    // a special case.
    std::vector<Run> runs = {{0, 0}, {1, 2}, {3, 2}, {3, 3}, {4, 5}};
    std::vector<double> values = {1.1, 2.3, 2.9, 3.1, 5.1, 5.2};
    for (size_t index = 0; index < runs.size(); ++index) {
        const PROCESS_SUBGROUP_ENTRY &entry = fetched.subgroups[index];
        EXPECT_EQ(entry.first_value, runs[index].first) << "subgroup " << entry.subgroup_id;
        EXPECT_EQ(entry.last_value, runs[index].last) << "subgroup " << entry.subgroup_id;
        EXPECT_EQ(entry.value_count, runs[index].last - runs[index].first + 1);
        EXPECT_EQ(entry.characteristic_id, 1);
        EXPECT_EQ(entry.definition_key, 1);
    }
    for (size_t index = 0; index < values.size(); ++index) {
        const PROCESS_VALUE_ENTRY &entry = fetched.values[index];
        EXPECT_DOUBLE_EQ(entry.value, values[index]);
        // The value's subgroup_index is a position in the fetched subgroups, not an id. Index 2
        // there stands for subgroup 4, for instance.
        EXPECT_EQ(entry.subgroup_id,
                  fetched.subgroups[static_cast<size_t>(entry.subgroup_index)].subgroup_id);
        // The store lists 7 as a counted key of x, so the values with key 7 carry the flag and
        // those with key 0 carry none.
        EXPECT_EQ(entry.entry_flags, entry.value_key == 7 ? PROCESS_VALUE_COUNTED : 0);
    }
    // Subgroup 2 has its values at positions 3 and 9. The stored position is passed on and not
    // renumbered to 2.
    EXPECT_EQ(fetched.values[2].position, 9);
    EXPECT_EQ(fetched.subgroups[0].interval_key, -5);
    EXPECT_EQ(fetched.subgroups[2].stored_count, 0);
    EXPECT_STREQ(fetched.subgroups[2].recorded_at, "2024-01-01T11:00:00");
}

TEST_F(StoreTest, Selector2TakesTheLatestSubgroups)
{
    int32_t source = store_with(unordered_csv);
    // The two latest are the last two of the full order, and they still come in ascending order, 3
    // before 5.
    EXPECT_EQ(subgroup_ids(fetch_like_the_driver(source, 1, 2).subgroups),
              (std::vector<int32_t>{3, 5}));
    // Indexes count within the selection: subgroup 3 starts at 3 when all subgroups are selected,
    // and at 0 when it is the first of two.
    EXPECT_EQ(fetch_like_the_driver(source, 1, 2).subgroups[0].first_value, 0);
    // Asking for more subgroups than there are is no error and gives all five.
    EXPECT_EQ(subgroup_ids(fetch_like_the_driver(source, 1, 100).subgroups),
              (std::vector<int32_t>{1, 2, 4, 3, 5}));
}

// The driver fetches the subgroups with the value count V as their count;
// placeholder value entries bring V up to the number of subgroups, so that
// subgroups without values are delivered all the same.
TEST_F(StoreTest, MoreSubgroupsThanValuesAreAllDelivered)
{
    // Three subgroups share one value, which belongs to the middle one. The stored count of 80 has
    // no part in the size of the selection.
    int32_t source = store_with("characteristic,1,x,,,,,,\n"
                                "definition,1,0,d\n"
                                "subgroup,1,x,1,1,80,2024-01-01T00:00:00\n"
                                "subgroup,2,x,1,2,80,2024-01-02T00:00:00\n"
                                "subgroup,3,x,1,3,80,2024-01-03T00:00:00\n"
                                "value,2,1,101,1\n");
    DriverFetch fetched = fetch_like_the_driver(source, 1);
    // One real value and two placeholders make 3, the number of subgroups.
    EXPECT_EQ(fetched.n, 3);
    ASSERT_EQ(fetched.values.size(), 3u);
    EXPECT_EQ(subgroup_ids(fetched.subgroups), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_GT(fetched.subgroups[0].first_value, fetched.subgroups[0].last_value);
    EXPECT_EQ(fetched.subgroups[1].first_value, 0);
    EXPECT_EQ(fetched.subgroups[1].last_value, 0);
    EXPECT_GT(fetched.subgroups[2].first_value, fetched.subgroups[2].last_value);
    // The placeholders follow the real value at index 0. Their subgroup_index of -1 belongs to no
    // subgroup, so a reader that uses it as an index has to test the flag first.
    for (size_t index : {1u, 2u}) {
        EXPECT_EQ(fetched.values[index].entry_flags, PROCESS_VALUE_PLACEHOLDER);
        EXPECT_EQ(fetched.values[index].subgroup_index, -1);
        EXPECT_DOUBLE_EQ(fetched.values[index].value, 0.0);
    }
}

TEST_F(StoreTest, FetchesNeverWriteBeyondTheirCountAndGoOnWhereTheyStopped)
{
    int32_t source = store_with(unordered_csv);
    // The fetches and EndSelection take no handle: they work on the one selection that this call
    // leaves behind.
    ASSERT_EQ(SelectStoredData(0, source, 1, 0, 3), 6);
    std::vector<PROCESS_SUBGROUP_ENTRY> buffer(5);
    std::memset(buffer.data(), 0xab, buffer.size() * sizeof buffer[0]);
    // Three entries' worth of the fill pattern, to compare with slots 2 to 4 after a fetch of two.
    std::vector<unsigned char> untouched(sizeof buffer[0] * 3, 0xab);

    EXPECT_EQ(FetchSelectedEntries(buffer.data(), 2, 1), 2);
    EXPECT_EQ(std::memcmp(&buffer[2], untouched.data(), untouched.size()), 0);
    EXPECT_EQ(subgroup_ids({buffer[0], buffer[1]}), (std::vector<int32_t>{1, 2}));
    // A count of zero or below delivers nothing and does not move the position: the next fetch
    // goes on with subgroup 4, the one after the first two.
    EXPECT_EQ(FetchSelectedEntries(buffer.data(), 0, 1), 0);
    EXPECT_EQ(FetchSelectedEntries(buffer.data(), -4, 1), 0);
    // Five are asked for and three are left, so the result is 3. A caller has to go by the result
    // and not by the count it passed.
    EXPECT_EQ(FetchSelectedEntries(buffer.data(), 5, 1), 3);
    EXPECT_EQ(subgroup_ids({buffer[0], buffer[1], buffer[2]}), (std::vector<int32_t>{4, 3, 5}));
    EXPECT_EQ(FetchSelectedEntries(buffer.data(), 5, 1), 0);

    std::vector<PROCESS_VALUE_ENTRY> values(6);
    // Values and subgroups keep separate positions. The subgroups are used up at this point, yet
    // all six values are still delivered.
    EXPECT_EQ(FetchSelectedEntries(values.data(), 6, 512), 6);
    EXPECT_EQ(EndSelection(), 1);
    // The first call ended the selection, so the second finds none and answers 0.
    EXPECT_EQ(EndSelection(), 0);
}

TEST_F(StoreTest, ACharacteristicWithoutSubgroupsSelectsNothing)
{
    int32_t source = store_with("characteristic,1,x,,,,,,\n");
    // An existing characteristic without subgroups gives 0 and no error text, unlike the refusals
    // below, which give -1 and a message.
    EXPECT_EQ(SelectStoredData(0, source, 1, 0, 3), 0);
    EXPECT_STREQ(GetStoreError(), "");
    EndSelection();
}

// One row holds the arguments of a call to SelectStoredData that must be refused, and a part of
// the message it must give.
struct SelectionRefusal {
    const char *case_name;
    int32_t source_offset; // added to the open store's handle
    int32_t selector_1, selector_2, mode;
    const char *message;
};

class SelectionRefusalTest : public StoreTest,
                             public ::testing::WithParamInterface<SelectionRefusal> {};

// Each row departs in one argument from the call that works, with offset 0, selector 1, selector 0
// and mode 3, so the message can be put down to that argument.
const SelectionRefusal selection_refusals[] = {
    {"unknown_store", 1000, 1, 0, 3, "unknown store handle"},
    {"unknown_characteristic", 0, 99, 0, 3, "has no characteristic 99"},
    {"negative_selector_2", 0, 1, -1, 3, "selector_2 -1 is negative"},
    {"other_mode", 0, 1, 0, 4, "selection mode 4 is not supported"},
};

INSTANTIATE_TEST_SUITE_P(EveryRefusal, SelectionRefusalTest,
                         ::testing::ValuesIn(selection_refusals), CaseName());

TEST_P(SelectionRefusalTest, AnswersMinusOneWithAMessageAndLeavesNoSelection)
{
    int32_t source = store_with(unordered_csv);
    // A selection that works is made first. Without it the checks at the end could not show that a
    // refused call also drops the selection that was there before.
    ASSERT_GT(SelectStoredData(0, source, 1, 0, 3), 0);
    const SelectionRefusal &refusal = GetParam();
    EXPECT_EQ(SelectStoredData(0, source + refusal.source_offset, refusal.selector_1,
                               refusal.selector_2, refusal.mode),
              -1);
    EXPECT_NE(std::string(GetStoreError()).find(refusal.message), std::string::npos)
        << GetStoreError();
    PROCESS_VALUE_ENTRY entry{};
    EXPECT_EQ(FetchSelectedEntries(&entry, 1, 512), 0);
    // The fetch answers 0 as it does at the end of a selection, and the error text is what tells
    // the two apart.
    EXPECT_STREQ(GetStoreError(), "no selection to fetch from");
    EXPECT_EQ(EndSelection(), 0);
}

TEST_F(StoreTest, FetchRefusesUnknownKinds)
{
    int32_t source = store_with(unordered_csv);
    ASSERT_GT(SelectStoredData(0, source, 1, 0, 3), 0);
    PROCESS_VALUE_ENTRY entry{};
    // Kind 1 asks for subgroups and 512 for values. Any size of entry would be a guess for another
    // kind, so the call delivers nothing and says why.
    EXPECT_EQ(FetchSelectedEntries(&entry, 1, 2), 0);
    EXPECT_NE(std::string(GetStoreError()).find("unknown entry kind 2"), std::string::npos);
    EndSelection();
}

// The subgroup entries carry their runs from the store's value counts, so
// they may be fetched before the values, as a host other than the trend
// library may do.
TEST_F(StoreTest, SubgroupsFetchedBeforeTheValuesHaveTheSameRuns)
{
    int32_t source = store_with(unordered_csv);
    DriverFetch driver = fetch_like_the_driver(source, 1);
    ASSERT_EQ(SelectStoredData(0, source, 1, 0, 3), 6);
    // There is room for six subgroups although x has five, so the fetch has to stop at the end of
    // the selection and not at the count.
    std::vector<PROCESS_SUBGROUP_ENTRY> subgroups(6);
    std::vector<PROCESS_VALUE_ENTRY> values(6);
    ASSERT_EQ(FetchSelectedEntries(subgroups.data(), 6, 1), 5);
    ASSERT_EQ(FetchSelectedEntries(values.data(), 6, 512), 6);
    EndSelection();
    for (size_t index = 0; index < 5; ++index) {
        // The whole entry is compared byte by byte, so reserved bytes have to match as well as the
        // named fields.
        EXPECT_EQ(std::memcmp(&subgroups[index], &driver.subgroups[index], sizeof subgroups[0]), 0);
    }
    EXPECT_EQ(std::memcmp(values.data(), driver.values.data(), 6 * sizeof values[0]), 0);
}

// A watcher sees the bytes of every fetch that delivers entries, as the
// fetch wrote them, until it is removed.
struct WatchedFetch {
    int32_t kind;
    std::vector<unsigned char> bytes;
};

// The context is the address of the test's vector. The bytes are copied because the entries lie in
// the buffer of the fetch, which its owner may fill again or release.
void ZEP_HOST_CALL keep_fetch(void *context, const void *entries, int32_t count, int32_t kind)
{
    // The count is in entries, so the size depends on the kind. The comparisons in the test below
    // put a subgroup entry at 64 bytes and a value entry at 32.
    const size_t size = kind == 1 ? sizeof(PROCESS_SUBGROUP_ENTRY) : sizeof(PROCESS_VALUE_ENTRY);
    const auto *bytes = static_cast<const unsigned char *>(entries);
    static_cast<std::vector<WatchedFetch> *>(context)->push_back(
        {kind, {bytes, bytes + size * static_cast<size_t>(count)}});
}

TEST_F(StoreTest, AWatcherSeesWhatEachFetchDelivers)
{
    int32_t source = store_with(unordered_csv);
    std::vector<WatchedFetch> seen;
    // The watcher is set before there is a selection, and it stays set when one begins.
    ASSERT_EQ(WatchSelectedEntries(keep_fetch, &seen), 1);
    ASSERT_EQ(SelectStoredData(0, source, 1, 0, 3), 6);
    std::vector<PROCESS_VALUE_ENTRY> values(6);
    std::vector<PROCESS_SUBGROUP_ENTRY> subgroups(5);
    EXPECT_EQ(FetchSelectedEntries(values.data(), 4, 512), 4);
    // The second part goes behind the first, so values ends up holding all six entries and can be
    // compared with both fetches.
    EXPECT_EQ(FetchSelectedEntries(values.data() + 4, 2, 512), 2);
    // This fetch points at the start of the buffer. It is at the end of the values and writes
    // nothing, which leaves the entries in place for the comparison.
    EXPECT_EQ(FetchSelectedEntries(values.data(), 6, 512), 0);
    EXPECT_EQ(FetchSelectedEntries(subgroups.data(), 5, 1), 5);
    EndSelection();
    // The watch has to end before seen goes out of scope, since the watcher writes through its
    // address. The fetches after this line check that the removal took effect.
    WatchSelectedEntries(nullptr, nullptr);
    fetch_like_the_driver(source, 1);

    ASSERT_EQ(seen.size(), 3u) << "nothing for the empty fetch, nothing after the watch";
    const auto *value_bytes = reinterpret_cast<const unsigned char *>(values.data());
    EXPECT_EQ(seen[0].kind, 512);
    // Four entries of 32 bytes make up the first fetch, bytes 0 to 127, and the second covers
    // bytes 128 to 191.
    EXPECT_EQ(seen[0].bytes, std::vector<unsigned char>(value_bytes, value_bytes + 4 * 32));
    EXPECT_EQ(seen[1].bytes,
              std::vector<unsigned char>(value_bytes + 4 * 32, value_bytes + 6 * 32));
    const auto *subgroup_bytes = reinterpret_cast<const unsigned char *>(subgroups.data());
    EXPECT_EQ(seen[2].kind, 1);
    EXPECT_EQ(seen[2].bytes, std::vector<unsigned char>(subgroup_bytes, subgroup_bytes + 5 * 64));
}

// Subgroups of two characteristics in turn: between two subgroups of x lie
// the values of one of y, a few (stepped over) or many (sought past), and
// x's subgroups 9 and 10 come in the opposite order of their ids.
TEST_F(StoreTest, ValuesBetweenTheSelectedOnesAreSkipped)
{
    std::string csv = "characteristic,1,x,,,,,,\ncharacteristic,2,y,,,,,,\ndefinition,1,1,d\n";
    std::vector<double> expected;
    for (int id = 1; id <= 12; ++id) {
        // The odd ids and 10 belong to x, which makes 9, 10 and 11 neighbours of the same
        // characteristic.
        const bool of_x = id % 2 == 1 || id == 10;
        // Subgroup 9 gets key 11 and 10 keeps key 10, so 10 comes before 9. Subgroup 11 also has
        // key 11 and the same time stamp as 9, and the lower id puts 9 first.
        const int key = id == 9 ? 11 : id == 10 ? 10 : id;
        csv += "subgroup," + std::to_string(id) + (of_x ? ",x" : ",y") + ",1," +
               std::to_string(key) + ",1,2024-01-01T00:00:00\n";
        // Each subgroup of x has two values. Those of y have 40 when the id is divisible by four
        // (4, 8 and 12) and 3 otherwise (2 and 6), which gives both the short and the long gap.
        const int values = of_x ? 2 : id % 4 == 0 ? 40 : 3;
        for (int position = 1; position <= values; ++position) {
            // The value spells out where it came from: 1002 is position 2 of subgroup 10. Dividing
            // by 100 gives the id back.
            csv += "value," + std::to_string(id) + "," + std::to_string(position) + ",0," +
                   std::to_string(id * 100 + position) + "\n";
        }
    }
    for (int id : {1, 3, 5, 7, 10, 9, 11}) {
        expected.insert(expected.end(), {id * 100 + 1.0, id * 100 + 2.0});
    }
    DriverFetch fetched = fetch_like_the_driver(store_with(csv.c_str()), 1);
    ASSERT_EQ(fetched.values.size(), expected.size()) << GetStoreError();
    for (size_t index = 0; index < expected.size(); ++index) {
        const PROCESS_VALUE_ENTRY &entry = fetched.values[index];
        const double value = entry.value; // the packed entry's double is not aligned
        EXPECT_EQ(value, expected[index]) << index;
        EXPECT_EQ(entry.subgroup_id, static_cast<int32_t>(expected[index]) / 100) << index;
        // With two values to each subgroup, the index modulo 2 gives the position and the index
        // divided by 2 the subgroup: index 9 is position 2 of the subgroup at 4, which is id 10.
        EXPECT_EQ(entry.position, static_cast<int32_t>(index % 2 + 1)) << index;
        EXPECT_EQ(entry.subgroup_index, static_cast<int32_t>(index / 2)) << index;
    }
}

// A selection larger than what a back end reads at a time, whose subgroups
// lie in and out of the order of their ids and between those of others,
// with positions that leave gaps, comes whole and in order.
TEST_F(StoreTest, ALargeSelectionInAndOutOfIdOrderComesWholeAndInOrder)
{
    std::string csv = "characteristic,1,x,,,,,,\ncharacteristic,2,y,,,,,,\ndefinition,1,1,d\n";
    struct Expected {
        int key;
        int id;
    };
    std::vector<Expected> selected;
    for (int id = 1; id <= 60000; ++id) {
        // Ids up to 20000 of x and y by turns, then of x only (every third of
        // them, then every one), their keys falling as their ids rise.
        const bool of_x = id <= 20000 ? id % 2 == 1 : id > 40000 || id % 3 == 0;
        // The keys run from 1 to 20000 in the first part and from 79999 down to 40000 in the rest.
        // The ranges do not meet, so no two subgroups share a key.
        const int key = id <= 20000 ? id : 100000 - id;
        // The number of values goes round through 1, 2, 3 and 0, so each fourth id is a subgroup
        // without values.
        const int values = id % 4;
        csv += "subgroup," + std::to_string(id) + (of_x ? ",x" : ",y") + ",1," +
               std::to_string(key) + "," + std::to_string(values) + ",2024-01-01T00:00:00\n";
        for (int position = 1; position <= values; ++position) {
            // The positions are 2, 4 and 6, and the value joins id and count: subgroup 7 has 7.1,
            // 7.2 and 7.3.
            csv += "value," + std::to_string(id) + "," + std::to_string(2 * position) + ",0," +
                   std::to_string(id) + "." + std::to_string(position) + "\n";
        }
        if (of_x) {
            selected.push_back({key, id});
        }
    }
    // Sorting by key alone is enough here because the keys are distinct. With equal keys the time
    // stamp and id would have to decide, as they do in the store.
    std::sort(selected.begin(), selected.end(),
              [](const Expected &a, const Expected &b) { return a.key < b.key; });
    DriverFetch fetched = fetch_like_the_driver(store_with(csv.c_str()), 1);
    ASSERT_EQ(fetched.subgroups.size(), selected.size()) << GetStoreError();
    // This index runs on through all subgroups. After a subgroup without values it has not moved,
    // so the next one is expected to start at the same place.
    size_t value = 0;
    for (size_t index = 0; index < selected.size(); ++index) {
        const PROCESS_SUBGROUP_ENTRY &subgroup = fetched.subgroups[index];
        ASSERT_EQ(subgroup.subgroup_id, selected[index].id) << index;
        ASSERT_EQ(subgroup.first_value, static_cast<int32_t>(value)) << index;
        for (int position = 1; position <= selected[index].id % 4; ++position, ++value) {
            // The check has to end the test, since the next line would otherwise read past the
            // fetched values.
            ASSERT_LT(value, fetched.values.size());
            const PROCESS_VALUE_ENTRY &entry = fetched.values[value];
            const double stored = entry.value; // the packed entry's double is not aligned
            EXPECT_EQ(entry.subgroup_id, selected[index].id) << value;
            EXPECT_EQ(entry.position, 2 * position) << value;
            EXPECT_EQ(entry.subgroup_index, static_cast<int32_t>(index)) << value;
            // The expected number is parsed from the same text that went into the CSV, which is
            // why an exact comparison is used and no tolerance.
            EXPECT_EQ(stored, std::stod(std::to_string(selected[index].id) + "." +
                                        std::to_string(position)))
                << value;
        }
    }
    // Nothing may follow the last run: there are more values than subgroups here, so no
    // placeholders are due.
    EXPECT_EQ(fetched.values.size(), value);
}

// Subgroups that hold many more values than the first of the selection,
// one of them more than a back end reads at once, come whole and in order
// among small ones.
TEST_F(StoreTest, SubgroupsOfManyValuesAmongSmallOnesComeWholeAndInOrder)
{
    std::string csv = "characteristic,1,x,,,,,,\ndefinition,1,1,d\n";
    // 1024 subgroups of one value come first, then 40 of 2000, one of 70000 and ten of one value
    // again: 1075 subgroups with 151034 values in all.
    std::vector<int> value_counts(1024, 1);
    value_counts.insert(value_counts.end(), 40, 2000);
    value_counts.push_back(70000);
    value_counts.insert(value_counts.end(), 10, 1);
    for (size_t index = 0; index < value_counts.size(); ++index) {
        const std::string id = std::to_string(index + 1);
        // The stored count is 1 throughout, even for the subgroup of 70000 values, so a run length
        // taken from it would be wrong. The interval key equals the id, which keeps the subgroups
        // in the order of value_counts.
        csv += "subgroup," + id + ",x,1," + id + ",1,2024-01-01T00:00:00\n";
        for (int position = 1; position <= value_counts[index]; ++position) {
            csv += "value," + id + "," + std::to_string(position) + ",0," +
                   std::to_string(position) + "\n";
        }
    }
    DriverFetch fetched = fetch_like_the_driver(store_with(csv.c_str()), 1);
    ASSERT_EQ(fetched.subgroups.size(), value_counts.size()) << GetStoreError();
    size_t value = 0;
    for (size_t index = 0; index < value_counts.size(); ++index) {
        ASSERT_EQ(fetched.subgroups[index].subgroup_id, static_cast<int32_t>(index + 1));
        ASSERT_EQ(fetched.subgroups[index].first_value, static_cast<int32_t>(value)) << index;
        for (int position = 1; position <= value_counts[index]; ++position, ++value) {
            ASSERT_LT(value, fetched.values.size());
            const PROCESS_VALUE_ENTRY &entry = fetched.values[value];
            const double stored = entry.value; // the packed entry's double is not aligned
            ASSERT_EQ(entry.subgroup_id, static_cast<int32_t>(index + 1)) << value;
            ASSERT_EQ(entry.position, position) << value;
            ASSERT_EQ(entry.subgroup_index, static_cast<int32_t>(index)) << value;
            // Values restart at 1 in each subgroup, so the value alone does not identify its
            // owner. The checks on the id and the index before it do that.
            ASSERT_EQ(stored, position) << value;
        }
    }
    EXPECT_EQ(fetched.values.size(), value);
}

// The value counts size the selection: a store whose count of a subgroup
// disagrees with its values is refused by the fetch, which never writes the
// entries of a wrong run.
TEST_F(StoreTest, AValueCountThatDisagreesWithTheValuesFailsTheFetch)
{
    // The cases cover a count that is too low, one that is too high, a zero for a subgroup that
    // has a value, and a one for a subgroup that has none.
    const struct {
        const char *change;
        const char *message;
    } cases[] = {
        {"UPDATE subgroup SET value_count = 1 WHERE subgroup_id = 11",
         "subgroup 11 holds 2 values, its value_count says 1"},
        {"UPDATE subgroup SET value_count = 3 WHERE subgroup_id = 11",
         "subgroup 11 holds 2 values, its value_count says 3"},
        {"UPDATE subgroup SET value_count = 0 WHERE subgroup_id = 13",
         "subgroup 13 holds 1 values, its value_count says 0"},
        {"UPDATE subgroup SET value_count = 1 WHERE subgroup_id = 12",
         "subgroup 12 holds 0 values, its value_count says 1"},
    };
    for (const auto &c : cases) {
        // Subtracting the array from the element's address gives the case's index, so the stores
        // are 0.db to 3.db and no case sees the change of another. This needs the loop variable to
        // be a reference.
        const std::string store = std::to_string(&c - cases) + ".db";
        CloseProcessStore(store_with(small_store_csv, store));
        ASSERT_TRUE(change(store, c.change));
        // The selection still succeeds, since it is sized from the counts and does not compare
        // them with the values. The disagreement comes out when the values are fetched.
        ASSERT_GT(SelectStoredData(0, open(store), 7, 0, 3), 0) << c.change;
        // In the second case the counts of subgroups 11, 12 and 13 claim 3 + 0 + 1 = 4 values,
        // where 3 are stored.
        std::vector<PROCESS_VALUE_ENTRY> values(4);
        // No part of the values is reported as delivered, not even those of a subgroup whose count
        // is right. The result is the same 0 as at the end of a selection, so the caller has to
        // look at the error text.
        EXPECT_EQ(FetchSelectedEntries(values.data(), 4, 512), 0) << c.change;
        EXPECT_EQ(std::string(GetStoreError()),
                  "store '" + locator(store) + "' is damaged: " + c.message);
        EndSelection();
    }
}

} // namespace
