// What only a store on a server has: many writers at once, a writer killed or
// a server restarted part-way, a role that may only read, connections that
// fail, connections over SSL, locators that try to do more than name a
// store, and libpq's own settings. Runs alone (the restart would cut other
// tests' connections).
#include "store_fixture.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

PROCESS_MEASURED_CHARACTERISTIC measured(const std::string &name)
{
    PROCESS_MEASURED_CHARACTERISTIC c{};
    std::strcpy(c.name, name.c_str());
    return c;
}

// `subgroups` subgroups of `size` values of the characteristic `name`.
int32_t import_measurements(const std::string &store, const std::string &name, int32_t subgroups,
                            int32_t size = 5)
{
    const PROCESS_MEASURED_CHARACTERISTIC c = measured(name);
    std::vector<PROCESS_MEASURED_SUBGROUP> rows(static_cast<size_t>(subgroups));
    std::vector<double> values(static_cast<size_t>(subgroups * size));
    for (int32_t i = 0; i < subgroups; ++i) {
        rows[static_cast<size_t>(i)] = {0, 0, i * size, size, {}};
        std::strcpy(rows[static_cast<size_t>(i)].recorded_at, "2024-03-04T08:00:00");
        for (int32_t v = 0; v < size; ++v) {
            values[static_cast<size_t>(i * size + v)] = 10.0 + 0.01 * v;
        }
    }
    return ImportMeasurements(store.c_str(), &c, 1, rows.data(), subgroups, values.data(),
                              static_cast<int32_t>(values.size()));
}

class ServerStoreTest : public StoreTest {
public:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (!on_server()) {
            GTEST_SKIP() << "tests the PostgreSQL back end";
        }
    }

    // The locator of `store` as the role that may only read.
    std::string reader_locator(const std::string &store)
    {
        const std::string owner = locator(store);
        const char *reader = std::getenv("ZEP_TEST_POSTGRESQL_READER");
        return reader == nullptr ? "" : reader + owner.substr(owner.find('?'));
    }

    // The number of subgroups, of distinct ids and of distinct interval keys
    // of each characteristic, and the number of values.
    std::string counts(const std::string &store)
    {
        return rows_of(store, {"SELECT c.name, count(*), count(DISTINCT s.subgroup_id), "
                               "count(DISTINCT s.interval_key), sum(s.value_count) "
                               "FROM subgroup s JOIN characteristic c USING (characteristic_id) "
                               "GROUP BY c.name ORDER BY c.name",
                               "SELECT count(*) FROM value"});
    }
};

TEST_F(ServerStoreTest, ImportsIntoDifferentCharacteristicsAtOnceKeepEveryRow)
{
    const std::string store = locator("store");
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(import_measurements(store, "line_" + std::to_string(i), 1), 1) << GetStoreError();
    }
    std::vector<std::thread> imports;
    std::vector<int32_t> results(8);
    for (int i = 0; i < 8; ++i) {
        imports.emplace_back([&, i] {
            results[static_cast<size_t>(i)] =
                import_measurements(store, "line_" + std::to_string(i), 2000);
        });
    }
    for (std::thread &import : imports) {
        import.join();
    }
    std::string expected;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(results[static_cast<size_t>(i)], 1) << "import " << i;
        expected += "line_" + std::to_string(i) + "|2001|2001|2001|10005\n";
    }
    EXPECT_EQ(counts("store"), expected + "80040\n");
    EXPECT_EQ(rows_of("store", {"SELECT count(DISTINCT subgroup_id) FROM subgroup"}), "16008\n");
}

TEST_F(ServerStoreTest, ImportsIntoOneCharacteristicAtOnceTakeTurns)
{
    const std::string store = locator("store");
    std::vector<std::thread> imports;
    std::vector<int32_t> results(4);
    for (int i = 0; i < 4; ++i) {
        imports.emplace_back([&, i] {
            results[static_cast<size_t>(i)] = import_measurements(store, "shared", 3000);
        });
    }
    for (std::thread &import : imports) {
        import.join();
    }
    for (int32_t result : results) {
        EXPECT_EQ(result, 1);
    }
    // Each import's keys go on after the last one's: none taken twice.
    EXPECT_EQ(counts("store"), "shared|12000|12000|12000|60000\n60000\n");
    EXPECT_EQ(rows_of("store", {"SELECT min(interval_key), max(interval_key) FROM subgroup"}),
              "1|12000\n");
}

