/*
 * Opens a fresh connection for each call, runs the given SQL on it, and closes it when the owning
 * pointer goes out of scope. One entry point reports success and a message; the other turns result
 * rows into text. Nothing is shared between calls, so session settings or an open transaction do
 * not carry over.
 */
#include "pg_inspection.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace zep_store::pg_inspection {

namespace {

constexpr Oid float8_type = 701;

struct Finish {
    void operator()(PGconn *connection) const { PQfinish(connection); }
};
using Connection = std::unique_ptr<PGconn, Finish>;

Connection connect(const std::string &locator)
{
    Connection connection(PQconnectdb(locator.c_str()));
    // Without this, libpq prints the server's notices to stderr.
    PQsetNoticeProcessor(
        connection.get(), [](void *, const char *) {}, nullptr);
    return connection;
}

// A real as SQLite shows one: 15 significant digits, and a ".0" when they
// hold no point.
std::string sqlite_real(const char *text)
{
    char shown[40];
    std::snprintf(shown, sizeof shown, "%.15g", std::strtod(text, nullptr));
    std::string real = shown;
    // The letters catch exponents, "inf" and "nan": "2" becomes "2.0", "1e+20" becomes "1.0e+20",
    // and "inf" stays as it is.
    if (real.find_first_of(".ein") == std::string::npos) {
        real += ".0";
    } else if (real.find('e') != std::string::npos && real.find('.') == std::string::npos) {
        real.insert(real.find('e'), ".0");
    }
    return real;
}

} // namespace

bool run_sql(const std::string &locator, const std::string &sql, std::string *message)
{
    Connection connection = connect(locator);
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        if (message != nullptr) {
            *message = PQerrorMessage(connection.get());
        }
        return false;
    }
    // PQexec returns only the last result and stops at the first failing statement, so this one
    // status covers the whole text.
    PGresult *result = PQexec(connection.get(), sql.c_str());
    const bool ok =
        PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    if (message != nullptr) {
        *message = ok ? "" : PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    }
    PQclear(result);
    return ok;
}

std::string rows(const std::string &locator, const std::string &sql)
{
    Connection connection = connect(locator);
    std::string text;
    if (PQstatus(connection.get()) != CONNECTION_OK ||
        PQsendQuery(connection.get(), sql.c_str()) == 0) {
        return text;
    }
    // libpq gives one result per statement; a failed one adds no rows, but reading goes on until
    // null.
    while (PGresult *result = PQgetResult(connection.get())) {
        for (int row = 0; PQresultStatus(result) == PGRES_TUPLES_OK && row < PQntuples(result);
             ++row) {
            for (int column = 0; column < PQnfields(result); ++column) {
                const char *value = PQgetvalue(result, row, column);
                // PQgetvalue gives an empty string for NULL, so the null test must come first.
                text += PQgetisnull(result, row, column) != 0    ? std::string("NULL")
                        : PQftype(result, column) == float8_type ? sqlite_real(value)
                                                                 : std::string(value);
                text += column + 1 < PQnfields(result) ? "|" : "\n";
            }
        }
        PQclear(result);
    }
    return text;
}

} // namespace zep_store::pg_inspection
