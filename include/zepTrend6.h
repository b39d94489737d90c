/*
 * zepTrend6.h -- public interface of the trend-statistics library.
 *
 * The library computes trend series from stored process data, simple linear
 * regression with an analysis of variance, sample autocorrelation and the
 * confidence ellipse of paired values. It is shipped as zepTrend6.dll
 * (32-bit Windows, stdcall, exports by name and ordinal) and as
 * libzepTrend6.so; the five functions below are its whole outward face.
 *
 * General contract:
 *   - Every array and record passed in belongs to the caller, who sizes it as
 *     each function says. Pointers are never tested, not even for null.
 *   - Counts are signed 32-bit numbers and are compared as signed.
 *   - Failures are silent: a function that rejects its arguments returns at
 *     once, with what it has written said below.
 *   - Every call makes one entry trace through the host's utility library.
 *   - No function changes the calling thread's floating-point settings.
 *   - The trend extraction keeps a process-wide running range: two trend
 *     extractions must not run at the same time. The other three functions
 *     keep nothing and may run on any threads at once.
 */
#ifndef ZEPTREND6_H
#define ZEPTREND6_H

#include <stddef.h>
#include <stdint.h>

/* ---- Linkage and calling convention ---------------------------------- */

#if defined(_WIN32) && !defined(_WIN64)
#define OLMTRD_CALL __stdcall
#else
#define OLMTRD_CALL
#endif

/* Symbols are hidden by default in the shared library; this turns the five
 * exports on. The Windows export table comes from the module-definition
 * file alone. */
#if defined(__GNUC__) && !defined(_WIN32)
#define OLMTRD_EXPORT __attribute__((visibility("default")))
#else
#define OLMTRD_EXPORT
#endif

