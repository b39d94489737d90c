// The schema's keys and constraints hold for every writer, not only for the
// import: SQL straight into a store is refused where it breaks them, by the
// SQLite store and by the server store alike.
#include "store_fixture.h"

namespace {

// One row of the table below: a statement that breaks one rule, and the text by which the refusal
// is recognised. The last two members default to null, so a row on which both back ends agree can
// leave them out.
struct Violation {
    const char *case_name;
    // The statement should be valid apart from the rule under test, or another constraint may
    // answer first. Sizes lie just past the limit for that reason: a name of 256 bytes against
    // 255, a unit of 32 against 31.
    const char *sql;
    // It is searched for as a substring, so the name of a constraint is enough and the wording
    // around it may differ between the back ends.
    const char *message; // part of the message of both back ends, or of SQLite's
    // Where the server's differs: its message, and SQL where SQLite's
    // functions or literals are not PostgreSQL's.
    const char *server_message = nullptr;
    // An example is the infinite bound: SQLite reads the literal 9e999 as infinity, while
    // PostgreSQL is given the string 'Infinity'. Likewise printf('%.256c', 'n') becomes
    // repeat('n', 256).
    const char *server_sql = nullptr;
};

// StoreTest supplies the store and its helpers, WithParamInterface the row. Both bases are needed
// for TEST_P to reach GetParam and the fixture's methods in one body.
class SchemaConstraintTest : public StoreTest, public ::testing::WithParamInterface<Violation> {};

// The statements depend on the rows of small_store_csv. Characteristic 7, definition 3 and
// subgroup 11 have to exist there, and the name diameter has to be taken. The ids 8 and 20 have to
// be free, and 99 must be absent wherever a foreign key is tested. Changing that store can make a
// row fail for a different reason than the one it names. The interval key 2147483648 is one more
// than the largest signed 32-bit number.
const Violation violations[] = {
    {"characteristic_id_zero",
     "INSERT INTO characteristic (characteristic_id, name) VALUES (0, 'x')",
     "characteristic_id_range"},
    {"name_all_digits", "INSERT INTO characteristic (characteristic_id, name) VALUES (8, '123')",
     "name_not_all_digits"},
    // An empty name holds no character that is not a digit either: the
    // server names the first of both checks in name order.
    {"empty_name", "INSERT INTO characteristic (characteristic_id, name) VALUES (8, '')",
     "name_of_1_to_255_bytes", "name_not_all_digits"},
    {"long_name",
     "INSERT INTO characteristic (characteristic_id, name) VALUES (8, printf('%.256c', 'n'))",
     "name_of_1_to_255_bytes", nullptr,
     "INSERT INTO characteristic (characteristic_id, name) VALUES (8, repeat('n', 256))"},
    {"long_unit",
     "INSERT INTO characteristic (characteristic_id, name, unit) VALUES (8, 'x', printf('%.32c', "
     "'u'))",
     "unit_of_at_most_31_bytes", nullptr,
     "INSERT INTO characteristic (characteristic_id, name, unit) VALUES (8, 'x', repeat('u', "
     "32))"},
    {"duplicate_name",
     "INSERT INTO characteristic (characteristic_id, name) VALUES (8, 'diameter')",
     "UNIQUE constraint failed: characteristic.name",
     "duplicate key value violates unique constraint \"characteristic_name_key\""},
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
     "upper_bound_finite", nullptr,
     "INSERT INTO characteristic (characteristic_id, name, upper_bound) VALUES (8, 'x', "
     "'Infinity')"},
    {"text_for_real",
     "INSERT INTO characteristic (characteristic_id, name, target) VALUES (8, 'x', 'ten')",
     "cannot store TEXT value in REAL column",
     "invalid input syntax for type double precision: \"ten\""},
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
     "INSERT INTO subgroup (subgroup_id, characteristic_id, definition_key, interval_key, "
     "stored_count, recorded_at) VALUES (20, 99, 3, 1, 1, '2024-01-01T00:00:00')",
     "FOREIGN KEY constraint failed",
     "violates foreign key constraint \"subgroup_characteristic_id_fkey\""},
    {"subgroup_of_no_definition",
     "INSERT INTO subgroup (subgroup_id, characteristic_id, definition_key, interval_key, "
     "stored_count, recorded_at) VALUES (20, 7, 99, 1, 1, '2024-01-01T00:00:00')",
     "FOREIGN KEY constraint failed",
     "violates foreign key constraint \"subgroup_definition_key_fkey\""},
    // The server's integer column holds 32 bits: its type refuses the key.
    {"interval_key_beyond_32_bits",
     "INSERT INTO subgroup (subgroup_id, characteristic_id, definition_key, interval_key, "
     "stored_count, recorded_at) VALUES (20, 7, 3, 2147483648, 1, '2024-01-01T00:00:00')",
     "interval_key_range", "integer out of range"},
    {"negative_stored_count",
     "INSERT INTO subgroup (subgroup_id, characteristic_id, definition_key, interval_key, "
     "stored_count, recorded_at) VALUES (20, 7, 3, 1, -1, '2024-01-01T00:00:00')",
     "stored_count_range"},
    {"time_stamp_with_space",
     "INSERT INTO subgroup (subgroup_id, characteristic_id, definition_key, interval_key, "
     "stored_count, recorded_at) VALUES (20, 7, 3, 1, 1, '2024-01-01 00:00:00')",
     "recorded_at_is_yyyy_mm_ddThh_mm_ss"},
    {"value_of_no_subgroup", "INSERT INTO value VALUES (99, 1, 0, 1.0)",
     "FOREIGN KEY constraint failed", "violates foreign key constraint \"value_subgroup_id_fkey\""},
    {"duplicate_position", "INSERT INTO value VALUES (11, 1, 0, 1.0)",
     "UNIQUE constraint failed: value.subgroup_id, value.position",
     "duplicate key value violates unique constraint \"value_pkey\""},
    {"position_zero", "INSERT INTO value VALUES (11, 0, 0, 1.0)", "position_range"},
    {"missing_value", "INSERT INTO value VALUES (11, 5, 0, NULL)",
     "NOT NULL constraint failed: value.value",
     "null value in column \"value\" of relation \"value\" violates not-null constraint"},
    {"counted_key_of_no_characteristic", "INSERT INTO counted_key VALUES (99, 1)",
     "FOREIGN KEY constraint failed",
     "violates foreign key constraint \"counted_key_characteristic_id_fkey\""},
    {"deleting_a_used_definition", "DELETE FROM definition WHERE definition_key = 3",
     "FOREIGN KEY constraint failed",
     "violates foreign key constraint \"subgroup_definition_key_fkey\" on table \"subgroup\""},
    {"inspection_size_of_no_subgroup", "INSERT INTO inspection_size VALUES (99, 1.0)",
     "FOREIGN KEY constraint failed",
     "violates foreign key constraint \"inspection_size_subgroup_id_fkey\""},
    {"inspection_size_zero", "INSERT INTO inspection_size VALUES (11, 0.0)",
     "inspection_size_positive_finite"},
    {"inspection_size_infinite", "INSERT INTO inspection_size VALUES (11, 1e999)",
     "inspection_size_positive_finite", nullptr,
     "INSERT INTO inspection_size VALUES (11, 'Infinity')"},
    {"missing_inspection_size", "INSERT INTO inspection_size VALUES (11, NULL)",
     "NOT NULL constraint failed: inspection_size.inspection_size",
     "null value in column \"inspection_size\" of relation \"inspection_size\" violates "
     "not-null constraint"},
    {"second_inspection_size",
     "INSERT INTO inspection_size VALUES (11, 1.0); INSERT INTO inspection_size VALUES (11, 2.0)",
     "UNIQUE constraint failed: inspection_size.subgroup_id",
     "duplicate key value violates unique constraint \"inspection_size_pkey\""},
};

