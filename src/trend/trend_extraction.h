#ifndef TRD_TREND_EXTRACTION_H
#define TRD_TREND_EXTRACTION_H

#include "zepTrend6.h"

#include <cstdint>

/* The trend extraction after its entry trace: selects the stored data,
 * walks the subgroups into the caller's arrays and fills the request and
 * summary, as OLMTRD_PROCESS_LT documents. Returns 1 or 0. */
int32_t trd_extract_trend(int32_t owner, int32_t source, int32_t selector_1, int32_t selector_2,
                          double *results, int32_t *counts, int32_t *interval_ends,
                          OLMTRD_TREND_SUMMARY *summary, OLMTRD_TREND_REQUEST *request,
                          int32_t record_option);

#endif
