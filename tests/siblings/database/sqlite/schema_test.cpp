// The schema's keys and constraints hold for every writer, not only for the
// import: SQL straight into a store is refused where it breaks them.
#include "store_fixture.h"

namespace {

struct Violation {
    const char *case_name;
    const char *sql;
    const char *message; // part of SQLite's message
};

class SchemaTest : public StoreTest, public ::testing::WithParamInterface<Violation> {};

const Violation violations[] = {
    {"characteristic_id_zero",
     "INSERT INTO characteristic (characteristic_id, name) VALUES (0, 'x')",
     "characteristic_id_range"},
    {"name_all_digits", "INSERT INTO characteristic (characteristic_id, name) VALUES (8, '123')",
     "name_not_all_digits"},
    {"empty_name", "INSERT INTO characteristic (characteristic_id, name) VALUES (8, '')",
     "name_of_1_to_255_bytes"},
    {"long_unit",
     "INSERT INTO characteristic (characteristic_id, name, unit) VALUES (8, 'x', printf('%.32c', "
     "'u'))",
     "unit_of_at_most_31_bytes"},
    {"duplicate_name",
     "INSERT INTO characteristic (characteristic_id, name) VALUES (8, 'diameter')",
     "UNIQUE constraint failed: characteristic.name"},
    {"bounds_crossed",
     "INSERT INTO characteristic (characteristic_id, name, upper_bound, lower_bound) VALUES (8, "
     "'x', 1, 2)",
     "lower_bound_not_above_upper_bound"},
    {"limits_crossed",
     "INSERT INTO characteristic (characteristic_id, name, upper_limit, lower_limit) VALUES (8, "
     "'x', 1, 2)",
     "lower_limit_not_above_upper_limit"},
    {"target_beyond_limit",
     "INSERT INTO characteristic (characteristic_id, name, upper_limit, target) VALUES (8, 'x', 1, "
     "2)",
     "target_within_limits"},
    {"infinite_bound",
     "INSERT INTO characteristic (characteristic_id, name, upper_bound) VALUES (8, 'x', 9e999)",
     "upper_bound_finite"},
    {"text_for_real",
     "INSERT INTO characteristic (characteristic_id, name, target) VALUES (8, 'x', 'ten')",
     "cannot store TEXT value in REAL column"},
    {"unknown_key_unit",
     "INSERT INTO characteristic (characteristic_id, name, key_unit, key_origin) VALUES (8, 'x', "
     "'week', '1970-01-01T00:00:00')",
     "key_unit_known"},
    {"key_unit_without_origin",
     "INSERT INTO characteristic (characteristic_id, name, key_unit) VALUES (8, 'x', 'minute')",
     "key_origin_given_with_key_unit"},
    {"key_origin_with_space",
     "INSERT INTO characteristic (characteristic_id, name, key_unit, key_origin) VALUES (8, 'x', "
     "'minute', '1970-01-01 00:00:00')",
     "key_origin_is_yyyy_mm_ddThh_mm_ss"},
    {"definition_key_zero", "INSERT INTO definition (definition_key, counting_mode) VALUES (0, 1)",
     "definition_key_range"},
    {"counting_mode_two", "INSERT INTO definition (definition_key, counting_mode) VALUES (4, 2)",
     "counting_mode_0_or_1"},
    {"subgroup_of_no_characteristic",
     "INSERT INTO subgroup VALUES (20, 99, 3, 1, 1, '2024-01-01T00:00:00', 0)",
     "FOREIGN KEY constraint failed"},
    {"subgroup_of_no_definition",
     "INSERT INTO subgroup VALUES (20, 7, 99, 1, 1, '2024-01-01T00:00:00', 0)",
     "FOREIGN KEY constraint failed"},
    {"interval_key_beyond_32_bits",
     "INSERT INTO subgroup VALUES (20, 7, 3, 2147483648, 1, '2024-01-01T00:00:00', 0)",
     "interval_key_range"},
    {"negative_stored_count",
     "INSERT INTO subgroup VALUES (20, 7, 3, 1, -1, '2024-01-01T00:00:00', 0)",
     "stored_count_range"},
    {"time_stamp_with_space",
     "INSERT INTO subgroup VALUES (20, 7, 3, 1, 1, '2024-01-01 00:00:00', 0)",
     "recorded_at_is_yyyy_mm_ddThh_mm_ss"},
    {"value_of_no_subgroup", "INSERT INTO value VALUES (99, 1, 0, 1.0)",
     "FOREIGN KEY constraint failed"},
    {"duplicate_position", "INSERT INTO value VALUES (11, 1, 0, 1.0)",
     "UNIQUE constraint failed: value.subgroup_id, value.position"},
    {"position_zero", "INSERT INTO value VALUES (11, 0, 0, 1.0)", "position_range"},
    {"missing_value", "INSERT INTO value VALUES (11, 5, 0, NULL)",
     "NOT NULL constraint failed: value.value"},
    {"counted_key_of_no_characteristic", "INSERT INTO counted_key VALUES (99, 1)",
     "FOREIGN KEY constraint failed"},
    {"deleting_a_used_definition", "DELETE FROM definition WHERE definition_key = 3",
     "FOREIGN KEY constraint failed"},
    {"inspection_size_of_no_subgroup", "INSERT INTO inspection_size VALUES (99, 1.0)",
     "FOREIGN KEY constraint failed"},
    {"inspection_size_zero", "INSERT INTO inspection_size VALUES (11, 0.0)",
     "inspection_size_positive_finite"},
    {"inspection_size_infinite", "INSERT INTO inspection_size VALUES (11, 1e999)",
     "inspection_size_positive_finite"},
    {"missing_inspection_size", "INSERT INTO inspection_size VALUES (11, NULL)",
     "NOT NULL constraint failed: inspection_size.inspection_size"},
    {"second_inspection_size",
     "INSERT INTO inspection_size VALUES (11, 1.0); INSERT INTO inspection_size VALUES (11, 2.0)",
     "UNIQUE constraint failed: inspection_size.subgroup_id"},
};

INSTANTIATE_TEST_SUITE_P(EveryConstraint, SchemaTest, ::testing::ValuesIn(violations), CaseName());

TEST_P(SchemaTest, RefusesWhatBreaksIt)
{
    SQLITE_FILES_ONLY();
    store_with(small_store_csv);
    std::string message;
    EXPECT_FALSE(run_sql(path("store.db"), GetParam().sql, &message));
    EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
}

TEST_F(StoreTest, StoreCarriesItsIdentityAndVersion)
{
    SQLITE_FILES_ONLY();
    store_with(small_store_csv);
    zep_store::sqlite_inspection::Connection db(path("store.db"),
                                                zep_store::sqlite_inspection::Access::read_only);
    ASSERT_TRUE(db.ok());
    auto pragma = [&db](const char *sql) { return db.integer(sql).value_or(0); };
    EXPECT_EQ(pragma("PRAGMA user_version"), 6);
    EXPECT_EQ(pragma("PRAGMA application_id"), 0x7a657044);
    EXPECT_EQ(pragma("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name = "
                     "'subgroup_in_selection_order'"),
              1);
}

} // namespace
