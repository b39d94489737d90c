/*
 * Talks to a PostgreSQL server through libpq, turning its results into typed values and its
 * failures into exceptions. Arguments are gathered in Parameters as text, while the answers to
 * parameterised statements come back in binary and are read through Result. A connection can run a
 * statement and wait, send one and receive its results piece by piece, or queue several in a
 * pipeline and take their results in order. Failed statements end in fail(), which words the
 * message, hides the password and sets the error's kind from the SQLSTATE. Connections begun by
 * start_others must pass through finish_connecting before use.
 */
#include "pg_connection.h"

#include <poll.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace zep_store {

namespace {

// connect_timeout when neither the URI nor PGCONNECT_TIMEOUT sets one.
constexpr const char *default_connect_timeout = "10";

// The two exact codes come before the prefix they share, or 23505 would be taken for a rejected
// row. An empty SQLSTATE, which fail() passes when the server gave none, matches no case and ends
// as failure.
StoreErrorKind kind_of_sqlstate(std::string_view sqlstate)
{
    if (sqlstate == "23505") {
        return StoreErrorKind::duplicate_key;
    }
    if (sqlstate == "23503") {
        return StoreErrorKind::missing_reference;
    }
    // Integrity constraints, and data that the column's type refuses.
    if (sqlstate.starts_with("23") || sqlstate.starts_with("22")) {
        return StoreErrorKind::rejected_row;
    }
    // Lock timeouts, deadlocks and serialisation failures.
    if (sqlstate == "55P03" || sqlstate.starts_with("40")) {
        return StoreErrorKind::busy;
    }
    // Disk full, out of memory, too many connections; I/O errors.
    if (sqlstate.starts_with("53") || sqlstate.starts_with("58")) {
        return StoreErrorKind::cannot_write;
    }
    return StoreErrorKind::failure;
}

// libpq's message on one line: its lines joined, trailing space dropped.
std::string one_line(const char *message)
{
    std::string text;
    for (const char *c = message != nullptr ? message : ""; *c != '\0'; ++c) {
        // A line break becomes "; " and a tab a space, but neither is added at the start or after
        // a space. So "a", newline, tab, "b", newline gives "a; b": the tab adds nothing after ";
        // ", and the last "; " is trimmed below.
        if (*c == '\n' || *c == '\t') {
            if (!text.empty() && text.back() != ' ') {
                text += *c == '\n' ? "; " : " ";
            }
        } else {
            text += *c;
        }
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == ';')) {
        text.pop_back();
    }
    return text;
}

// `text` with every occurrence of `secret` written as ***.
std::string without(std::string text, const std::string &secret)
{
    // An empty secret would be found at every position, and the loop would insert stars without
    // end.
    if (secret.empty()) {
        return text;
    }
    // The search resumes behind the three characters just written, so a secret made of stars isn't
    // found again in its own replacement.
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + 3)) {
        text.replace(at, secret.size(), "***");
    }
    return text;
}

// The password that the URI itself holds, if any.
std::string password_of(const std::string &locator)
{
    // Parsing opens no connection. A locator that libpq cannot parse gives null here and so no
    // password to hide; the connection attempt itself reports the error.
    PQconninfoOption *options = PQconninfoParse(locator.c_str(), nullptr);
    if (options == nullptr) {
        return "";
    }
    std::string password;
    for (PQconninfoOption *option = options; option->keyword != nullptr; ++option) {
        if (std::strcmp(option->keyword, "password") == 0 && option->val != nullptr) {
            password = option->val;
        }
    }
    PQconninfoFree(options);
    return password;
}

// The environment is asked separately because PQconninfoParse returns only what the string itself
// sets. An empty value counts as not set in either place.
bool sets_connect_timeout(const std::string &locator)
{
    const char *from_environment = std::getenv("PGCONNECT_TIMEOUT");
    if (from_environment != nullptr && *from_environment != '\0') {
        return true;
    }
    PQconninfoOption *options = PQconninfoParse(locator.c_str(), nullptr);
    bool set = false;
    for (PQconninfoOption *option = options; option != nullptr && option->keyword != nullptr;
         ++option) {
        set = set || (std::strcmp(option->keyword, "connect_timeout") == 0 &&
                      option->val != nullptr && *option->val != '\0');
    }
    PQconninfoFree(options);
    return set;
}

