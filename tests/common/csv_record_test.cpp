// The record splitter that the import and zeptrend share, in its form
// without a string per field: views into the record, or into the splitter's
// own buffer for fields with doubled quotes, valid together until the next
// split.
#include "csv_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> strings(const std::vector<std::string_view> &fields)
{
    return {fields.begin(), fields.end()};
}

TEST(RecordSplitter, QuotedFieldsWithDoubledQuotesStayValidTogether)
{
    zep_csv::RecordSplitter splitter;
    const std::string record = R"("a""b", plain ,"""",,"c""d""e" , "f,g")";
    EXPECT_EQ(strings(splitter.split(record)),
              (std::vector<std::string>{"a\"b", "plain", "\"", "", "c\"d\"e", "f,g"}));
    EXPECT_EQ(strings(splitter.split("x,\"y\"\"\"")), (std::vector<std::string>{"x", "y\""}));
    EXPECT_EQ(zep_csv::split_record(record), strings(splitter.split(record)));
}

TEST(RecordSplitter, RefusesWhatSplitRecordRefuses)
{
    zep_csv::RecordSplitter splitter;
    for (const char *record : {"a,\"b", "a,\"b\"c", "a,b\"c", "a\r,b"}) {
        EXPECT_THROW(splitter.split(record), zep_csv::RecordError) << record;
    }
}

// Numbers below the smallest subnormal used to be refused as "not a finite
// number"; they are the zero of their sign, as strtod gives.
TEST(FiniteNumber, RoundsToTheNearestDoubleAndRefusesOnlyWhatLiesBeyondTheLargest)
{
    const struct {
        const char *text;
        std::optional<double> number;
    } cases[] = {
        {"1e-400", 0.0},
        {"2.4e-324", 0.0},
        {"-1e-400", -0.0},
        {"0.000001e-320", 0.0},
        {"+1e-99999999999999999999", 0.0},
        {"1e-310", 1e-310},
        {"2.5e-324", 4.9406564584124654e-324},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"1e309", std::nullopt},
        {"-1e+400", std::nullopt},
        {"1000e-2000000000000000000000", 0.0},
        {"0.0000001e99999999999999999999", std::nullopt},
        {"1e-400x", std::nullopt},
        {"inf", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<double> number = zep_csv::finite_number(c.text);
        ASSERT_EQ(number.has_value(), c.number.has_value()) << c.text;
        if (number) {
            EXPECT_EQ(*number, *c.number) << c.text;
            EXPECT_EQ(std::signbit(*number), std::signbit(*c.number)) << c.text;
        }
    }
}

} // namespace
