// The import log and the history of limit settings: a logged import records
// what it read and refuses input whose digest the log holds unless asked
// again; settings added from a time on keep the earlier ones, the
// characteristic carries the latest, and a source can be given other limits
// for its records without storing them.
#include "store_fixture.h"

#include <cstring>
#include <limits>

namespace {

// Sixty-four hex digits each. The tests hand these over instead of computing them from the input,
// so whether two imports count as the same bytes depends on the digest passed, even where the
// measurements are identical.
constexpr const char *digest_a = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr const char *digest_b = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

// Starts from a zeroed struct, so fields not set here are 0 or empty. The 604800 seconds are one
// week (7 * 86400), counted from a Monday, and the three rows match the three values of
// import_weights. The strings are copied with strcpy, so they must fit the struct's arrays.
PROCESS_IMPORT_SOURCE source_of(const char *name, const char *digest, int32_t flags = 0)
{
    PROCESS_IMPORT_SOURCE source{};
    std::strcpy(source.name, name);
    std::strcpy(source.digest, digest);
    source.rows_read = 3;
    source.flags = flags;
    source.subgroup_seconds = 604800;
    std::strcpy(source.subgroup_origin, "1969-12-29T00:00:00");
    return source;
}

class StoreHistoryTest : public StoreTest {
public:
    // Two weekly subgroups of "weight" (limits 490 to 510) logged as `source`.
    int32_t import_weights(const PROCESS_IMPORT_SOURCE &source)
    {
        // `given` says which fields count. The target stays 0 without its flag, which means no
        // target rather than a target of 0.
        PROCESS_MEASURED_CHARACTERISTIC weight{};
        std::strcpy(weight.name, "weight");
        std::strcpy(weight.key_unit, "minute");
        std::strcpy(weight.key_origin, "1970-01-01T00:00:00");
        weight.given = PROCESS_GIVEN_LOWER_LIMIT | PROCESS_GIVEN_UPPER_LIMIT;
        weight.lower_limit = 490.0;
        weight.upper_limit = 510.0;
        // The keys are minutes since the origin above: 28491840 / 1440 is 19786 days, which is
        // 2024-03-04, and the second key lies 10080 minutes, one week, later. Key and time stamp
        // have to be changed together.
        PROCESS_MEASURED_SUBGROUP subgroups[2] = {{0, 28491840, 0, 2, "2024-03-04T00:00:00"},
                                                  {0, 28501920, 2, 1, "2024-03-11T00:00:00"}};
        const double values[] = {500.0, 501.0, 499.0};
        // Returns the library's result unchanged: the id of the logged import, or 0 when it was
        // refused.
        return ImportLoggedMeasurements(locator("store.db").c_str(), &source, &weight, 1, subgroups,
                                        2, values, 3);
    }

    // Hides the fixture's dump, which takes a store name; the argument here is SQL that runs on
    // store.db. A single count comes back as text with its line end, such as "1\n".
    std::string dump(const char *sql) { return rows_of("store.db", {sql}); }

    // Asks twice: with no buffer for the number of records, then with a buffer of exactly that
    // size. The handle must be open, because the -1 given for an unknown one would turn into a
    // huge size.
    std::vector<PROCESS_IMPORT_RECORD> imports(int32_t source)
    {
        std::vector<PROCESS_IMPORT_RECORD> records(
            static_cast<size_t>(ListImports(source, nullptr, 0)));
        EXPECT_EQ(ListImports(source, records.data(), static_cast<int32_t>(records.size())),
                  static_cast<int32_t>(records.size()));
        return records;
    }