// The settings of a connection: libpq's of the locator and the environment,
// with connect_timeout when neither sets one.
struct Settings {
    // Keeps pointers into the locator and copies nothing, so the string must outlive the Settings;
    // both constructors of Connection pass their own locator_.
    explicit Settings(const std::string &locator)
    {
        const bool add_timeout = !sets_connect_timeout(locator);
        // The URI's own settings come after, and so before, ours.
        keywords[1] = add_timeout ? "connect_timeout" : "dbname";
        values[1] = add_timeout ? default_connect_timeout : locator.c_str();
        values[2] = locator.c_str();
    }
    const char *keywords[4] = {"fallback_application_name", nullptr, "dbname", nullptr};
    const char *values[4] = {"zepData6", nullptr, nullptr, nullptr};
};

// The connect_timeout of a connection's settings in seconds, 0 for none.
int connect_seconds(PGconn *connection)
{
    // Unlike PQconninfoParse, PQconninfo gives the values in effect on this connection, those from
    // the environment included. A negative or non-numeric timeout comes out as 0.
    PQconninfoOption *options = PQconninfo(connection);
    int seconds = 0;
    for (PQconninfoOption *option = options; option != nullptr && option->keyword != nullptr;
         ++option) {
        if (std::strcmp(option->keyword, "connect_timeout") == 0 && option->val != nullptr) {
            seconds = std::max(std::atoi(option->val), 0);
        }
    }
    PQconninfoFree(options);
    return seconds;
}

// The text doesn't depend on the locale, and a double gets the shortest digits that read back as
// the same value. An int64_t needs at most 20 characters and a double 24, so 32 are enough.
template <typename Number>
std::string decimal(Number number)
{
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, number);
    return std::string(text, end);
}

} // namespace

ServerError::ServerError(const std::string &message, std::string sqlstate)
    : StoreError(message, kind_of_sqlstate(sqlstate)), sqlstate_(std::move(sqlstate))
{
}

Parameters &Parameters::add(int64_t number)
{
    texts_.push_back(decimal(number));
    null_.push_back(false);
    return *this;
}

Parameters &Parameters::add(double number)
{
    texts_.push_back(decimal(number));
    null_.push_back(false);
    return *this;
}

// Copies the text, so the caller's buffer need not live until the statement is sent.
Parameters &Parameters::add(std::string_view text)
{
    texts_.emplace_back(text);
    null_.push_back(false);
    return *this;
}

Parameters &Parameters::add(const std::optional<double> &number)
{
    return number ? add(*number) : add_null();
}

Parameters &Parameters::add(const std::optional<std::string_view> &text)
{
    return text ? add(*text) : add_null();
}

// The empty text is a placeholder that keeps texts_ and null_ the same length; values() relies on
// one index meaning the same parameter in both.
Parameters &Parameters::add_null()
{
    texts_.emplace_back();
    null_.push_back(true);
    return *this;
}

// The pointers lead into texts_, so they hold only while this object lives and nothing more is
// added. A null pointer is how libpq is told of an SQL NULL, which keeps it apart from an empty
// text.
std::vector<const char *> Parameters::values() const
{
    std::vector<const char *> values;
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        values.push_back(null_[i] ? nullptr : texts_[i].c_str());
    }
    return values;
}

// A NULL is listed with length 0, which libpq ignores, so the list still matches values() entry
// for entry.
std::vector<int> Parameters::lengths() const
{
    std::vector<int> lengths;
    for (const std::string &text : texts_) {
        lengths.push_back(static_cast<int>(text.size()));
    }
    return lengths;
}

bool Result::is_null(int row, int column) const
{
    return PQgetisnull(result_.get(), row, column) != 0;
}

int64_t Result::integer(int row, int column) const
{
    return integer_of(PQgetvalue(result_.get(), row, column),
                      static_cast<std::size_t>(PQgetlength(result_.get(), row, column)));
}

double Result::real(int row, int column) const
{
    return real_of(PQgetvalue(result_.get(), row, column),
                   static_cast<std::size_t>(PQgetlength(result_.get(), row, column)));
}

