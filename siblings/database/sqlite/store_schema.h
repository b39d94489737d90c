// The schema of a process store in SQLite: its tables, its version and the
// steps that bring a store of an older version up to date.
#ifndef ZEP_STORE_SCHEMA_H
#define ZEP_STORE_SCHEMA_H

#include "sqlite_statement.h"

#include <cstdint>
#include <string>

namespace zep_store {

// PRAGMA application_id of every process store ("zepD"), and the schema
// version in PRAGMA user_version that this library reads and writes.
inline constexpr int32_t store_application_id = 0x7a657044;
inline constexpr int32_t store_schema_version = 6;

// A database's identity and number of schema objects.
struct StoreIdentity {
    int64_t application_id;
    int64_t schema_version;
    int64_t schema_objects;
};

// Reads them; a file that SQLite does not recognise is refused here, with a
// message naming `path`.
StoreIdentity read_identity(sqlite3 *db, const std::string &path);

// True for a database with nothing in it, which an import makes a store of.
bool is_empty(const StoreIdentity &identity);

// Refuses what is not a process store of a version from 1 to the current one.
void check_identity(const StoreIdentity &identity, const std::string &path);

// Gives a store of version `version`, opened for reading only and so not
// migrated, the columns of the current version in temporary views, which
// live outside the file.
void add_read_views(sqlite3 *db, int64_t version);

// Inside the import's write transaction: creates the schema in an empty
// database, or checks, as open_store does, that it is a process store of a
// version this library reads and brings it up to date.
void prepare_store_for_import(sqlite3 *db, const std::string &path);

// Migrates a store of an older version to the current one, step by step,
// inside the caller's write transaction; nothing for a current store. A
// failure names `path`, and the caller's rollback leaves the store as it was.
void bring_schema_up_to_date(sqlite3 *db, const std::string &path);

// The same in a write transaction of its own.
void migrate_store(sqlite3 *db, const std::string &path);

} // namespace zep_store

#endif
