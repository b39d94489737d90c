// ImportMeasurements: plain measurements appended to characteristics, which
// are created when missing; ids and order keys go on after the stored ones,
// and settings or key units that differ from the stored ones are refused.
#include "store_fixture.h"

#include <cmath>
#include <cstring>

namespace {

// Zero-initialises the struct, so `given` is 0 and no unit, limit or target takes part in the
// import until a test sets a flag. The empty default key unit means the characteristic's interval
// keys are not time-based. The texts are copied without a length check, so each must fit its array
// together with its terminator.
PROCESS_MEASURED_CHARACTERISTIC measured(const char *name, const char *key_unit = "",
                                         const char *key_origin = "")
{
    PROCESS_MEASURED_CHARACTERISTIC c{};
    std::strcpy(c.name, name);
    std::strcpy(c.key_unit, key_unit);
    std::strcpy(c.key_origin, key_origin);
    return c;
}

// `characteristic` is a zero-based index into the characteristics passed to the same import, not a
// stored id. `first` and `count` pick a run from the import's values array: subgroup(0, 28486905,
// 0, 2, ...) takes values[0] and values[1].
PROCESS_MEASURED_SUBGROUP subgroup(int32_t characteristic, int32_t key, int32_t first,
                                   int32_t count, const char *recorded_at)
{
    PROCESS_MEASURED_SUBGROUP s{characteristic, key, first, count, {}};
    std::strcpy(s.recorded_at, recorded_at);
    return s;
}

// A characteristic with `number` as its limit or target `given`.
PROCESS_MEASURED_CHARACTERISTIC settings_of(const char *name, int32_t given, double number)
{
    PROCESS_MEASURED_CHARACTERISTIC c = measured(name);
    c.given = given;
    c.upper_limit = given == PROCESS_GIVEN_UPPER_LIMIT ? number : 0.0;
    c.lower_limit = given == PROCESS_GIVEN_LOWER_LIMIT ? number : 0.0;
    c.target = given == PROCESS_GIVEN_TARGET ? number : 0.0;
    return c;
}

class MeasurementImportTest : public StoreTest {
public:
    int32_t import_measurements(const std::vector<PROCESS_MEASURED_CHARACTERISTIC> &c,
                                const std::vector<PROCESS_MEASURED_SUBGROUP> &s,
                                const std::vector<double> &values)
    {
        return ImportMeasurements(
            locator("store.db").c_str(), c.data(), static_cast<int32_t>(c.size()), s.data(),
            static_cast<int32_t>(s.size()), values.data(), static_cast<int32_t>(values.size()));
    }

