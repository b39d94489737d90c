// Fixture of the database library's tests: a temporary folder for stores
// and CSV files, removed after each test, and small helpers around the
// library's own operations. The tests run over both back ends: a store named
// "store.db" is that file of the folder, or, when ZEP_TEST_STORE_BACKEND is
// "postgresql", a schema of its own in the server database of
// ZEP_TEST_POSTGRESQL, dropped after the test. Tests of what only a SQLite
// file has say so with SQLITE_FILES_ONLY().
#ifndef STORE_FIXTURE_H
#define STORE_FIXTURE_H

#include "process_store.h"
#include "sqlite_inspection.h"
#ifdef ZEP_TEST_POSTGRESQL_BACK_END
#include "pg_inspection.h"
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

// Skips a test of what only a SQLite store file has.
#define SQLITE_FILES_ONLY()                                                                        \
    do {                                                                                           \
        if (StoreTest::on_server()) {                                                              \
            GTEST_SKIP() << "tests a SQLite store file";                                           \
        }                                                                                          \
    } while (false)

// The server database of the tests, when they run against one.
inline const char *test_server()
{
    const char *backend = std::getenv("ZEP_TEST_STORE_BACKEND");
    if (backend == nullptr || std::string(backend) != "postgresql") {
        return nullptr;
    }
    const char *server = std::getenv("ZEP_TEST_POSTGRESQL");
    return server != nullptr ? server : "";
}

class StoreTest : public ::testing::Test {
public:
    std::filesystem::path folder;

    void SetUp() override
    {
        if (on_server() && *test_server() == '\0') {
            GTEST_SKIP() << "NOTICE: no PostgreSQL server for the tests (ZEP_TEST_POSTGRESQL "
                            "unset): skipped";
        }
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zep-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }

    void TearDown() override
    {
        for (int32_t source : opened_) {
            CloseProcessStore(source);
        }
        if (!folder.empty()) {
            std::filesystem::remove_all(folder);
        }
#ifdef ZEP_TEST_POSTGRESQL_BACK_END
        for (const auto &[name, schema] : schemas_) {
            zep_store::pg_inspection::run_sql(test_server(), "DROP SCHEMA " + schema + " CASCADE");
        }
#endif
    }

    static bool on_server() { return test_server() != nullptr; }

    std::string path(const std::string &name) const { return (folder / name).string(); }

    // The locator of the store `name`: its file, or its schema on the server,
    // made at the first call.
    std::string locator(const std::string &name)
    {
        if (!on_server()) {
            return path(name);
        }
        auto known = schemas_.find(name);
        if (known == schemas_.end()) {
            const std::string schema =
                "test_" + std::to_string(getpid()) + "_" + std::to_string(++schemas_made_);
#ifdef ZEP_TEST_POSTGRESQL_BACK_END
            std::string message;
            EXPECT_TRUE(zep_store::pg_inspection::run_sql(test_server(), "CREATE SCHEMA " + schema,
                                                          &message))
                << message;
#endif
            known = schemas_.emplace(name, schema).first;
        }
        return std::string(test_server()) + "?options=-csearch_path%3D" + known->second;
    }

    // The rows that the queries give, as text, columns joined by '|'.
    std::string rows_of(const std::string &store, std::initializer_list<const char *> queries)
    {
        std::string rows;
#ifdef ZEP_TEST_POSTGRESQL_BACK_END
        if (on_server()) {
            for (const char *sql : queries) {
                rows += zep_store::pg_inspection::rows(locator(store), sql);
            }
            return rows;
        }
#endif
        zep_store::sqlite_inspection::Connection db(
            path(store), zep_store::sqlite_inspection::Access::read_only);
        for (const char *sql : queries) {
            rows += db.rows(sql);
        }
        return rows;
    }

    // The rows of every table, in key order.
    std::string dump(const std::string &store)
    {
        return rows_of(store,
                       {"SELECT * FROM characteristic ORDER BY 1",
                        "SELECT * FROM definition ORDER BY 1",
                        "SELECT * FROM counted_key ORDER BY 1, 2",
                        "SELECT * FROM subgroup ORDER BY 1", "SELECT * FROM value ORDER BY 1, 2"});
    }

    // Runs SQL on the store directly, past the library; true when it succeeded.
    bool change(const std::string &store, const std::string &sql, std::string *message = nullptr)
    {
#ifdef ZEP_TEST_POSTGRESQL_BACK_END
        if (on_server()) {
            return zep_store::pg_inspection::run_sql(locator(store), sql, message);
        }
#endif
        return run_sql(path(store), sql, message);
    }

