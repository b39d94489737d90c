// Every command of zeptrend that works on a store gives the same output on a
// store on a PostgreSQL server as on a SQLite file of the same data, and a
// store copied from a file to the server and back lists and exports as the
// file did, also over SSL with the server's certificate checked. Runs against
// the server of ZEP_TEST_POSTGRESQL; skipped, saying so, without one.
#include "pg_inspection.h"
#include "run_tool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

class ServerStoreCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *server = std::getenv("ZEP_TEST_POSTGRESQL");
        if (server == nullptr || *server == '\0') {
            GTEST_SKIP() << "NOTICE: no PostgreSQL server for the tests (ZEP_TEST_POSTGRESQL "
                            "unset): skipped";
        }
        server_ = server;
        folder_ = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    void TearDown() override
    {
        for (const auto &[database, schema] : schemas_) {
            zep_store::pg_inspection::run_sql(database, "DROP SCHEMA " + schema + " CASCADE");
        }
    }

    // An empty store in a schema of its own of `database`, a URI that may
    // have parameters; by default the test database.
    std::string server_store(std::string database = "")
    {
        database = database.empty() ? server_ : database;
        const std::string schema =
            "tool_" + std::to_string(getpid()) + "_" + std::to_string(schemas_.size() + 1);
        std::string message;
        EXPECT_TRUE(
            zep_store::pg_inspection::run_sql(database, "CREATE SCHEMA " + schema, &message))
            << message;
        schemas_.emplace_back(database, schema);
        return database + (database.find('?') == std::string::npos ? "?" : "&") +
               "options=-csearch_path%3D" + schema;
    }

    // What zeptrend prints with the store `store`, the store named STORE.
    static std::string output(const std::vector<std::string> &arguments, const std::string &store)
    {
        std::vector<std::string> with_store;
        for (const std::string &argument : arguments) {
            with_store.push_back(argument == "STORE" ? store : argument);
        }
        const ToolRun run = run_tool(with_store);
        return "exit " + std::to_string(run.exit_code) + "\n" + replaced(run.out, store, "STORE") +
               replaced(run.err, store, "STORE");
    }

    std::string server_;
    std::string folder_;
    std::vector<std::pair<std::string, std::string>> schemas_; // database, schema
};

// Imports into a store of the sample's records, and what is read of it.
const std::vector<std::vector<std::string>> record_imports = {
    {"import", "--store", "STORE", ZEPTREND_SOURCE_DATA "/sample/fill_weight.csv",
     ZEPTREND_SOURCE_DATA "/sample/closure_defects.csv"},
    {"import", "--store", "STORE", ZEPTREND_SOURCE_DATA "/sample/fill_weight.csv"},
};

const std::vector<std::vector<std::string>> record_readings = {
    {"list", "--store", "STORE"},
    {"list", "--store", "STORE", "--format", "json"},
    {"export", "--store", "STORE", "--characteristic", "fill_weight"},
    {"export", "--store", "STORE", "--characteristic", "closure_defects", "--format", "csv"},
    {"trend", "--store", "STORE", "--characteristic", "fill_weight", "--statistic", "mean",
     "--width", "24", "--start", "0", "--intervals", "28"},
    {"trend", "--store", "STORE", "--characteristic", "fill_weight", "--statistic", "cpk",
     "--width", "24", "--start", "0", "--intervals", "28", "--format", "json"},
    {"trend", "--store", "STORE", "--characteristic", "closure_defects", "--statistic", "percent",
     "--width", "24", "--start", "0", "--intervals", "28"},
    {"trend", "--store", "STORE", "--characteristic", "fill_weight", "--statistic", "individuals",
     "--latest", "20"},
    {"trend", "--store", "STORE", "--characteristic", "radius", "--statistic", "mean"},
};

// Imports of a plain table, twice, and what is read of its store.
const std::vector<std::vector<std::string>> table_imports(
    2, {"import", "--store", "STORE", "--table", ZEPTREND_SOURCE_DATA "/sample/fill_weights.csv",
        "--time", "time", "--values", "fill_weight", "--subgroup-every", "1h", "--unit", "g",
        "--lower-limit", "490", "--upper-limit", "510", "--target", "500"});

const std::vector<std::vector<std::string>> table_readings = {
    {"list", "--store", "STORE"},
    {"export", "--store", "STORE", "--characteristic", "fill_weight", "--format", "csv"},
    {"trend", "--store", "STORE", "--characteristic", "fill_weight", "--statistic", "mean",
     "--every", "1d", "--from", "2024-03-04"},
    {"trend", "--store", "STORE", "--characteristic", "1", "--statistic", "stddev", "--every", "1w",
     "--from", "2024-03-04", "--format", "json"},
};

