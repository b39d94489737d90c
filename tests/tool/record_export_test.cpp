// zeptrend export --format records: the store's records, which an import of
// record files reads back into a new store with the same ids, keys, stored
// counts, value keys, counted keys, definitions and counting modes.
#include "run_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace {

using nlohmann::json;

class RecordExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // The output of a zeptrend run that must succeed.
    static std::string output_of(const std::vector<std::string> &arguments)
    {
        const ToolRun run = run_tool(arguments);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        return run.out;
    }

    // Exports the records of `store` (with `more` options) to a file, imports
    // that file into a new store and returns the new store's path.
    std::string copied(const std::string &store, const std::vector<std::string> &more = {})
    {
        const std::string records = folder + "/records.csv";
        std::vector<std::string> arguments{"export",  "--store",  store,  "--format",
                                           "records", "--output", records};
        arguments.insert(arguments.end(), more.begin(), more.end());
        output_of(arguments);
        const std::string copy = folder + "/copy.db";
        output_of({"import", "--store", copy, records});
        return copy;
    }

    std::string write(const std::string &name, const std::string &text) const
    {
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
        return folder + "/" + name;
    }

    std::string folder;
};

std::string listed(const std::string &store)
{
    const ToolRun run = run_tool({"list", "--store", store, "--format", "csv"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.out;
}

// The sample store's characteristics, keyed in hours from 0 and 6 (not in
// time): the copy lists the same, gives the same plain tables and trends,
// and exports the same records.
TEST_F(RecordExport, TheSampleStoreComesBackWithItsKeysCountsAndTrends)
{
    const std::string copy = copied(ZEPTREND_SAMPLE_STORE);
    EXPECT_EQ(listed(copy), listed(ZEPTREND_SAMPLE_STORE));
    const json characteristics =
        json::parse(output_of({"list", "--store", copy, "--format", "json"}))["characteristics"];
    ASSERT_EQ(characteristics.size(), 2u);
    EXPECT_EQ(characteristics[0]["first_key"], 0);
    EXPECT_EQ(characteristics[0]["last_key"], 671);
    EXPECT_EQ(characteristics[1]["subgroups"], 84);
    EXPECT_EQ(characteristics[1]["first_key"], 6);
    EXPECT_EQ(characteristics[1]["last_key"], 670);

    for (const char *name : {"fill_weight", "closure_defects"}) {
        const auto plain = [name](const std::string &store) {
            return output_of({"export", "--store", store, "--characteristic", name});
        };
        EXPECT_EQ(plain(copy), plain(ZEPTREND_SAMPLE_STORE)) << name;
    }
    const auto records = [](const std::string &store) {
        return output_of({"export", "--store", store, "--format", "records"});
    };
    EXPECT_EQ(records(copy), records(ZEPTREND_SAMPLE_STORE));

    // Daily means of the fill weight within the value filter's bounds, and
    // the daily defect rates by stored counts of 80 and counted keys.
    const auto trend = [](const std::string &store, const char *name, const char *statistic) {
        return json::parse(output_of({"trend", "--store", store, "--characteristic", name,
                                      "--statistic", statistic, "--start", "0", "--width", "24",
                                      "--intervals", "28", "--format", "json"}));
    };
    const json means = trend(copy, "fill_weight", "mean");
    EXPECT_EQ(means["elements"][0]["count"], 120);
    EXPECT_DOUBLE_EQ(means["elements"][0]["result"].get<double>(), 500.08425);
    EXPECT_EQ(means, trend(ZEPTREND_SAMPLE_STORE, "fill_weight", "mean"));
    EXPECT_EQ(trend(copy, "closure_defects", "percent"),
              trend(ZEPTREND_SAMPLE_STORE, "closure_defects", "percent"));
}

// Every field of each kind of record, as the record files gave it: a
// counted key that no value carries, a stored count other than the number
// of values, a subgroup without values, value keys and positions with gaps,
// a characteristic without subgroups, and texts that need quoting.
TEST_F(RecordExport, EveryRecordIsWrittenAsItsFileGaveIt)
{
    const std::string records = "characteristic,3,\"bore, inner\",mm,12,,10.5,9.5,10\n"
                                "characteristic,7,\" spare\t\",,,,,,\n"
                                "definition,9,0,\"say \"\"defects\"\"\"\n"
                                "definition,4,1,each value\n"
                                "definition,5,1,unused\n"
                                "counted_key,3,-2\n"
                                "counted_key,3,17\n"
                                "subgroup,40,3,9,-5,80,2024-02-29T23:59:59\n"
                                "subgroup,12,3,4,8,0,2024-03-01T00:00:00\n"
                                "value,40,3,17,0.1\n"
                                "value,40,9,0,-1e-300\n";
    const std::string store = folder + "/store.db";
    output_of({"import", "--store", store, write("store.csv", records)});
    const std::string expected =
        "# characteristic,id,name,unit,upper_bound,lower_bound,upper_limit,lower_limit,target\n"
        "characteristic,3,\"bore, inner\",mm,12,,10.5,9.5,10\n"
        "characteristic,7,\" spare\t\",,,,,,\n"
        "# definition,definition_key,counting_mode,name\n"
        "definition,4,1,each value\n"
        "definition,9,0,\"say \"\"defects\"\"\"\n"
        "# counted_key,characteristic,value_key\n"
        "counted_key,3,-2\n"
        "counted_key,3,17\n"
        "# subgroup,subgroup_id,characteristic,definition_key,interval_key,stored_count,"
        "recorded_at\n"
        "subgroup,40,3,9,-5,80,2024-02-29T23:59:59\n"
        "subgroup,12,3,4,8,0,2024-03-01T00:00:00\n"
        "# value,subgroup_id,position,value_key,value\n"
        "value,40,3,17,0.1\n"
        "value,40,9,0,-1e-300\n";
    EXPECT_EQ(output_of({"export", "--store", store, "--format", "records"}), expected);
    const std::string copy = copied(store);
    EXPECT_EQ(output_of({"export", "--store", copy, "--format", "records"}), expected);

    // One characteristic: its own records and the definitions it uses.
    EXPECT_EQ(output_of({"export", "--store", store, "--format", "records", "--characteristic",
                         " spare\t"}),
              "# characteristic,id,name,unit,upper_bound,lower_bound,upper_limit,lower_limit,"
              "target\n"
              "characteristic,7,\" spare\t\",,,,,,\n"
              "# definition,definition_key,counting_mode,name\n"
              "# counted_key,characteristic,value_key\n"
              "# subgroup,subgroup_id,characteristic,definition_key,interval_key,stored_count,"
              "recorded_at\n"
              "# value,subgroup_id,position,value_key,value\n");
}

// The record format has no field for what time-based keys count: the keys
// (minutes since 1970, 2024-03-04 08:00 and 09:30) come back as they are,
// but not as time, as the export's help says.
TEST_F(RecordExport, TimeBasedKeysComeBackAsTheSameKeysNotInTime)
{
    const std::string store = folder + "/bores.db";
    output_of({"import", "--store", store, "--table",
               write("bores.csv", "t,bore\n2024-03-04 08:00,10.02\n2024-03-04 09:30,9.98\n"),
               "--time", "t", "--values", "bore"});
    const std::string copy = copied(store, {"--characteristic", "bore"});
    const auto keys = [](const std::string &path) {
        const json row = json::parse(
            output_of({"list", "--store", path, "--format", "json"}))["characteristics"][0];
        return std::vector<json>{row["first_key"], row["last_key"], row["key_unit"]};
    };
    EXPECT_EQ(keys(store), (std::vector<json>{28492320, 28492410, "minute"}));
    EXPECT_EQ(keys(copy), (std::vector<json>{28492320, 28492410, nullptr}));
}

// Texts that a record line cannot hold are refused, instead of written into
// a file that the import refuses or reads as another name.
TEST_F(RecordExport, TextsThatARecordCannotHoldAreRefused)
{
    struct Case {
        const char *records;
        const char *message;
    };
    const Case cases[] = {
        {"characteristic,1,caf\xE9,,,,,,\n",
         "the name of characteristic 1 \"caf\xEF\xBF\xBD\" is not UTF-8 text, which the record "
         "format cannot carry; copy the store file instead"},
        {"characteristic,1,width,\xB5m,,,,,\n", "the unit of characteristic 1 \"\xEF\xBF\xBDm\" is "
                                                "not UTF-8 text"},
        {"characteristic,1,width,,,,,,\ndefinition,2,1,\"a\xFF\"\n"
         "subgroup,1,1,2,0,1,2024-01-01\n",
         "the name of definition 2 \"a\xEF\xBF\xBD\" is not UTF-8 text"},
    };
    for (const Case &c : cases) {
        const std::string store = folder + "/texts.db";
        std::filesystem::remove(store);
        output_of({"import", "--store", store, write("texts.csv", c.records)});
        const ToolRun run = run_tool({"export", "--store", store, "--format", "records"});
        EXPECT_EQ(run.exit_code, 1) << c.records;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // A line break, which only a table import's header can give.
    const std::string store = folder + "/break.db";
    output_of({"import", "--store", store, "--table",
               write("break.csv", "t,\"a\nb\"\n2024-01-01,1\n"), "--time", "t", "--values",
               "a\nb"});
    const ToolRun run = run_tool({"export", "--store", store, "--format", "records"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("the name of characteristic 1 \"a\\x0Ab\" holds a line break"),
              std::string::npos)
        << run.err;
}

TEST_F(RecordExport, APlainTableStillNeedsItsCharacteristic)
{
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        const char *message;
    };
    const Case cases[] = {
        {{"--format", "csv"},
         2,
         "--characteristic is required (or --format records for every characteristic)"},
        {{}, 2, "--characteristic is required"},
        {{"--format", "records", "--characteristic", "radius"}, 1, "no characteristic \"radius\""},
        {{"--format", "record"}, 2, "--format: record not in {table,csv,json,records}"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> arguments{"export", "--store", ZEPTREND_SAMPLE_STORE};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ToolRun run = run_tool(arguments);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

} // namespace
