// The built zeptrend on one store from several processes at once: imports
// that race to create it, and readers while an import runs and after it is
// killed with SIGKILL, an import that waits too long for another, and
// stores that cannot be written. Every import that reports success keeps its
// rows, no store disappears, and a reader sees the last committed state
// without write access and without waiting for the import.
#include "run_tool.h"
#include "sqlite_inspection.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace {

using nlohmann::json;

// A characteristic `c<id>` with its definition and `subgroups` subgroups of
// five values each; the ids of one file do not meet those of another.
std::string characteristic_csv(const std::string &folder, int id, int subgroups)
{
    const std::string path = folder + "/c" + std::to_string(id) + ".csv";
    std::ofstream csv(path);
    csv << "characteristic," << id << ",c" << id << ",mm,,,,,\n"
        << "definition," << id << ",0,d\n";
    for (int k = 1; k <= subgroups; ++k) {
        const long subgroup = long{id} * 10000000 + k;
        csv << "subgroup," << subgroup << ",c" << id << "," << id << "," << k
            << ",5,2024-01-01T00:00:00\n";
        for (int position = 1; position <= 5; ++position) {
            csv << "value," << subgroup << "," << position << ",0," << k + position << "\n";
        }
    }
    return path;
}

// zeptrend as a user whom file permissions bind: nobody when the tests run
// as root, whom they do not bind, else the test's own user.
std::vector<std::string> bound_by_permissions()
{
    if (geteuid() == 0) {
        return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", ZEPTREND_PATH};
    }
    return {ZEPTREND_PATH};
}

// The command that runs zeptrend as a user who cannot write the store: nobody
// when the tests run as root, else the same user after the store's files are
// made read-only.
std::vector<std::string> without_write_access(const std::string &store)
{
    if (geteuid() == 0) {
        return bound_by_permissions();
    }
    for (const char *suffix : {"", "-wal", "-shm"}) {
        std::error_code ignored;
        std::filesystem::permissions(store + suffix, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove, ignored);
    }
    return {ZEPTREND_PATH};
}

// Values of `name` in the store as a reader without write access sees them,
// -1 when it has none; the reader must not fail otherwise.
long stored_values(const std::string &store, const std::string &name)
{
    std::vector<std::string> command = without_write_access(store);
    command.insert(command.end(), {"trend", "--store", store, "--characteristic", name,
                                   "--statistic", "mean", "--start", "0", "--width", "100000000",
                                   "--intervals", "1", "--format", "json"});
    const ToolRun run = StartedTool(command).wait();
    if (run.err.find("no characteristic") != std::string::npos) {
        return -1;
    }
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return json::accept(run.out) ? json::parse(run.out)["summary"]["values"].get<long>() : -2;
}

std::vector<std::string> import_command(const std::string &store, const std::string &csv)
{
    return {ZEPTREND_PATH, "import", "--store", store, csv};
}

bool leaves_no_temporary_file(const std::string &folder)
{
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".importing-") != std::string::npos) {
            return false;
        }
    }
    return true;
}

// Two imports that each saw no store used to let the loser remove the
// winner's committed store.
TEST(StoreConcurrency, TwoImportsCreatingOneStoreBothKeepTheirRows)
{
    const std::string folder = scratch_folder("two_imports");
    const std::string first = characteristic_csv(folder, 1, 40);
    const std::string second = characteristic_csv(folder, 2, 40);
    for (int round = 0; round < 20; ++round) {
        const std::string store = folder + "/store" + std::to_string(round) + ".db";
        StartedTool a(import_command(store, first));
        StartedTool b(import_command(store, second));
        const ToolRun run_a = a.wait();
        const ToolRun run_b = b.wait();
        ASSERT_EQ(run_a.exit_code, 0) << run_a.err;
        ASSERT_EQ(run_b.exit_code, 0) << run_b.err;
        EXPECT_EQ(stored_values(store, "c1"), 200) << round;
        EXPECT_EQ(stored_values(store, "c2"), 200) << round;
    }
    EXPECT_TRUE(leaves_no_temporary_file(folder));
}

