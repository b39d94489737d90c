// Time stamps in the forms people write them, and time-based interval keys.
// The seconds were computed with Python's datetime.
#include "time_keys.h"

#include <gtest/gtest.h>

namespace {

using zep_time::KeyTime;

// One accepted spelling and the second it stands for; the parse test and the format test both run
// over these rows.
struct Stamp {
    const char *text;
    int64_t seconds; // since 1970-01-01T00:00:00 UTC
};

// A missing time means midnight and a missing zone means UTC. An offset is subtracted:
// 13:45:07+02:00 is 11:45:07 UTC, 7200 seconds less than the same time with Z.
const Stamp accepted[] = {
    {"1970-01-01", 0},
    {"2024-02-29", 1709164800},
    {"2024-02-29 13:45", 1709214300},
    {"2024-02-29T13:45", 1709214300},
    {"2024-02-29 13:45:07", 1709214307},
    {"2024-02-29T13:45:07", 1709214307},
    {"2024-02-29T13:45:07.999", 1709214307}, // the fraction is dropped
    {"2024-02-29 13:45:07.5Z", 1709214307},
    {"2024-02-29T13:45:07Z", 1709214307},
    {"2024-02-29T13:45:07+02:00", 1709207107},
    {"2024-02-29T13:45:07-05:30", 1709234107},
    {"2024-02-29 13:45+00:00", 1709214300},
    {"1969-12-31T23:59:59", -1},
    {"1969-12-31T23:59:59.75", -1}, // dropping the fraction goes back in time
    {"0001-01-01T00:00:00", -62135596800},
    {"9999-12-31T23:59:59", 253402300799},
};

TEST(TimeStamp, AcceptedFormsGiveSecondsSinceTheEpochInUtc)
{
    for (const Stamp &stamp : accepted) {
        EXPECT_EQ(zep_time::parse_time_stamp(stamp.text), stamp.seconds) << stamp.text;
    }
}

TEST(TimeStamp, OtherTextIsRefused)
{
    // Near misses of the accepted forms: days the calendar lacks (2023 has no 29 February), hour
    // 24, second 60, an offset without its colon or minutes, a zone after a bare date, a
    // lower-case t and stray spaces.
    for (const char *text : {"",
                             "2024",
                             "2024-02",
                             "2024-2-29",
                             "24-02-29",
                             "2024/02/29",
                             "29.02.2024",
                             "2023-02-29",
                             "2024-13-01",
                             "2024-04-31",
                             "2024-02-29T",
                             "2024-02-29T13",
                             "2024-02-29T24:00",
                             "2024-02-29T13:60",
                             "2024-02-29T13:45:60",
                             "2024-02-29T13:45:07.",
                             "2024-02-29T13:45:07+0200",
                             "2024-02-29T13:45:07+02",
                             "2024-02-29T13:45:07 Z",
                             "2024-02-29Z",
                             "2024-02-29t13:45",
                             "2024-02-29  13:45",
                             " 2024-02-29",
                             "2024-02-29T13:45:07+24:00",
                             "1709214307",
                             "NA"}) {
        EXPECT_EQ(zep_time::parse_time_stamp(text), std::nullopt) << text;
    }
}

TEST(TimeStamp, FormattedAsTheStoreWritesIt)
{
    // The round trip compares seconds, not text, because several spellings share one second and
    // the formatter writes a single form without zone or fraction.
    for (const Stamp &stamp : accepted) {
        const auto text = zep_time::format_time_stamp(stamp.seconds);
        // Must stop the test here, since the next line dereferences the optional.
        ASSERT_TRUE(text.has_value()) << stamp.text;
        EXPECT_EQ(zep_time::parse_time_stamp(*text), stamp.seconds) << *text;
    }
    EXPECT_EQ(zep_time::format_time_stamp(1709207107), "2024-02-29T11:45:07");
    EXPECT_EQ(zep_time::format_time_stamp(-1), "1969-12-31T23:59:59");
    // The formatter covers the four-digit years 0000 to 9999; one second outside either end gives
    // no text.
    EXPECT_EQ(zep_time::format_time_stamp(-62167219200), "0000-01-01T00:00:00");
    EXPECT_EQ(zep_time::format_time_stamp(-62167219201), std::nullopt);
    EXPECT_EQ(zep_time::format_time_stamp(253402300800), std::nullopt);
}

TEST(IntervalKey, WholeUnitsSinceTheOriginRoundedDown)
{
    // A key time is a unit and an origin in epoch seconds; an origin of 0 counts from 1970.
    const KeyTime minutes{*zep_time::find_key_unit("minute"), 0};
    EXPECT_EQ(zep_time::interval_key(minutes, 1709214307), 28486905);
    // Division rounds down, so -60 to -1 share key -1. Truncating toward zero would give key 0 to
    // everything from -59 to 59, an interval of 119 seconds.
    EXPECT_EQ(zep_time::interval_key(minutes, -1), -1);
    EXPECT_EQ(zep_time::interval_key(minutes, -60), -1);
    EXPECT_EQ(zep_time::interval_key(minutes, -61), -2);
    // Minutes since 1970 fit 32 bits up to 6053-01-23T02:07; seconds only to 2038.
    EXPECT_EQ(zep_time::interval_key(minutes, 128849018820), 2147483647);
    // One minute later the key would be 2147483648, which no longer fits 32 bits, so there is no
    // key instead of a wrapped one.
    EXPECT_EQ(zep_time::interval_key(minutes, 128849018880), std::nullopt);
    const KeyTime seconds{*zep_time::find_key_unit("second"), 0};
    EXPECT_EQ(zep_time::interval_key(seconds, 2147483647), 2147483647);
    EXPECT_EQ(zep_time::interval_key(seconds, 2147483648), std::nullopt);

    // The origin is 2024-01-01T00:00:00. The stamp lies 5147107 seconds after it, or 59.57 days,
    // hence key 59.
    const KeyTime days_from_2024{*zep_time::find_key_unit("day"), 1704067200};
    EXPECT_EQ(zep_time::interval_key(days_from_2024, 1709214307), 59);
    // The way back gives the first second of the interval, here midnight of 29 February, not the
    // stamp that produced the key.
    EXPECT_EQ(zep_time::key_start(days_from_2024, 59), 1709164800);
    EXPECT_EQ(zep_time::key_start(days_from_2024, -1), 1704067200 - 86400);
    // Weeks are no key unit, although parse_period below accepts them.
    EXPECT_EQ(zep_time::find_key_unit("week"), std::nullopt);
}

TEST(Period, CountAndUnit)
{
    // A period is its count times the unit in seconds: 15min is 15 * 60 = 900.
    EXPECT_EQ(zep_time::parse_period("90s"), 90);
    EXPECT_EQ(zep_time::parse_period("15min"), 900);
    EXPECT_EQ(zep_time::parse_period("8h"), 28800);
    EXPECT_EQ(zep_time::parse_period("1d"), 86400);
    EXPECT_EQ(zep_time::parse_period("2w"), 1209600);
    // The count must be a positive whole number without sign, followed directly by a known
    // lower-case unit; months are not among them.
    for (const char *text : {"", "h", "0h", "-1h", "+1h", "1", "1 h", "1H", "1mo", "1.5h"}) {
        EXPECT_EQ(zep_time::parse_period(text), std::nullopt) << text;
    }
}

} // namespace
