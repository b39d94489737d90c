#include "replaced_file.h"

#include "tool_errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace zeptrend {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void refuse(const std::string &path, int error)
{
    throw DataError("cannot write " + path + ": " + std::strerror(error));
}

// The path that a write reaches: a link's target, so that the link stays.
std::string written_path(const std::string &path)
{
    std::error_code error;
    if (fs::is_symlink(path, error)) {
        const fs::path target = fs::weakly_canonical(path, error);
        if (!error) {
            return target.string();
        }
    }
    return path;
}

// Creates a new hidden file beside `path`, with the permissions that a new
// file gets (0666 less the umask), and returns its name.
std::string create_beside(const std::string &path)
{
    const fs::path place(path);
    std::string hidden(".");
    hidden.append(place.filename().string()).append(".writing-");
    hidden.append(std::to_string(getpid())).append("-");
    const fs::path stem = place.parent_path() / hidden;
    for (int attempt = 0;; ++attempt) {
        const std::string name = stem.string() + std::to_string(attempt);
        const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            close(descriptor);
            return name;
        }
        if (errno != EEXIST || attempt == 100) {
            refuse(path, errno);
        }
    }
}

} // namespace

ReplacedFile::ReplacedFile(const std::string &path) : path_(written_path(path))
{
    std::error_code error;
    const fs::file_status status = fs::status(path_, error);
    if (fs::is_directory(status)) {
        refuse(path, EISDIR);
    }
    // A device or a pipe (/dev/null, /dev/stdout) is written as it is.
    const bool in_place = fs::exists(status) && !fs::is_regular_file(status);
    written_ = in_place ? path_ : create_beside(path_);
    file_.open(written_, std::ios::binary | std::ios::trunc);
    if (!file_) {
        const int reason = errno;
        if (!in_place) {
            std::remove(written_.c_str());
        }
        refuse(path, reason);
    }
}

ReplacedFile::~ReplacedFile()
{
    if (!written_.empty() && written_ != path_) {
        std::remove(written_.c_str());
    }
}

void ReplacedFile::put_in_place()
{
    file_.close();
    if (!file_) {
        throw DataError("cannot write " + path_);
    }
    if (written_ != path_ && std::rename(written_.c_str(), path_.c_str()) != 0) {
        refuse(path_, errno);
    }
    written_.clear();
}

} // namespace zeptrend
