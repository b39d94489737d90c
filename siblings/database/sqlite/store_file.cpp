// The life of a store file: opening it for reading, for writing or as
// immutable on read-only media, and publishing a new one.
#include "store_file.h"

#include "stale_imports.h"
#include "store_schema.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace zep_store {

namespace {

// Refuses a path that names nothing or something other than a file.
void check_regular_file(const std::string &path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        throw StoreError("store " + quoted(path) + " does not exist");
    }
    if (!S_ISREG(status.st_mode)) {
        throw StoreError("store " + quoted(path) + " is not a regular file");
    }
}

// SQLite may take a name that begins with "file:" as a URI, which names some
// other file or none; "./" keeps it the name of the file that was checked.
std::string sqlite_file_name(const std::string &path)
{
    return path.starts_with("file:") ? "./" + path : path;
}

// A URI that opens `path` as immutable: SQLite then reads the file alone,
// takes no locks and needs no -wal or -shm file beside it.
std::string immutable_uri(const std::string &path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || std::strchr("/-._~", c) != nullptr) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 0xf];
        }
    }
    return uri + "?immutable=1";
}

Database open_file(const std::string &path, const std::string &name, int flags, int busy_ms)
{
    sqlite3 *raw = nullptr;
    // A connection serves one thread at a time (the store registry and the
    // import see to it), so SQLite's own locking around every call would
    // only cost time.
    int code = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(raw);
    if (code != SQLITE_OK) {
        throw StoreError("cannot open store " + quoted(path) + ": " +
                             (raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(code)),
                         kind_of_sqlite_code(code));
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), busy_ms);
    execute(db.get(), "PRAGMA foreign_keys = ON");
    return db;
}

// A write-ahead log holds commits only in frames after its 32-byte header.
constexpr off_t wal_header_bytes = 32;

// Opens the store for reading. A store in write-ahead-log mode needs its
// -shm file, which a reader creates when it may; on read-only media, where
// it cannot, a store without a -wal file, or with one too short to hold a
// commit (the empty log that a reader closing last leaves behind), is read
// as immutable. A longer -wal file there may hold commits, which only the
// -shm file makes readable: such a store is refused with the reason.
Database open_for_reading(const std::string &path)
{
    Database db = open_file(path, sqlite_file_name(path), SQLITE_OPEN_READONLY, reader_wait_ms);
    const int code =
        sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    const bool cannot_share = (code & 0xff) == SQLITE_CANTOPEN || (code & 0xff) == SQLITE_READONLY;
    if (!cannot_share) {
        return db;
    }
    struct stat status {};
    if (::stat((path + "-wal").c_str(), &status) == 0 && status.st_size > wal_header_bytes) {
        throw StoreError("cannot read store " + quoted(path) + ": its write-ahead log " +
                         quoted(path + "-wal") + " is read through the index " +
                         quoted(path + "-shm") +
                         ", which cannot be made or brought up to date here; open the "
                         "store once where its folder can be written");
    }
    return open_file(path, immutable_uri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                     reader_wait_ms);
}

} // namespace

Database open_store_file(const std::string &path, bool read_only)
{
    check_regular_file(path);
    Database db =
        read_only ? open_for_reading(path)
                  : open_file(path, sqlite_file_name(path), SQLITE_OPEN_READWRITE, writer_wait_ms);
    const StoreIdentity identity = read_identity(db.get(), path);
    check_identity(identity, path);
    if (identity.schema_version < store_schema_version) {
        if (read_only) {
            add_read_views(db.get(), identity.schema_version);
        } else {
            migrate_store(db.get(), path);
        }
    }
    return db;
}

Database open_store_for_import(const std::string &file, const std::string &path)
{
    check_regular_file(file);
    Database db = open_file(path, sqlite_file_name(file), SQLITE_OPEN_READWRITE, writer_wait_ms);
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        throw StoreError("store " + quoted(path) + " is read-only: cannot import into it",
                         StoreErrorKind::read_only);
    }
    try {
        // Refused before the journal mode changes anything in a foreign file.
        const StoreIdentity identity = read_identity(db.get(), path);
        if (!is_empty(identity)) {
            check_identity(identity, path);
        }
        execute(db.get(), "PRAGMA journal_mode = WAL");
    } catch (const StoreError &failure) {
        throw named_store_failure(failure, path);
    }
    return db;
}

