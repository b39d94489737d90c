// A thin layer over SQLite: a failure becomes a StoreError of the kind that
// SQLite's result code says, statements are finalised when they go out of
// scope, and every parameter is bound, never spliced into the SQL text.
#ifndef ZEP_SQLITE_STATEMENT_H
#define ZEP_SQLITE_STATEMENT_H

#include "store_error.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zep_store {

// The kind of failure that SQLite's extended result code `code` reports.
StoreErrorKind kind_of_sqlite_code(int code);

struct CloseDatabase {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

// Throws a StoreError with SQLite's message for `db` and `code`.
[[noreturn]] void throw_sqlite_failure(sqlite3 *db, int code);

// Runs SQL without parameters or rows (schema, transactions, pragmas).
void execute(sqlite3 *db, const char *sql);

class Statement {
public:
    Statement(sqlite3 *db, const char *sql);
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    // Parameters count from 1, as in SQLite.
    Statement &bind(int index, int64_t number);
    Statement &bind(int index, double number);
    Statement &bind(int index, std::string_view text);
    Statement &bind(int index, std::optional<double> number);

    // Steps once: true when a row is there, false when the statement is done.
    bool step();
    // Steps a statement that yields no row, then resets it for the next use.
    void run();
    // Makes the statement ready to run again; bindings are cleared.
    void reset();

    int64_t integer(int column) const;
    // The column's integer, which the schema keeps within 32 bits; a store
    // whose schema was tampered with may hold another, refused as damaged
    // rather than read as some other number. `what` names it in the message.
    int32_t int32(int column, const char *what) const;
    double real(int column) const;
    std::optional<double> optional_real(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optional_text(int column) const;
    // The column's text, valid until the next step or reset.
    std::string_view text_view(int column) const;
    bool is_null(int column) const;

private:
    sqlite3 *db_;
    sqlite3_stmt *statement_ = nullptr;
};

// A transaction that rolls back unless it was committed.
class Transaction {
public:
    // `begin` is "BEGIN" for reading, "BEGIN IMMEDIATE" for writing.
    Transaction(sqlite3 *db, const char *begin);
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    ~Transaction();

    void commit();

private:
    sqlite3 *db_;
    bool open_ = true;
};

} // namespace zep_store

#endif
