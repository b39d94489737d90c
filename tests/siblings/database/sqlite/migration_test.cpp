// A store of version 1, 3, 4 or 5 is migrated in place, in one transaction, when
// it is opened for writing or imported into; opened for reading only, it is
// read as it is and left untouched. Also what the versions add: the key time
// of a characteristic and the span of its subgroups (2), each subgroup's
// number of values and each characteristic's value keys (3), the import log
// and the history of limit settings (4), the chart limits kept with a
// characteristic (5), the inspection sizes of subgroups (6).
#include "store_fixture.h"

#include <cstring>

namespace {

// Builds stores of old versions from SQL scripts and looks into the files with its own
// connections, so what a test sees does not depend on the store code that it checks.
class MigrationTest : public StoreTest {
public:
    void SetUp() override
    {
        StoreTest::SetUp();
        SQLITE_FILES_ONLY();
    }

    // A store as version 1 wrote it, with `more_sql` run on it afterwards.
    std::string version_1_store(const std::string &more_sql = "")
    {
        // The script and `more_sql` run as one text, so the addition finds the old tables and rows
        // in place. A failure is an EXPECT because gtest's ASSERT macros need a function that
        // returns void.
        const std::string file = path("old.db");
        EXPECT_TRUE(run_sql(file, read_bytes(VERSION_1_STORE_SQL) + more_sql));
        return file;
    }

    std::string version_3_store(const std::string &more_sql = "")
    {
        // Each version has a file name of its own, which the tests pass to open() again.
        const std::string file = path("old3.db");
        EXPECT_TRUE(run_sql(file, read_bytes(VERSION_3_STORE_SQL) + more_sql));
        return file;
    }

    std::string version_4_store(const std::string &more_sql = "")
    {
        const std::string file = path("old4.db");
        EXPECT_TRUE(run_sql(file, read_bytes(VERSION_4_STORE_SQL) + more_sql));
        return file;
    }

    std::string version_5_store(const std::string &more_sql = "")
    {
        // This store holds one row in chart_limits, which the tests rely on to see that chart
        // limits survive.
        const std::string file = path("old5.db");
        EXPECT_TRUE(run_sql(file, read_bytes(VERSION_5_STORE_SQL) + more_sql));
        return file;
    }

    // The rows of every table of version 1, one line each, in key order.
    static std::string rows(const std::string &file)
    {
        // Names its columns instead of using *, so columns that a migration adds do not change the
        // text, and the rows before and after can be compared. The letter in front tells the
        // table, and the zeros pad each part to nine columns, since UNION ALL needs equal numbers.
        // Sorting by the first three columns orders values by subgroup and position.
        return query_lines(file, R"sql(
            SELECT 'c', characteristic_id, name, unit, upper_bound, lower_bound, upper_limit,
                   lower_limit, target FROM characteristic
            UNION ALL SELECT 'd', definition_key, counting_mode, name, 0, 0, 0, 0, 0 FROM definition
            UNION ALL SELECT 'k', characteristic_id, value_key, 0, 0, 0, 0, 0, 0 FROM counted_key
            UNION ALL SELECT 's', subgroup_id, characteristic_id, definition_key, interval_key,
                   stored_count, recorded_at, 0, 0 FROM subgroup
            UNION ALL SELECT 'v', subgroup_id, position, value_key, value, 0, 0, 0, 0 FROM value
            ORDER BY 1, 2, 3)sql");
    }

    static std::string schema(const std::string &file)
    {
        // Takes in the SQL text of each table and index, so a difference in the order or wording
        // of columns shows too. Sorting by name makes the order of creation irrelevant.
        return query_lines(file, "SELECT type, name, sql FROM sqlite_schema ORDER BY name");
    }

    static int64_t number(const std::string &file, const char *sql)
    {
        // Reads the number at the start of the text and stops at the line end. The query must give
        // a row: stoll throws on empty text.
        return std::stoll(query_lines(file, sql));
    }

