// Opening and closing stores: every refusal names the file and says what is
// wrong, a read-only open changes nothing, and stores open side by side.
#include "store_fixture.h"

#include <chrono>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// One row of the table that both refusal tests run through. `make` is handed the fixture because
// some rows need its write_file or import, and `reason` is a fragment the message must contain,
// not the whole text.
struct Refusal {
    const char *case_name;
    std::function<void(StoreTest &, const std::string &)> make; // makes the file at the path
    const char *reason;
    bool import_refuses; // false: an import makes a store there
};

class StoreRefusalTest : public StoreTest, public ::testing::WithParamInterface<Refusal> {};

// For a missing file `make` does nothing, so the path stays empty. That row and the empty file are
// the two where an import builds a store; in the other rows something is already there that an
// import must not overwrite.
const Refusal refusals[] = {
    {"missing_file", [](StoreTest &, const std::string &) {}, "does not exist", false},
    {"folder",
     [](StoreTest &, const std::string &file) { std::filesystem::create_directory(file); },
     "is not a regular file", true},
    {"text_file",
     [](StoreTest &test, const std::string &file) {
         // write_file takes a name inside the folder, so the full path is cut back to its last
         // part, "refused.db".
         test.write_file(std::filesystem::path(file).filename(), "subgroup,1,2,3\n");
     },
     "is not a SQLite database", true},
    {"empty_file",
     [](StoreTest &test, const std::string &file) {
         test.write_file(std::filesystem::path(file).filename(), "");
     },
     "is an empty database, not a process store", false},
    {"other_sqlite_database",
     [](StoreTest &, const std::string &file) {
         // A failed ASSERT in this lambda leaves the lambda only; the test that called `make`
         // still goes on.
         ASSERT_TRUE(StoreTest::run_sql(file, "CREATE TABLE notes (text TEXT)"));
     },
     "is a SQLite database but not a process store", true},
    {"other_schema_version",
     [](StoreTest &test, const std::string &file) {
         std::string csv = test.write_file("one.csv", "definition,1,0,plain\n");
         // The file starts as a genuine store and then has nothing but its version number changed,
         // so the version alone can be the reason for the refusal.
         ASSERT_EQ(test.import(std::filesystem::path(file).filename(), {csv}), 1);
         ASSERT_TRUE(StoreTest::run_sql(file, "PRAGMA user_version = 7"));
     },
     "has schema version 7; this library reads versions 1 to 6", true},
};

// CaseName turns case_name into the last part of the test's name, so case_name has to be unique in
// the table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryRefusal, StoreRefusalTest, ::testing::ValuesIn(refusals), CaseName());

