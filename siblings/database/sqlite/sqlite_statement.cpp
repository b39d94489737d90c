/*
 * Puts SQLite's C calls behind classes that throw. Failing result codes pass through check_ok or
 * Statement::step to throw_sqlite_failure, which takes the message and extended code from the
 * connection and has kind_of_sqlite_code sort them into a StoreErrorKind. A Statement is prepared,
 * bound, stepped and read by column, and must be reset before it is bound again. The destructors
 * and reset ignore SQLite's result codes.
 */
#include "sqlite_statement.h"

#include <limits>

namespace zep_store {

StoreErrorKind kind_of_sqlite_code(int code)
{
    // The full code is tried first, because the mask below would fold these into plain
    // SQLITE_CONSTRAINT: a unique violation is 2067, and 2067 & 0xff is 19.
    switch (code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        return StoreErrorKind::duplicate_key;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return StoreErrorKind::missing_reference;
    default:
        break;
    }
    // The low byte is the primary code, so extended variants fall in with it:
    // SQLITE_BUSY_SNAPSHOT, 517, gives 5, which is SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
        return StoreErrorKind::rejected_row;
    case SQLITE_BUSY:
        return StoreErrorKind::busy;
    case SQLITE_FULL:
    case SQLITE_IOERR:
        return StoreErrorKind::cannot_write;
    case SQLITE_READONLY:
        return StoreErrorKind::read_only;
    case SQLITE_NOTADB:
        return StoreErrorKind::not_a_database;
    default:
        return StoreErrorKind::failure;
    }
}

void throw_sqlite_failure(sqlite3 *db, int code)
{
    const char *message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    // A call may return only the primary code, so the connection is asked for the extended one;
    // without a connection `code` is all there is.
    int extended = db != nullptr ? sqlite3_extended_errcode(db) : code;
    throw StoreError(message, kind_of_sqlite_code(extended));
}

namespace {

void check_ok(sqlite3 *db, int code)
{
    if (code != SQLITE_OK) {
        throw_sqlite_failure(db, code);
    }
}

} // namespace

void execute(sqlite3 *db, const char *sql)
{
    check_ok(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

Statement::Statement(sqlite3 *db, const char *sql) : db_(db)
{
    check_ok(db, sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr));
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement &Statement::bind(int index, int64_t number)
{
    check_ok(db_, sqlite3_bind_int64(statement_, index, number));
    return *this;
}

Statement &Statement::bind(int index, double number)
{
    check_ok(db_, sqlite3_bind_double(statement_, index, number));
    return *this;
}

Statement &Statement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's view may end before the step.
    check_ok(db_, sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                      SQLITE_UTF8));
    return *this;
}

Statement &Statement::bind(int index, std::optional<double> number)
{
    if (number) {
        return bind(index, *number);
    }
    check_ok(db_, sqlite3_bind_null(statement_, index));
    return *this;
}

bool Statement::step()
{
    int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    throw_sqlite_failure(db_, code);
}

void Statement::run()
{
    // Reset also when the step fails, so that the statement stays usable.
    struct ResetOnExit {
        Statement &statement;
        ~ResetOnExit() { statement.reset(); }
    } reset_on_exit{*this};
    step();
}

void Statement::reset()
{
    // sqlite3_reset keeps the bindings, so they are cleared separately; a parameter left unbound
    // next time is then NULL, not the previous value.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

int32_t Statement::int32(int column, const char *what) const
{
    // Read at 64 bits, since SQLite's 32-bit read would keep only the low half: 4294967297 would
    // come out as 1.
    const int64_t number = integer(column);
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
        const char *file = sqlite3_db_filename(db_, "main");
        throw StoreError("store '" + std::string(file != nullptr ? file : "") +
                         "' is damaged: it holds " + what + " " + std::to_string(number) +
                         ", which does not fit 32 bits");
    }
    return static_cast<int32_t>(number);
}

double Statement::real(int column) const { return sqlite3_column_double(statement_, column); }

std::optional<double> Statement::optional_real(int column) const
{
    if (is_null(column)) {
        return std::nullopt;
    }
    return real(column);
}

std::string Statement::text(int column) const { return std::string(text_view(column)); }

std::string_view Statement::text_view(int column) const
{
    const unsigned char *bytes = sqlite3_column_text(statement_, column);
    // The size is asked after the text, because sqlite3_column_text may convert the value and so
    // change its length.
    int size = sqlite3_column_bytes(statement_, column);
    if (bytes == nullptr) {
        return {};
    }
    return {reinterpret_cast<const char *>(bytes), static_cast<size_t>(size)};
}

bool Statement::is_null(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::optional<std::string> Statement::optional_text(int column) const
{
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return text(column);
}

Transaction::Transaction(sqlite3 *db, const char *begin) : db_(db) { execute(db, begin); }

Transaction::~Transaction()
{
    if (open_) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit()
{
    // If COMMIT throws, open_ stays true and the destructor rolls back.
    execute(db_, "COMMIT");
    open_ = false;
}

} // namespace zep_store