#ifdef __cplusplus
#define OLMTRD_EXTERN extern "C" OLMTRD_EXPORT
#define OLMTRD_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define OLMTRD_EXTERN extern OLMTRD_EXPORT
#define OLMTRD_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#define OLMTRD_CHECK_SIZE(type, bytes) OLMTRD_STATIC_ASSERT(sizeof(type) == (bytes), #type " size")
#define OLMTRD_CHECK_OFFSET(type, field, at)                                                       \
    OLMTRD_STATIC_ASSERT(offsetof(type, field) == (at), #type "." #field " offset")

/* Every record below is laid out with 4-byte packing: no field is aligned
 * beyond 4 bytes, so doubles may stand at offsets that are not multiples of
 * 8. Integers are signed 32-bit, doubles IEEE 754, both little-endian. */
#pragma pack(push, 4)

/* ---- Simple linear regression result (180 bytes) --------------------- */

/* Every field is 0 unless its condition holds. Over the n included points:
 *   mx, my the means; Sxx = Sum (x - mx)^2, Sxy = Sum (x - mx)(y - my);
 *   e_i = y_i - yhat_i, the residual of the fitted value yhat_i = a + b x_i;
 *   SSE = Sum e^2, SSR = Sum (yhat - my)^2, SST = Sum (y - my)^2,
 *   MSE = SSE / (n - 2); L = Sum e_i e_(i-1) over the pairs of adjacent
 *   positions that are both included.
 * "line" means that a line was fitted: Sxx > 0, which takes at least two
 * distinct x values, all finite. Without a line only the covariance can be
 * set. A NaN fails every "> 0" and "!= 0" condition. */
typedef struct OLMTRD_SLR_RESULT {
    double intercept;         /*   0  a = my - b mx; line                   */
    double intercept_std_err; /*   8  sqrt(Sum x^2 / (n Sxx) MSE); line,    */
                              /*      n >= 3                                */
    double intercept_t;       /*  16  intercept / intercept_std_err; line,  */
                              /*      n >= 3, intercept_std_err != 0        */
    double slope;             /*  24  b = Sxy / Sxx; line                   */
    double slope_std_err;     /*  32  sqrt(MSE / Sxx); line, n >= 3         */
    double slope_t;           /*  40  slope / slope_std_err; line, n >= 3,  */
                              /*      slope_std_err != 0                    */
    double std_err_estimate;  /*  48  sqrt(MSE); line, n >= 3               */
    double ss_regression;     /*  56  SSR; line, n >= 3                     */
    double ss_residual;       /*  64  SSE; line, n >= 3                     */
    double ss_total;          /*  72  SST; line, n >= 3                     */
    int32_t df_regression;    /*  80  1; line, n >= 3                       */
    int32_t df_residual;      /*  84  n - 2; line, n >= 3                   */
    int32_t df_total;         /*  88  n - 1; line, n >= 3                   */
    double ms_regression;     /*  92  SSR / 1; line, n >= 3                 */
    double ms_residual;       /* 100  MSE; line, n >= 3                     */
    double ms_total;          /* 108  SST / (n - 1); line, n >= 3           */
    double f_ratio;           /* 116  SSR / MSE; line, n >= 3, MSE != 0     */
    double f_probability;     /* 124  the math library's answer for         */
                              /*      (1.0, n - 2, f_ratio); line, n >= 3   */
    double r_squared_pct;     /* 132  100 SSR / SST, at most 100; line,     */
                              /*      SST > 0                               */
    double correlation_pct;   /* 140  100 sqrt(SSR / SST), within -100 to   */
                              /*      100, negative when b < 0; line,       */
                              /*      SST > 0                               */
    double covariance;        /* 148  Sxy / (n - 1); n >= 2                 */
    double durbin_watson;     /* 156  2 (1 - L / SSE); line, n >= 3,        */
                              /*      SSE > 0                               */
    double min_residual;      /* 164  smallest residual; line               */
    double max_residual;      /* 172  largest residual; line                */
} OLMTRD_SLR_RESULT;

/* ---- Trend request and summary --------------------------------------- */

typedef struct OLMTRD_TREND_REQUEST {
    int32_t first_start;    /*  0 in: interval key at which interval 0 begins */
    int32_t interval_width; /*  4 in: width in key units; < 1 is rewritten 1 */
    int32_t subgroups_read; /*  8 out: subgroup entries fetched; 0 = cancel  */
    int32_t values_read;    /* 12 out: value entries fetched                 */
    int32_t interval_count; /* 16 in: array elements; out: elements reached  */
    int32_t statistic_code; /* 20 in: what to compute, OLMTRD_STAT_*         */
} OLMTRD_TREND_REQUEST;

typedef struct OLMTRD_TREND_SUMMARY {
    int32_t value_total; /*  0 values that went into the series              */
    double minimum;      /*  4 smallest result of the running range          */
    double maximum;      /* 12 largest result of the running range           */
} OLMTRD_TREND_SUMMARY;

/* Statistic codes of OLMTRD_TREND_REQUEST.statistic_code. Any other value
 * gives one 0.0 result per interval. */
enum {
    OLMTRD_STAT_MEAN = 0,               /* interval mean                     */
    OLMTRD_STAT_STD_DEV = 1,            /* interval standard deviation       */
    OLMTRD_STAT_CAPABILITY_A = 2,       /* capability index A (ordinal 130)  */
    OLMTRD_STAT_CAPABILITY_B = 3,       /* capability index B (ordinal 140)  */
    OLMTRD_STAT_CAPABILITY_F = 4,       /* capability index F (ordinal 190)  */
    OLMTRD_STAT_CAPABILITY_C = 5,       /* capability index C (ordinal 150)  */
    OLMTRD_STAT_CAPABILITY_D = 6,       /* capability index D (ordinal 160)  */
    OLMTRD_STAT_CAPABILITY_E = 7,       /* capability index E (ordinal 170)  */
    OLMTRD_STAT_PERCENT = 8,            /* percentage of counted keys        */
    OLMTRD_STAT_PERCENT_ALT = 9,        /* the same percentage               */
    OLMTRD_STAT_INDIVIDUALS = 10,       /* every accepted value an element   */
    OLMTRD_STAT_SUBGROUP_MEANS = 11,    /* every subgroup's mean an element  */
    OLMTRD_STAT_PERCENT_COMPLEMENT = 12 /* 100 minus the percentage          */
};

/* ---- Records exchanged with the database library --------------------- */

/* Fields named reserved_* are not read by the trend library; the database
 * library may keep its own data there. */

/* Entry kind 1. */
typedef struct DB_SUBGROUP_ENTRY {
    int32_t reserved_0[3];  /*  0 */
    int32_t definition_key; /* 12 ties the subgroup to a definition entry    */
    int32_t reserved_16[6]; /* 16 */
    int32_t interval_key;   /* 40 sorts the subgroup into an interval        */
    int32_t stored_count;   /* 44 number of values stored with the subgroup  */
    int32_t reserved_48[2]; /* 48 */
    int32_t first_value;    /* 56 index of its first value entry             */
    int32_t last_value;     /* 60 index of its last value entry, inclusive   */
} DB_SUBGROUP_ENTRY;

/* Entry kind 512. */
typedef struct DB_VALUE_ENTRY {
    int32_t reserved_0[3]; /*  0 */
    int32_t value_key;     /* 12 compared with the counted-key list         */
    int32_t reserved_16;   /* 16 */
    double value;          /* 20 the stored value                           */
    int32_t reserved_28;   /* 28 */
} DB_VALUE_ENTRY;

typedef struct DB_DEFINITION_ENTRY {
    int32_t definition_key;  /*  0 key that subgroups refer to               */
    int32_t reserved_4[3];   /*  4 */
    int32_t counting_mode;   /* 16 1: each accepted value counts once        */
    int32_t reserved_20[83]; /* 20 */
} DB_DEFINITION_ENTRY;

typedef struct DB_CHARACTERISTIC_RECORD {
    int32_t reserved_0[76];          /*   0 */
    double capability_parameters[3]; /* 304 passed to the capability library */
    int32_t reserved_328[4];         /* 328 */
    double upper_bound;              /* 344 values above it are left out     */
    double lower_bound;              /* 352 values below it are left out     */
    int32_t reserved_360[26];        /* 360 */
    int32_t characteristic_flags;    /* 464 bit 0: upper, bit 6: lower bound */
    int32_t reserved_468[5];         /* 468 */
} DB_CHARACTERISTIC_RECORD;

#define DB_KEY_TABLE_SLOTS 10000

/* Storage for the database library's keys; its layout is the database
 * library's own. */
typedef struct DB_KEY_TABLE {
    int32_t slots[DB_KEY_TABLE_SLOTS];
} DB_KEY_TABLE;

#pragma pack(pop)

OLMTRD_CHECK_SIZE(OLMTRD_SLR_RESULT, 180);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, intercept, 0);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, intercept_std_err, 8);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, intercept_t, 16);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, slope, 24);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, slope_std_err, 32);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, slope_t, 40);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, std_err_estimate, 48);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, ss_regression, 56);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, ss_residual, 64);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, ss_total, 72);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, df_regression, 80);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, df_residual, 84);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, df_total, 88);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, ms_regression, 92);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, ms_residual, 100);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, ms_total, 108);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, f_ratio, 116);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, f_probability, 124);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, r_squared_pct, 132);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, correlation_pct, 140);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, covariance, 148);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, durbin_watson, 156);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, min_residual, 164);
OLMTRD_CHECK_OFFSET(OLMTRD_SLR_RESULT, max_residual, 172);