    // The same two calls as in imports(), for one characteristic. Callers check the size of the
    // result before they index into it.
    std::vector<PROCESS_LIMIT_SETTING> settings(int32_t source, int32_t id)
    {
        std::vector<PROCESS_LIMIT_SETTING> records(
            static_cast<size_t>(ListLimitSettings(source, id, nullptr, 0)));
        EXPECT_EQ(
            ListLimitSettings(source, id, records.data(), static_cast<int32_t>(records.size())),
            static_cast<int32_t>(records.size()));
        return records;
    }
};

TEST_F(StoreHistoryTest, ALoggedImportRecordsWhatItReadAndRefusesTheSameBytes)
{
    ASSERT_EQ(import_weights(source_of("weights.csv", digest_a)), 1) << GetStoreError();
    // Both counts are taken in one text, so the comparison after the refusal covers the data as
    // well as the log.
    const std::string before =
        dump("SELECT count(*) FROM subgroup; SELECT count(*) FROM import_log;");

    // The same bytes under another name: refused, naming the earlier import.
    EXPECT_EQ(import_weights(source_of("copy.csv", digest_a)), 0);
    const std::string message = GetStoreError();
    EXPECT_NE(message.find("'copy.csv' holds the same bytes as import 1 of "), std::string::npos)
        << message;
    EXPECT_NE(message.find("('weights.csv', 3 rows, weight); nothing was imported"),
              std::string::npos)
        << message;
    EXPECT_EQ(dump("SELECT count(*) FROM subgroup; SELECT count(*) FROM import_log;"), before);

    // Asked for again, and other bytes: imported and logged.
    EXPECT_EQ(import_weights(source_of("copy.csv", digest_a, PROCESS_IMPORT_AGAIN)), 2)
        << GetStoreError();
    // The measurements are the same as before and only the digest differs, which is enough to be
    // let in. The id is 3, so the refused import used up none.
    EXPECT_EQ(import_weights(source_of("later.csv", digest_b)), 3) << GetStoreError();

    const int32_t source = open("store.db");
    const std::vector<PROCESS_IMPORT_RECORD> log = imports(source);
    // Stops the test here if the log is short, since the lines below index up to log[2].
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].import_id, 1);
    EXPECT_STREQ(log[0].name, "weights.csv");
    EXPECT_STREQ(log[0].digest, digest_a);
    EXPECT_EQ(log[0].rows_read, 3);
    // The source gives no times of its own; the first and last time come from the two subgroups'
    // time stamps.
    EXPECT_STREQ(log[0].first_time, "2024-03-04T00:00:00");
    EXPECT_STREQ(log[0].last_time, "2024-03-11T00:00:00");
    EXPECT_EQ(log[0].subgroup_seconds, 604800);
    EXPECT_STREQ(log[0].subgroup_origin, "1969-12-29T00:00:00");
    EXPECT_EQ(log[0].subgroup_count, 2);
    EXPECT_EQ(log[0].value_count, 3);
    EXPECT_STREQ(log[0].characteristics, "weight");
    // The time of the import is not known to the test, so only its length is checked:
    // "2024-03-04T00:00:00" has 19 characters.
    EXPECT_EQ(std::strlen(log[0].imported_at), 19u);
    EXPECT_STREQ(log[2].name, "later.csv");

    // Each import's subgroups carry its period, by id.
    std::vector<PROCESS_SUBGROUP_PERIOD> periods(4);
    // There is room for four and three come back, one for each import. Each import added two
    // subgroups to the same characteristic, so the second one, periods[1], covers ids 3 to 4.
    ASSERT_EQ(ListSubgroupPeriods(source, 1, periods.data(), 4), 3) << GetStoreError();
    EXPECT_EQ(periods[1].first_subgroup_id, 3);
    EXPECT_EQ(periods[1].last_subgroup_id, 4);
    EXPECT_EQ(periods[1].seconds, 604800);
    EXPECT_STREQ(periods[1].origin, "1969-12-29T00:00:00");
    // A characteristic that the store lacks gives -1 here, as an unknown handle does for
    // ListImports on the next line.
    EXPECT_EQ(ListSubgroupPeriods(source, 9, periods.data(), 4), -1);
    EXPECT_EQ(ListImports(source + 100, nullptr, 0), -1);
}