TEST(StoreConcurrency, OfTwoImportsOfTheSameRowsOneSucceedsAndItsStoreStays)
{
    const std::string folder = scratch_folder("same_rows");
    const std::string csv = characteristic_csv(folder, 1, 40);
    for (int round = 0; round < 20; ++round) {
        const std::string store = folder + "/store" + std::to_string(round) + ".db";
        StartedTool a(import_command(store, csv));
        StartedTool b(import_command(store, csv));
        const int codes = a.wait().exit_code + b.wait().exit_code;
        EXPECT_EQ(codes, 1) << "one import succeeds and one fails on the duplicate rows";
        EXPECT_EQ(stored_values(store, "c1"), 200) << round;
    }
    EXPECT_TRUE(leaves_no_temporary_file(folder));
}

TEST(StoreConcurrency, AReaderSeesTheLastCommitDuringAnImportAndAfterItIsKilled)
{
    const std::string folder = scratch_folder("killed_import");
    const std::string store = folder + "/store.db";
    ASSERT_EQ(
        StartedTool(import_command(store, characteristic_csv(folder, 1, 20))).wait().exit_code, 0);
    const std::string large = characteristic_csv(folder, 2, 200000);
    std::mt19937 random(12);
    for (int round = 0; round < 4; ++round) {
        StartedTool import(import_command(store, large));
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 400));
        EXPECT_EQ(stored_values(store, "c1"), 100) << "while the import runs";
        EXPECT_EQ(stored_values(store, "c2"), -1) << "while the import runs";
        ::kill(import.pid(), SIGKILL);
        const int code = import.wait().exit_code;
        ASSERT_TRUE(code == 128 + SIGKILL || code == 0) << code;
        EXPECT_EQ(stored_values(store, "c1"), 100) << "after the kill";
        if (code == 0) {
            break; // the import finished first; its rows stay, as checked below
        }
        EXPECT_EQ(stored_values(store, "c2"), -1) << "after the kill";
    }
    // The store takes imports again and keeps what each committed.
    ASSERT_EQ(
        StartedTool(import_command(store, characteristic_csv(folder, 3, 20))).wait().exit_code, 0);
    EXPECT_EQ(stored_values(store, "c1"), 100);
    EXPECT_EQ(stored_values(store, "c3"), 100);
}