OLMTRD_CHECK_SIZE(OLMTRD_TREND_REQUEST, 24);
OLMTRD_CHECK_OFFSET(OLMTRD_TREND_REQUEST, first_start, 0);
OLMTRD_CHECK_OFFSET(OLMTRD_TREND_REQUEST, interval_width, 4);
OLMTRD_CHECK_OFFSET(OLMTRD_TREND_REQUEST, subgroups_read, 8);
OLMTRD_CHECK_OFFSET(OLMTRD_TREND_REQUEST, values_read, 12);
OLMTRD_CHECK_OFFSET(OLMTRD_TREND_REQUEST, interval_count, 16);
OLMTRD_CHECK_OFFSET(OLMTRD_TREND_REQUEST, statistic_code, 20);

OLMTRD_CHECK_SIZE(OLMTRD_TREND_SUMMARY, 20);
OLMTRD_CHECK_OFFSET(OLMTRD_TREND_SUMMARY, value_total, 0);
OLMTRD_CHECK_OFFSET(OLMTRD_TREND_SUMMARY, minimum, 4);
OLMTRD_CHECK_OFFSET(OLMTRD_TREND_SUMMARY, maximum, 12);

OLMTRD_CHECK_SIZE(DB_SUBGROUP_ENTRY, 64);
OLMTRD_CHECK_OFFSET(DB_SUBGROUP_ENTRY, definition_key, 12);
OLMTRD_CHECK_OFFSET(DB_SUBGROUP_ENTRY, interval_key, 40);
OLMTRD_CHECK_OFFSET(DB_SUBGROUP_ENTRY, stored_count, 44);
OLMTRD_CHECK_OFFSET(DB_SUBGROUP_ENTRY, first_value, 56);
OLMTRD_CHECK_OFFSET(DB_SUBGROUP_ENTRY, last_value, 60);

OLMTRD_CHECK_SIZE(DB_VALUE_ENTRY, 32);
OLMTRD_CHECK_OFFSET(DB_VALUE_ENTRY, value_key, 12);
OLMTRD_CHECK_OFFSET(DB_VALUE_ENTRY, value, 20);