TEST_F(StoreHistoryTest, LoggedRecordFilesAreOneEntryEachAndTheSameBytesAreRefused)
{
    // Eight records and one comment line, which the log's rows_read of 8 leaves out. Four of them
    // are values; the last belongs to subgroup 1 although it follows subgroup 2.
    const std::string bores = write_file(
        "bores.csv",
        "characteristic,1,bore,mm,,,10.2,9.8,10\ndefinition,1,1,each\n# two subgroups\n"
        "subgroup,1,bore,1,0,2,2026-03-02T08:00:00\nvalue,1,1,0,10.01\nvalue,1,2,0,9.98\n"
        "subgroup,2,bore,1,60,1,2026-03-02T09:00:00\nvalue,2,1,0,10.03\nvalue,1,3,0,9.97\n");
    // A file without any record is still imported and logged, with 0 rows and empty times.
    const std::string notes = write_file("notes.csv", "# nothing but a note\n");
    const char *counts = "SELECT count(*) FROM value; SELECT count(*) FROM import_log;";

    // The steps run in this order on one store, and each builds on what the earlier ones left. In
    // the third, the first file would become import 2 and the second is refused against it, which
    // undoes the whole call. So the fourth step can use ids 2 and 3. In the last, the flag gets
    // past the digest, but the stored keys still stop the import.
    const struct {
        const char *how;
        std::vector<std::pair<std::string, PROCESS_IMPORT_SOURCE>> files;
        // A call with several files returns the id of its last one: 3 in the fourth step, whose
        // files become imports 2 and 3.
        int32_t id;        // the call's result
        std::string error; // what the message holds, "" for none
    } steps[] = {
        {"the first import", {{bores, source_of("bores.csv", digest_a)}}, 1, ""},
        {"the same bytes",
         {{bores, source_of("copy.csv", digest_a)}},
         0,
         "'copy.csv' holds the same bytes as import 1 of "},
        {"the same bytes twice in one call",
         {{notes, source_of("notes.csv", digest_b)}, {notes, source_of("notes.csv", digest_b)}},
         0,
         "'notes.csv' holds the same bytes as import 2 of "},
        {"the second of them asked for again",
         {{notes, source_of("notes.csv", digest_b)},
          {notes, source_of("notes.csv", digest_b, PROCESS_IMPORT_AGAIN)}},
         3,
         ""},
        {"again, where its keys are stored",
         {{bores, source_of("bores.csv", digest_a, PROCESS_IMPORT_AGAIN)}},
         0,
         "duplicate key"},
    };
    for (const auto &c : steps) {
        // Needed only for the steps that are refused; before the first step there is no store to
        // count in.
        const std::string before = dump(counts);
        std::vector<const char *> paths;
        std::vector<PROCESS_IMPORT_SOURCE> sources;
        for (const auto &[file, source] : c.files) {
            // The pointers stay valid during the call because `steps` owns the strings. paths and
            // sources run in parallel, one source for each file.
            paths.push_back(file.c_str());
            sources.push_back(source);
        }
        EXPECT_EQ(ImportLoggedProcessData(locator("store.db").c_str(), paths.data(), sources.data(),
                                          static_cast<int32_t>(paths.size()), nullptr, nullptr),
                  c.id)
            << c.how << ": " << GetStoreError();
        const std::string message = GetStoreError();
        if (c.error.empty()) {
            // An earlier step may have left a refusal as the last error, so a step that succeeds
            // must also have cleared it.
            EXPECT_EQ(message, "") << c.how;
        } else {
            EXPECT_NE(message.find(c.error), std::string::npos) << c.how << ": " << message;
            EXPECT_EQ(dump(counts), before) << c.how;
        }
    }
    // A count of 1 without paths or sources is refused.
    EXPECT_EQ(
        ImportLoggedProcessData(locator("store.db").c_str(), nullptr, nullptr, 1, nullptr, nullptr),
        0);

    const int32_t source = open("store.db");
    const std::vector<PROCESS_IMPORT_RECORD> log = imports(source);
    // Five calls leave three entries: bores.csv once and notes.csv twice. The refused calls left
    // none.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].import_id, 1);
    EXPECT_STREQ(log[0].name, "bores.csv");
    EXPECT_STREQ(log[0].digest, digest_a);
    EXPECT_EQ(log[0].rows_read, 8);
    EXPECT_STREQ(log[0].first_time, "2026-03-02T08:00:00");
    EXPECT_STREQ(log[0].last_time, "2026-03-02T09:00:00");
    // source_of passes 604800, but for files of finished records the log keeps 0 as the subgroup
    // length.
    EXPECT_EQ(log[0].subgroup_seconds, 0);
    EXPECT_EQ(log[0].subgroup_count, 2);
    EXPECT_EQ(log[0].value_count, 4);
    EXPECT_STREQ(log[0].characteristics, "bore");
    // Entries 2 and 3 are the two imports of notes.csv, which held only a comment.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(log[i].import_id, static_cast<int32_t>(i + 1));
        EXPECT_STREQ(log[i].digest, digest_b);
        EXPECT_EQ(log[i].rows_read, 0);
        EXPECT_EQ(log[i].value_count, 0);
        EXPECT_STREQ(log[i].first_time, "");
    }
}