TEST_P(StoreRefusalTest, OpenNamesTheFileAndTheReason)
{
    SQLITE_FILES_ONLY();
    std::string file = path("refused.db");
    GetParam().make(*this, file);
    // Both modes must give the same answer. For the missing file this means that a writable open
    // reports "does not exist" too, rather than creating a store. OpenProcessStore is called
    // directly because the fixture's open() expects a handle.
    for (int32_t read_only : {1, 0}) {
        EXPECT_EQ(OpenProcessStore(file.c_str(), read_only), 0);
        std::string message = GetStoreError();
        EXPECT_NE(message.find("'" + file + "'"), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    }
}

TEST_P(StoreRefusalTest, ImportRefusesTheSameFilesOrMakesAStoreWhereThereIsNone)
{
    SQLITE_FILES_ONLY();
    std::string file = path("refused.db");
    GetParam().make(*this, file);
    // The folder and the missing file have no bytes to compare, so `before` stays empty for them
    // and the comparison at the end is skipped.
    bool is_file = std::filesystem::is_regular_file(file);
    std::string before = is_file ? read_bytes(file) : "";
    std::string csv = write_file("data.csv", "definition,9,1,more\n");
    if (!GetParam().import_refuses) {
        EXPECT_EQ(import("refused.db", {csv}), 1) << GetStoreError();
        EXPECT_GT(open("refused.db"), 0);
        return;
    }
    EXPECT_EQ(import("refused.db", {csv}), 0);
    EXPECT_NE(std::string(GetStoreError()).find(GetParam().reason), std::string::npos)
        << GetStoreError();
    // A return value of 0 alone would not show a half-done import; equal bytes show that the
    // refused file was left as it was.
    if (is_file) {
        EXPECT_EQ(read_bytes(file), before);
    }
}

TEST_F(StoreTest, ReadOnlyOpenCreatesAndChangesNothing)
{
    SQLITE_FILES_ONLY();
    EXPECT_EQ(OpenProcessStore(path("missing.db").c_str(), 1), 0);
    EXPECT_FALSE(std::filesystem::exists(path("missing.db")));

    int32_t source = store_with(small_store_csv);
    // The store is closed before its bytes are taken. TearDown closes this handle a second time,
    // since opened_ still lists it, and ignores the result.
    CloseProcessStore(source);
    std::string before = read_bytes(path("store.db"));
    // Counting the folder's entries catches extra files, such as a journal left beside the store,
    // which comparing the bytes of store.db would miss.
    auto files_before = std::distance(std::filesystem::directory_iterator(folder),
                                      std::filesystem::directory_iterator());

    source = open("store.db", 1);
    EXPECT_GT(SelectStoredData(0, source, 7, 0, 3), 0);
    EndSelection();
    EXPECT_EQ(FindCharacteristic(source, "diameter"), 7);
    EXPECT_EQ(CloseProcessStore(source), 1);

    EXPECT_EQ(read_bytes(path("store.db")), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              files_before);
}

TEST_F(StoreTest, SeveralStoresAreOpenAtOnce)
{
    int32_t first = store_with("characteristic,1,length,mm,,,,,\n", "first.db");
    int32_t second = store_with("characteristic,2,mass,kg,,,,,\n", "second.db");
    // The same file opened a second time, now writable, gets a handle of its own; closing `first`
    // below must not take it away.
    int32_t first_again = open("first.db", 0);
    EXPECT_NE(first, second);
    EXPECT_NE(first, first_again);

    EXPECT_EQ(FindCharacteristic(first, "length"), 1);
    EXPECT_EQ(FindCharacteristic(second, "length"), 0);
    EXPECT_EQ(FindCharacteristic(second, "mass"), 2);

    EXPECT_EQ(CloseProcessStore(first), 1);
    EXPECT_EQ(FindCharacteristic(second, "2"), 2);
    EXPECT_EQ(FindCharacteristic(first_again, "1"), 1);
    // The failed lookup of "length" in the second store came earlier, so an empty message here
    // shows that a call that succeeds clears the last error.
    EXPECT_STREQ(GetStoreError(), "");

    // A closed handle is unknown from then on: closing it again or looking something up through it
    // gives 0 and names the handle in the message.
    EXPECT_EQ(CloseProcessStore(first), 0);
    EXPECT_STREQ(GetStoreError(), ("unknown store handle " + std::to_string(first)).c_str());
    EXPECT_EQ(FindCharacteristic(first, "length"), 0);
    EXPECT_STREQ(GetStoreError(), ("unknown store handle " + std::to_string(first)).c_str());
}

TEST_F(StoreTest, FindCharacteristicTakesANameOrADecimalId)
{
    int32_t source = store_with(small_store_csv);
    EXPECT_EQ(FindCharacteristic(source, "diameter"), 7);
    EXPECT_EQ(FindCharacteristic(source, "7"), 7);
    // Digits are read as a number, so leading zeros make no difference: "007" finds id 7. Names
    // are compared with their case, which is why "Diameter" below finds nothing.
    EXPECT_EQ(FindCharacteristic(source, "007"), 7);
    EXPECT_EQ(FindCharacteristic(source, "8"), 0);
    EXPECT_EQ(FindCharacteristic(source, "Diameter"), 0);
    EXPECT_NE(std::string(GetStoreError()).find("has no characteristic 'Diameter'"),
              std::string::npos);
    EXPECT_EQ(FindCharacteristic(source, nullptr), 0);
}

// SQLite may read a name that begins with "file:" as a URI; the store is the
// file of that name all the same, not an in-memory database.
TEST_F(StoreTest, ANameLikeAUriIsTheNameOfTheFile)
{
    SQLITE_FILES_ONLY();
    const std::filesystem::path before = std::filesystem::current_path();
    // The name has to begin with "file:", so it must be relative, and the folder becomes the
    // working directory. The fixture's import() and open() would put the folder in front of it, so
    // the library is called directly.
    std::filesystem::current_path(folder);
    const char *name = "file:weights.db?mode=memory";
    std::string csv = write_file("data.csv", "characteristic,1,weight,g,,,,,\n");
    const char *paths[] = {csv.c_str()};
    EXPECT_EQ(ImportProcessData(name, paths, 1, nullptr, nullptr), 1) << GetStoreError();
    int32_t source = OpenProcessStore(name, 1);
    EXPECT_EQ(FindCharacteristic(source, "weight"), 1) << GetStoreError();
    // This handle did not come from the fixture's open(), so TearDown does not know of it and the
    // test closes it itself.
    CloseProcessStore(source);
    // The working directory belongs to the whole process and TearDown deletes the folder, so it is
    // set back before the test ends.
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_regular_file(path(name)));
}

