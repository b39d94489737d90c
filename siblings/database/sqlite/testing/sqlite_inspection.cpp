/*
 * Opens a SQLite file, runs SQL text on it and turns the results into plain strings and integers.
 * The open and each query pass their result code through note(), which overwrites one shared flag
 * and message, so ok() and message() must be read before the next call.
 */
#include "sqlite_inspection.h"

#include <sqlite3.h>

namespace zep_store::sqlite_inspection {

namespace {

int open_flags(Access access)
{
    switch (access) {
    case Access::read_only:
        return SQLITE_OPEN_READONLY;
    case Access::read_write:
        return SQLITE_OPEN_READWRITE;
    case Access::create:
        break;
    }
    return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
}

} // namespace

Connection::Connection(const std::string &file, Access access)
{
    note(sqlite3_open_v2(file.c_str(), &db_, open_flags(access), nullptr));
}

Connection::~Connection() { sqlite3_close(db_); }

void Connection::note(int code)
{
    ok_ = code == SQLITE_OK;
    // A failed open usually still leaves a handle that holds the message; without one, the code
    // alone has to supply the text.
    message_ = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
}

bool Connection::execute(const std::string &sql)
{
    note(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr));
    return ok_;
}

std::string Connection::rows(const std::string &sql, const char *null_text)
{
    struct Rows {
        std::string text;
        const char *null_text;
    } found{{}, null_text};
    note(sqlite3_exec(
        db_, sql.c_str(),
        [](void *out, int columns, char **texts, char **) {
            auto &rows = *static_cast<Rows *>(out);
            for (int column = 0; column < columns; ++column) {
                rows.text += texts[column] != nullptr ? texts[column] : rows.null_text;
                rows.text += column + 1 < columns ? "|" : "\n";
            }
            return 0;
        },
        &found, nullptr));
    return found.text;
}

std::optional<int64_t> Connection::integer(const std::string &sql)
{
    sqlite3_stmt *statement = nullptr;
    int code = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
    std::optional<int64_t> number;
    if (code == SQLITE_OK) {
        code = sqlite3_step(statement);
        if (code == SQLITE_ROW) {
            number = sqlite3_column_int64(statement, 0);
            code = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    // Finding no row counts as success: the number stays empty while ok() is true, which tells an
    // empty result from a failure.
    note(code == SQLITE_DONE ? SQLITE_OK : code);
    return number;
}

bool run_sql(const std::string &file, const std::string &sql, std::string *message)
{
    Connection db(file, Access::create);
    const bool ran = db.ok() && db.execute("PRAGMA foreign_keys = ON;" + sql);
    if (message != nullptr) {
        *message = db.message();
    }
    return ran;
}

} // namespace zep_store::sqlite_inspection
