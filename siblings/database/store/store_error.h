// The failures of a store operation, in the library's own terms: a message
// that the C boundary hands to the caller as it stands, and a kind that says
// what went wrong, whichever back end holds the store.
#ifndef ZEP_STORE_ERROR_H
#define ZEP_STORE_ERROR_H

#include <stdexcept>
#include <string>

namespace zep_store {

enum class StoreErrorKind {
    failure,           // anything not named below, also the library's own refusals
    duplicate_key,     // a row's key, or a name that must be unique, is stored already
    missing_reference, // a row refers to a row that the store lacks
    rejected_row,      // a row breaks another rule of the store's schema
    busy,              // another writer held the store longer than a writer waits
    cannot_write,      // the disk is full or refuses to write
    read_only,         // the store, or a file that it keeps beside it, may not be written here
    not_a_database     // the file is not a database of the back end
};

class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string &message, StoreErrorKind kind = StoreErrorKind::failure)
        : std::runtime_error(message), kind_(kind)
    {
    }
    StoreErrorKind kind() const { return kind_; }
    // True for a row that the store's schema refuses.
    bool rejects_row() const
    {
        return kind_ == StoreErrorKind::duplicate_key ||
               kind_ == StoreErrorKind::missing_reference || kind_ == StoreErrorKind::rejected_row;
    }

private:
    StoreErrorKind kind_;
};

// A name as messages quote it: 'name'.
inline std::string quoted(const std::string &name) { return "'" + name + "'"; }

} // namespace zep_store

#endif
