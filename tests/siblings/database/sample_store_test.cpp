// The sample store that the build makes from data/sample: what it holds,
// and a full pass through it in the order of the trend library's calls.
#include "store_fixture.h"

namespace {

TEST(SampleStore, HoldsTheTwoCharacteristics)
{
    SQLITE_FILES_ONLY();
    int32_t source = OpenProcessStore(SAMPLE_STORE, 1);
    ASSERT_GT(source, 0) << GetStoreError();
    std::vector<PROCESS_CHARACTERISTIC_RECORD> records(2);
    ASSERT_EQ(ListCharacteristics(source, records.data(), 2), 2);
    EXPECT_STREQ(records[0].name, "fill_weight");
    EXPECT_STREQ(records[0].unit, "g");
    // 28 * 24 makes 672 subgroups, and at five values each 3360 values. A change to the sample
    // data has to be matched by these products.
    EXPECT_EQ(records[0].subgroup_count, 28 * 24);
    EXPECT_EQ(records[0].value_count, 28 * 24 * 5);
    EXPECT_EQ(records[0].characteristic_flags, 1 | 2 | 4 | 8 | 64);
    EXPECT_STREQ(records[1].name, "closure_defects");
    EXPECT_EQ(records[1].subgroup_count, 28 * 3);
    EXPECT_EQ(FindCharacteristic(source, "closure_defects"), 2);
    CloseProcessStore(source);
}

TEST(SampleStore, TheDriversSequenceOfCallsReadsEverySubgroup)
{
    SQLITE_FILES_ONLY();
    int32_t source = OpenProcessStore(SAMPLE_STORE, 1);
    ASSERT_GT(source, 0) << GetStoreError();
    DriverFetch fetched = fetch_like_the_driver(source, 2);
    // The 84 subgroups are the 28 * 3 that the listing test expects of closure_defects.
    ASSERT_EQ(fetched.subgroups.size(), 84u);
    int32_t subgroups = static_cast<int32_t>(fetched.subgroups.size());

    DB_KEY_TABLE table;
    CollectEntryKeys(fetched.subgroups.data(), 1, subgroups, &table, DB_KEY_TABLE_SLOTS);
    // Values and subgroups go into the same table, so the lists read below draw on both passes.
    CollectEntryKeys(fetched.values.data(), 512, static_cast<int32_t>(fetched.values.size()),
                     &table, DB_KEY_TABLE_SLOTS);
    auto counted = GetKeyList(&table, 0, 0, 8, 2);
    // Request 2 returns a list's length and request 4 its address as an integer, hence the cast.
    // The pair must be asked for with the same list number, here 8 for the counted keys and 7 for
    // the definition keys.
    const auto *counted_keys = reinterpret_cast<const int32_t *>(GetKeyList(&table, 0, 0, 8, 4));
    EXPECT_EQ(std::vector<int32_t>(counted_keys, counted_keys + counted),
              (std::vector<int32_t>{101, 102, 103, 104}));
    auto definition_count = static_cast<int32_t>(GetKeyList(&table, 0, 0, 7, 2));
    const auto *definition_keys = reinterpret_cast<const int32_t *>(GetKeyList(&table, 0, 0, 7, 4));
    // All 84 subgroups together lead to a single definition, so a buffer of one entry is enough
    // for the read that follows.
    ASSERT_EQ(CountDefinitionEntries(0, source, 0, 0, 0, 0, definition_keys, definition_count, 66),
              1);
    DB_DEFINITION_ENTRY definition{};
    ASSERT_EQ(ReadDefinitionEntries(0, source, 0, 0, 0, 0, definition_keys, definition_count, 66,
                                    &definition, 1),
              1);
    EXPECT_EQ(definition.counting_mode, 0);

    intptr_t records = OpenCharacteristicRecords(source, fetched.subgroups.data(), subgroups, 0);
    int32_t without_values = 0;
    for (int32_t index = 0; index < subgroups; ++index) {
        DB_CHARACTERISTIC_RECORD record{};
        EXPECT_EQ(ReadCharacteristicRecord(records, index, &record), 1);
        const PROCESS_SUBGROUP_ENTRY &entry = fetched.subgroups[static_cast<size_t>(index)];
        EXPECT_EQ(entry.stored_count, 80);
        // A subgroup without values has a first index above its last. The inner loop then makes no
        // pass, and this sum is what notices the subgroup.
        without_values += entry.first_value > entry.last_value ? 1 : 0;
        for (int32_t value = entry.first_value; value <= entry.last_value; ++value) {
            // The link is checked in both directions: the subgroup's run leads to the value, and
            // the value's index leads back to the subgroup.
            EXPECT_EQ(fetched.values[static_cast<size_t>(value)].subgroup_index, index);
        }
    }
    EXPECT_GT(without_values, 0) << "the sample shows shifts without defects";
    CloseCharacteristicRecords(records);
    CloseProcessStore(source);
}

} // namespace
