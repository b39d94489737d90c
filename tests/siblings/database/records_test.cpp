// Definition entries and characteristic records as the trend library reads
// them, and the characteristics as a host lists them.
#include "store_fixture.h"

#include <cstring>

namespace {

// The fields after the unit are upper bound, lower bound, upper limit, lower limit and target, as
// the assertions on the records below show: width fills all five, flaws gives just a lower bound
// of 3. Subgroup 2 has a stored count of 9 but no value row, so a test can tell the stored count
// from the number of values.
const char *const two_characteristics_csv = "characteristic,1,width,cm,20,5,15,10,12.5\n"
                                            "characteristic,2,flaws,,,3,,,\n"
                                            "definition,4,0,counted by stored count\n"
                                            "definition,6,1,each value counts\n"
                                            "subgroup,1,width,6,1,1,2024-01-01T00:00:00\n"
                                            "subgroup,2,flaws,4,1,9,2024-01-01T00:00:00\n"
                                            "value,1,1,0,11\n";

TEST_F(StoreTest, DefinitionEntriesForAKeyList)
{
    int32_t source = store_with(two_characteristics_csv);
    // Key 6 appears twice and key 99 has no definition row, so four requested keys match two
    // entries. The result comes in ascending key order, 4 before 6, and not in the order of this
    // list.
    const int32_t keys[] = {6, 99, 4, 6};
    EXPECT_EQ(CountDefinitionEntries(0, source, 0, 0, 0, 0, keys, 4, 66), 2);

    std::vector<PROCESS_DEFINITION_ENTRY> entries(3);
    // The fill makes an int32_t that was not written read as 0x77777777, and makes a reserved byte
    // that was left uncleared differ from 0.
    std::memset(entries.data(), 0x77, entries.size() * sizeof entries[0]);
    // With room for one entry the result is the number written, 1, and not the number that match,
    // 2. A caller learns the full size from CountDefinitionEntries.
    EXPECT_EQ(ReadDefinitionEntries(0, source, 0, 0, 0, 0, keys, 4, 66, entries.data(), 1), 1);
    EXPECT_EQ(entries[0].definition_key, 4);
    EXPECT_EQ(entries[0].counting_mode, 0);
    EXPECT_STREQ(entries[0].name, "counted by stored count");
    EXPECT_EQ(entries[1].definition_key, 0x77777777) << "written beyond the capacity";

    EXPECT_EQ(ReadDefinitionEntries(0, source, 0, 0, 0, 0, keys, 4, 66, entries.data(), 3), 2);
    EXPECT_EQ(entries[1].definition_key, 6);
    EXPECT_EQ(entries[1].counting_mode, 1);
    // The buffer held 0x77 bytes before, so a zero here shows that the read clears the reserved
    // bytes too.
    EXPECT_EQ(entries[1].reserved_4[0], 0);

    EXPECT_EQ(CountDefinitionEntries(0, source, 0, 0, 0, 0, keys, 0, 66), 0);
    EXPECT_EQ(CountDefinitionEntries(0, source, 0, 0, 0, 0, keys, 4, 65), -1);
    EXPECT_NE(std::string(GetStoreError()).find("definition mode 65 is not supported"),
              std::string::npos);
    // An unknown store gives -1 from the count but 0 from the read, so the read's result alone
    // does not separate a failure from an empty answer.
    EXPECT_EQ(CountDefinitionEntries(0, source + 100, 0, 0, 0, 0, keys, 4, 66), -1);
    EXPECT_EQ(ReadDefinitionEntries(0, source + 100, 0, 0, 0, 0, keys, 4, 66, entries.data(), 3),
              0);
}

TEST_F(StoreTest, CharacteristicRecordsCarryBoundsLimitsAndFlags)
{
    int32_t source = store_with(two_characteristics_csv);
    DriverFetch width = fetch_like_the_driver(source, 1);
    DriverFetch flaws = fetch_like_the_driver(source, 2);
    // The records are opened for a list of subgroups, and a record's index is its subgroup's place
    // in this list: 0 leads to width, 1 to flaws.
    std::vector<PROCESS_SUBGROUP_ENTRY> subgroups = {width.subgroups[0], flaws.subgroups[0]};
    intptr_t records = OpenCharacteristicRecords(source, subgroups.data(), 2, 0);
    ASSERT_NE(records, 0) << GetStoreError();

    DB_CHARACTERISTIC_RECORD record{};
    ASSERT_EQ(ReadCharacteristicRecord(records, 0, &record), 1);
    EXPECT_DOUBLE_EQ(record.capability_parameters[0], 15.0);
    EXPECT_DOUBLE_EQ(record.capability_parameters[1], 10.0);
    EXPECT_DOUBLE_EQ(record.capability_parameters[2], 12.5);
    EXPECT_DOUBLE_EQ(record.upper_bound, 20.0);
    EXPECT_DOUBLE_EQ(record.lower_bound, 5.0);
    // Width has all five numbers set, and its flags add up to 79. Flaws, which has one number,
    // carries a single flag below.
    EXPECT_EQ(record.characteristic_flags, 1 | 2 | 4 | 8 | 64);
    PROCESS_CHARACTERISTIC_RECORD ours{};
    // The copy takes the first sizeof ours bytes of the library's record, so the two structures
    // must agree in layout over that length and the library's must not be the shorter one.
    std::memcpy(&ours, &record, sizeof ours);
    EXPECT_EQ(ours.characteristic_id, 1);
    EXPECT_STREQ(ours.name, "width");
    EXPECT_STREQ(ours.unit, "cm");
    // The trend library reads no counts; ListCharacteristics has them.
    EXPECT_EQ(ours.subgroup_count, 0);
    EXPECT_EQ(ours.value_count, 0);

    // The record still holds width's numbers from the read before. The zeros expected below
    // therefore show that a setting the characteristic lacks is overwritten and not left stale.
    ASSERT_EQ(ReadCharacteristicRecord(records, 1, &record), 1);
    EXPECT_EQ(record.characteristic_flags, PROCESS_FLAG_LOWER_BOUND);
    EXPECT_DOUBLE_EQ(record.lower_bound, 3.0);
    EXPECT_DOUBLE_EQ(record.upper_bound, 0.0);
    EXPECT_DOUBLE_EQ(record.capability_parameters[2], 0.0);

    DB_CHARACTERISTIC_RECORD untouched{};
    // Two subgroups were passed, so the valid indexes are 0 and 1. An index past the end or below
    // zero answers 0 and leaves the caller's record as it was.
    EXPECT_EQ(ReadCharacteristicRecord(records, 2, &untouched), 0);
    EXPECT_EQ(ReadCharacteristicRecord(records, -1, &untouched), 0);
    EXPECT_EQ(untouched.characteristic_flags, 0);

    // The records stay readable when the store is closed.
    CloseProcessStore(source);
    EXPECT_EQ(ReadCharacteristicRecord(records, 0, &record), 1);
    EXPECT_EQ(CloseCharacteristicRecords(records), 1);
    // Once closed, the handle is refused by a read and by a second close, and a zero handle is
    // refused the same way. Each answers 0.
    EXPECT_EQ(ReadCharacteristicRecord(records, 0, &record), 0);
    EXPECT_EQ(CloseCharacteristicRecords(records), 0);
    EXPECT_EQ(CloseCharacteristicRecords(0), 0);
}

TEST_F(StoreTest, ASubgroupOfAnUnknownCharacteristicReadsNoRecord)
{
    int32_t source = store_with(two_characteristics_csv);
    PROCESS_SUBGROUP_ENTRY strange{};
    // No row of the store has characteristic 42. Opening still gives a handle, and the gap shows
    // up when the record at that index is read.
    strange.characteristic_id = 42;
    intptr_t records = OpenCharacteristicRecords(source, &strange, 1, 0);
    ASSERT_NE(records, 0);
    DB_CHARACTERISTIC_RECORD record{};
    EXPECT_EQ(ReadCharacteristicRecord(records, 0, &record), 0);
    CloseCharacteristicRecords(records);
    // An empty subgroup list and an unknown store both give handle 0, so a caller has to test for
    // 0 before reading records.
    EXPECT_EQ(OpenCharacteristicRecords(source, &strange, 0, 0), 0);
    EXPECT_EQ(OpenCharacteristicRecords(source + 100, &strange, 1, 0), 0);
}

TEST_F(StoreTest, ListCharacteristicsCountsAndFillsUpToTheCapacity)
{
    int32_t source = store_with(two_characteristics_csv);
    // A null buffer with capacity 0 is the sizing call: it returns the total without writing.
    EXPECT_EQ(ListCharacteristics(source, nullptr, 0), 2);
    std::vector<PROCESS_CHARACTERISTIC_RECORD> records(2);
    // The marker -7 sits in the slot beyond the capacity of the next call. That call still returns
    // the total of 2, so a result above the capacity tells the caller that the list was cut short.
    records[1].characteristic_id = -7;
    EXPECT_EQ(ListCharacteristics(source, records.data(), 1), 2);
    EXPECT_STREQ(records[0].name, "width");
    EXPECT_EQ(records[1].characteristic_id, -7);
    EXPECT_EQ(ListCharacteristics(source, records.data(), 2), 2);
    EXPECT_STREQ(records[1].name, "flaws");
    EXPECT_STREQ(records[1].unit, "");
    EXPECT_EQ(records[1].subgroup_count, 1);
    // The count is of value rows: flaws has none, although its subgroup states a stored count of
    // 9.
    EXPECT_EQ(records[1].value_count, 0);
    EXPECT_EQ(ListCharacteristics(source + 100, records.data(), 2), -1);
}

// Counted keys that no value carries are listed too: the list is the
// characteristic's setting, not what its values hold.
TEST_F(StoreTest, ListCountedKeysCountsAndFillsUpToTheCapacity)
{
    // A counted_key row may name its characteristic by name or by id, so these three rows all
    // belong to flaws. They are given as 104, -3, 101 and come back in ascending order.
    int32_t source = store_with(std::string(two_characteristics_csv) + "counted_key,flaws,104\n"
                                                                       "counted_key,2,-3\n"
                                                                       "counted_key,flaws,101\n");
    EXPECT_EQ(ListCountedKeys(source, 2, nullptr, 0), 3);
    // Four slots holding 77 show how far each call writes: two slots at capacity 2, and three at
    // capacity 4 because there are just three keys.
    std::vector<int32_t> keys(4, 77);
    EXPECT_EQ(ListCountedKeys(source, 2, keys.data(), 2), 3);
    EXPECT_EQ(keys, (std::vector<int32_t>{-3, 101, 77, 77}));
    EXPECT_EQ(ListCountedKeys(source, 2, keys.data(), 4), 3);
    EXPECT_EQ(keys, (std::vector<int32_t>{-3, 101, 104, 77}));
    EXPECT_EQ(ListCountedKeys(source, 1, keys.data(), 4), 0);
    // A characteristic without counted keys is an empty answer, 0 with no error text, while a
    // characteristic that does not exist gives -1 and a message.
    EXPECT_STREQ(GetStoreError(), "");
    EXPECT_EQ(ListCountedKeys(source, 3, keys.data(), 4), -1);
    EXPECT_NE(std::string(GetStoreError()).find("has no characteristic 3"), std::string::npos);
    EXPECT_EQ(ListCountedKeys(source + 100, 2, keys.data(), 4), -1);
}

// One look-up by name or id gives the record as the trend library reads it,
// without the counts that only ListCharacteristics makes.
TEST_F(StoreTest, DescribeCharacteristicFindsItByNameOrIdWithoutCounts)
{
    int32_t source = store_with(two_characteristics_csv);
    for (const char *name_or_id : {"width", "1"}) {
        PROCESS_CHARACTERISTIC_RECORD record{};
        // The preset -1 shows that the call sets the count to 0 itself and does not leave the
        // caller's value standing.
        record.subgroup_count = -1;
        EXPECT_EQ(DescribeCharacteristic(source, name_or_id, &record), 1) << GetStoreError();
        EXPECT_STREQ(record.name, "width");
        EXPECT_STREQ(record.unit, "cm");
        EXPECT_EQ(record.characteristic_flags, 1 | 2 | 4 | 8 | 64);
        EXPECT_EQ(record.subgroup_count, 0);
    }
    PROCESS_CHARACTERISTIC_RECORD untouched{};
    untouched.characteristic_id = -7;
    EXPECT_EQ(DescribeCharacteristic(source, "depth", &untouched), 0);
    EXPECT_EQ(std::string(GetStoreError()),
              "store '" + locator("store.db") + "' has no characteristic 'depth'");
    EXPECT_EQ(untouched.characteristic_id, -7);
    // A null record is refused with 0 even though the characteristic exists, so this call cannot
    // serve as a mere test for existence.
    EXPECT_EQ(DescribeCharacteristic(source, "width", nullptr), 0);
    EXPECT_EQ(DescribeCharacteristic(source + 100, "width", &untouched), 0);
}

// An id beyond 32 bits, which only a store whose schema was tampered with can
// hold, used to narrow silently to another characteristic's id.
TEST_F(StoreTest, ACharacteristicIdBeyond32BitsRefusesTheStore)
{
    SQLITE_FILES_ONLY();
    const std::string csv =
        std::string(two_characteristics_csv) + "characteristic,3,depth,mm,,,,,\n";
    CloseProcessStore(store_with(csv.c_str()));
    // The history of its settings refers to it too.
    ASSERT_TRUE(run_sql(path("store.db"), "PRAGMA ignore_check_constraints = ON;"
                                          "PRAGMA foreign_keys = OFF;"
                                          "UPDATE characteristic SET characteristic_id = 4294967299"
                                          " WHERE characteristic_id = 3"));
    // 4294967299 is 2^32 + 3, so its low 32 bits are 3, the id that the characteristic had before
    // the update.
    const int32_t source = open("store.db");
    const std::string message = "store '" + path("store.db") +
                                "' is damaged: it holds characteristic id 4294967299, which "
                                "does not fit 32 bits";
    std::vector<PROCESS_CHARACTERISTIC_RECORD> records(3);
    // The buffer has room for all three, so the -1 comes from the damaged row: one such id makes
    // the whole list fail, where a partial list could pass for a complete one.
    EXPECT_EQ(ListCharacteristics(source, records.data(), 3), -1);
    EXPECT_EQ(std::string(GetStoreError()), message);
    for (const char *name_or_id : {"depth", "4294967299"}) {
        EXPECT_EQ(FindCharacteristic(source, name_or_id), 0) << name_or_id;
        EXPECT_EQ(std::string(GetStoreError()), message);
    }
    // Looking up an undamaged characteristic still works, so the check applies to the row that is
    // read and does not stop the store from being opened.
    EXPECT_EQ(FindCharacteristic(source, "width"), 1);
}

} // namespace
