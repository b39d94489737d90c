// A file written under a hidden name beside its path and put in its place
// only when it is whole, so that a write that fails part-way leaves the file
// that was there as it was. It is created when constructed, so that a
// folder that cannot be written fails before anything else is done.
#ifndef ZEPTREND_REPLACED_FILE_H
#define ZEPTREND_REPLACED_FILE_H

#include <fstream>
#include <string>

namespace zeptrend {

class ReplacedFile {
public:
    // DataError "cannot write PATH: reason" when the file cannot be created.
    explicit ReplacedFile(const std::string &path);
    // Removes the hidden file unless it was put in place.
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile &) = delete;
    ReplacedFile &operator=(const ReplacedFile &) = delete;

    std::ostream &stream() { return file_; }

    // Closes the file and puts it in place; DataError when a write failed.
    void put_in_place();

private:
    std::string path_;    // the file to be replaced, links followed
    std::string written_; // the hidden file, or path_ itself when that is no regular file
    std::ofstream file_;
};

} // namespace zeptrend

#endif