// A folder as read-only media holds it: no one may make a file in it.
void make_read_only(const std::string &folder)
{
    namespace fs = std::filesystem;
    fs::permissions(folder,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// The folder back as the test made it, so that it can be cleared.
void make_writable(const std::string &folder)
{
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

std::vector<std::string> folder_listing(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// On read-only media (here a folder that the reader may not write) no index
// file can be made beside a store in write-ahead-log mode; the reader reads
// the store as it is and leaves the folder as it was.
TEST(StoreConcurrency, AStoreOnReadOnlyMediaIsReadAndNothingIsMadeBesideIt)
{
    const std::string folder = scratch_folder("read_only_media");
    const std::string store = folder + "/store.db";
    ASSERT_EQ(
        StartedTool(import_command(store, characteristic_csv(folder, 1, 20))).wait().exit_code, 0);
    const std::vector<std::string> listing = folder_listing(folder);
    make_read_only(folder);
    EXPECT_EQ(stored_values(store, "c1"), 100);
    EXPECT_EQ(stored_values(store, "c2"), -1);
    make_writable(folder);
    EXPECT_EQ(folder_listing(folder), listing);
}

// A connection to a store of the test's own, as another program would hold
// one; closing it rolls back what it left open.
class StoreConnection {
public:
    explicit StoreConnection(const std::string &store)
        : db_(store, zep_store::sqlite_inspection::Access::read_write)
    {
        EXPECT_TRUE(db_.ok());
    }

    void execute(const char *sql) { EXPECT_TRUE(db_.execute(sql)) << sql; }

private:
    zep_store::sqlite_inspection::Connection db_;
};

// An import that has waited for another's write transaction as long as it
// may gives up with a message naming the store. Its clock runs a thousand
// times as fast under faketime, so that its ten minutes pass in a second
// (the address sanitizer's runtime then no longer loads first, which it is
// told to allow).
TEST(StoreConcurrency, AnImportThatWaitsTooLongForAnotherNamesTheBusyStore)
{
    if (std::system("command -v faketime > /dev/null") != 0) {
        GTEST_SKIP() << "needs faketime (Debian package faketime)";
    }
    const std::string folder = scratch_folder("busy_store");
    const std::string store = folder + "/store.db";
    ASSERT_EQ(StartedTool(import_command(store, characteristic_csv(folder, 1, 2))).wait().exit_code,
              0);
    const std::string csv = characteristic_csv(folder, 2, 2);
    {
        StoreConnection other_import(store);
        other_import.execute("BEGIN IMMEDIATE");
        const ToolRun run =
            StartedTool({"sh", "-c",
                         "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:verify_asan_link_order=0\" "
                         "exec faketime -f '+0 x1000' \"$@\"",
                         "sh", ZEPTREND_PATH, "import", "--store", store, csv})
                .wait();
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.err, "zeptrend: store '" + store +
                               "' is busy: another import has been writing to it for more than "
                               "10 minutes\n");
        EXPECT_EQ(stored_values(store, "c1"), 10) << "a reader does not wait";
    }
    EXPECT_EQ(stored_values(store, "c2"), -1);
}

// `zeptrend list` of a store copy, as CSV, by a user who may not write the
// copy's folder, which holds nothing but what the test put there.
ToolRun listed_on_read_only_media(const std::string &copy)
{
    const std::string media = std::filesystem::path(copy).parent_path().string();
    make_read_only(media);
    std::vector<std::string> command = without_write_access(copy);
    command.insert(command.end(), {"list", "--store", copy, "--format", "csv"});
    const ToolRun run = StartedTool(command).wait();
    make_writable(media);
    return run;
}

// A store copied onto read-only media with a write-ahead log that holds a
// commit, but without the index that reads the log: the reader cannot read
// the commit and says so, instead of SQLite's "unable to open database file".
TEST(StoreConcurrency, AStoreCopiedWithItsLogButNotItsIndexOntoReadOnlyMediaIsRefused)
{
    const std::string folder = scratch_folder("log_without_index");
    const std::string store = folder + "/store.db";
    ASSERT_EQ(StartedTool(import_command(store, characteristic_csv(folder, 1, 2))).wait().exit_code,
              0);
    const std::string media = scratch_folder("log_without_index_media");
    const std::string copy = media + "/store.db";
    namespace fs = std::filesystem;
    {
        StoreConnection writer(store);
        writer.execute("PRAGMA wal_autocheckpoint = 0");
        writer.execute("UPDATE characteristic SET unit = 'cm'");
        fs::copy_file(store, copy);
        fs::copy_file(store + "-wal", copy + "-wal");
    }
    const ToolRun run = listed_on_read_only_media(copy);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "zeptrend: cannot read store '" + copy + "': its write-ahead log '" + copy +
                           "-wal' is read through the index '" + copy +
                           "-shm', which cannot be made or brought up to date here; open the "
                           "store once where its folder can be written\n");
}

// A reader that closes a store last leaves an empty log and the index beside
// it. The empty log holds no commit, so a store copied with it but without
// the index onto read-only media reads as the store alone.
TEST(StoreConcurrency, AStoreCopiedWithAnEmptyLogOntoReadOnlyMediaIsRead)
{
    const std::string folder = scratch_folder("empty_log");
    const std::string store = folder + "/store.db";
    ASSERT_EQ(StartedTool(import_command(store, characteristic_csv(folder, 1, 2))).wait().exit_code,
              0);
    const std::string media = scratch_folder("empty_log_media");
    const std::string copy = media + "/store.db";
    std::filesystem::copy_file(store, copy);
    std::ofstream(copy + "-wal").close();
    const ToolRun run = listed_on_read_only_media(copy);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find(",c1,"), std::string::npos) << run.out;
}

// An import that could not write used to blame line 1 of its CSV file.
TEST(StoreConcurrency, AnImportIntoAStoreItCannotWriteBlamesTheStore)
{
    const std::string folder = scratch_folder("read_only_import");
    const std::string store = folder + "/store.db";
    const std::string csv = characteristic_csv(folder, 1, 2);
    ASSERT_EQ(StartedTool(import_command(store, csv)).wait().exit_code, 0);
    std::vector<std::string> command = without_write_access(store);
    command.insert(command.end(), {"import", "--store", store, characteristic_csv(folder, 2, 2)});
    const ToolRun run = StartedTool(command).wait();
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "zeptrend: store '" + store + "' is read-only: cannot import into it\n");
    EXPECT_EQ(stored_values(store, "c1"), 10);
}

