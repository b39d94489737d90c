// Store files: the schema, its version, and opening a file with the checks
// that refuse whatever is not a process store of this version.
#ifndef ZEP_STORE_FILE_H
#define ZEP_STORE_FILE_H

#include "sqlite_statement.h"

#include <cstdint>
#include <string>

namespace zep_store
{

// PRAGMA application_id of every process store ("zepD"), and the schema
// version in PRAGMA user_version that this library reads and writes.
inline constexpr int32_t store_application_id = 0x7a657044;
inline constexpr int32_t store_schema_version = 3;

// Opens an existing process store; throws a StoreFailure naming `path` when
// the file is missing, not a regular file, not a SQLite database, not a
// process store, or of a schema version other than 1 to the current one. A
// read-only open creates and changes nothing, and reads an older store as if
// it were of the current version; a read-write open migrates it in place.
Database open_store(const std::string &path, bool read_only);

// Opens `path` for an import, creating the file when it is missing; sets
// `created` when it did.
Database open_store_for_import(const std::string &path, bool &created);

// True for an empty database (a new file); otherwise checks, as open_store
// does, that it is a process store of this version.
bool check_store_for_import(sqlite3 *db, const std::string &path);

// Creates the schema of the current version, inside the import's write
// transaction.
void create_schema(sqlite3 *db);

// Migrates a store of an older version to the current one, step by step,
// inside the caller's write transaction; nothing for a current store. A
// failure names `path`, and the caller's rollback leaves the store as it was.
void bring_schema_up_to_date(sqlite3 *db, const std::string &path);

// The same in a write transaction of its own.
void migrate_store(sqlite3 *db, const std::string &path);

} // namespace zep_store

#endif