// Reads the header of a one-dimensional array in PostgreSQL's binary form: the number of
// dimensions at byte 0, the element count at byte 12, the elements from byte 20. An empty array
// has no dimensions and a header of only 12 bytes, so it takes the early return, as do arrays of
// several dimensions.
ArrayElements::ArrayElements(std::string_view bytes)
{
    // Dimensions, a flag of NULLs, the element type; then the size and lower
    // bound of each dimension.
    if (bytes.size() < 20 || integer_of(bytes.data(), 4) != 1) {
        return;
    }
    size_ = static_cast<std::size_t>(std::max<int64_t>(integer_of(bytes.data() + 12, 4), 0));
    rest_ = bytes.substr(20);
}

std::optional<double> Result::optional_real(int row, int column) const
{
    if (is_null(row, column)) {
        return std::nullopt;
    }
    return real(row, column);
}

// The view points into the result's own memory and must not outlive it. An SQL NULL looks like an
// empty text here; is_null or optional_text tells them apart.
std::string_view Result::text(int row, int column) const
{
    return {PQgetvalue(result_.get(), row, column),
            static_cast<std::size_t>(PQgetlength(result_.get(), row, column))};
}

std::optional<std::string> Result::optional_text(int row, int column) const
{
    if (is_null(row, column)) {
        return std::nullopt;
    }
    return std::string(text(row, column));
}

// A binary boolean is a single byte, 0 or 1. A NULL has length 0 and so reads as false.
bool Result::boolean(int row, int column) const
{
    return PQgetlength(result_.get(), row, column) == 1 &&
           *PQgetvalue(result_.get(), row, column) != 0;
}

// Waits until the connection stands or has failed. libpq returns an object even for a failed
// attempt, since that holds the error message; null means only that memory ran out.
Connection::Connection(const std::string &locator, const std::string &shown_name)
    : locator_(locator), shown_name_(shown_name), password_(password_of(locator))
{
    const Settings settings(locator_);
    connection_.reset(PQconnectdbParams(settings.keywords, settings.values, 1));
    if (connection_ == nullptr) {
        throw StoreError("cannot connect to store '" + shown_name_ + "': out of memory");
    }
    if (PQstatus(connection_.get()) != CONNECTION_OK) {
        fail_to_connect();
    }
}

// Only begins to connect, with the same locator as `like`, and returns without waiting for the
// handshake. No statement may be run on it until finish_connecting has returned.
Connection::Connection(const Connection &like, Started)
    : locator_(like.locator_), shown_name_(like.shown_name_), password_(like.password_)
{
    const Settings settings(locator_);
    connection_.reset(PQconnectStartParams(settings.keywords, settings.values, 1));
    if (connection_ == nullptr) {
        throw StoreError("cannot connect to store '" + shown_name_ + "': out of memory");
    }
    if (PQstatus(connection_.get()) == CONNECTION_BAD) {
        fail_to_connect();
    }
}

void Connection::fail_to_connect() const
{
    throw StoreError("cannot connect to store '" + shown_name_ +
                     "': " + without(one_line(PQerrorMessage(connection_.get())), password_));
}

// The attempts proceed side by side, so several connections take about as long as one. If one
// cannot even be started, the exception drops those already begun.
std::vector<std::unique_ptr<Connection>> Connection::start_others(std::size_t count) const
{
    std::vector<std::unique_ptr<Connection>> started;
    for (std::size_t i = 0; i < count; ++i) {
        started.push_back(std::unique_ptr<Connection>(new Connection(*this, Started{})));
    }
    return started;
}