// The child imports a large table and is killed while it writes; the server
// drops its transaction.
TEST_F(ServerStoreTest, AnImportKilledPartWayLeavesTheLastCommitAndTheNextOneCompletes)
{
    const std::string store = locator("store");
    ASSERT_EQ(import_measurements(store, "weight", 10), 1) << GetStoreError();
    const std::string before = snapshot("store");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        import_measurements(store, "weight", 400000);
        _exit(0);
    }
    // Killed once its transaction has written rows.
    for (int wait = 0; wait < 3000; ++wait) {
        if (rows_of("store", {"SELECT count(*) FROM pg_stat_activity WHERE application_name = "
                              "'zepData6' AND backend_xid IS NOT NULL"}) != "0\n") {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before it was killed";

    EXPECT_EQ(snapshot("store"), before);
    ASSERT_EQ(import_measurements(store, "weight", 10), 1) << GetStoreError();
    EXPECT_EQ(counts("store"), "weight|20|20|20|100\n100\n");
}

TEST_F(ServerStoreTest, AServerRestartedDuringATrendFailsTheFetchWithAMessage)
{
    const char *restart = std::getenv("ZEP_TEST_POSTGRESQL_RESTART");
    if (restart == nullptr) {
        GTEST_SKIP() << "no command to restart the server";
    }
    // More values than the selection reads ahead of its caller.
    ASSERT_EQ(import_measurements(locator("store"), "weight", 60000), 1) << GetStoreError();
    const int32_t source = open("store");
    const int32_t n = SelectStoredData(0, source, 1, 0, 3);
    ASSERT_EQ(n, 300000) << GetStoreError();
    std::vector<PROCESS_VALUE_ENTRY> values(static_cast<size_t>(n));
    ASSERT_EQ(FetchSelectedEntries(values.data(), 10, 512), 10);
    ASSERT_EQ(std::system((std::string(restart) + " >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(FetchSelectedEntries(values.data(), n, 512), 0);
    const std::string message = GetStoreError();
    EXPECT_EQ(message.find("cannot read store '" + locator("store") + "': "), 0u) << message;
    EXPECT_EQ(EndSelection(), 1);
    // The next connection finds the store as it was.
    EXPECT_EQ(SelectStoredData(0, open("store"), 1, 0, 3), n) << GetStoreError();
    EndSelection();
}

TEST_F(ServerStoreTest, ARoleThatMayOnlyReadReadsAndCannotImport)
{
    CloseProcessStore(store_with(small_store_csv, "store"));
    const std::string reader = reader_locator("store");
    if (reader.empty()) {
        GTEST_SKIP() << "no role that may only read (ZEP_TEST_POSTGRESQL_READER unset)";
    }
    const std::string before = snapshot("store");
    for (int32_t read_only : {1, 0}) {
        const int32_t source = OpenProcessStore(reader.c_str(), read_only);
        ASSERT_GT(source, 0) << GetStoreError();
        PROCESS_CHARACTERISTIC_RECORD record{};
        EXPECT_EQ(ListCharacteristics(source, &record, 1), 1) << GetStoreError();
        EXPECT_EQ(fetch_like_the_driver(source, 7).subgroups.size(), 3u);
        CloseProcessStore(source);
    }
    const std::string csv = write_file("more.csv", "definition,9,1,more\n");
    const char *paths[] = {csv.c_str()};
    EXPECT_EQ(ImportProcessData(reader.c_str(), paths, 1, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(GetStoreError())
                  .find("store '" + reader +
                        "' is read-only: cannot "
                        "import into it"),
              0u)
        << GetStoreError();
    EXPECT_EQ(import_measurements(reader, "diameter", 3), 0);
    EXPECT_NE(std::string(GetStoreError()).find("is read-only: cannot import into it"),
              std::string::npos)
        << GetStoreError();
    EXPECT_EQ(snapshot("store"), before);
}

// A refused connection names the host and the port; the password, in the
// user part or as a parameter, is never shown.
TEST_F(ServerStoreTest, AFailedConnectionNamesHostAndPortAndNeverThePassword)
{
    const std::string secret = "p4ss-" + std::to_string(getpid());
    const struct {
        std::string locator;
        std::string shown;
    } cases[] = {
        {"postgresql://zep_test:" + secret + "@127.0.0.1:1/zep_test",
         "postgresql://zep_test:***@127.0.0.1:1/zep_test"},
        {"postgres://zep_test@127.0.0.1:1/zep_test?password=" + secret + "&sslmode=disable",
         "postgres://zep_test@127.0.0.1:1/zep_test?password=***&sslmode=disable"},
        // The password of the client's key.
        {"postgresql://zep_test@127.0.0.1:1/zep_test?sslmode=require&sslpassword=" + secret,
         "postgresql://zep_test@127.0.0.1:1/zep_test?sslmode=require&sslpassword=***"},
        // libpq decodes escapes in parameter names too.
        {"postgresql://zep_test@127.0.0.1:1/zep_test?pass%77ord=" + secret,
         "postgresql://zep_test@127.0.0.1:1/zep_test?pass%77ord=***"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(OpenProcessStore(c.locator.c_str(), 1), 0);
        const std::string message = GetStoreError();
        EXPECT_EQ(message.find("cannot connect to store '" + c.shown + "': "), 0u) << message;
        EXPECT_NE(message.find("\"127.0.0.1\", port 1 failed"), std::string::npos) << message;
        EXPECT_EQ(message.find(secret), std::string::npos) << message;
        const std::string csv = write_file("one.csv", "definition,1,1,d\n");
        const char *paths[] = {csv.c_str()};
        EXPECT_EQ(ImportProcessData(c.locator.c_str(), paths, 1, nullptr, nullptr), 0);
        EXPECT_EQ(std::string(GetStoreError()).find(secret), std::string::npos);
    }
}

// A server that takes the connection and never answers, as one behind a
// firewall that drops what it gets, fails it within connect_timeout (libpq
// waits 2 s at least), naming host and port, well before the default 10 s.
TEST_F(ServerStoreTest, AServerThatNeverAnswersFailsWithinConnectTimeout)
{
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr *>(&address), size), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr *>(&address), &size), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    const std::string locator =
        "postgresql://zep_test@127.0.0.1:" + port + "/zep_test?connect_timeout=1";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenProcessStore(locator.c_str(), 1), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    close(silent);
    const std::string message = GetStoreError();
    EXPECT_EQ(message, "cannot connect to store '" + locator +
                           "': connection to server at "
                           "\"127.0.0.1\", port " +
                           port + " failed: timeout expired");
    EXPECT_LT(waited, std::chrono::seconds(8));
}

// The database of the test server that takes connections over SSL only, a
// schema of its own in it for each store, dropped after the test; skipped
// without one.
class SslStoreTest : public ServerStoreTest {
public:
    void SetUp() override
    {
        ServerStoreTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        const char *server = std::getenv("ZEP_TEST_POSTGRESQL_SSL");
        const char *root = std::getenv("ZEP_TEST_POSTGRESQL_ROOTCERT");
        const char *other = std::getenv("ZEP_TEST_POSTGRESQL_OTHER_ROOTCERT");
        if (server == nullptr || root == nullptr || other == nullptr) {
            GTEST_SKIP() << "no database over SSL (ZEP_TEST_POSTGRESQL_SSL unset)";
        }
        ssl_server = server;
        root_certificate = root;
        other_certificate = other;
    }

    void TearDown() override
    {
        for (const std::string &schema : schemas_) {
            zep_store::pg_inspection::run_sql(verified(), "DROP SCHEMA " + schema + " CASCADE");
        }
        ServerStoreTest::TearDown();
    }

    // The SSL database, the server's certificate checked against its own.
    std::string verified() const
    {
        return ssl_server + "?sslmode=verify-full&sslrootcert=" + root_certificate;
    }

    // `parameters` and a new schema of the SSL database to hold the store.
    std::string ssl_store(const std::string &parameters)
    {
        const std::string schema =
            "ssl_" + std::to_string(getpid()) + "_" + std::to_string(schemas_.size() + 1);
        std::string message;
        EXPECT_TRUE(
            zep_store::pg_inspection::run_sql(verified(), "CREATE SCHEMA " + schema, &message))
            << message;
        schemas_.push_back(schema);
        return ssl_server + "?" + parameters + "&options=-csearch_path%3D" + schema;
    }

    // The owner's password from the password file of the test server.
    static std::string owner_password()
    {
        const char *file = std::getenv("PGPASSFILE");
        std::ifstream lines(file != nullptr ? file : "");
        std::string line;
        while (std::getline(lines, line)) {
            const std::string entry = ":zep_ssl:zep_test:";
            if (const auto at = line.find(entry); at != std::string::npos) {
                return line.substr(at + entry.size());
            }
        }
        return "";
    }

    // "127.0.0.1:PORT" of the SSL database.
    std::string host_and_port() const
    {
        const std::size_t host = ssl_server.find('@') + 1;
        return ssl_server.substr(host, ssl_server.rfind('/') - host);
    }

    std::string ssl_server;
    std::string root_certificate;
    std::string other_certificate;

private:
    std::vector<std::string> schemas_;
};

// Imports, lists and the trend library's selection over SSL, with and
// without the server's certificate checked: the database takes no other
// connections.
TEST_F(SslStoreTest, AStoreOverSslImportsListsAndSelects)
{
    for (const std::string &mode :
         {std::string("sslmode=require"), "sslmode=verify-ca&sslrootcert=" + root_certificate,
          "sslmode=verify-full&sslrootcert=" + root_certificate}) {
        const std::string store = ssl_store(mode);
        const std::string csv = write_file("small.csv", small_store_csv);
        const char *paths[] = {csv.c_str()};
        ASSERT_EQ(ImportProcessData(store.c_str(), paths, 1, nullptr, nullptr), 1)
            << mode << ": " << GetStoreError();
        const int32_t source = OpenProcessStore(store.c_str(), 1);
        ASSERT_GT(source, 0) << mode << ": " << GetStoreError();
        PROCESS_CHARACTERISTIC_RECORD record{};
        EXPECT_EQ(ListCharacteristics(source, &record, 1), 1) << mode << ": " << GetStoreError();
        EXPECT_STREQ(record.name, "diameter") << mode;
        const DriverFetch fetched = fetch_like_the_driver(source, 7);
        EXPECT_EQ(fetched.n, 3) << mode << ": " << GetStoreError();
        EXPECT_EQ(fetched.values.size(), 3u) << mode;
        EXPECT_EQ(fetched.subgroups.size(), 3u) << mode;
        CloseProcessStore(source);
    }
}

// Without SSL the database that demands it refuses the connection: the
// message names host and port, and the password, though right and in the
// locator, is shown as ***. A certificate that no trusted root signed fails
// the connections that check it.
TEST_F(SslStoreTest, ConnectionsThatSslRefusesFailNamingHostAndPort)
{
    const std::string password = owner_password();
    ASSERT_FALSE(password.empty()) << "no password of zep_test for zep_ssl in PGPASSFILE";
    const std::string with_password =
        "postgresql://zep_test:" + password + "@" + host_and_port() + "/zep_ssl?sslmode=disable";
    const struct {
        std::string locator;
        std::string shown;
        std::string reason;
    } cases[] = {
        {with_password, "postgresql://zep_test:***@" + host_and_port() + "/zep_ssl?sslmode=disable",
         "no pg_hba.conf entry for host \"127.0.0.1\", user \"zep_test\", database \"zep_ssl\", "
         "no encryption"},
        {ssl_server + "?sslmode=verify-ca&sslrootcert=" + other_certificate,
         ssl_server + "?sslmode=verify-ca&sslrootcert=" + other_certificate,
         "certificate verify failed"},
        {ssl_server + "?sslmode=verify-full&sslrootcert=" + other_certificate,
         ssl_server + "?sslmode=verify-full&sslrootcert=" + other_certificate,
         "certificate verify failed"},
    };
    const std::string port = host_and_port().substr(host_and_port().find(':') + 1);
    for (const auto &c : cases) {
        EXPECT_EQ(OpenProcessStore(c.locator.c_str(), 1), 0) << c.shown;
        const std::string message = GetStoreError();
        EXPECT_EQ(message.find("cannot connect to store '" + c.shown + "': "), 0u) << message;
        EXPECT_NE(message.find("\"127.0.0.1\", port " + port + " failed"), std::string::npos)
            << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(message.find(password), std::string::npos) << message;
        const std::string csv = write_file("one.csv", "definition,1,1,d\n");
        const char *paths[] = {csv.c_str()};
        EXPECT_EQ(ImportProcessData(c.locator.c_str(), paths, 1, nullptr, nullptr), 0);
        EXPECT_EQ(std::string(GetStoreError()).find(password), std::string::npos)
            << GetStoreError();
    }
}

// Quotes, semicolons and SQL in a locator's parts are what libpq reads them
// as, names and settings, never statements.
TEST_F(ServerStoreTest, ALocatorThatTriesToInjectSqlChangesNothing)
{
    CloseProcessStore(store_with(small_store_csv, "store"));
    const std::string before = snapshot("store");
    const std::string owner = locator("store");
    const std::string base = owner.substr(0, owner.find('?'));
    const std::string server = base.substr(0, base.rfind('/'));
    const std::string schema = owner.substr(owner.find("%3D") + 3);
    const std::string attempts[] = {
        server + "/zep_test%27%3B%20DROP%20TABLE%20value%3B%20--",
        base + "?options=-csearch_path%3D" + schema + "%27%3B%20DROP%20TABLE%20value%3B%20--",
        base + "?application_name=x%27%3B%20DROP%20TABLE%20value%3B%20--&options=-csearch_path%3D" +
            schema,
    };
    for (const std::string &attempt : attempts) {
        const int32_t source = OpenProcessStore(attempt.c_str(), 0);
        if (source > 0) {
            EXPECT_EQ(FindCharacteristic(source, "diameter'; DROP TABLE value; --"), 0);
            CloseProcessStore(source);
        }
        const std::string csv =
            write_file("names.csv", "characteristic,1,x'); DROP TABLE value; --,mm,,,,,\n");
        const char *paths[] = {csv.c_str()};
        ImportProcessData(attempt.c_str(), paths, 1, nullptr, nullptr);
    }
    EXPECT_EQ(rows_of("store", {"SELECT count(*) FROM value"}), "3\n");
    EXPECT_EQ(rows_of("store", {"SELECT name FROM characteristic ORDER BY 1"}),
              "diameter\nx'); DROP TABLE value; --\n");
}

// A store of version 3, as the first server stores were, is read as it is
// when opened for reading only and migrated in place when opened for
// writing: each characteristic gets its one setting from the start.
TEST_F(ServerStoreTest, AStoreOfVersion3IsReadAsItIsAndMigratedForWriting)
{
    CloseProcessStore(store_with(small_store_csv, "store"));
    ASSERT_TRUE(change("store", "DROP TABLE inspection_size, chart_limits, import_characteristic, "
                                "import_log, limit_setting; "
                                "UPDATE process_store SET schema_version = 3"));
    const int32_t reader = open("store", 1);
    EXPECT_EQ(ListImports(reader, nullptr, 0), 0) << GetStoreError();
    EXPECT_EQ(fetch_like_the_driver(reader, 7).subgroups.size(), 3u);
    EXPECT_EQ(rows_of("store", {"SELECT schema_version FROM process_store"}), "3\n");
    open("store", 0);
    EXPECT_EQ(rows_of("store", {"SELECT schema_version FROM process_store",
                                "SELECT setting_id, characteristic_id, effective_from, unit, "
                                "upper_limit, lower_limit, target FROM limit_setting"}),
              "6\n1|7|NULL|mm|10.2|9.8|10.0\n");
}

// A store of version 4 gets an empty table of kept chart limits, which it
// then keeps as a file store does; read as it is, it lists none.
TEST_F(ServerStoreTest, AStoreOfVersion4GetsTheKeptChartLimits)
{
    CloseProcessStore(store_with(small_store_csv, "store"));
    ASSERT_TRUE(change("store", "DROP TABLE inspection_size, chart_limits; "
                                "UPDATE process_store SET schema_version = 4"));
    const int32_t reader = open("store", 1);
    EXPECT_EQ(ListChartLimits(reader, 0, nullptr, 0), 0) << GetStoreError();
    EXPECT_EQ(rows_of("store", {"SELECT schema_version FROM process_store"}), "4\n");
    open("store", 0);
    EXPECT_EQ(rows_of("store", {"SELECT schema_version FROM process_store",
                                "SELECT count(*) FROM chart_limits"}),
              "6\n0\n");
    PROCESS_CHART_LIMITS limits{};
    limits.characteristic_id = 7;
    limits.statistic_code = 1;
    limits.baseline_elements = 3;
    limits.centre = 10.0;
    limits.sigma = 0.05;
    std::strcpy(limits.chart, "xbar-s");
    std::strcpy(limits.effective_from, "2024-03-04T08:00:00");
    ASSERT_EQ(StoreChartLimits(locator("store").c_str(), &limits), 1) << GetStoreError();
    ASSERT_EQ(StoreChartLimits(locator("store").c_str(), &limits), 2) << GetStoreError();
    const int32_t source = open("store", 1);
    std::vector<PROCESS_CHART_LIMITS> kept(3);
    ASSERT_EQ(ListChartLimits(source, 7, kept.data(), 3), 2) << GetStoreError();
    EXPECT_STREQ(kept[1].chart, "xbar-s");
    EXPECT_STREQ(kept[1].effective_from, "2024-03-04T08:00:00");
    EXPECT_STREQ(kept[1].baseline_from, "");
    const double sigma = kept[1].sigma;
    EXPECT_EQ(sigma, 0.05);
    limits.characteristic_id = 8;
    EXPECT_EQ(StoreChartLimits(locator("store").c_str(), &limits), 0);
}

// A store of version 5 gets an empty table of inspection sizes, which it
// then keeps as a file store does; read as it is, it lists none and keeps
// its chart limits.
TEST_F(ServerStoreTest, AStoreOfVersion5GetsTheInspectionSizes)
{
    CloseProcessStore(store_with(small_store_csv, "store"));
    PROCESS_CHART_LIMITS limits{};
    limits.characteristic_id = 7;
    limits.statistic_code = 10;
    limits.baseline_elements = 3;
    limits.centre = 1.5;
    std::strcpy(limits.chart, "u");
    ASSERT_EQ(StoreChartLimits(locator("store").c_str(), &limits), 1) << GetStoreError();
    ASSERT_TRUE(change("store", "DROP TABLE inspection_size; "
                                "UPDATE process_store SET schema_version = 5"));
    const int32_t reader = open("store", 1);
    EXPECT_EQ(ListInspectionSizes(reader, 7, nullptr, 0), 0) << GetStoreError();
    EXPECT_EQ(ListChartLimits(reader, 7, nullptr, 0), 1) << GetStoreError();
    EXPECT_EQ(rows_of("store", {"SELECT schema_version FROM process_store"}), "5\n");
    open("store", 0);
    EXPECT_EQ(rows_of("store", {"SELECT schema_version FROM process_store",
                                "SELECT count(*) FROM inspection_size",
                                "SELECT limits_id, chart FROM chart_limits"}),
              "6\n0\n1|u\n");
    const std::string sized = write_file("sized.csv", "inspection_size,13,0.5\n");
    ASSERT_EQ(import("store", {sized}), 1) << GetStoreError();
    EXPECT_EQ(rows_of("store", {"SELECT * FROM inspection_size"}), "13|0.5\n");
}

// A service file names the server; the locator names only the service.
TEST_F(ServerStoreTest, LibpqsOwnSettingsNameTheServer)
{
    CloseProcessStore(store_with(small_store_csv, "store"));
    const std::string owner = locator("store");
    const std::string file = write_file(
        "services.conf",
        "[zep_store]\ndbname=" +
            owner.substr(owner.rfind('/') + 1, owner.find('?') - owner.rfind('/') - 1) + "\n");
    setenv("PGSERVICEFILE", file.c_str(), 1);
    const std::string host = owner.substr(owner.find('@') + 1);
    const std::string by_service = "postgresql://" + owner.substr(13, owner.find('@') - 13) + "@" +
                                   host.substr(0, host.find('/')) + "/?service=zep_store&" +
                                   owner.substr(owner.find('?') + 1);
    const int32_t source = OpenProcessStore(by_service.c_str(), 1);
    unsetenv("PGSERVICEFILE");
    ASSERT_GT(source, 0) << GetStoreError();
    EXPECT_EQ(FindCharacteristic(source, "diameter"), 7);
    CloseProcessStore(source);
}

} // namespace
