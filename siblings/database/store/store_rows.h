// The rows that a back end reads from a store and writes into it, in plain
// C++ terms; the exports make the records of process_store.h of them.
#ifndef ZEP_STORE_ROWS_H
#define ZEP_STORE_ROWS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zep_store {

// Whether characteristic rows carry the numbers of subgroups and values stored.
enum class StoredCounts { left_out, counted };

struct CharacteristicRow {
    int32_t id = 0;
    std::string name;
    std::string unit;
    std::optional<double> upper_limit;
    std::optional<double> lower_limit;
    std::optional<double> target;
    std::optional<double> upper_bound;
    std::optional<double> lower_bound;
    int64_t subgroup_count = 0; // with StoredCounts::counted
    int64_t value_count = 0;
};

// A characteristic that an import adds.
struct NewCharacteristic {
    int64_t id = 0;
    std::string_view name;
    std::string_view unit;
    std::optional<double> upper_limit;
    std::optional<double> lower_limit;
    std::optional<double> target;
    std::optional<double> upper_bound;
    std::optional<double> lower_bound;
    std::optional<std::string_view> key_unit; // with key_origin
    std::optional<std::string_view> key_origin;
};

// A characteristic's settings as a measurement import compares them.
struct StoredCharacteristic {
    int32_t id = 0;
    std::string unit;
    std::optional<double> upper_limit;
    std::optional<double> lower_limit;
    std::optional<double> target;
    std::optional<std::string> key_unit;
    std::optional<std::string> key_origin;
    int64_t largest_interval_key = 0; // 0 without subgroups
    bool has_subgroups = false;
};

struct DefinitionRow {
    int32_t key = 0;
    int32_t counting_mode = 0;
    std::string name;
};

struct SubgroupRow {
    int64_t id = 0;
    int64_t characteristic_id = 0;
    int64_t definition_key = 0;
    int64_t interval_key = 0;
    int64_t stored_count = 0;
    std::string_view recorded_at;
    int64_t value_count = 0;
};

struct ValueRow {
    int64_t subgroup_id = 0;
    int64_t position = 0;
    int64_t value_key = 0;
    double value = 0.0;
};

// What a characteristic's interval keys count: "" and "" when they are not
// time-based.
struct StoredKeyTime {
    std::string unit;
    std::string origin;
};

// The first and last of a characteristic's subgroups; `subgroups` 0 when it
// has none.
struct StoredSpan {
    int64_t subgroups = 0;
    int64_t first_interval_key = 0;
    int64_t last_interval_key = 0;
    std::string first_recorded_at;
    std::string last_recorded_at;
};

struct SelectionSize {
    int64_t subgroups = 0;
    int64_t values = 0;
};

// The definitions of the store, and the counted keys and the distinct value
// keys of one characteristic.
struct StoreKeyCounts {
    int64_t definitions = 0;
    int64_t counted_keys = 0;
    int64_t value_keys = 0;
};

// What an import read, as the import log keeps it. Time stamps are
// "YYYY-MM-DDTHH:MM:SS" UTC; first_time and last_time "" when the import
// added no subgroup; subgroup_seconds 0 (origin "") when its subgroups were
// not rows grouped by a period.
struct ImportLogRow {
    int32_t id = 0;
    std::string digest; // SHA-256 of the input's bytes, lowercase hexadecimal
    std::string source_name;
    int64_t rows_read = 0;
    std::string first_time;
    std::string last_time;
    std::string imported_at;
    int64_t subgroup_seconds = 0;
    std::string subgroup_origin;
    std::string characteristics; // their names, joined by ", "
    int64_t subgroups = 0;
    int64_t values = 0;
};

// One characteristic's part of an import: the subgroups it added, with
// their ids first_subgroup_id to last_subgroup_id (both 0 without any).
struct ImportedPart {
    int32_t characteristic_id = 0;
    int64_t subgroups = 0;
    int64_t values = 0;
    int64_t first_subgroup_id = 0;
    int64_t last_subgroup_id = 0;
};

// A characteristic's unit, limits and target from effective_from on (""
// from its first subgroup on), set at set_at ("" when the store does not
// know: the settings it held before it kept a history).
struct LimitSettingRow {
    int32_t id = 0;
    int32_t characteristic_id = 0;
    std::string effective_from;
    std::string unit;
    std::optional<double> upper_limit;
    std::optional<double> lower_limit;
    std::optional<double> target;
    std::string set_at;
};

// The limits of one chart of a characteristic kept from a baseline: the
// chart by name, the trend's statistic, its centre and sigma, the baseline's
// first and last times ("" without times) and its elements, from when they
// hold ("" from the start) and when they were kept.
struct ChartLimitsRow {
    int32_t id = 0;
    int32_t characteristic_id = 0;
    std::string chart;
    int32_t statistic_code = 0;
    double centre = 0.0;
    double sigma = 0.0;
    std::string baseline_from;
    std::string baseline_to;
    int64_t baseline_elements = 0;
    std::string effective_from;
    std::string set_at;
};

// The inspection size that a subgroup of counts of defects was given: the
// units, area or length inspected, > 0.
struct InspectionSizeRow {
    int64_t subgroup_id = 0;
    double inspection_size = 0.0;
};

// The subgroups of a characteristic that an import grouped by a period:
// ids first_subgroup_id to last_subgroup_id, each covering
// [origin + k * seconds, origin + (k + 1) * seconds) for its k.
struct SubgroupPeriod {
    int64_t first_subgroup_id = 0;
    int64_t last_subgroup_id = 0;
    int64_t seconds = 0;
    std::string origin;
};

} // namespace zep_store

#endif
