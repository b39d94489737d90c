/*
 * Runs the caller's work on a SQLite file in one transaction, after creating the schema in an
 * empty database or bringing an existing one up to date. When a step throws before the commit is
 * done, a guard deletes the file if this call created it.
 */
#include "store_writing.h"

#include "store_file.h"

#include <filesystem>

namespace zep_store
{

namespace
{

// Removes a store that the import created, unless the import succeeded.
class RemoveCreatedStore
{
public:
    RemoveCreatedStore(std::string path, const bool &created)
        : path_(std::move(path)), created_(created)
    {
    }
    RemoveCreatedStore(const RemoveCreatedStore &) = delete;
    RemoveCreatedStore &operator=(const RemoveCreatedStore &) = delete;
    ~RemoveCreatedStore()
    {
        if (created_ && !kept_) {
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
            std::filesystem::remove(path_ + "-journal", ignored);
        }
    }
    void keep() { kept_ = true; }

private:
    std::string path_;
    // A reference, because open_store_for_import sets the flag only after the guard is built.
    const bool &created_;
    bool kept_ = false;
};

} // namespace

void write_in_one_transaction(const std::string &store_path,
                              const std::function<void(sqlite3 *)> &work)
{
    bool created = false;
    // Declared outside the block, so that db is destroyed before the files are removed.
    RemoveCreatedStore removal(store_path, created);
    {
        Database db = open_store_for_import(store_path, created);
        bool empty = check_store_for_import(db.get(), store_path);
        Transaction import(db.get(), "BEGIN IMMEDIATE");
        if (empty) {
            create_schema(db.get());
        } else {
            bring_schema_up_to_date(db.get(), store_path);
        }
        work(db.get());
        import.commit();
    }
    removal.keep();
}

} // namespace zep_store
