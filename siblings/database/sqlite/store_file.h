// The life of a store file: opening it with the checks that refuse whatever
// is not a process store of a version this library reads, for reading (also
// on read-only media) or for an import, and building a new one under a name
// of its own until its import commits.
#ifndef ZEP_STORE_FILE_H
#define ZEP_STORE_FILE_H

#include "sqlite_statement.h"

#include <cstdint>
#include <string>

namespace zep_store {

// How long an import waits for another import's write transaction, long
// enough for a large import; and how long a reader waits, which in
// write-ahead-log mode is only while a crashed writer's log is recovered.
inline constexpr int writer_wait_ms = 10 * 60 * 1000;
inline constexpr int reader_wait_ms = 5000;

// Opens an existing process store; throws a StoreError naming `path` when
// the file is missing, not a regular file, not a SQLite database, not a
// process store, or of a schema version other than 1 to the current one. A
// read-only open creates and changes nothing, and reads an older store as if
// it were of the current version; a read-write open migrates it in place.
Database open_store_file(const std::string &path, bool read_only);

// Opens the existing file `file` for an import into the store `path` (the
// same, or a new store being built under another name): read-write, in
// write-ahead-log mode, so that readers keep reading the last committed state
// while an import runs and after it is killed, and waiting up to
// writer_wait_ms for another import's transaction. Throws a StoreError
// naming `path` when the file is read-only or cannot be opened.
Database open_store_for_import(const std::string &file, const std::string &path);

// True when nothing at all is at `path`.
bool store_missing(const std::string &path);

// A new store, built beside `path` under a temporary name of its own that
// this process created exclusively, so that no other process can see it, and
// published under `path` only when its import committed: a store never
// appears half-made, and a failed import removes only what it created.
class NewStoreFile {
public:
    // Creates the empty temporary file; throws a StoreError naming `path`
    // when the folder does not allow it.
    explicit NewStoreFile(std::string path);
    NewStoreFile(const NewStoreFile &) = delete;
    NewStoreFile &operator=(const NewStoreFile &) = delete;
    // Removes the temporary file and SQLite's files beside it, unless published.
    ~NewStoreFile();

    const std::string &file() const { return file_; }

    // Gives the built store, closed, the name `path`, unless a file appeared
    // there meanwhile (another import's new store): false then.
    bool publish();

private:
    std::string path_;
    std::string file_;
    bool published_ = false;
};

// `failure`, or for SQLite's "database is locked" a message that names the
// store and says that another import holds it, for a full disk or another
// failure to write one that names the store, and for a store that cannot be
// written here one that says which file or folder may not be written.
StoreError named_store_failure(const StoreError &failure, const std::string &path);

} // namespace zep_store

#endif