TEST_F(StoreHistoryTest, SettingsFromATimeOnKeepTheEarlierOnes)
{
    ASSERT_EQ(import_weights(source_of("weights.csv", digest_a)), 1) << GetStoreError();
    PROCESS_MEASURED_CHARACTERISTIC change{};
    change.given = PROCESS_GIVEN_UPPER_LIMIT | PROCESS_GIVEN_TARGET | PROCESS_GIVEN_UNIT;
    change.upper_limit = 505.0;
    change.target = 500.0;
    std::strcpy(change.unit, "g");
    const std::string store = locator("store.db");
    // The id is 2 because the import itself stored the characteristic's first setting, the one
    // with an empty start time.
    EXPECT_EQ(SetCharacteristicLimits(store.c_str(), 1, "2024-03-11T00:00:00", &change, 0), 2)
        << GetStoreError();
    // A setting dated earlier takes what was in force then, and does not
    // become the latest.
    PROCESS_MEASURED_CHARACTERISTIC lower{};
    lower.given = PROCESS_GIVEN_LOWER_LIMIT;
    lower.lower_limit = 495.0;
    // Ids follow the order of the calls and the list follows the start times, so this setting has
    // id 3 but comes second in the history.
    EXPECT_EQ(SetCharacteristicLimits(store.c_str(), 1, "2024-03-08T00:00:00", &lower, 0), 3)
        << GetStoreError();

    const int32_t source = open("store.db");
    const std::vector<PROCESS_LIMIT_SETTING> history = settings(source, 1);
    ASSERT_EQ(history.size(), 3u);
    // Each row is a complete setting, not just the change. The second takes its lower limit 495
    // from the change and 510 from the first setting, since 505 holds only from 2024-03-11. The
    // third keeps 490: a setting slipped in before it does not alter it. The unit counts as given
    // in every row, even where it is empty.
    struct Expected {
        const char *from;
        int32_t given;
        double lower, upper, target;
        const char *unit;
    } expected[] = {
        {"", PROCESS_GIVEN_UNIT | PROCESS_GIVEN_LOWER_LIMIT | PROCESS_GIVEN_UPPER_LIMIT, 490, 510,
         0, ""},
        {"2024-03-08T00:00:00",
         PROCESS_GIVEN_UNIT | PROCESS_GIVEN_LOWER_LIMIT | PROCESS_GIVEN_UPPER_LIMIT, 495, 510, 0,
         ""},
        {"2024-03-11T00:00:00",
         PROCESS_GIVEN_UNIT | PROCESS_GIVEN_LOWER_LIMIT | PROCESS_GIVEN_UPPER_LIMIT |
             PROCESS_GIVEN_TARGET,
         490, 505, 500, "g"},
    };
    for (size_t i = 0; i < history.size(); ++i) {
        // Adds the row's index to the message of a failed check, since the checks themselves name
        // only the fields.
        SCOPED_TRACE(i);
        EXPECT_STREQ(history[i].effective_from, expected[i].from);
        EXPECT_EQ(history[i].given, expected[i].given);
        EXPECT_EQ(history[i].lower_limit, expected[i].lower);
        EXPECT_EQ(history[i].upper_limit, expected[i].upper);
        EXPECT_EQ(history[i].target, expected[i].target);
        EXPECT_STREQ(history[i].unit, expected[i].unit);
        EXPECT_EQ(std::strlen(history[i].set_at), 19u);
    }
    // The characteristic's record carries the latest.
    PROCESS_CHARACTERISTIC_RECORD record{};
    ASSERT_EQ(DescribeCharacteristic(source, "weight", &record), 1);
    EXPECT_STREQ(record.unit, "g");
    // Copies: the packed record's doubles may lie where no reference may point.
    const double latest_upper = record.capability_parameters[0];
    // The parameters are the upper limit, the lower limit and the target, in that order. The
    // values expected are those from 2024-03-11, although the setting from 2024-03-08 was stored
    // after it.
    const double latest_lower = record.capability_parameters[1];
    const double latest_target = record.capability_parameters[2];
    EXPECT_EQ(latest_upper, 505.0);
    EXPECT_EQ(latest_lower, 490.0);
    EXPECT_EQ(latest_target, 500.0);
}

