// Fixture of the database library's tests: a temporary folder for stores
// and CSV files, removed after each test, and small helpers around the
// library's own operations.
#ifndef STORE_FIXTURE_H
#define STORE_FIXTURE_H

#include "process_store.h"
#include "sqlite_inspection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

class StoreTest : public ::testing::Test
{
public:
    std::filesystem::path folder;

    void SetUp() override
    {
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
        std::filesystem::remove_all(folder);
    }

    std::string path(const std::string &name) const { return (folder / name).string(); }

    // Writes `text` into the folder's file `name` and returns its path.
    std::string write_file(const std::string &name, const std::string &text) const
    {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }

    // ImportProcessData of the given CSV files into the store `store`.
    int32_t import(const std::string &store, std::initializer_list<std::string> csv_files) const
    {
        std::vector<const char *> paths;
        for (const std::string &file : csv_files) {
            paths.push_back(file.c_str());
        }
        return ImportProcessData(path(store).c_str(), paths.data(),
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
        int32_t source = OpenProcessStore(path(store).c_str(), read_only);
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
