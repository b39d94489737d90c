/* The five exports: thin shells that make the entry trace and hand over to
 * the plain functions that do the work. */
#include "zepTrend6.h"

#include "frame/trace.h"
#include "stats/autocorrelation.h"
#include "stats/ellipse.h"
#include "stats/regression.h"
#include "trend/trend_extraction.h"

// Both trend exports run through here. The request is read and written: the caller finds in it how
// many intervals were delivered and how much was read. A return of 0 is what run_trend_requests
// takes as no data.
OLMTRD_EXTERN int32_t OLMTRD_CALL OLMTRD_PROCESS_LT(
    int32_t owner, int32_t source, int32_t selector_1, int32_t selector_2, double *results,
    int32_t *counts, int32_t *interval_ends, OLMTRD_TREND_SUMMARY *summary,
    OLMTRD_TREND_REQUEST *request, int32_t record_option)
{
    // Calls through either trend export are traced under this one name, so the trace does not tell
    // them apart.
    trd_trace_entry("OLMTRD_PROC");
    return trd_extract_trend(owner, source, selector_1, selector_2, results, counts, interval_ends,
                             summary, request, record_option);
}

OLMTRD_EXTERN int32_t OLMTRD_CALL OLMTRD_PROC(int32_t owner, int32_t source, int32_t selector_1,
                                              int32_t selector_2, double *results, int32_t *counts,
                                              int32_t *interval_ends, OLMTRD_TREND_SUMMARY *summary,
                                              OLMTRD_TREND_REQUEST *request)
{
    // Passes 0 as the record option and makes no trace of its own, since the callee makes it;
    // another here would log each call twice.
    return OLMTRD_PROCESS_LT(owner, source, selector_1, selector_2, results, counts, interval_ends,
                             summary, request, 0);
}

OLMTRD_EXTERN int32_t OLMTRD_CALL OLMTRD_CONF_ELLIPSE(const double *x_values,
                                                      const double *y_values, int32_t pair_count,
                                                      double correlation, double confidence_level,
                                                      double *outline_x, double *outline_y,
                                                      int32_t outline_point_count)
{
    // The math library is asked first; the trace follows its five calls.
    const EllipseMoments moments =
        trd_ellipse_moments(x_values, y_values, pair_count, confidence_level);
    // The moments are finished before this line and need no correlation; that enters only with the
    // outline, whose result goes back to the caller unchanged.
    trd_trace_entry("OLMTRD_CONF_ELLIPSE");
    return trd_ellipse_outline(moments, pair_count, correlation, outline_x, outline_y,
                               outline_point_count);
}

OLMTRD_EXTERN void OLMTRD_CALL OLMTRD_SLR(const double *x_values, const double *y_values,
                                          double *residuals, const int32_t *include_flags,
                                          int32_t point_count, OLMTRD_SLR_RESULT *result,
                                          int32_t reserved)
{
    trd_trace_entry("OLMTRD_SLR");
    // Accepted to keep the exported signature, and has no effect on the regression.
    static_cast<void>(reserved);
    trd_linear_regression(x_values, y_values, residuals, include_flags, point_count, result);
}

// Returns no status: with two values or fewer, a constant series or a NaN among the values,
// coefficients keeps what the caller put there. Lag k lands at index k - 1, and lags stop at
// value_count - 1, so 5 values with max_lag 10 fill coefficients[0] to [3].
OLMTRD_EXTERN void OLMTRD_CALL OLMTRD_AUTOCOR(const double *values, int32_t value_count,
                                              double *coefficients, int32_t max_lag)
{
    trd_trace_entry("OLMTRD_AUTOCOR");
    trd_autocorrelation(values, value_count, coefficients, max_lag);
}
