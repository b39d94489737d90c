// The columns of a header as a message lists them, when a column asked for
// is not there.
#ifndef ZEPTREND_COLUMN_LIST_H
#define ZEPTREND_COLUMN_LIST_H

#include <cstddef>
#include <string>
#include <vector>

namespace zeptrend {

// The most columns that a message names.
inline constexpr std::size_t listed_columns = 20;

// "a, b, c": the first `listed_columns` names, each quoted as a message
// quotes a field, then "... and N more" for a longer header.
std::string column_list(const std::vector<std::string> &header);

} // namespace zeptrend

#endif