TEST_F(StoreHistoryTest, SettingsThatDoNotFitAreRefusedAndNothingIsWritten)
{
    ASSERT_EQ(import_weights(source_of("weights.csv", digest_a)), 1) << GetStoreError();
    const std::string store = locator("store.db");
    PROCESS_MEASURED_CHARACTERISTIC upper{};
    upper.given = PROCESS_GIVEN_UPPER_LIMIT;
    // Nothing is wrong with this change by itself; it clashes with the lower limit of 490 already
    // stored. The target of 520 below clashes in the same way with the upper limit of 510.
    upper.upper_limit = 480.0;
    PROCESS_MEASURED_CHARACTERISTIC target{};
    target.given = PROCESS_GIVEN_TARGET;
    target.target = 520.0;
    struct Case {
        int32_t id;
        const char *from;
        const PROCESS_MEASURED_CHARACTERISTIC *change;
        // Flags of the fields to remove. The third case clears the upper limit so that the target
        // of 520 would fit, which leaves the impossible date as the only reason to refuse.
        int32_t cleared;
        const char *message;
    } cases[] = {
        {1, "", &upper, 0, "the lower limit 490 lies above the upper limit 480"},
        {1, "", &target, 0, "the target 520 lies outside the limits"},
        {1, "2024-03-32", &target, PROCESS_GIVEN_UPPER_LIMIT, "is not a time stamp"},
        {7, "", &target, 0, "has no characteristic 7"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SetCharacteristicLimits(store.c_str(), c.id, c.from, c.change, c.cleared), 0);
        EXPECT_NE(std::string(GetStoreError()).find(c.message), std::string::npos)
            << GetStoreError();
    }
    // The one row is the setting made by the import.
    EXPECT_EQ(dump("SELECT count(*) FROM limit_setting"), "1\n");
    // Cleared limits go.
    EXPECT_EQ(SetCharacteristicLimits(store.c_str(), 1, "", &target, PROCESS_GIVEN_UPPER_LIMIT), 2)
        << GetStoreError();
    EXPECT_EQ(dump("SELECT lower_limit, upper_limit, target FROM characteristic"),
              "490.0|NULL|520.0\n");
}

