#include "store_writing.h"

#include "store_file.h"

namespace zep_store
{

namespace
{

// Does the work in the store file `file` in one transaction; messages name
// the store `store_path`.
void write_into(const std::string &file, const std::string &store_path,
                const std::function<void(sqlite3 *)> &work)
{
    Database db = open_store_for_import(file, store_path);
    try {
        Transaction import(db.get(), "BEGIN IMMEDIATE");
        prepare_store_for_import(db.get(), store_path);
        work(db.get());
        import.commit();
    } catch (const StoreFailure &failure) {
        throw named_store_failure(failure, store_path);
    }
}

} // namespace

void write_in_one_transaction(const std::string &store_path,
                              const std::function<void(sqlite3 *)> &work)
{
    while (store_missing(store_path)) {
        NewStoreFile built(store_path);
        write_into(built.file(), store_path, work);
        if (built.publish()) {
            return;
        }
    }
    write_into(store_path, store_path, work);
}

} // namespace zep_store