// ValuesIn copies the rows, and the pointers inside them lead to string literals, which last as
// long as the program. Each row becomes a test of its own, so a new constraint needs no more than
// a new row.
INSTANTIATE_TEST_SUITE_P(EveryConstraint, SchemaConstraintTest, ::testing::ValuesIn(violations),
                         CaseName());

TEST_P(SchemaConstraintTest, RefusesWhatBreaksIt)
{
    const Violation &v = GetParam();
    const bool server = on_server();
    // The server's statement and the server's message are chosen separately, since a row may
    // replace one and keep the other: long_name has its own SQL but shares the message,
    // duplicate_name the reverse.
    const char *sql = server && v.server_sql != nullptr ? v.server_sql : v.sql;
    // For empty_name the server is expected to name name_not_all_digits and SQLite
    // name_of_1_to_255_bytes, although both run the same statement.
    const char *expected = server && v.server_message != nullptr ? v.server_message : v.message;
    store_with(small_store_csv);
    // The snapshot is taken after the import and before the statement, so the comparison at the
    // end covers just what the statement did.
    const std::string before = snapshot("store.db");
    std::string message;
    // The change has to fail and also hand back its message. A statement that was accepted would
    // leave no text to compare, so the two checks fail together.
    EXPECT_FALSE(change("store.db", sql, &message));
    EXPECT_NE(message.find(expected), std::string::npos) << message;
    // A refusal must leave nothing behind. This matters most for second_inspection_size, whose SQL
    // holds two inserts: whatever the first one wrote has to be undone when the second is refused.
    EXPECT_EQ(snapshot("store.db"), before);
}

} // namespace