TEST_F(StoreHistoryTest, LimitsInUseChangeOnlyTheRecordsOfThatSource)
{
    ASSERT_EQ(import_weights(source_of("weights.csv", digest_a)), 1) << GetStoreError();
    const int32_t source = open("store.db");
    // A second handle on the same store shows whether the limits given to `source` reach beyond
    // it.
    const int32_t other = open("store.db");
    PROCESS_LIMIT_SETTING limits{};
    // Only the upper limit is given, and the limits given replace the stored ones as a whole: the
    // record then has no lower limit, instead of keeping 490.
    limits.given = PROCESS_GIVEN_UPPER_LIMIT;
    limits.upper_limit = 520.0;
    ASSERT_EQ(UseCharacteristicLimits(source, 1, &limits), 1);
    PROCESS_SUBGROUP_ENTRY entry{};
    entry.characteristic_id = 1;
    // The flags and the limits U and L of the record that `from` gives.
    struct Limits {
        int32_t flags;
        double upper, lower;
    };
    // Opens a new set of records at each call, so it sees the limits in use at that moment, and
    // closes the set again before returning.
    auto limits_of = [&](int32_t from) {
        PROCESS_CHARACTERISTIC_RECORD record{};
        const intptr_t set = OpenCharacteristicRecords(from, &entry, 1, 0);
        // EXPECT is used because an ASSERT returns without a value, which a lambda that returns
        // Limits cannot do.
        EXPECT_NE(set, 0) << GetStoreError();
        EXPECT_EQ(ReadCharacteristicRecord(set, 0, &record), 1);
        CloseCharacteristicRecords(set);
        // Other flags are masked out, so the comparison below depends on the two limits alone.
        return Limits{record.characteristic_flags &
                          (PROCESS_FLAG_UPPER_LIMIT | PROCESS_FLAG_LOWER_LIMIT),
                      record.capability_parameters[0], record.capability_parameters[1]};
    };
    const Limits changed = limits_of(source);
    EXPECT_EQ(changed.upper, 520.0);
    EXPECT_EQ(changed.flags, PROCESS_FLAG_UPPER_LIMIT);
    EXPECT_EQ(limits_of(other).lower, 490.0);
    // Passing null drops the limits in use, and the stored lower limit of 490 is back in the next
    // record.
    ASSERT_EQ(UseCharacteristicLimits(source, 1, nullptr), 1);
    EXPECT_EQ(limits_of(source).lower, 490.0);
    EXPECT_EQ(UseCharacteristicLimits(source + 100, 1, nullptr), 0);
}

// Builds limits that the store accepts for characteristic 1, "weight", based on its two subgroups.
// `from` is both the start of the baseline and the time the limits hold from. It may be empty, in
// which case neither time is set.
PROCESS_CHART_LIMITS chart_limits(const char *chart, double centre, const char *from)
{
    PROCESS_CHART_LIMITS limits{};
    limits.characteristic_id = 1;
    limits.statistic_code = 0; // the mean
    limits.baseline_elements = 2;
    limits.centre = centre;
    limits.sigma = 0.5;
    std::strcpy(limits.chart, chart);
    std::strcpy(limits.baseline_from, from);
    std::strcpy(limits.baseline_to, "2024-03-18T00:00:00");
    std::strcpy(limits.effective_from, from);
    return limits;
}

