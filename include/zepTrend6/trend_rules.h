/*
 * trend_rules.h -- what the trend extraction decides about the data it
 * reads, for hosts that read a store again and must see the values as the
 * extraction saw them: which values pass a characteristic's value filter,
 * which statistics make an element of every value or subgroup, and how many
 * values a standard deviation needs. The trend library itself decides by
 * these functions.
 */
#ifndef ZEPTREND6_TREND_RULES_H
#define ZEPTREND6_TREND_RULES_H

#include "zepTrend6.h"

/* Bits of DB_CHARACTERISTIC_RECORD.characteristic_flags that switch the
 * value filter's bounds on. */
enum {
    OLMTRD_FILTER_UPPER_BOUND = 0x01, /* bit 0: values above upper_bound are left out */
    OLMTRD_FILTER_LOWER_BOUND = 0x40  /* bit 6: values not at or above lower_bound are */
};

/* The fewest values of an interval from which codes 1 to 7 form a result. */
enum { OLMTRD_SPREAD_MINIMUM_COUNT = 3 };

/* 1 when the value filter of a characteristic with these flags and bounds
 * accepts `x`: a value equal to a bound is accepted, a NaN fails a lower
 * bound. */
static inline int olmtrd_value_accepted(int32_t characteristic_flags, double upper_bound,
                                        double lower_bound, double x)
{
    if ((characteristic_flags & OLMTRD_FILTER_UPPER_BOUND) != 0 && x > upper_bound) {
        return 0;
    }
    if ((characteristic_flags & OLMTRD_FILTER_LOWER_BOUND) != 0 && !(x >= lower_bound)) {
        return 0;
    }
    return 1;
}

/* Codes 1 to 7: a standard deviation, or a capability index of it, formed
 * from OLMTRD_SPREAD_MINIMUM_COUNT or more values. */
static inline int olmtrd_is_spread_code(int32_t statistic_code)
{
    return statistic_code >= OLMTRD_STAT_STD_DEV && statistic_code <= OLMTRD_STAT_CAPABILITY_E;
}

/* Codes 10 and 11: every accepted value, or every subgroup's mean, is an
 * element of its own; intervals play no part. */
static inline int olmtrd_is_per_value_code(int32_t statistic_code)
{
    return statistic_code == OLMTRD_STAT_INDIVIDUALS ||
           statistic_code == OLMTRD_STAT_SUBGROUP_MEANS;
}

#endif
