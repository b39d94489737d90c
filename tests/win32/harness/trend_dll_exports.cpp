// The five exports of the public header, each handing its arguments to the
// same export of the loaded DLL: test files written against the public
// header run through zepTrend6.dll when they are linked with this.
#include "trend_dll.h"

// The caller's pointers go on as they are, so the DLL writes straight into the test's own arrays
// and structures, and elements it leaves alone keep their earlier contents.
OLMTRD_EXTERN int32_t OLMTRD_CALL OLMTRD_PROCESS_LT(
    int32_t owner, int32_t source, int32_t selector_1, int32_t selector_2, double *results,
    int32_t *counts, int32_t *interval_ends, OLMTRD_TREND_SUMMARY *summary,
    OLMTRD_TREND_REQUEST *request, int32_t record_option)
{
    // trend_dll() loads the DLL unless an earlier call has, and ends the program if an export is
    // not found, so the pointer needs no null check.
    return trend_dll().process_lt(owner, source, selector_1, selector_2, results, counts,
                                  interval_ends, summary, request, record_option);
}

// Goes to the DLL's own OLMTRD_PROC, not through OLMTRD_PROCESS_LT with an invented record_option,
// so tests reach both entry points.
OLMTRD_EXTERN int32_t OLMTRD_CALL OLMTRD_PROC(int32_t owner, int32_t source, int32_t selector_1,
                                              int32_t selector_2, double *results, int32_t *counts,
                                              int32_t *interval_ends, OLMTRD_TREND_SUMMARY *summary,
                                              OLMTRD_TREND_REQUEST *request)
{
    return trend_dll().proc(owner, source, selector_1, selector_2, results, counts, interval_ends,
                            summary, request);
}

// Six 4-byte arguments and two 8-byte doubles make up the 40 bytes that the DLL removes from the
// stack.
OLMTRD_EXTERN int32_t OLMTRD_CALL OLMTRD_CONF_ELLIPSE(const double *x_values,
                                                      const double *y_values, int32_t pair_count,
                                                      double correlation, double confidence_level,
                                                      double *outline_x, double *outline_y,
                                                      int32_t outline_point_count)
{
    return trend_dll().conf_ellipse(x_values, y_values, pair_count, correlation, confidence_level,
                                    outline_x, outline_y, outline_point_count);
}

// With no return value, the figures come back only through residuals and result; reserved is
// handed on, not replaced by 0.
OLMTRD_EXTERN void OLMTRD_CALL OLMTRD_SLR(const double *x_values, const double *y_values,
                                          double *residuals, const int32_t *include_flags,
                                          int32_t point_count, OLMTRD_SLR_RESULT *result,
                                          int32_t reserved)
{
    trend_dll().slr(x_values, y_values, residuals, include_flags, point_count, result, reserved);
}

// The first coefficient belongs to lag 1, not lag 0: the values 1 to 5 with max_lag 3 give 0.4,
// -0.1 and -0.4.
OLMTRD_EXTERN void OLMTRD_CALL OLMTRD_AUTOCOR(const double *values, int32_t value_count,
                                              double *coefficients, int32_t max_lag)
{
    trend_dll().autocor(values, value_count, coefficients, max_lag);
}
