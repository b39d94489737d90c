// The key table: columns 7, 8, 1 and 2 as CollectEntryKeys fills them, and
// the bound of 10000 slots, which no collection writes past.
#include "store_fixture.h"

#include <cstring>
#include <numeric>
#include <string>

namespace {

std::vector<int32_t> key_column(const void *table, int32_t column)
{
    auto count = GetKeyList(table, 0, 0, column, 2);
    auto address = GetKeyList(table, 0, 0, column, 4);
    const auto *keys = reinterpret_cast<const int32_t *>(address);
    return count > 0 ? std::vector<int32_t>(keys, keys + count) : std::vector<int32_t>{};
}

const char *const keyed_csv = "characteristic,1,x,,,,,,\n"
                              "definition,1,1,a\n"
                              "definition,2,1,b\n"
                              "definition,3,0,c\n"
                              "counted_key,x,8\n"
                              "counted_key,x,7\n"
                              "counted_key,x,300\n"
                              "subgroup,1,x,3,1,2,2024-01-01T00:00:00\n"
                              "subgroup,2,x,1,2,2,2024-01-02T00:00:00\n"
                              "subgroup,3,x,3,3,2,2024-01-03T00:00:00\n"
                              "subgroup,4,x,2,4,2,2024-01-04T00:00:00\n"
                              "value,1,1,8,1\n"
                              "value,1,2,5,1\n"
                              "value,2,1,7,1\n"
                              "value,3,1,8,1\n"
                              "value,4,1,0,1\n";

TEST_F(StoreTest, CollectsDefinitionKeysAndTheCountedKeysThatOccur)
{
    int32_t source = store_with(keyed_csv);
    DriverFetch fetched = fetch_like_the_driver(source, 1);
    ASSERT_EQ(fetched.subgroups.size(), 4u);
    DB_KEY_TABLE table;
    std::memset(&table, 0x5a, sizeof table);
    int32_t subgroups = static_cast<int32_t>(fetched.subgroups.size());
    int32_t values = static_cast<int32_t>(fetched.values.size());

    EXPECT_EQ(CollectEntryKeys(fetched.subgroups.data(), 1, subgroups, &table, 10000), 4);
    EXPECT_EQ(CollectEntryKeys(fetched.values.data(), 512, values, &table, 10000), 6);
    EXPECT_EQ(key_column(&table, 7), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(key_column(&table, 8), (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(key_column(&table, 1), (std::vector<int32_t>{1}));
    EXPECT_EQ(key_column(&table, 2), (std::vector<int32_t>{0, 5, 7, 8}));

    // Collecting the subgroups again starts the table afresh.
    EXPECT_EQ(CollectEntryKeys(fetched.subgroups.data(), 1, 1, &table, 10000), 2);
    EXPECT_EQ(key_column(&table, 7), (std::vector<int32_t>{3}));
    EXPECT_EQ(key_column(&table, 8), (std::vector<int32_t>{}));
}

TEST_F(StoreTest, ValueKeysAloneMakeATableWithEmptySubgroupColumns)
{
    int32_t source = store_with(keyed_csv);
    DriverFetch fetched = fetch_like_the_driver(source, 1);
    DB_KEY_TABLE table;
    std::memset(&table, 0x5a, sizeof table);
    CollectEntryKeys(fetched.values.data(), 512, static_cast<int32_t>(fetched.values.size()),
                     &table, 10000);
    EXPECT_EQ(key_column(&table, 8), (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(key_column(&table, 7), (std::vector<int32_t>{}));
}

TEST(KeyTable, UnknownColumnsRequestsAndUnfilledTablesAnswerZero)
{
    DB_KEY_TABLE table{};
    EXPECT_EQ(GetKeyList(&table, 0, 0, 7, 2), 0);
    EXPECT_EQ(GetKeyList(&table, 0, 0, 7, 4), 0);
    EXPECT_EQ(GetKeyList(nullptr, 0, 0, 7, 2), 0);

    PROCESS_SUBGROUP_ENTRY entry{};
    entry.definition_key = 4;
    CollectEntryKeys(&entry, 1, 1, &table, 10000);
    EXPECT_EQ(GetKeyList(&table, 0, 0, 7, 2), 1);
    EXPECT_EQ(GetKeyList(&table, 0, 0, 3, 2), 0);
    EXPECT_EQ(GetKeyList(&table, 0, 0, 7, 3), 0);
    EXPECT_EQ(CollectEntryKeys(&entry, 2, 1, &table, 10000), -1);
    EXPECT_EQ(CollectEntryKeys(&entry, 1, 1, &table, 5), -1);
}

// A table with guard slots behind it: whatever capacity the caller names,
// no key lands beyond min(capacity, 10000) slots, and keys that do not fit
// are dropped.
class KeyTableBound : public ::testing::TestWithParam<int32_t> {};

INSTANTIATE_TEST_SUITE_P(Capacities, KeyTableBound, ::testing::Values(10000, 40000, 50));

TEST_P(KeyTableBound, NoKeyIsWrittenPastTheTable)
{
    constexpr int32_t guard = 0x6a6a6a6a;
    const int32_t capacity = GetParam();
    const int32_t usable = std::min(capacity, 10000);
    std::vector<int32_t> slots(10000 + 64, guard);

    std::vector<PROCESS_SUBGROUP_ENTRY> subgroups(12000);
    for (size_t index = 0; index < subgroups.size(); ++index) {
        subgroups[index].definition_key = static_cast<int32_t>(subgroups.size() - index);
        subgroups[index].characteristic_id = 1;
    }
    std::vector<PROCESS_VALUE_ENTRY> values(3);
    for (auto &entry : values) {
        entry.entry_flags = PROCESS_VALUE_COUNTED;
        entry.value_key = 9;
    }
    CollectEntryKeys(subgroups.data(), 1, static_cast<int32_t>(subgroups.size()), slots.data(),
                     capacity);
    CollectEntryKeys(values.data(), 512, static_cast<int32_t>(values.size()), slots.data(),
                     capacity);

    std::vector<int32_t> definitions = key_column(slots.data(), 7);
    int32_t counts = 0;
    for (int32_t column : {1, 2, 7, 8}) {
        counts += static_cast<int32_t>(key_column(slots.data(), column).size());
    }
    EXPECT_EQ(counts, usable - 10) << "ten slots hold the table's own header";
    ASSERT_EQ(definitions.size(), static_cast<size_t>(usable - 10));
    std::vector<int32_t> lowest(definitions.size());
    std::iota(lowest.begin(), lowest.end(), 1);
    EXPECT_EQ(definitions, lowest);
    EXPECT_TRUE(key_column(slots.data(), 8).empty());
    for (size_t slot = static_cast<size_t>(usable); slot < slots.size(); ++slot) {
        ASSERT_EQ(slots[slot], guard) << "slot " << slot;
    }
}

// A selection whose keys take the whole table, or one key more: `subgroups`
// subgroups, each with a definition key and a counted value key of its own,
// and `extra_keys` further value keys that are not counted. Its keys are
// one per definition, the one characteristic, and two per counted key (in
// the counted and in the all-keys column), plus the extra ones.
std::string many_keys_csv(int32_t subgroups, int32_t extra_keys)
{
    std::string csv = "characteristic,1,x,,,,,,\n";
    for (int32_t s = 1; s <= subgroups; ++s) {
        const std::string id = std::to_string(s);
        csv += "definition," + id + ",1,d\n";
        csv += "counted_key,x," + id + "\n";
        csv += "subgroup," + id + ",x," + id + "," + id + ",1,2024-01-01T00:00:00\n";
        csv += "value," + id + ",1," + id + ",1.5\n";
    }
    for (int32_t k = 1; k <= extra_keys; ++k) {
        csv += "value,1," + std::to_string(k + 1) + "," + std::to_string(-k) + ",2.5\n";
    }
    return csv;
}

struct KeyLimitCase {
    std::string case_name;
    int32_t extra_keys;
    int32_t keys;
};

class KeyTableLimit : public StoreTest, public ::testing::WithParamInterface<KeyLimitCase> {};

INSTANTIATE_TEST_SUITE_P(Selections, KeyTableLimit,
                         ::testing::Values(KeyLimitCase{"filling_the_table", 2, 9990},
                                           KeyLimitCase{"one_key_too_many", 3, 9991}),
                         CaseName());

// Keys that did not fit used to be dropped without a word, so that the
// trend library counted a part of the counted keys and took the walk with a
// part of the definitions: wrong percentages reported as a success.
TEST_P(KeyTableLimit, ASelectionWhoseKeysDoNotFitIsRefused)
{
    const KeyLimitCase &c = GetParam();
    const int32_t subgroups = 3329;
    int32_t source = store_with(many_keys_csv(subgroups, c.extra_keys));
    DriverFetch fetched = fetch_like_the_driver(source, 1);
    if (c.keys > 9990) {
        EXPECT_EQ(fetched.n, -1);
        const std::string message = GetStoreError();
        EXPECT_NE(message.find(std::to_string(c.keys) + " keys"), std::string::npos) << message;
        EXPECT_NE(message.find("9990"), std::string::npos) << message;
        EXPECT_NE(message.find("10000 slots"), std::string::npos) << message;
        return;
    }
    ASSERT_EQ(fetched.subgroups.size(), static_cast<size_t>(subgroups)) << GetStoreError();
    DB_KEY_TABLE table;
    CollectEntryKeys(fetched.subgroups.data(), 1, static_cast<int32_t>(fetched.subgroups.size()),
                     &table, 10000);
    CollectEntryKeys(fetched.values.data(), 512, static_cast<int32_t>(fetched.values.size()),
                     &table, 10000);
    EXPECT_EQ(key_column(&table, 7).size(), static_cast<size_t>(subgroups));
    EXPECT_EQ(key_column(&table, 1).size(), 1u);
    EXPECT_EQ(key_column(&table, 8).size(), static_cast<size_t>(subgroups));
    EXPECT_EQ(key_column(&table, 2).size(), static_cast<size_t>(subgroups + c.extra_keys));
}

} // namespace
