// For tests: a PostgreSQL store looked into, or changed, directly, as another
// program would, past the library; so that tests check what a server store
// holds without including libpq themselves.
#ifndef ZEP_PG_INSPECTION_H
#define ZEP_PG_INSPECTION_H

#include <string>

namespace zep_store::pg_inspection {

// Runs the statements of `sql` through a connection to `locator`; true when
// they succeeded. `message`, when given, receives the server's message.
bool run_sql(const std::string &locator, const std::string &sql, std::string *message = nullptr);

// The rows of the statements of `sql`, one line each, the columns joined by
// '|', NULL shown as "NULL" and reals as SQLite's shell shows them (2.0,
// 1.25), so that a SQLite store and a server store of the same rows read the
// same; the rows up to a failure.
std::string rows(const std::string &locator, const std::string &sql);

} // namespace zep_store::pg_inspection

#endif
