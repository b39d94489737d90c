#include "store_locator.h"

#include "sqlite/sqlite_store.h"

namespace zep_store
{

std::unique_ptr<StoreBackend> open_store(const std::string &locator, bool read_only)
{
    return open_sqlite_store(locator, read_only);
}

void write_in_one_transaction(const std::string &locator,
                              const std::function<void(StoreWriter &)> &work)
{
    write_sqlite_store(locator, work);
}

} // namespace zep_store