TEST_F(StoreHistoryTest, ChartLimitsAreKeptWithTheirHistory)
{
    ASSERT_EQ(import_weights(source_of("weights.csv", digest_a)), 1) << GetStoreError();
    const std::string store = locator("store.db");
    // The limits for the later time are stored first, so that the order of ids and the order of
    // times differ.
    const PROCESS_CHART_LIMITS later = chart_limits("xbar-r", 500.5, "2024-03-11T00:00:00");
    const PROCESS_CHART_LIMITS first = chart_limits("xbar-r", 500.0, "2024-03-04T00:00:00");
    ASSERT_EQ(StoreChartLimits(store.c_str(), &later), 1) << GetStoreError();
    ASSERT_EQ(StoreChartLimits(store.c_str(), &first), 2) << GetStoreError();
    const PROCESS_CHART_LIMITS own = chart_limits("own", 499.0, "");
    ASSERT_EQ(StoreChartLimits(store.c_str(), &own), 3) << GetStoreError();

    const int32_t source = open("store.db", 1);
    std::vector<PROCESS_CHART_LIMITS> kept(4);
    ASSERT_EQ(ListChartLimits(source, 1, kept.data(), 4), 3) << GetStoreError();
    // By chart, then the time they hold from.
    EXPECT_STREQ(kept[0].chart, "own");
    EXPECT_STREQ(kept[0].effective_from, "");
    // Id 2 comes before id 1 because within "xbar-r" the list goes by time: 2024-03-04, then
    // 2024-03-11. "own" comes first by its name, although it was stored last.
    EXPECT_EQ(kept[1].limits_id, 2);
    EXPECT_EQ(kept[2].limits_id, 1);
    const double centre = kept[2].centre;
    const double sigma = kept[2].sigma;
    EXPECT_EQ(centre, 500.5);
    EXPECT_EQ(sigma, 0.5);
    EXPECT_STREQ(kept[2].baseline_to, "2024-03-18T00:00:00");
    EXPECT_EQ(kept[2].baseline_elements, 2);
    EXPECT_EQ(std::strlen(kept[2].set_at), 19u);
    // A characteristic without chart limits gives 0, even one the store does not have, while an
    // unknown handle gives -1.
    EXPECT_EQ(ListChartLimits(source, 2, kept.data(), 4), 0);
    EXPECT_EQ(ListChartLimits(source + 100, 1, kept.data(), 4), -1);
    CloseProcessStore(source);
}

TEST_F(StoreHistoryTest, ChartLimitsThatAreNoneAreRefusedAndNothingIsKept)
{
    ASSERT_EQ(import_weights(source_of("weights.csv", digest_a)), 1) << GetStoreError();
    const std::string store = locator("store.db");
    struct Case {
        const char *what;
        // Changes one field of limits that are otherwise accepted, so the message can only be
        // about that field. A plain function pointer is enough because the lambdas capture
        // nothing.
        void (*spoil)(PROCESS_CHART_LIMITS &);
        const char *message;
    };
    const Case cases[] = {
        {"unknown chart", [](PROCESS_CHART_LIMITS &l) { std::strcpy(l.chart, "ewma"); },
         "'ewma' is no chart whose limits a store keeps"},
        {"no characteristic", [](PROCESS_CHART_LIMITS &l) { l.characteristic_id = 9; },
         "has no characteristic 9"},
        {"negative sigma", [](PROCESS_CHART_LIMITS &l) { l.sigma = -1.0; }, "sigma not negative"},
        {"infinite centre",
         [](PROCESS_CHART_LIMITS &l) { l.centre = std::numeric_limits<double>::infinity(); },
         "finite numbers"},
        {"no time", [](PROCESS_CHART_LIMITS &l) { std::strcpy(l.effective_from, "tomorrow"); },
         "'tomorrow' is not a time stamp"},
        {"no baseline", [](PROCESS_CHART_LIMITS &l) { l.baseline_elements = 0; },
         "at least one element"},
        {"no statistic", [](PROCESS_CHART_LIMITS &l) { l.statistic_code = -1; },
         "the statistic code -1 is not one"},
    };
    for (const Case &c : cases) {
        // Built anew for each case, so that one case's bad field does not carry over into the
        // next.
        PROCESS_CHART_LIMITS limits = chart_limits("xbar-s", 500.0, "2024-03-04T00:00:00");
        c.spoil(limits);
        EXPECT_EQ(StoreChartLimits(store.c_str(), &limits), 0) << c.what;
        const std::string message = GetStoreError();
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    }
    // The count is taken after all cases, so a single refused record that was stored anyway would
    // show here.
    EXPECT_EQ(dump("SELECT count(*) FROM chart_limits"), "0\n");
}

} // namespace
