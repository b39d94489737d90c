/*
 * Picks the back end for opening and for writing by the form of the locator, and passes the
 * locator on unchanged. In a build without ZEP_WITH_POSTGRESQL both calls refuse a server's
 * locator with the same StoreError.
 */
#include "store_locator.h"

#include "sqlite/sqlite_store.h"
#include "store_error.h"
#include "store_locator_text.h"
#ifdef ZEP_WITH_POSTGRESQL
#include "postgresql/pg_store.h"
#endif

namespace zep_store {

namespace {

// A server's locator in a build without the PostgreSQL back end.
[[maybe_unused]] StoreError no_server_back_end(const std::string &locator)
{
    // The message quotes what shown_locator returns, not the raw locator; a PostgreSQL URI can
    // hold a password.
    return StoreError("store " + quoted(zep_text::shown_locator(locator)) +
                      " is on a PostgreSQL server, and this build of the library has no "
                      "PostgreSQL back end");
}

} // namespace

std::unique_ptr<StoreBackend> open_store(const std::string &locator, bool read_only)
{
    if (zep_text::is_server_locator(locator)) {
#ifdef ZEP_WITH_POSTGRESQL
        return open_postgresql_store(locator, read_only);
#else
        // Without this throw the URI would reach SQLite as a file path.
        throw no_server_back_end(locator);
#endif
    }
    return open_sqlite_store(locator, read_only);
}

void write_in_one_transaction(const std::string &locator,
                              const std::function<void(StoreWriter &)> &work)
{
    if (zep_text::is_server_locator(locator)) {
#ifdef ZEP_WITH_POSTGRESQL
        write_postgresql_store(locator, work);
        return;
#else
        throw no_server_back_end(locator);
#endif
    }
    write_sqlite_store(locator, work);
}

} // namespace zep_store
