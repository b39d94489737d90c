/*
 * Joins the header's names with commas up to the limit, then gives the number left over: 23
 * columns end in "... and 3 more".
 */
#include "column_list.h"

#include "safe_text.h"

namespace zeptrend {

std::string column_list(const std::vector<std::string> &header)
{
    std::string list;
    for (std::size_t i = 0; i < header.size() && i < listed_columns; ++i) {
        list += (i == 0 ? "" : ", ") + zep_text::excerpt(header[i]);
    }
    if (header.size() > listed_columns) {
        list += " ... and " + std::to_string(header.size() - listed_columns) + " more";
    }
    return list;
}

} // namespace zeptrend