// A store that its user may write, in a folder that he may not: SQLite's
// "attempt to write a readonly database" said neither which file nor what to
// do. The log and the index beside the store may not be written, or they are
// missing and the folder, where an import makes them, may not be written.
TEST(StoreConcurrency, AWritableStoreThatCannotBeImportedIntoHereSaysWhy)
{
    namespace fs = std::filesystem;
    const std::string folder = scratch_folder("read_only_folder");
    const std::string store = folder + "/store.db";
    ASSERT_EQ(StartedTool(import_command(store, characteristic_csv(folder, 1, 2))).wait().exit_code,
              0);
    const std::string csv = characteristic_csv(folder, 2, 2);
    fs::permissions(store, fs::perms::owner_all | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::add);
    ASSERT_TRUE(fs::exists(store + "-wal") && fs::exists(store + "-shm"));
    const std::string start = "zeptrend: store '" + store + "' cannot be imported into here: ";
    const struct {
        const char *case_name;
        bool side_files; // the log and the index kept, read-only, or removed
        std::string message;
    } cases[] = {
        {"the log is kept", true,
         start + "its write-ahead log '" + store +
             "-wal' beside it may not be written; let this user write it, or import as its "
             "owner\n"},
        {"the log is missing", false,
         start + "its folder '" + folder +
             "' may not be written, and an import makes the store's write-ahead log '" + store +
             "-wal' and index '" + store +
             "-shm' beside it; let this user write the folder, or import where it may\n"},
    };
    for (const auto &c : cases) {
        for (const char *suffix : {"-wal", "-shm"}) {
            if (c.side_files) {
                fs::permissions(store + suffix, fs::perms::owner_read | fs::perms::group_read |
                                                    fs::perms::others_read);
            } else {
                fs::remove(store + suffix);
            }
        }
        make_read_only(folder);
        std::vector<std::string> command = bound_by_permissions();
        command.insert(command.end(), {"import", "--store", store, csv});
        const ToolRun run = StartedTool(command).wait();
        make_writable(folder);
        EXPECT_EQ(run.exit_code, 1) << c.case_name;
        EXPECT_EQ(run.err, c.message) << c.case_name;
    }
    EXPECT_EQ(stored_values(store, "c1"), 10);
    EXPECT_EQ(stored_values(store, "c2"), -1);
}

// A full disk, as a limit on the size of the files that the import writes
// (SIGXFSZ ignored, so that writes fail instead): the import used to blame a
// line of its CSV file, and left the store at its grown size.
TEST(StoreConcurrency, AnImportThatRunsOutOfDiskNamesTheStoreAndLeavesItAsItWas)
{
    const std::string folder = scratch_folder("disk_full");
    const std::string store = folder + "/store.db";
    ASSERT_EQ(
        StartedTool(import_command(store, characteristic_csv(folder, 1, 20))).wait().exit_code, 0);
    const auto size_before = std::filesystem::file_size(store);
    const std::string large = characteristic_csv(folder, 2, 20000);
    for (const std::string &target : {store, folder + "/new.db"}) {
        std::vector<std::string> command{"sh", "-c", "trap '' XFSZ; ulimit -f 1024 && exec \"$@\"",
                                         "sh"};
        const auto import = import_command(target, large);
        command.insert(command.end(), import.begin(), import.end());
        const ToolRun run = StartedTool(command).wait();
        EXPECT_EQ(run.exit_code, 1) << target;
        EXPECT_TRUE(run.err.starts_with("zeptrend: cannot write store '" + target + "': "))
            << run.err;
    }
    EXPECT_EQ(std::filesystem::file_size(store), size_before);
    EXPECT_FALSE(std::filesystem::exists(folder + "/new.db"));
    EXPECT_TRUE(leaves_no_temporary_file(folder));
    EXPECT_EQ(stored_values(store, "c1"), 100);
    EXPECT_EQ(stored_values(store, "c2"), -1);
    ASSERT_EQ(StartedTool(import_command(store, large)).wait().exit_code, 0);
    EXPECT_EQ(stored_values(store, "c2"), 100000);
}

} // namespace
