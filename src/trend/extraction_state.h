#ifndef TRD_EXTRACTION_STATE_H
#define TRD_EXTRACTION_STATE_H

#include "zepTrend6.h"

#include "host/windows_services.h"
#include "trend/interval_evaluation.h"

#include <cstdint>

/* A working block's two slots: the handle (0: none) and the locked address. */
struct trd_working_block {
    HGLOBAL handle = nullptr;
    void *address = nullptr;
};

/* A column of the key table as GetKeyList answered it. */
struct trd_key_list {
    int32_t count = 0;
    const int32_t *keys = nullptr;
};

/* What the caller passed, read once. */
struct trd_extraction_request {
    int32_t owner;
    int32_t source;
    int32_t selector_1;
    int32_t selector_2;
    int32_t record_option;
    double *results;
    int32_t *counts;
    int32_t *interval_ends;
    OLMTRD_TREND_SUMMARY *summary;
    OLMTRD_TREND_REQUEST *request;
    int32_t first_start;
    int32_t interval_width; /* after a width below 1 became 1 */
    int32_t capacity;       /* elements of each output array */
    int32_t statistic_code;
};

/* The working state of one extraction; it lives only while the call runs. */
struct trd_extraction {
    trd_extraction_request in;

    trd_working_block value_block;
    trd_working_block subgroup_block;
    trd_working_block definition_block;
    int32_t value_count = 0;      /* V */
    int32_t subgroup_count = 0;   /* S */
    int32_t definition_count = 0; /* L */

    DB_KEY_TABLE key_table;
    trd_key_list counted_keys;
    trd_key_list definition_keys;
    intptr_t record_handle = 0;

    DB_DEFINITION_ENTRY current_definition{};
    DB_CHARACTERISTIC_RECORD characteristic{};
    intptr_t saved_cursor = 0;

    int32_t element = 0; /* g: the open interval, or the next free element */
    trd_interval_sums sums;

    const DB_VALUE_ENTRY *values() const
    {
        return static_cast<const DB_VALUE_ENTRY *>(value_block.address);
    }
    const DB_SUBGROUP_ENTRY *subgroups() const
    {
        return static_cast<const DB_SUBGROUP_ENTRY *>(subgroup_block.address);
    }
    const DB_DEFINITION_ENTRY *definitions() const
    {
        return static_cast<const DB_DEFINITION_ENTRY *>(definition_block.address);
    }
};

/* Where the end of an extraction begins: with the evaluation of the open
 * interval, or, when the walk has just evaluated it, with the summary. */
enum class trd_end_start { evaluate_open_interval, write_summary };

/* A cancel, or a request without elements: no subgroups count as read,
 * which makes the result 0. */
inline void trd_report_nothing_read(trd_extraction &x) { x.in.request->subgroups_read = 0; }

/* A cancel query: the busy cursor once more, then the dialog library's
 * answer; true when the user asked to stop, and then nothing counts as read. */
bool trd_user_cancels(trd_extraction &x);

/* Walks the subgroups from the first, as far as the data, the arrays and
 * the user let it; returns where the end begins. */
trd_end_start trd_walk_subgroups(trd_extraction &x);

#endif