OLMTRD_CHECK_SIZE(DB_DEFINITION_ENTRY, 352);
OLMTRD_CHECK_OFFSET(DB_DEFINITION_ENTRY, definition_key, 0);
OLMTRD_CHECK_OFFSET(DB_DEFINITION_ENTRY, counting_mode, 16);

OLMTRD_CHECK_SIZE(DB_CHARACTERISTIC_RECORD, 488);
OLMTRD_CHECK_OFFSET(DB_CHARACTERISTIC_RECORD, capability_parameters, 304);
OLMTRD_CHECK_OFFSET(DB_CHARACTERISTIC_RECORD, upper_bound, 344);
OLMTRD_CHECK_OFFSET(DB_CHARACTERISTIC_RECORD, lower_bound, 352);
OLMTRD_CHECK_OFFSET(DB_CHARACTERISTIC_RECORD, characteristic_flags, 464);

OLMTRD_CHECK_SIZE(DB_KEY_TABLE, 40000);

/* ---- Trend extraction ------------------------------------------------- */

/*
 * OLMTRD_PROCESS_LT (ordinal 101) builds a trend series from stored process
 * data that it reads through the host's database library: the selected
 * subgroups are sorted into consecutive intervals of interval_width keys
 * from first_start on, and each interval's accepted values give one result
 * (statistic codes 0 to 9 and 12, and any unknown code, which gives 0.0);
 * with code 10 every accepted value, with code 11 every subgroup's mean is
 * an element by itself. Interval i covers the keys from
 * first_start + i * interval_width up to, not including, interval_ends[i].
 *
 * Reads: request->first_start, interval_width, interval_count (the number of
 *   elements of each output array) and statistic_code. owner, source,
 *   selector_1, selector_2 and record_option are passed on to the database
 *   and dialog libraries uninterpreted.
 * Writes, in every case:
 *   - request->interval_width: a value below 1 becomes 1;
 *   - counts[i] = 0 and interval_ends[i] = first_start + (i + 1) *
 *     interval_width (32-bit arithmetic) for every element, before any
 *     stored data is read;
 *   - summary->value_total (0 at the start, then the values taken in),
 *     summary->minimum and maximum: the smallest and largest result of this
 *     call, or those of the previous call (0.0 after loading) when it made
 *     none;
 *   - request->subgroups_read: the subgroup entries fetched, 0 when nothing
 *     was read or the user cancelled;
 *   - request->interval_count: the number of leading elements reached (up
 *     to and including the last interval reached; for codes 10 and 11 the
 *     elements stored), 0 whenever the result is 0.
 *   results[i] and counts[i] are written for every element that receives
 *   values; an element whose count stays 0 keeps its result. A result that
 *   cannot be formed (a standard deviation or capability index of fewer than
 *   3 values or of values all equal) is stored as 0.0. Means (codes 0 and
 *   11) and standard deviations (code 1, and those handed to the capability
 *   library) are the exact figures of the values rounded once, to within a
 *   few units of 2^-106, whatever the x87 precision control of the thread.
 *   request->values_read: the value entries fetched, or the selection's own
 *   answer when it is 0 or less; left as it was when the user cancels at the
 *   first question, and when interval_count is below 1.
 * Returns: 1 when subgroups were read and no cancel came; 0 otherwise. A
 *   request with interval_count below 1 reads no stored data, touches no
 *   array element and returns 0.
 * The busy cursor is shown while it works and restored on every road out;
 *   after a cancel, what was written into the arrays so far stays. Two
 *   trend extractions must not run at the same time.
 */
OLMTRD_EXTERN int32_t OLMTRD_CALL OLMTRD_PROCESS_LT(
    int32_t owner, int32_t source, int32_t selector_1, int32_t selector_2, double *results,
    int32_t *counts, int32_t *interval_ends, OLMTRD_TREND_SUMMARY *summary,
    OLMTRD_TREND_REQUEST *request, int32_t record_option);

/*
 * OLMTRD_PROC (ordinal 100) is OLMTRD_PROCESS_LT with record_option 0: same
 * reads, writes and result, and the same single entry trace.
 */
OLMTRD_EXTERN int32_t OLMTRD_CALL OLMTRD_PROC(int32_t owner, int32_t source, int32_t selector_1,
                                              int32_t selector_2, double *results, int32_t *counts,
                                              int32_t *interval_ends, OLMTRD_TREND_SUMMARY *summary,
                                              OLMTRD_TREND_REQUEST *request);

/* ---- Statistics on the caller's arrays ------------------------------- */