// Drives all the handshakes from one poll loop until each is done, and throws on the first that
// fails. They share one deadline, counted from this call and taken from the first connection's
// settings, as libpq applies connect_timeout only in its blocking calls.
void Connection::finish_connecting(const std::vector<std::unique_ptr<Connection>> &connections)
{
    if (connections.empty()) {
        return;
    }
    const int seconds = connect_seconds(connections.front()->connection_.get());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // As libpq asks: each connection first waits to write.
    std::vector<PostgresPollingStatusType> states(connections.size(), PGRES_POLLING_WRITING);
    for (;;) {
        // Built anew each round, because libpq may change a connection's socket during the
        // handshake, for instance when it tries another address. waiting[w] is the index of the
        // connection behind waits[w].
        std::vector<pollfd> waits;
        std::vector<std::size_t> waiting;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (states[i] == PGRES_POLLING_FAILED) {
                connections[i]->fail_to_connect();
            }
            if (states[i] != PGRES_POLLING_OK) {
                const auto events = states[i] == PGRES_POLLING_READING ? POLLIN : POLLOUT;
                waits.push_back(
                    {PQsocket(connections[i]->connection_.get()), static_cast<short>(events), 0});
                waiting.push_back(i);
            }
        }
        if (waits.empty()) {
            return;
        }
        // -1 makes poll wait without limit, which is what a timeout of 0 seconds asks for.
        // Otherwise only the rest of the time is waited: 4 seconds into a timeout of 10, 6000 ms.
        // Past the deadline the wait is 0, since a negative number would mean no limit.
        int wait_ms = -1;
        if (seconds > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            wait_ms = static_cast<int>(std::max<int64_t>(left.count(), 0));
        }
        const int ready = poll(waits.data(), waits.size(), wait_ms);
        if (ready == 0) {
            throw StoreError("cannot connect to store '" + connections.front()->shown_name_ +
                             "': timeout expired");
        }
        for (std::size_t w = 0; w < waits.size(); ++w) {
            if (ready < 0 || waits[w].revents != 0) {
                states[waiting[w]] = PQconnectPoll(connections[waiting[w]]->connection_.get());
            }
        }
    }
}

// Always throws, and callers count on that. With a result, the message is the server's primary
// text plus its detail in brackets; without one, libpq's message for the connection is used and
// the SQLSTATE is empty. The password is masked last, so that the detail is covered too.
void Connection::fail(const PGresult *result) const
{
    const char *sqlstate =
        result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char *primary =
        result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char *constraint =
        result != nullptr ? PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME) : nullptr;
    std::string message =
        primary != nullptr ? primary : one_line(PQerrorMessage(connection_.get()));
    // A broken CHECK in the words of the SQLite store, naming the constraint.
    if (sqlstate != nullptr && std::strcmp(sqlstate, "23514") == 0 && constraint != nullptr) {
        message = "CHECK constraint failed: " + std::string(constraint);
    } else if (result != nullptr) {
        if (const char *detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL)) {
            message += " (" + std::string(detail) + ")";
        }
    }
    if (message.empty()) {
        message = "the connection to the server was lost";
    }
    throw ServerError(without(message, password_), sqlstate != nullptr ? sqlstate : "");
}

// Takes ownership before looking at the status, so the result is freed even when fail() throws. A
// null result has the status of a fatal error in libpq and fails as well.
Result Connection::checked(PGresult *raw) const
{
    Result result(raw);
    const ExecStatusType status = PQresultStatus(raw);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        fail(raw);
    }
    return result;
}

void Connection::execute(const char *sql) { checked(PQexec(connection_.get(), sql)); }

// No parameter formats are given, so the values go as text and the server converts them to the
// types it infers. The final 1 asks for binary results, which boolean() and ArrayElements depend
// on.
Result Connection::query(const char *sql, const Parameters &parameters)
{
    const std::vector<const char *> values = parameters.values();
    const std::vector<int> lengths = parameters.lengths();
    return checked(PQexecParams(connection_.get(), sql, parameters.count(), nullptr, values.data(),
                                lengths.data(), nullptr, 1));
}

// Must run inside a transaction, as the server refuses SAVEPOINT outside one. After an error
// PostgreSQL rejects every further statement of a transaction; going back to the savepoint lifts
// that, so the caller can catch the error and go on with the work done before.
Result Connection::query_or_undo(const char *sql, const Parameters &parameters)
{
    execute("SAVEPOINT zep_row");
    try {
        Result result = query(sql, parameters);
        execute("RELEASE SAVEPOINT zep_row");
        return result;
    } catch (const StoreError &) {
        execute("ROLLBACK TO SAVEPOINT zep_row");
        throw;
    }
}

// Returns once the statement is sent; receive() must then be called until it gives nothing before
// the connection can take another. Single-row mode has to be set right after sending, before any
// result is read.
void Connection::send(const char *sql, const Parameters &parameters, bool row_by_row)
{
    const std::vector<const char *> values = parameters.values();
    const std::vector<int> lengths = parameters.lengths();
    if (PQsendQueryParams(connection_.get(), sql, parameters.count(), nullptr, values.data(),
                          lengths.data(), nullptr, 1) != 1 ||
        (row_by_row && PQsetSingleRowMode(connection_.get()) != 1)) {
        fail(nullptr);
    }
}

