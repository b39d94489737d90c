// What a test reads from a chart's SVG: how often a mark occurs, and the
// marks of a group of one class.
#ifndef ZEPTREND_TESTS_SVG_MARKS_H
#define ZEPTREND_TESTS_SVG_MARKS_H

#include <cstddef>
#include <string>

inline std::size_t occurrences(const std::string &text, const std::string &part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The marks of the chart's `nth` group of class `name`, up to its end.
inline std::string group(const std::string &svg, const std::string &name, std::size_t nth = 0)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i <= nth; ++i) {
        at = svg.find("<g class=\"" + name + "\">", i == 0 ? 0 : at + 1);
        if (at == std::string::npos) {
            return "";
        }
    }
    return svg.substr(at, svg.find("</g>", at) - at);
}

#endif
