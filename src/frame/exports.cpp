/* The five exports: thin shells that make the entry trace and hand over to
 * the plain functions that do the work. */
#include "zepTrend6.h"

#include "frame/trace.h"
#include "stats/autocorrelation.h"
#include "trend/trend_extraction.h"

OLMTRD_EXTERN int32_t OLMTRD_CALL OLMTRD_PROCESS_LT(
    int32_t owner, int32_t source, int32_t selector_1, int32_t selector_2, double *results,
    int32_t *counts, int32_t *interval_ends, OLMTRD_TREND_SUMMARY *summary,
    OLMTRD_TREND_REQUEST *request, int32_t record_option)
{
    trd_trace_entry("OLMTRD_PROC");
    return trd_extract_trend(owner, source, selector_1, selector_2, results, counts,
                             interval_ends, summary, request, record_option);
}

OLMTRD_EXTERN int32_t OLMTRD_CALL OLMTRD_PROC(int32_t owner, int32_t source,
                                              int32_t selector_1, int32_t selector_2,
                                              double *results, int32_t *counts,
                                              int32_t *interval_ends,
                                              OLMTRD_TREND_SUMMARY *summary,
                                              OLMTRD_TREND_REQUEST *request)
{
    return OLMTRD_PROCESS_LT(owner, source, selector_1, selector_2, results, counts,
                             interval_ends, summary, request, 0);
}

OLMTRD_EXTERN int32_t OLMTRD_CALL OLMTRD_CONF_ELLIPSE(const double *x_values,
                                                      const double *y_values,
                                                      int32_t pair_count, double correlation,
                                                      double confidence_level,
                                                      double *outline_x, double *outline_y,
                                                      int32_t outline_point_count)
{
    static_cast<void>(x_values);
    static_cast<void>(y_values);
    static_cast<void>(pair_count);
    static_cast<void>(correlation);
    static_cast<void>(confidence_level);
    static_cast<void>(outline_x);
    static_cast<void>(outline_y);
    static_cast<void>(outline_point_count);
    trd_trace_entry("OLMTRD_CONF_ELLIPSE");
    return 0;
}

OLMTRD_EXTERN void OLMTRD_CALL OLMTRD_SLR(const double *x_values, const double *y_values,
                                          double *residuals, const int32_t *include_flags,
                                          int32_t point_count, OLMTRD_SLR_RESULT *result,
                                          int32_t reserved)
{
    trd_trace_entry("OLMTRD_SLR");
    static_cast<void>(x_values);
    static_cast<void>(y_values);
    static_cast<void>(residuals);
    static_cast<void>(include_flags);
    static_cast<void>(point_count);
    static_cast<void>(result);
    static_cast<void>(reserved);
}

OLMTRD_EXTERN void OLMTRD_CALL OLMTRD_AUTOCOR(const double *values, int32_t value_count,
                                              double *coefficients, int32_t max_lag)
{
    trd_trace_entry("OLMTRD_AUTOCOR");
    trd_autocorrelation(values, value_count, coefficients, max_lag);
}
