// For tests and fuzz targets: a SQLite database file looked into, or changed,
// directly, as another program would, past the library; so that they check
// what a SQLite store holds without including SQLite themselves.
#ifndef ZEP_SQLITE_INSPECTION_H
#define ZEP_SQLITE_INSPECTION_H

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;

namespace zep_store::sqlite_inspection {

enum class Access { read_only, read_write, create };

class Connection {
public:
    Connection(const std::string &file, Access access);
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    // Closing rolls back what the connection left open.
    ~Connection();

    // Whether the latest call (the open, at first) succeeded, and SQLite's
    // message of it.
    bool ok() const { return ok_; }
    const std::string &message() const { return message_; }

    // Runs the statements of `sql`, its rows dropped; true when all succeeded.
    bool execute(const std::string &sql);
    // The rows of the statements of `sql`, one line each, the columns joined
    // by '|' and NULL shown as `null_text`; the rows up to a failure.
    std::string rows(const std::string &sql, const char *null_text = "NULL");
    // The first column of the first row of `sql`; nothing when it fails or
    // gives no row.
    std::optional<int64_t> integer(const std::string &sql);

private:
    void note(int code);

    sqlite3 *db_ = nullptr;
    bool ok_ = false;
    std::string message_;
};

// Runs the statements of `sql` on the database file `file`, created when it
// is missing, with foreign keys enforced; true when they succeeded.
// `message`, when given, receives SQLite's message.
bool run_sql(const std::string &file, const std::string &sql, std::string *message = nullptr);

} // namespace zep_store::sqlite_inspection

#endif
