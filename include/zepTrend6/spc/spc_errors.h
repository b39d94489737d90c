// The ways an analysis of the SPC library fails. A front end tells them
// apart by type: data that cannot be used, a request that must change, or a
// stop that the user asked for.
#ifndef ZEPTREND_SPC_ERRORS_H
#define ZEPTREND_SPC_ERRORS_H

#include <stdexcept>
#include <string>

namespace zeptrend::spc {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Stored data that cannot be read or used, or a computation that the
// libraries refuse for the data given.
class DataError : public Error {
public:
    explicit DataError(const std::string &message) : Error(message) {}
};

// A store that cannot be opened, read or written: the database library's
// own message.
class StoreError : public DataError {
public:
    explicit StoreError(const std::string &message) : DataError(message) {}
};

// A request that contradicts itself or what the store holds: intervals
// beyond the keys, a period that is not a whole number of keys, times asked
// of keys that are not times.
class UsageError : public Error {
public:
    explicit UsageError(const std::string &message) : Error(message) {}
};

// The user asked the busy indicator to stop while the trend library ran.
class Cancelled : public Error {
public:
    Cancelled() : Error("cancelled") {}
};

} // namespace zeptrend::spc

#endif