// Without single-row mode the whole answer comes as one result. With it each row comes as its own,
// followed by one with no rows that marks success, so callers must expect an empty result before
// the nullopt. A statement that returns no row set fails here.
std::optional<Result> Connection::receive()
{
    PGresult *raw = PQgetResult(connection_.get());
    if (raw == nullptr) {
        return std::nullopt;
    }
    Result result(raw);
    const ExecStatusType status = PQresultStatus(raw);
    if (status != PGRES_TUPLES_OK && status != PGRES_SINGLE_TUPLE) {
        fail(raw);
    }
    return result;
}

// Sends to every connection before waiting for any, so the servers' work overlaps instead of
// adding up. Each is then read until null, which leaves it free for its next statement.
void Connection::execute_on_each(const std::vector<std::unique_ptr<Connection>> &connections,
                                 const char *sql)
{
    for (const std::unique_ptr<Connection> &connection : connections) {
        if (PQsendQuery(connection->connection_.get(), sql) != 1) {
            connection->fail(nullptr);
        }
    }
    for (const std::unique_ptr<Connection> &connection : connections) {
        while (PGresult *raw = PQgetResult(connection->connection_.get())) {
            connection->checked(raw);
        }
    }
}

// The connection must be idle. In pipeline mode libpq refuses PQexec and PQexecParams, so queue()
// and take_queued() take the place of execute() and query().
void Connection::start_pipeline()
{
    if (PQenterPipelineMode(connection_.get()) != 1) {
        fail(nullptr);
    }
}

// Each statement gets a sync point of its own. After an error the server skips everything up to
// the next sync, so a failure doesn't carry over to the statements queued behind it; the sync also
// flushes the statement to the server.
void Connection::queue(const char *sql, const Parameters &parameters)
{
    const std::vector<const char *> values = parameters.values();
    const std::vector<int> lengths = parameters.lengths();
    if (PQsendQueryParams(connection_.get(), sql, parameters.count(), nullptr, values.data(),
                          lengths.data(), nullptr, 1) != 1 ||
        PQpipelineSync(connection_.get()) != 1) {
        fail(nullptr);
    }
}

// Gives the results in the order of the queue() calls, one call here for each call there.
Result Connection::take_queued()
{
    // The statement's result, the end of its results, then its sync point.
    PGresult *raw = PQgetResult(connection_.get());
    if (raw == nullptr) {
        fail(nullptr);
    }
    Result result = checked(raw);
    while (PGresult *more = PQgetResult(connection_.get())) {
        checked(more);
    }
    // The sync point is a result of its own, after the null that ended the statement's results.
    // Unless it is read here, the next call would take it for the next statement's result.
    Result sync(PQgetResult(connection_.get()));
    if (PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC) {
        fail(sync.get());
    }
    return result;
}

// Runs a COPY from the client with `rows` as its data, already in the format that `sql` names.
// With no rows the copy simply ends and stores nothing.
void Connection::copy_in(const char *sql, std::string_view rows)
{
    PGconn *connection = connection_.get();
    {
        Result start(PQexec(connection, sql));
        if (PQresultStatus(start.get()) != PGRES_COPY_IN) {
            fail(start.get());
        }
    }
    // PQputCopyData takes an int's worth of bytes at a time.
    constexpr std::size_t piece = std::size_t{1} << 20;
    std::size_t sent = 0;
    while (sent < rows.size()) {
        const std::size_t size = std::min(piece, rows.size() - sent);
        if (PQputCopyData(connection, rows.data() + sent, static_cast<int>(size)) != 1) {
            break;
        }
        sent += size;
    }
    // A message in place of null makes the server fail the COPY, so a broken transfer stores none
    // of its rows.
    PQputCopyEnd(connection, sent == rows.size() ? nullptr : "the rows could not be sent");
    Result end(PQgetResult(connection));
    // The remaining results are read before the status is judged, because libpq accepts no new
    // command until it has returned null.
    while (PGresult *more = PQgetResult(connection)) {
        PQclear(more);
    }
    if (PQresultStatus(end.get()) != PGRES_COMMAND_OK) {
        fail(end.get());
    }
}

} // namespace zep_store
