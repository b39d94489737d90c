#include "pg_connection.h"

#include <arpa/inet.h>

#include <bit>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace zep_store
{

namespace
{

// connect_timeout when neither the URI nor PGCONNECT_TIMEOUT sets one.
constexpr const char *default_connect_timeout = "10";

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
    if (secret.empty()) {
        return text;
    }
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + 3)) {
        text.replace(at, secret.size(), "***");
    }
    return text;
}

// The password that the URI itself holds, if any.
std::string password_of(const std::string &locator)
{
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

template <typename Number> std::string decimal(Number number)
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

Parameters &Parameters::add_null()
{
    texts_.emplace_back();
    null_.push_back(true);
    return *this;
}

std::vector<const char *> Parameters::values() const
{
    std::vector<const char *> values;
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        values.push_back(null_[i] ? nullptr : texts_[i].c_str());
    }
    return values;
}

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
    const char *bytes = PQgetvalue(result_.get(), row, column);
    switch (PQgetlength(result_.get(), row, column)) {
    case 2: {
        uint16_t n;
        std::memcpy(&n, bytes, 2);
        return static_cast<int16_t>(ntohs(n));
    }
    case 4: {
        uint32_t n;
        std::memcpy(&n, bytes, 4);
        return static_cast<int32_t>(ntohl(n));
    }
    case 8: {
        uint32_t high, low;
        std::memcpy(&high, bytes, 4);
        std::memcpy(&low, bytes + 4, 4);
        return static_cast<int64_t>(static_cast<uint64_t>(ntohl(high)) << 32 | ntohl(low));
    }
    default:
        return 0;
    }
}

double Result::real(int row, int column) const
{
    if (PQgetlength(result_.get(), row, column) != 8) {
        return 0.0;
    }
    const char *bytes = PQgetvalue(result_.get(), row, column);
    uint32_t high, low;
    std::memcpy(&high, bytes, 4);
    std::memcpy(&low, bytes + 4, 4);
    return std::bit_cast<double>(static_cast<uint64_t>(ntohl(high)) << 32 | ntohl(low));
}

std::optional<double> Result::optional_real(int row, int column) const
{
    if (is_null(row, column)) {
        return std::nullopt;
    }
    return real(row, column);
}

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

bool Result::boolean(int row, int column) const
{
    return PQgetlength(result_.get(), row, column) == 1 &&
           *PQgetvalue(result_.get(), row, column) != 0;
}

Connection::Connection(const std::string &locator, const std::string &shown_name)
    : shown_name_(shown_name), password_(password_of(locator))
{
    const bool add_timeout = !sets_connect_timeout(locator);
    // The URI's own settings come after, and so before, ours.
    const char *keywords[] = {"fallback_application_name",
                              add_timeout ? "connect_timeout" : "dbname", "dbname", nullptr};
    const char *values[] = {"zepData6", add_timeout ? default_connect_timeout : locator.c_str(),
                            locator.c_str(), nullptr};
    connection_.reset(PQconnectdbParams(keywords, values, 1));
    if (connection_ == nullptr) {
        throw StoreError("cannot connect to store '" + shown_name_ + "': out of memory");
    }
    if (PQstatus(connection_.get()) != CONNECTION_OK) {
        throw StoreError("cannot connect to store '" + shown_name_ +
                         "': " + without(one_line(PQerrorMessage(connection_.get())), password_));
    }
}

void Connection::fail(const PGresult *result) const
{
    const char *sqlstate = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char *primary =
        result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char *constraint =
        result != nullptr ? PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME) : nullptr;
    std::string message = primary != nullptr ? primary : one_line(PQerrorMessage(connection_.get()));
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

Result Connection::query(const char *sql, const Parameters &parameters)
{
    const std::vector<const char *> values = parameters.values();
    const std::vector<int> lengths = parameters.lengths();
    return checked(PQexecParams(connection_.get(), sql, parameters.count(), nullptr,
                                values.data(), lengths.data(), nullptr, 1));
}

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
    PQputCopyEnd(connection, sent == rows.size() ? nullptr : "the rows could not be sent");
    Result end(PQgetResult(connection));
    while (PGresult *more = PQgetResult(connection)) {
        PQclear(more);
    }
    if (PQresultStatus(end.get()) != PGRES_COMMAND_OK) {
        fail(end.get());
    }
}

} // namespace zep_store