// The times at which imports were logged, as TIME: two stores imported into a
// moment apart log times a second apart.
std::string without_log_times(const std::string &output)
{
    static const std::regex logged_at("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2} UTC");
    return std::regex_replace(output, logged_at, "TIME UTC");
}

TEST_F(ServerStoreCommands, EveryStoreCommandPrintsWhatItPrintsWithAFile)
{
    const struct {
        const std::vector<std::vector<std::string>> &imports;
        const std::vector<std::vector<std::string>> &readings;
    } stores[] = {{record_imports, record_readings}, {table_imports, table_readings}};
    for (const auto &store : stores) {
        const std::string file = folder_ + "/plant" + std::to_string(&store - stores) + ".db";
        const std::string server = server_store();
        for (const auto &command : store.imports) {
            EXPECT_EQ(without_log_times(output(command, server)),
                      without_log_times(output(command, file)))
                << command[3];
        }
        for (const auto &command : store.readings) {
            EXPECT_EQ(output(command, server), output(command, file))
                << command[0] << " " << command[4];
        }
    }
}

// The database that takes connections over SSL only, the server's
// certificate checked against its own and its address against the one it
// names.
TEST_F(ServerStoreCommands, OverSslTheCommandsPrintWhatTheyPrintWithAFile)
{
    const char *ssl = std::getenv("ZEP_TEST_POSTGRESQL_SSL");
    const char *root = std::getenv("ZEP_TEST_POSTGRESQL_ROOTCERT");
    if (ssl == nullptr || root == nullptr) {
        GTEST_SKIP() << "no database over SSL (ZEP_TEST_POSTGRESQL_SSL unset)";
    }
    const std::string server =
        server_store(std::string(ssl) + "?sslmode=verify-full&sslrootcert=" + root);
    const std::string file = folder_ + "/plant.db";
    for (const auto &command : table_imports) {
        EXPECT_EQ(without_log_times(output(command, server)),
                  without_log_times(output(command, file)));
    }
    for (const auto &command : table_readings) {
        EXPECT_EQ(output(command, server), output(command, file))
            << command[0] << " " << command[4];
    }
}

TEST_F(ServerStoreCommands, ACopyToTheServerAndBackListsAndExportsAsTheFileDid)
{
    const std::string file = folder_ + "/plant.db";
    const std::string server = server_store();
    const std::string back = folder_ + "/back.db";
    ASSERT_EQ(output(record_imports[0], file).substr(0, 7), "exit 0\n");
    const ToolRun logged =
        run_tool({"import", "--store", file, "--table", data_file("tables/airquality_dated.csv"),
                  "--time", "date", "--values", "Ozone,Temp", "--subgroup-every", "1w"});
    ASSERT_EQ(logged.exit_code, 0) << logged.err;
    ASSERT_EQ(run_tool({"set", "--store", file, "--characteristic", "fill_weight", "--from",
                        "2024-03-18", "--usl", "511"})
                  .exit_code,
              0);
    // Control limits kept from a baseline travel with the copy.
    const std::vector<std::string> kept_chart{
        "trend", "--store",     file, "--characteristic", "fill_weight", "--statistic",
        "mean",  "--width",     "24", "--start",          "0",           "--intervals",
        "28",    "--limits-to", "10", "--store-limits"};
    const ToolRun kept = run_tool(kept_chart);
    ASSERT_EQ(kept.exit_code, 0) << kept.err;
    const ToolRun there = run_tool({"copy", "--from", file, "--to", server});
    ASSERT_EQ(there.exit_code, 0) << there.err;
    const ToolRun home = run_tool({"copy", "--from", server, "--to", back});
    ASSERT_EQ(home.exit_code, 0) << home.err;
    std::vector<std::vector<std::string>> readings = record_readings;
    readings.push_back({"list", "--store", "STORE", "--imports"});
    readings.push_back({"list", "--store", "STORE", "--history"});
    readings.push_back({"list", "--store", "STORE", "--history", "--format", "json"});
    for (const auto &command : readings) {
        EXPECT_EQ(output(command, back), output(command, file)) << command[0] << " " << command[4];
        EXPECT_EQ(output(command, server), output(command, file))
            << command[0] << " " << command[4];
    }
    for (const std::string &full : {back, server}) {
        const ToolRun again = run_tool({"copy", "--from", file, "--to", full});
        EXPECT_EQ(again.exit_code, 1);
        EXPECT_NE(again.err.find("holds data already; a store is copied only into an empty one"),
                  std::string::npos)
            << again.err;
    }
}

} // namespace