    // Whether the store is there: its file, or its tables on the server.
    bool store_exists(const std::string &store)
    {
        return on_server()
                   ? rows_of(store, {"SELECT to_regclass('process_store') IS NOT NULL"}) == "t\n"
                   : std::filesystem::exists(path(store));
    }

    // What the store holds, to compare with what it held: the file's bytes,
    // or every table's rows on the server.
    std::string snapshot(const std::string &store)
    {
        return on_server()
                   ? dump(store) + rows_of(store, {"SELECT * FROM stored_value_key ORDER BY 1, 2",
                                                   "SELECT * FROM inspection_size ORDER BY 1"})
                   : read_bytes(path(store));
    }

    // Writes `text` into the folder's file `name` and returns its path.
    std::string write_file(const std::string &name, const std::string &text) const
    {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }

    // ImportProcessData of the given CSV files into the store `store`.
    int32_t import(const std::string &store, std::initializer_list<std::string> csv_files)
    {
        std::vector<const char *> paths;
        for (const std::string &file : csv_files) {
            paths.push_back(file.c_str());
        }
        return ImportProcessData(locator(store).c_str(), paths.data(),
                                 static_cast<int32_t>(paths.size()), nullptr, nullptr);
    }

    // Imports `csv` into the store `store` and opens it; fails the test when
    // either is refused.
    int32_t store_with(const std::string &csv, const std::string &store = "store.db")
    {
        std::string file = write_file(store + ".csv", csv);
        EXPECT_EQ(import(store, {file}), 1) << GetStoreError();
        return open(store);
    }

    int32_t open(const std::string &store, int32_t read_only = 1)
    {
        int32_t source = OpenProcessStore(locator(store).c_str(), read_only);
        EXPECT_GT(source, 0) << GetStoreError();
        opened_.push_back(source);
        return source;
    }

    static std::string read_bytes(const std::string &file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Runs SQL on a database file directly, with foreign keys enforced; true
    // when it succeeded, and `message` receives SQLite's message.
    static bool run_sql(const std::string &file, const std::string &sql,
                        std::string *message = nullptr)
    {
        return zep_store::sqlite_inspection::run_sql(file, sql, message);
    }

private:
    std::vector<int32_t> opened_;
    std::map<std::string, std::string> schemas_; // store name -> schema
    int schemas_made_ = 0;
};

// Names the cases of a table-driven test by their case_name.
struct CaseName {
    template <typename TestCase>
    std::string operator()(const TestCase &test_case) const
    {
        return test_case.param.case_name;
    }
};

// What the trend library's sequence of calls gets from a selection: N from
// SelectStoredData, then V value entries fetched with count N, then S
// subgroup entries fetched with count V, then EndSelection.
struct DriverFetch {
    int32_t n = 0;
    std::vector<PROCESS_VALUE_ENTRY> values;
    std::vector<PROCESS_SUBGROUP_ENTRY> subgroups;
};

inline DriverFetch fetch_like_the_driver(int32_t source, int32_t characteristic,
                                         int32_t selector_2 = 0)
{
    DriverFetch fetched;
    fetched.n = SelectStoredData(0, source, characteristic, selector_2, 3);
    if (fetched.n > 0) {
        fetched.values.resize(static_cast<size_t>(fetched.n));
        fetched.subgroups.resize(static_cast<size_t>(fetched.n));
        int32_t v = FetchSelectedEntries(fetched.values.data(), fetched.n, 512);
        int32_t s = FetchSelectedEntries(fetched.subgroups.data(), v, 1);
        fetched.values.resize(static_cast<size_t>(v));
        fetched.subgroups.resize(static_cast<size_t>(s));
        EndSelection();
    }
    return fetched;
}

// A characteristic with every bound, limit and target set, its definition,
// and three subgroups of which the second has no values.
inline const char *const small_store_csv = "characteristic,7,diameter,mm,10.5,9.5,10.2,9.8,10.0\n"
                                           "definition,3,1,measured\n"
                                           "counted_key,diameter,42\n"
                                           "subgroup,11,diameter,3,100,2,2024-01-01T08:00:00\n"
                                           "value,11,1,0,10.01\n"
                                           "value,11,2,42,9.99\n"
                                           "subgroup,12,diameter,3,101,0,2024-01-01T09:00:00\n"
                                           "subgroup,13,7,3,102,1,2024-01-01T10:00:00\n"
                                           "value,13,1,42,10.03\n";

#endif
