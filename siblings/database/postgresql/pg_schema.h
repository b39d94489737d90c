// The schema of a process store in PostgreSQL: the tables, columns,
// constraints and meanings of the SQLite store in PostgreSQL's types, its
// version in the table process_store, and the steps that migrate it. The
// tables live in the first schema of the connection's search_path (public
// unless the URI's options say otherwise), so one database may hold several
// stores.
#ifndef ZEP_PG_SCHEMA_H
#define ZEP_PG_SCHEMA_H

#include "pg_connection.h"

#include <cstdint>

namespace zep_store {

// The store's application id ("zepD") and schema version, as in a SQLite
// store; a server store starts at version 3.
inline constexpr int32_t server_store_application_id = 0x7a657044;
inline constexpr int32_t server_store_first_version = 3;
inline constexpr int32_t server_store_version = 6;

// The version of the store that the connection reaches; 0 for a schema that
// holds nothing yet. Refuses, naming the store, what is not a process store
// of a version this library reads.
int32_t read_schema_version(Connection &connection);

// Inside the caller's write transaction: creates the schema in an empty
// schema, or migrates an older store to the current version; the first of
// several writers at once does it, the others wait for it (a store-wide
// advisory lock) and find it done.
void prepare_store_for_writing(Connection &connection);

// The lock of the store as a whole (id 0) or of one characteristic, as a key
// of pg_advisory_xact_lock: the namespace of the store's tables in the upper
// half, so that stores in different schemas never wait for each other.
int64_t advisory_key(Connection &connection, int32_t characteristic_id);

} // namespace zep_store

#endif