bool store_missing(const std::string &path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) != 0 && errno == ENOENT;
}

NewStoreFile::NewStoreFile(std::string path) : path_(std::move(path))
{
    remove_stale_imports(path_);
    const std::filesystem::path target(path_);
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        // Appended piece by piece: GCC's -O3 sees a false overlap in a sum
        // that starts with a literal (-Wrestrict).
        std::string name = import_file_prefix(path_);
        name += std::to_string(::getpid());
        name += '-';
        name += std::to_string(random());
        file_ = (target.parent_path() / name).string();
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return;
        }
        if (errno != EEXIST || attempt == 100) {
            throw StoreError("cannot create store " + zep_store::quoted(path_) + ": " +
                             std::strerror(errno));
        }
    }
}

NewStoreFile::~NewStoreFile()
{
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        ::unlink((file_ + suffix).c_str());
    }
    if (!published_) {
        ::unlink(file_.c_str());
    }
}

bool NewStoreFile::publish()
{
    // Closing the store's last connection moved its log into the file; a log
    // still there holds commits that the published name would not see.
    struct stat log {};
    if (::stat((file_ + "-wal").c_str(), &log) == 0 && log.st_size > 0) {
        throw StoreError("cannot finish store " + zep_store::quoted(path_) +
                         ": its write-ahead log was not written back");
    }
    // link() fails rather than replace a file that appeared at path_.
    if (::link(file_.c_str(), path_.c_str()) != 0) {
        if (errno == EEXIST) {
            return false;
        }
        throw StoreError("cannot create store " + zep_store::quoted(path_) + ": " +
                         std::strerror(errno));
    }
    ::unlink(file_.c_str());
    published_ = true;
    return true;
}

namespace {

bool writable(const std::string &path)
{
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Why a store file that may be written still cannot be written here: the
// write-ahead log or the index beside it may not be written, or they are
// missing and its folder, where an import makes them, may not be written.
std::string read_only_reason(const std::string &path)
{
    const std::string start = "store " + quoted(path) + " cannot be imported into here: ";
    for (const auto &[suffix, role] : {std::pair{"-wal", "write-ahead log"}, {"-shm", "index"}}) {
        const std::string side_file = path + suffix;
        if (::access(side_file.c_str(), F_OK) == 0 && !writable(side_file)) {
            return start + "its " + role + " " + quoted(side_file) +
                   " beside it may not be written; let this user write it, or import as its "
                   "owner";
        }
    }
    std::string folder = std::filesystem::path(path).parent_path().string();
    folder = folder.empty() ? "." : folder;
    if (!writable(folder)) {
        return start + "its folder " + zep_store::quoted(folder) +
               " may not be written, and an import makes the store's write-ahead log " +
               quoted(path + "-wal") + " and index " + quoted(path + "-shm") +
               " beside it; let this user write the folder, or import where it may";
    }
    return "store " + quoted(path) + " is read-only: cannot import into it";
}

} // namespace

StoreError named_store_failure(const StoreError &failure, const std::string &path)
{
    if (failure.kind() == StoreErrorKind::read_only) {
        return StoreError(read_only_reason(path), failure.kind());
    }
    if (failure.kind() == StoreErrorKind::busy) {
        return StoreError("store " + quoted(path) + " is busy: another import has been " +
                              "writing to it for more than " +
                              std::to_string(writer_wait_ms / 60000) + " minutes",
                          failure.kind());
    }
    if (failure.kind() == StoreErrorKind::cannot_write) {
        return StoreError("cannot write store " + quoted(path) + ": " + failure.what(),
                          failure.kind());
    }
    return failure;
}

} // namespace zep_store
