#ifndef TRD_TREND_CONSTANTS_H
#define TRD_TREND_CONSTANTS_H

#include "trend_rules.h"
#include "zepTrend6.h"

#include <cstdint>

/* Names for the numbers that the trend extraction exchanges with the
 * database and dialog libraries. The statistic codes are the public
 * header's OLMTRD_STAT_*. */

/* Entry kinds of FetchSelectedEntries and CollectEntryKeys. */
inline constexpr int32_t trd_kind_subgroups = 1;
inline constexpr int32_t trd_kind_values = 512;

/* Columns of the key table, asked for through GetKeyList. */
inline constexpr int32_t trd_column_counted_keys = 8;
inline constexpr int32_t trd_column_definition_keys = 7;
inline constexpr int32_t trd_column_unused_1 = 1;
inline constexpr int32_t trd_column_unused_2 = 2;

/* Requests of GetKeyList. */
inline constexpr int32_t trd_request_key_count = 2;
inline constexpr int32_t trd_request_key_address = 4;

/* Slots of the key table. */
inline constexpr int32_t trd_key_table_capacity = DB_KEY_TABLE_SLOTS;

/* Constant arguments of the database and dialog operations. */
inline constexpr int32_t trd_select_mode = 3;
inline constexpr int32_t trd_definition_mode = 66;
inline constexpr int32_t trd_cancel_question = 2;
inline constexpr int32_t trd_cancel_answer = 1;

/* A definition entry whose counting_mode is this counts every accepted
 * value once. */
inline constexpr int32_t trd_counting_per_value = 1;

/* The walk asks whether to stop after every subgroup whose index is a
 * multiple of this. */
inline constexpr int32_t trd_cancel_stride = 25;

/* Codes 1 to 7: a standard deviation, or a capability index of it. */
inline bool trd_is_spread_code(int32_t statistic_code)
{
    return olmtrd_is_spread_code(statistic_code) != 0;
}

/* Codes 8, 9 and 12: a percentage of values with counted keys. */
inline constexpr bool trd_is_percent_code(int32_t statistic_code)
{
    return statistic_code == OLMTRD_STAT_PERCENT || statistic_code == OLMTRD_STAT_PERCENT_ALT ||
           statistic_code == OLMTRD_STAT_PERCENT_COMPLEMENT;
}

/* Codes 10 and 11: every accepted value, or every subgroup's mean, is an
 * element of its own; intervals play no part. */
inline bool trd_is_per_value_code(int32_t statistic_code)
{
    return olmtrd_is_per_value_code(statistic_code) != 0;
}

/* Entry sizes in bytes, as the working blocks are sized. */
inline constexpr int32_t trd_value_entry_bytes = sizeof(DB_VALUE_ENTRY);
inline constexpr int32_t trd_subgroup_entry_bytes = sizeof(DB_SUBGROUP_ENTRY);
inline constexpr int32_t trd_definition_entry_bytes = sizeof(DB_DEFINITION_ENTRY);

#endif