/*
 * OLMTRD_CONF_ELLIPSE (ordinal 110) writes the outline of the confidence
 * ellipse of pair_count pairs (x_values[i], y_values[i]) for the
 * correlation coefficient `correlation` (within -1 to 1) at
 * `confidence_level`, which it passes unchanged to the math library.
 *
 * Reads: the pairs only through the math library, which it asks in every
 *   call, also a refused one, before anything else and with the counts
 *   unchecked: ComputeMean and ComputeStandardDeviation of x_values and of
 *   y_values (pair_count values each), then ComputeFCriticalValue
 *   (confidence_level, 2, pair_count - 2). The entry trace follows these
 *   five calls.
 * Writes: elements 0 to 2h - 1 of outline_x and outline_y, h being
 *   outline_point_count / 2 rounded down, so each needs room for 2h
 *   doubles; with an odd count the last element, and every element beyond
 *   2h - 1, keeps the caller's content. Point i is (outline_x[i],
 *   outline_y[i]). With n = pair_count, the means mx, my, the standard
 *   deviations sx, sy, the critical value F and the scale
 *   c = 2 (n^2 - 1) F / (n (n - 2)), the ellipse has the semi-axis
 *   sqrt((1 + correlation) c) along the rising and sqrt((1 - correlation) c)
 *   along the falling diagonal of the coordinates ((x - mx) / sx,
 *   (y - my) / sy). The first h points run along one half of the outline
 *   from one end of the rising axis to the other, in equal steps along that
 *   axis; the next h run back along the other half, so that the outline
 *   closes on itself.
 * Returns: 1 when it wrote the outline; 0, with nothing written, when
 *   pair_count < 3, outline_point_count < 4, or the outline cannot be formed
 *   (an F value that is not positive, which the math library gives for a
 *   level it cannot use; correlation outside -1 to 1 or not a number; a
 *   mean, standard deviation or F value that is not finite; or a point
 *   whose coordinates would not be finite).
 */
OLMTRD_EXTERN int32_t OLMTRD_CALL OLMTRD_CONF_ELLIPSE(const double *x_values,
                                                      const double *y_values, int32_t pair_count,
                                                      double correlation, double confidence_level,
                                                      double *outline_x, double *outline_y,
                                                      int32_t outline_point_count);

/*
 * OLMTRD_SLR (ordinal 120) fits y = intercept + slope * x by least squares to
 * the points whose include_flags[i] is nonzero (any nonzero value includes).
 *
 * Reads: point_count elements of x_values, y_values and include_flags
 *   (none when point_count <= 0). `reserved` is never read. The residual
 *   array is only written.
 * Writes: all 180 bytes of *result, cleared first, also when there is no
 *   point, then filled field by field as OLMTRD_SLR_RESULT says;
 *   residuals[i] for every included point when a line is fitted. Excluded
 *   positions keep the caller's content, and without a line (fewer than two
 *   distinct x values, or an x that is not finite) no residual is written.
 * Calls: ComputeFProbability(1.0, n - 2, result->f_ratio) of the math
 *   library, exactly once when at least three points are included and a
 *   line is fitted, and in no other call; its answer goes unchanged into
 *   result->f_probability.
 * Returns: nothing.
 */
OLMTRD_EXTERN void OLMTRD_CALL OLMTRD_SLR(const double *x_values, const double *y_values,
                                          double *residuals, const int32_t *include_flags,
                                          int32_t point_count, OLMTRD_SLR_RESULT *result,
                                          int32_t reserved);

/*
 * OLMTRD_AUTOCOR (ordinal 130) computes the sample autocorrelation
 * coefficients r_k = c_k / S of values[0 .. value_count - 1] for the lags
 * k = 1 .. L, where L is max_lag, or value_count - 1 when max_lag >=
 * value_count. S is the sum of squared deviations from the mean of the whole
 * series and c_k the lag-k sum of products of deviations; the divisor is S
 * for every lag.
 *
 * Reads: value_count elements of values (none when value_count <= 2).
 * Writes: coefficients[k - 1] for k = 1 .. L, all of them, so it needs room
 *   for L doubles; no other element. Nothing is written when
 *   value_count <= 2, when the series is constant or holds a NaN or an
 *   infinity, or when max_lag < 1.
 * Returns: nothing.
 */
OLMTRD_EXTERN void OLMTRD_CALL OLMTRD_AUTOCOR(const double *values, int32_t value_count,
                                              double *coefficients, int32_t max_lag);

#endif /* ZEPTREND6_H */
