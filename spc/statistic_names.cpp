/*
 * Translates between statistic codes, the names a user types and the labels shown, and sorts codes
 * into classes. One constant table feeds the lookup by code, the lookup by text and the printed
 * list, so a row added there reaches all three. The class tests don't consult the table: they
 * compare code values or ask the trend rules.
 */
#include "statistic_names.h"

#include "trend_rules.h"
#include "zepTrend6.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace zeptrend::spc {

const std::array<StatisticName, 13> statistic_names{{
    {"mean", OLMTRD_STAT_MEAN, "mean"},
    {"sd", OLMTRD_STAT_STD_DEV, "standard deviation"},
    {"cp", OLMTRD_STAT_CAPABILITY_A, "Cp"},
    {"cpk", OLMTRD_STAT_CAPABILITY_B, "Cpk"},
    {"cpmk", OLMTRD_STAT_CAPABILITY_F, "Cpmk"},
    {"cpu", OLMTRD_STAT_CAPABILITY_C, "Cpu"},
    {"cpl", OLMTRD_STAT_CAPABILITY_D, "Cpl"},
    {"cpm", OLMTRD_STAT_CAPABILITY_E, "Cpm"},
    {"percent", OLMTRD_STAT_PERCENT, "percent of counted keys"},
    {"percent-alt", OLMTRD_STAT_PERCENT_ALT, "percent of counted keys"},
    {"individuals", OLMTRD_STAT_INDIVIDUALS, "individual value"},
    {"subgroup-means", OLMTRD_STAT_SUBGROUP_MEANS, "subgroup mean"},
    {"percent-complement", OLMTRD_STAT_PERCENT_COMPLEMENT, "percent not of counted keys"},
}};

// The reference points into the constant table, so it outlives the call; a code without a row
// throws instead of yielding a default.
const StatisticName &statistic_of_code(int32_t code)
{
    for (const auto &statistic : statistic_names) {
        if (statistic.code == code) {
            return statistic;
        }
    }
    throw std::out_of_range("statistic code " + std::to_string(code));
}

std::optional<int32_t> statistic_code_named(const std::string &text)
{
    std::string lower = text;
    // Taking unsigned char matters: std::tolower is undefined for negative values other than EOF,
    // which a plain char can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto &statistic : statistic_names) {
        // Only the typed text is lowered, so table names must be lower case to match: "CPK" finds
        // "cpk". Codes compare as whole decimal text, so a leading zero or a space prevents a
        // match.
        if (lower == statistic.name || text == std::to_string(statistic.code)) {
            return statistic.code;
        }
    }
    return std::nullopt;
}

bool is_per_value_statistic(int32_t code) { return olmtrd_is_per_value_code(code) != 0; }

bool needs_three_values(int32_t code) { return olmtrd_is_spread_code(code) != 0; }

bool is_in_characteristic_units(int32_t code)
{
    return code <= OLMTRD_STAT_STD_DEV || is_per_value_statistic(code);
}

bool is_capability_statistic(int32_t code)
{
    return code >= OLMTRD_STAT_CAPABILITY_A && code <= OLMTRD_STAT_CAPABILITY_E;
}

std::string statistic_name_list()
{
    std::string list;
    for (const auto &statistic : statistic_names) {
        list += (list.empty() ? "" : ", ") + std::string(statistic.name) + " (" +
                std::to_string(statistic.code) + ")";
    }
    return list;
}

} // namespace zeptrend::spc
