// The figures that a script in tests/spc/data printed: one name per line,
// then its numbers, NA where an element has none (read as NaN).
#ifndef ZEPTREND_TESTS_SPC_FIGURE_FILE_H
#define ZEPTREND_TESTS_SPC_FIGURE_FILE_H

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeptrend::spc::testing {

using Figures = std::map<std::string, std::vector<double>>;

inline Figures read_figures(const std::string &path)
{
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    Figures figures;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        std::vector<double> &numbers = figures[name];
        std::string number;
        while (fields >> number) {
            numbers.push_back(number == "NA" ? std::numeric_limits<double>::quiet_NaN()
                                             : std::stod(number));
        }
    }
    return figures;
}

// Agreement to `relative` of the larger magnitude, or both NaN.
inline bool agrees(double actual, double expected, double relative = 1e-12)
{
    if (std::isnan(expected) || std::isnan(actual)) {
        return std::isnan(expected) && std::isnan(actual);
    }
    return std::fabs(actual - expected) <=
           relative * std::max(std::fabs(actual), std::fabs(expected));
}

} // namespace zeptrend::spc::testing

#endif