    std::string rows()
    {
        return rows_of("store.db", {R"sql(
            SELECT characteristic_id, name, unit, upper_limit, lower_limit, target, key_unit,
                   key_origin FROM characteristic;
            SELECT definition_key, counting_mode, name FROM definition;
            SELECT * FROM subgroup ORDER BY subgroup_id;
            SELECT * FROM value ORDER BY subgroup_id, position;
            SELECT * FROM stored_value_key ORDER BY characteristic_id;)sql"});
    }
};

TEST_F(MeasurementImportTest, CreatesCharacteristicsAndGoesOnAfterTheStoredRows)
{
    PROCESS_MEASURED_CHARACTERISTIC ozone = measured("ozone", "minute", "1970-01-01T00:00:00");
    // The flags decide which settings are stored. The lower limit and target also hold 0.0 here,
    // but without their flags they end up as NULL in the store.
    ozone.given = PROCESS_GIVEN_UNIT | PROCESS_GIVEN_UPPER_LIMIT;
    std::strcpy(ozone.unit, "ppb");
    ozone.upper_limit = 70.0;
    // The key 28486905 is the whole minutes from 1970-01-01 to 2024-02-29T13:45. The last subgroup
    // starts at index 3 of three values with a count of 0: an empty run at the very end of the
    // array is valid.
    ASSERT_EQ(import_measurements({ozone, measured("temp")},
                                  {subgroup(0, 28486905, 0, 2, "2024-02-29T13:45:07"),
                                   subgroup(1, 0, 2, 1, "2024-02-29T13:45:07"),
                                   subgroup(0, 28486965, 3, 0, "2024-02-29T14:45:00")},
                                  {41.0, 36.5, 67.0}),
              1)
        << GetStoreError();
    // A later import: the ids and the order keys go on; settings not given
    // stay as stored, equal ones are accepted.
    ozone.given = PROCESS_GIVEN_UPPER_LIMIT;
    // The characteristics come in the other order, so index 0 is now temp; the match with the
    // stored rows goes by name. Temp's keys are not time-based, so the 999 is ignored and its next
    // order key, 2, is stored.
    ASSERT_EQ(import_measurements({measured("temp"), ozone},
                                  {subgroup(0, 999, 0, 1, "2024-03-01T00:00:00"),
                                   subgroup(1, 28488000, 1, 1, "2024-03-01T00:00:00")},
                                  {72.0, 12.0}),
              1)
        << GetStoreError();
    // A subgroup row reads id, characteristic, definition, interval key, stored count, time stamp,
    // value count. Ids run on over both imports, 1 to 3 and then 4 and 5, while order keys run per
    // characteristic. Time-based keys are stored as given: 28488000 stands for 08:00, though its
    // time stamp says 00:00. Subgroup 3 is kept with both counts 0 and has no value rows.
    EXPECT_EQ(rows(), "1|ozone|ppb|70.0|NULL|NULL|minute|1970-01-01T00:00:00\n"
                      "2|temp||NULL|NULL|NULL|NULL|NULL\n"
                      "1|1|measurements\n"
                      "1|1|1|28486905|2|2024-02-29T13:45:07|2\n"
                      "2|2|1|1|1|2024-02-29T13:45:07|1\n"
                      "3|1|1|28486965|0|2024-02-29T14:45:00|0\n"
                      "4|2|1|2|1|2024-03-01T00:00:00|1\n"
                      "5|1|1|28488000|1|2024-03-01T00:00:00|1\n"
                      "1|1|0|41.0\n"
                      "1|2|0|36.5\n"
                      "2|1|0|67.0\n"
                      "4|1|0|72.0\n"
                      "5|1|0|12.0\n"
                      "1|0\n"
                      "2|0\n");
}

TEST_F(MeasurementImportTest, RefusesWhatDiffersFromTheStoreAndLeavesItAsItWas)
{
    PROCESS_MEASURED_CHARACTERISTIC weight = measured("weight", "minute", "1970-01-01T00:00:00");
    weight.given = PROCESS_GIVEN_UNIT | PROCESS_GIVEN_LOWER_LIMIT;
    std::strcpy(weight.unit, "g");
    weight.lower_limit = 490.0;
    ASSERT_EQ(import_measurements({weight, measured("count")},
                                  {subgroup(0, 1, 0, 1, "1970-01-01T00:01:00"),
                                   subgroup(1, 0, 1, 1, "1970-01-01T00:01:00")},
                                  {500.0, 3.0}),
              1)
        << GetStoreError();
    const std::string before = rows();

    auto with = [&](auto change) {
        PROCESS_MEASURED_CHARACTERISTIC c = weight;
        change(c);
        return c;
    };
    const struct {
        const char *case_name;
        PROCESS_MEASURED_CHARACTERISTIC characteristic;
        PROCESS_MEASURED_SUBGROUP subgroup;
        const char *message;
    } cases[] = {
        {"another unit", with([](auto &c) { std::strcpy(c.unit, "kg"); }),
         subgroup(0, 2, 0, 1, "1970-01-01T00:02:00"),
         "characteristic 'weight' is stored with unit 'g'; the import gives 'kg'"},
        {"another limit", with([](auto &c) { c.lower_limit = 480.5; }),
         subgroup(0, 2, 0, 1, "1970-01-01T00:02:00"),
         "characteristic 'weight' is stored with lower limit 490; the import gives 480.5"},
        {"a target the store lacks", with([](auto &c) { c.given |= PROCESS_GIVEN_TARGET; }),
         subgroup(0, 2, 0, 1, "1970-01-01T00:02:00"),
         "characteristic 'weight' is stored with target none; the import gives 0"},
        {"another key unit", with([](auto &c) { std::strcpy(c.key_unit, "hour"); }),
         subgroup(0, 2, 0, 1, "1970-01-01T02:00:00"),
         "characteristic 'weight' has interval keys minutes since 1970-01-01T00:00:00; the "
         "import's are hours since 1970-01-01T00:00:00"},
        {"keys in order into time-based ones", with([](auto &c) { c.key_unit[0] = '\0'; }),
         subgroup(0, 0, 0, 1, "1970-01-01T00:02:00"),
         "characteristic 'weight' has interval keys minutes since 1970-01-01T00:00:00; the "
         "import's are not time-based"},
        {"time-based keys into keys in order", measured("count", "minute", "1970-01-01T00:00:00"),
         subgroup(0, 2, 0, 1, "1970-01-01T00:02:00"),
         "characteristic 'count' has interval keys not time-based; the import's are minutes "
         "since 1970-01-01T00:00:00"},
        // SQLite stores NaN as NULL, which reads as no limit.
        {"a NaN limit", settings_of("fresh", PROCESS_GIVEN_LOWER_LIMIT, std::nan("")),
         subgroup(0, 0, 0, 1, "1970-01-01T00:02:00"),
         "the lower limit given for characteristic 'fresh' is not a finite number"},
        {"an infinite target", settings_of("fresh", PROCESS_GIVEN_TARGET, HUGE_VAL),
         subgroup(0, 0, 0, 1, "1970-01-01T00:02:00"),
         "the target given for characteristic 'fresh' is not a finite number"},
        {"an all-digit name", measured("2024"), subgroup(0, 0, 0, 1, "1970-01-01T00:02:00"),
         "characteristic name '2024' has no character other than digits"},
        {"values outside the array", weight, subgroup(0, 2, 0, 2, "1970-01-01T00:02:00"),
         "subgroup 1 of the import: its characteristic or values lie outside the arrays"},
        {"no such characteristic", weight, subgroup(1, 2, 0, 1, "1970-01-01T00:02:00"),
         "subgroup 1 of the import: its characteristic or values lie outside the arrays"},
        {"a time stamp the store refuses", weight, subgroup(0, 2, 0, 1, "1970-01-01 00:02:00"),
         "subgroup 1 of the import: rejected by the store: CHECK constraint failed: "
         "recorded_at_is_yyyy_mm_ddThh_mm_ss"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(import_measurements({c.characteristic}, {c.subgroup}, {501.0}), 0) << c.case_name;
        const std::string message = GetStoreError();
        EXPECT_NE(message.find(c.message), std::string::npos) << c.case_name << ": " << message;
        EXPECT_EQ(rows(), before) << c.case_name;
    }
    EXPECT_EQ(ImportMeasurements(locator("store.db").c_str(), nullptr, 1, nullptr, 0, nullptr, 0),
              0);
    EXPECT_EQ(ImportMeasurements(nullptr, nullptr, 0, nullptr, 0, nullptr, 0), 0);
}

TEST_F(MeasurementImportTest, AFailedImportRemovesTheStoreItWouldHaveCreated)
{
    EXPECT_EQ(import_measurements({measured("123")}, {}, {}), 0);
    EXPECT_FALSE(store_exists("store.db"));
}

} // namespace