    static std::string query_lines(const std::string &file, const char *sql)
    {
        // A new read-only connection for each query sees just what others have committed, so a
        // migration still in an open transaction would not show.
        zep_store::sqlite_inspection::Connection db(
            file, zep_store::sqlite_inspection::Access::read_only);
        std::string lines = db.rows(sql, "");
        // Checked after the query has run; otherwise a failed query would pass for one without
        // rows.
        EXPECT_TRUE(db.ok()) << db.message();
        return lines;
    }
};

// SQLite keeps this number in the header of the database file; the store uses it for its schema
// version.
constexpr const char *user_version = "PRAGMA user_version";

TEST_F(MigrationTest, OpenForWritingMigratesInPlaceAndKeepsEveryRow)
{
    const std::string file = version_1_store();
    // Taken before open(), which already migrates the file.
    const std::string before = rows(file);
    ASSERT_EQ(number(file, user_version), 1);

    // The second argument 0 opens for writing, 1 for reading only. The store stays open during the
    // queries below, so the migration must have been committed by the time open() returns.
    open("old.db", 0);
    EXPECT_EQ(number(file, user_version), 6);
    EXPECT_EQ(rows(file), before);
    // Both characteristics of the old store get the new columns, without a key time.
    EXPECT_EQ(number(file, "SELECT count(*) FROM characteristic "
                           "WHERE key_unit IS NULL AND key_origin IS NULL"),
              2);
    // Version 1 kept no such numbers, so the step has to count the value rows: subgroups 1 and 2
    // hold 3 and 2 values, the 5 of characteristic 1.
    EXPECT_EQ(query_lines(file, "SELECT subgroup_id, value_count FROM subgroup ORDER BY 1"),
              "1|3\n2|2\n3|1\n");
    // One row for each distinct key of a characteristic, not one for each value: the five values
    // of characteristic 1 share key 0.
    EXPECT_EQ(query_lines(file, "SELECT * FROM stored_value_key ORDER BY 1, 2"), "1|0\n2|7\n");

    // A migrated store and a new one have the same schema.
    ASSERT_EQ(import("new.db", {}), 1) << GetStoreError();
    // An import without record files has made the new store at the current version. Equal text
    // means that the steps, run one after the other, end at the schema a new store starts with.
    EXPECT_EQ(schema(file), schema(path("new.db")));
}

TEST_F(MigrationTest, OpenForReadingReadsVersion1AndChangesNothing)
{
    const std::string file = version_1_store();
    // The whole file is compared, so a change to the header would show as well as one to the rows.
    const std::string bytes = read_bytes(file);

    const int32_t source = open("old.db", 1);
    std::vector<PROCESS_CHARACTERISTIC_RECORD> records(2);
    EXPECT_EQ(ListCharacteristics(source, records.data(), 2), 2);
    // The 3 + 2 values of the first two subgroups, found although a version 1 file has no stored
    // counts.
    EXPECT_EQ(records[0].value_count, 5);
    PROCESS_KEY_TIME key_time{};
    // 0 means that the characteristic has no key time; an error would be -1.
    EXPECT_EQ(GetKeyTime(source, 1, &key_time), 0) << GetStoreError();
    EXPECT_EQ(FindCharacteristic(source, "diameter"), 1);
    const DriverFetch fetched = fetch_like_the_driver(source, 1);
    EXPECT_EQ(fetched.n, 5) << GetStoreError();
    ASSERT_EQ(fetched.subgroups.size(), 2u);
    // Positions in the fetched values, counted from 0: the first subgroup's three values take 0 to
    // 2, the second's two take 3 and 4.
    EXPECT_EQ(fetched.subgroups[1].first_value, 3);
    EXPECT_EQ(fetched.subgroups[1].last_value, 4);
    EXPECT_DOUBLE_EQ(fetched.values[4].value, 9.99);
    CloseProcessStore(source);

    // Compared after the store is closed, so that a write on closing would be noticed too.
    EXPECT_EQ(read_bytes(file), bytes);
}

TEST_F(MigrationTest, ImportMigratesInsideItsOwnTransaction)
{
    const std::string file = version_1_store();
    const int64_t definitions = number(file, "SELECT count(*) FROM definition");
    // The first line is good and the second is not, as "ten" is no number. The failure thus comes
    // after there is something to undo.
    const std::string bad = write_file("bad.csv", "definition,5,1,more\nvalue,1,9,0,ten\n");
    EXPECT_EQ(import("old.db", {bad}), 0);
    // The import put the store into write-ahead-log mode before it began;
    // its rows and schema are as they were.
    EXPECT_EQ(number(file, user_version), 1);
    // The definition from the first line is gone together with the migration: both were in the one
    // transaction.
    EXPECT_EQ(number(file, "SELECT count(*) FROM definition"), definitions);

    // The same definition again, without the bad line. It brings the two definitions of the old
    // store to 3, which also shows that the failed import left none behind.
    const std::string good = write_file("good.csv", "definition,5,1,more\n");
    ASSERT_EQ(import("old.db", {good}), 1) << GetStoreError();
    EXPECT_EQ(number(file, user_version), 6);
    EXPECT_EQ(number(file, "SELECT count(*) FROM definition"), 3);
}

TEST_F(MigrationTest, AStepThatFailsLeavesTheStoreAtVersion1)
{
    // A tampered store already has the second column that the step adds: the
    // first column, added before the step fails, must go with the rollback.
    const std::string file =
        version_1_store("ALTER TABLE characteristic ADD COLUMN key_origin TEXT;");
    EXPECT_EQ(OpenProcessStore(file.c_str(), 0), 0);
    // Copied into a string at once, because later store calls may replace the error text.
    const std::string message = GetStoreError();
    // The message names the whole way from 1 to 6, although the very first step is the one that
    // fails.
    EXPECT_NE(message.find("cannot migrate store '" + file + "' from schema version 1 to 6"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("key_origin"), std::string::npos) << message;
    EXPECT_EQ(number(file, user_version), 1);
    // SQLite rolls back schema changes like rows, so the column added before the failure is no
    // longer there.
    EXPECT_EQ(number(file, "SELECT count(*) FROM pragma_table_info('characteristic') "
                           "WHERE name = 'key_unit'"),
              0);
}

TEST_F(MigrationTest, KeyTimeAndSubgroupSpan)
{
    // A characteristic without subgroups, needed below for a span that is empty.
    version_1_store("INSERT INTO characteristic (characteristic_id, name) VALUES (3, 'empty');");
    ASSERT_TRUE(run_sql(path("old.db"), "PRAGMA user_version"));
    // Has to come before the UPDATE, which sets columns that version 1 does not have. The store is
    // closed again so that the UPDATE has the file to itself.
    const int32_t writer = open("old.db", 0); // migrates
    CloseProcessStore(writer);
    ASSERT_TRUE(run_sql(path("old.db"),
                        "UPDATE characteristic SET key_unit = 'minute', "
                        "key_origin = '2024-01-01T00:00:00' WHERE name = 'diameter'"));
    const int32_t source = open("old.db", 1);

    PROCESS_KEY_TIME key_time{};
    ASSERT_EQ(GetKeyTime(source, 1, &key_time), 1) << GetStoreError();
    // The unit's name is turned into seconds: a key step of one minute is 60.
    EXPECT_EQ(key_time.unit_seconds, 60);
    EXPECT_STREQ(key_time.unit, "minute");
    EXPECT_STREQ(key_time.origin, "2024-01-01T00:00:00");
    // `key_time` still holds the values of characteristic 1 here, so the checks show that a call
    // that finds no key time clears the record.
    EXPECT_EQ(GetKeyTime(source, 2, &key_time), 0);
    EXPECT_EQ(key_time.unit_seconds, 0);
    EXPECT_STREQ(key_time.origin, "");

    PROCESS_SUBGROUP_SPAN span{};
    ASSERT_EQ(GetSubgroupSpan(source, 1, &span), 1) << GetStoreError();
    EXPECT_EQ(span.first_interval_key, 0);
    EXPECT_EQ(span.last_interval_key, 1);
    EXPECT_STREQ(span.first_recorded_at, "2024-03-04T08:00:00");
    EXPECT_STREQ(span.last_recorded_at, "2024-03-04T09:00:00");
    // Existing but without subgroups gives 0 and a cleared span, in contrast to the -1 for an
    // unknown characteristic.
    EXPECT_EQ(GetSubgroupSpan(source, 3, &span), 0) << GetStoreError();
    EXPECT_STREQ(span.last_recorded_at, "");

    for (auto refused : {GetKeyTime(source, 9, &key_time), GetSubgroupSpan(source, 9, &span)}) {
        EXPECT_EQ(refused, -1);
    }
    // Called once more right before the message is read, so that the error text belongs to this
    // call.
    EXPECT_EQ(GetSubgroupSpan(source, 9, &span), -1);
    EXPECT_STREQ(GetStoreError(),
                 ("store '" + path("old.db") + "' has no characteristic 9").c_str());
    // A handle that was not given out and a missing record are refused with -1 as well, not with
    // the 0 of "no key time".
    EXPECT_EQ(GetKeyTime(source + 100, 1, &key_time), -1);
    EXPECT_EQ(GetKeyTime(source, 1, nullptr), -1);
}

TEST_F(MigrationTest, Version3GetsAnEmptyLogAndItsSettingsAsTheFirstOfTheirHistory)
{
    const std::string file = version_3_store();
    const std::string before = rows(file);
    ASSERT_EQ(number(file, user_version), 3);

    open("old3.db", 0);
    EXPECT_EQ(number(file, user_version), 6);
    EXPECT_EQ(rows(file), before);
    // The count also proves that the table exists, since the query would fail without it.
    EXPECT_EQ(number(file, "SELECT count(*) FROM import_log"), 0);
    // Each characteristic's settings become one row of history with an empty effective_from and
    // set_at. Characteristic 2 gets a row too, although it has no unit or limits.
    EXPECT_EQ(query_lines(file, "SELECT setting_id, characteristic_id, effective_from, unit, "
                                "upper_limit, lower_limit, target, set_at FROM limit_setting "
                                "ORDER BY 1"),
              "1|1||mm|10.2|9.8|10.0|\n2|2||||||\n3|3||g||||\n");
    ASSERT_EQ(import("new.db", {}), 1) << GetStoreError();
    EXPECT_EQ(schema(file), schema(path("new.db")));
}

TEST_F(MigrationTest, Version3OpenedForReadingHasItsSettingsAndNoImportsAndIsUntouched)
{
    const std::string file = version_3_store();
    const std::string bytes = read_bytes(file);
    const int32_t source = open("old3.db", 1);
    std::vector<PROCESS_LIMIT_SETTING> settings(4);
    // Characteristic 0 asks for the settings of all characteristics. The result is the number
    // found, 3, not the room for 4.
    ASSERT_EQ(ListLimitSettings(source, 0, settings.data(), 4), 3) << GetStoreError();
    const double upper = settings[0].upper_limit;
    EXPECT_EQ(upper, 10.2);
    EXPECT_STREQ(settings[0].effective_from, "");
    EXPECT_STREQ(settings[2].unit, "g");
    // Version 3 has no import log, and reading treats that as an empty one instead of an error.
    EXPECT_EQ(ListImports(source, nullptr, 0), 0) << GetStoreError();
    PROCESS_SUBGROUP_PERIOD period{};
    EXPECT_EQ(ListSubgroupPeriods(source, 1, &period, 1), 0) << GetStoreError();
    CloseProcessStore(source);
    EXPECT_EQ(read_bytes(file), bytes);
}

TEST_F(MigrationTest, AFourthStepThatFailsLeavesTheStoreAtVersion3)
{
    // A tampered store already has the limit_setting table: the tables made
    // before it in the step must go with the rollback.
    const std::string file = version_3_store("CREATE TABLE limit_setting (x INTEGER);");
    EXPECT_EQ(OpenProcessStore(file.c_str(), 0), 0);
    const std::string message = GetStoreError();
    // The way starts at the version that the file has, so the steps before it are not run again.
    EXPECT_NE(message.find("from schema version 3 to 6"), std::string::npos) << message;
    EXPECT_EQ(number(file, user_version), 3);
    EXPECT_EQ(number(file, "SELECT count(*) FROM sqlite_schema WHERE name = 'import_log'"), 0);
}

// The rows of version 4's own tables, one line each, in key order.
constexpr const char *version_4_rows =
    "SELECT setting_id, characteristic_id, effective_from, unit, upper_limit, lower_limit, "
    "target, set_at FROM limit_setting ORDER BY 1";

TEST_F(MigrationTest, Version4GetsNoChartLimitsAndKeepsItsHistory)
{
    const std::string file = version_4_store();
    const std::string before = rows(file);
    // rows() covers the tables of version 1 alone, so the limit history has to be compared on its
    // own.
    const std::string settings = query_lines(file, version_4_rows);
    ASSERT_EQ(number(file, user_version), 4);

    open("old4.db", 0);
    EXPECT_EQ(number(file, user_version), 6);
    EXPECT_EQ(rows(file), before);
    // Had the step that fills the history from the characteristics run again, there would be added
    // rows here.
    EXPECT_EQ(query_lines(file, version_4_rows), settings);
    EXPECT_EQ(number(file, "SELECT count(*) FROM chart_limits"), 0);
    ASSERT_EQ(import("new.db", {}), 1) << GetStoreError();
    EXPECT_EQ(schema(file), schema(path("new.db")));

    // Zeroed first, so the fields not set below, such as the time from which the limits apply, are
    // empty.
    PROCESS_CHART_LIMITS limits{};
    limits.characteristic_id = 1;
    limits.statistic_code = 1;
    limits.baseline_elements = 2;
    limits.centre = 10.0;
    limits.sigma = 0.05;
    std::strcpy(limits.chart, "xbar-r");
    // Takes the file's path, not an open store. A successful write shows that the migrated table
    // can be used, beyond having the right schema.
    EXPECT_EQ(StoreChartLimits(file.c_str(), &limits), 1) << GetStoreError();
}

TEST_F(MigrationTest, Version4OpenedForReadingHasNoChartLimitsAndIsUntouched)
{
    const std::string file = version_4_store();
    const std::string bytes = read_bytes(file);
    const int32_t source = open("old4.db", 1);
    EXPECT_EQ(ListChartLimits(source, 0, nullptr, 0), 0) << GetStoreError();
    // With no buffer and no room, the call still returns how many settings there are: two for
    // characteristic 1, so version 4's history is read as it stands.
    EXPECT_EQ(ListLimitSettings(source, 1, nullptr, 0), 2) << GetStoreError();
    CloseProcessStore(source);
    EXPECT_EQ(read_bytes(file), bytes);
}

TEST_F(MigrationTest, AFifthStepThatFailsLeavesTheStoreAtVersion4)
{
    // A tampered store already has the step's index: the table made before
    // it in the step must go with the rollback.
    const std::string file =
        version_4_store("CREATE INDEX chart_limits_in_force_order ON limit_setting (unit);");
    // Index names are unique within a SQLite database, whatever table they belong to. The tampered
    // index can therefore sit on limit_setting and still collide; chart_limits does not exist yet
    // in version 4.
    EXPECT_EQ(OpenProcessStore(file.c_str(), 0), 0);
    const std::string message = GetStoreError();
    EXPECT_NE(message.find("from schema version 4 to 6"), std::string::npos) << message;
    EXPECT_EQ(number(file, user_version), 4);
    EXPECT_EQ(number(file, "SELECT count(*) FROM sqlite_schema WHERE name = 'chart_limits'"), 0);
}

// The rows of version 5's own table, one line each, in key order.
constexpr const char *version_5_rows =
    "SELECT limits_id, characteristic_id, chart, statistic_code, centre, sigma, baseline_from, "
    "baseline_to, baseline_elements, effective_from, set_at FROM chart_limits ORDER BY 1";

TEST_F(MigrationTest, Version5GetsNoInspectionSizesAndKeepsItsChartLimits)
{
    const std::string file = version_5_store();
    const std::string before = rows(file);
    const std::string settings = query_lines(file, version_4_rows);
    const std::string kept = query_lines(file, version_5_rows);
    ASSERT_EQ(number(file, user_version), 5);
    // Makes sure that there is a row to lose: with an empty table, the comparison of `kept` below
    // would prove nothing.
    ASSERT_EQ(number(file, "SELECT count(*) FROM chart_limits"), 1);

    open("old5.db", 0);
    EXPECT_EQ(number(file, user_version), 6);
    EXPECT_EQ(rows(file), before);
    EXPECT_EQ(query_lines(file, version_4_rows), settings);
    EXPECT_EQ(query_lines(file, version_5_rows), kept);
    EXPECT_EQ(number(file, "SELECT count(*) FROM inspection_size"), 0);
    ASSERT_EQ(import("new.db", {}), 1) << GetStoreError();
    EXPECT_EQ(schema(file), schema(path("new.db")));

    // A stored subgroup takes an inspection size from a record file.
    const std::string sized = write_file("sized.csv", "inspection_size,1,2.5\n");
    // The record file names subgroup 1 without describing it, so the size has to attach to the
    // subgroup that came through the migration.
    ASSERT_EQ(import("old5.db", {sized}), 1) << GetStoreError();
    const int32_t source = open("old5.db", 1);
    std::vector<PROCESS_INSPECTION_SIZE> sizes(2);
    ASSERT_EQ(ListInspectionSizes(source, 1, sizes.data(), 2), 1) << GetStoreError();
    EXPECT_EQ(sizes[0].subgroup_id, 1);
    const double size = sizes[0].inspection_size;
    EXPECT_EQ(size, 2.5);
}

TEST_F(MigrationTest, Version5OpenedForReadingHasNoInspectionSizesAndIsUntouched)
{
    const std::string file = version_5_store();
    const std::string bytes = read_bytes(file);
    const int32_t source = open("old5.db", 1);
    EXPECT_EQ(ListInspectionSizes(source, 1, nullptr, 0), 0) << GetStoreError();
    EXPECT_EQ(ListChartLimits(source, 1, nullptr, 0), 1) << GetStoreError();
    // Fetching values works without the table for inspection sizes, too.
    EXPECT_EQ(fetch_like_the_driver(source, 1).n, 5) << GetStoreError();
    CloseProcessStore(source);
    EXPECT_EQ(read_bytes(file), bytes);
}

TEST_F(MigrationTest, ASixthStepThatFailsLeavesTheStoreAtVersion5)
{
    // A tampered store already has a table of the step's name.
    const std::string file = version_5_store("CREATE TABLE inspection_size (x INTEGER);");
    EXPECT_EQ(OpenProcessStore(file.c_str(), 0), 0);
    const std::string message = GetStoreError();
    EXPECT_NE(message.find("from schema version 5 to 6"), std::string::npos) << message;
    EXPECT_EQ(number(file, user_version), 5);
    // The tampered table has the single column x. That it still lacks the step's column shows that
    // it was neither replaced nor extended.
    EXPECT_EQ(number(file, "SELECT count(*) FROM pragma_table_info('inspection_size') "
                           "WHERE name = 'inspection_size'"),
              0);
}

} // namespace