TEST_F(StoreTest, NullPathsAreRefused)
{
    EXPECT_EQ(OpenProcessStore(nullptr, 1), 0);
    EXPECT_STREQ(GetStoreError(), "no store path given");
    EXPECT_EQ(ImportProcessData(nullptr, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_NE(std::string(GetStoreError()), "");
}

} // namespace

namespace {

// The id of a process that has ended.
pid_t ended_process()
{
    const pid_t child = fork();
    if (child == 0) {
        // _exit skips the exit handlers and buffered output that the child copied from the test
        // program.
        _exit(0);
    }
    // Until it is waited for, an ended child keeps its process id and would still look alive to a
    // check by id.
    waitpid(child, nullptr, 0);
    return child;
}

// An import of a new store killed part-way left its hidden files behind for
// good: the next import of a new store there removes those whose process is
// gone and which have settled, and leaves those of imports that may still run.
TEST_F(StoreTest, AnImportOfANewStoreRemovesTheFilesThatAKilledOneLeft)
{
    SQLITE_FILES_ONLY();
    namespace fs = std::filesystem;
    const std::string dead = ".new.db.importing-" + std::to_string(ended_process()) + "-7";
    const std::string running = ".new.db.importing-" + std::to_string(getpid()) + "-8";
    // Each kept file fails a different condition for removal: `running` is old but its process is
    // this one, `fresh` has an ended process but was just written, `other_store` belongs to
    // old.db, and the last name carries no process id.
    const std::string fresh = ".new.db.importing-" + std::to_string(ended_process()) + "-9";
    const std::string other_store = ".old.db.importing-" + std::to_string(ended_process()) + "-1";
    const std::vector<std::string> stale{dead, dead + "-wal", dead + "-shm", dead + "-journal"};
    const std::vector<std::string> kept{running, running + "-wal", fresh, other_store,
                                        ".new.db.importing-notes"};
    for (const auto &name : stale) {
        write_file(name, "x");
    }
    for (const auto &name : kept) {
        write_file(name, "x");
    }
    // Times are set after all files are written, because writing sets them to now. Only `fresh`
    // keeps its new time.
    const auto an_hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto &name : stale) {
        fs::last_write_time(path(name), an_hour_ago);
    }
    for (const auto &name : kept) {
        if (name != fresh) {
            fs::last_write_time(path(name), an_hour_ago);
        }
    }

    ASSERT_EQ(import("new.db", {write_file("new.csv", "characteristic,1,w,mm,,,,,\n")}), 1)
        << GetStoreError();
    for (const auto &name : stale) {
        EXPECT_FALSE(fs::exists(path(name))) << name;
    }
    for (const auto &name : kept) {
        EXPECT_TRUE(fs::exists(path(name))) << name;
    }
}

} // namespace
