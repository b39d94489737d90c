// A process store opened through the database library's own operations, for
// the commands that work on stored data.
#ifndef ZEPTREND_STORE_ACCESS_H
#define ZEPTREND_STORE_ACCESS_H

#include "process_store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeptrend::spc {

class OpenStore {
public:
    // Opens the store for reading; DataError with the library's message when
    // it refuses the file.
    explicit OpenStore(const std::string &path);
    ~OpenStore();
    OpenStore(const OpenStore &) = delete;
    OpenStore &operator=(const OpenStore &) = delete;

    int32_t source() const { return source_; }
    const std::string &path() const { return path_; }

    // Every characteristic of the store, in ascending id order.
    std::vector<PROCESS_CHARACTERISTIC_RECORD> characteristics() const;

    // The characteristic called `name_or_id` (a name or a decimal id),
    // without its counts; DataError naming those there are when there is
    // none.
    PROCESS_CHARACTERISTIC_RECORD characteristic(const std::string &name_or_id) const;

    // What the characteristic's interval keys count; all zero when they are
    // not time-based.
    PROCESS_KEY_TIME key_time(int32_t characteristic_id) const;

    // Its first and last subgroups; nothing when it has none.
    std::optional<PROCESS_SUBGROUP_SPAN> subgroup_span(int32_t characteristic_id) const;

private:
    std::string path_;
    int32_t source_ = 0;
};

} // namespace zeptrend::spc

#endif
