// The capability study's page written to a file: HTML, or its sheet as SVG
// or PNG, the format chosen by the file's extension.
#ifndef ZEPTREND_PAGE_FILE_H
#define ZEPTREND_PAGE_FILE_H

#include "commands/commands.h"

#include <optional>
#include <ostream>
#include <string>

namespace zeptrend {

// What the extension of `path` asks --report to write: .html or .htm, .svg
// or .png in any case; nothing for any other.
std::optional<PageFormat> page_format(const std::string &path);

// `page` (the HTML page, or the sheet's SVG for svg and png) in `format` to
// `out`; DataError when PNG rendering fails.
void write_page(std::ostream &out, const std::string &page, PageFormat format);

} // namespace zeptrend

#endif
