// The names by which the command line selects a trend statistic, and the
// library's statistic code behind each.
#ifndef ZEPTREND_STATISTIC_NAMES_H
#define ZEPTREND_STATISTIC_NAMES_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zeptrend::spc {

struct StatisticName {
    const char *name;    // on the command line
    int32_t code;        // OLMTRD_TREND_REQUEST.statistic_code
    const char *meaning; // in help texts and as the heading of the results
};

extern const std::array<StatisticName, 13> statistic_names;

// The entry of `code`; every code 0 to 12 has one.
const StatisticName &statistic_of_code(int32_t code);

// The code of the statistic that `text` names: a name in any case, or its
// decimal code; nothing for anything else.
std::optional<int32_t> statistic_code_named(const std::string &text);

// Codes 10 and 11 make each accepted value or each subgroup's mean an element
// of the series; intervals play no part.
bool is_per_value_statistic(int32_t code);

// Codes 1 to 7 need three values in an interval to form a result.
bool needs_three_values(int32_t code);

// Means, standard deviations and values are in the characteristic's units.
bool is_in_characteristic_units(int32_t code);

// Codes 2 to 7: a capability index.
bool is_capability_statistic(int32_t code);

// "mean (0), sd (1), ..." for help texts.
std::string statistic_name_list();

} // namespace zeptrend::spc

#endif
