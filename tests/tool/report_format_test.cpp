#include "axis_ticks.h"
#include "report_format.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zeptrend {
namespace {

Report sample_report()
{
    Report report;
    report.tables.push_back({"rows",
                             "Rows",
                             TableLayout::rows,
                             {{"name", "Name"}, {"value", "Value"}, {"n", "N"}, {"ok", "Ok"}},
                             {{std::string("a, \"b\""), 0.1 + 0.2, std::int64_t{12}, true},
                              {std::string("c"), Cell(), std::int64_t{-3}, false}}});
    report.tables.push_back({"fit",
                             "Fit",
                             TableLayout::fields,
                             {{"r", "Correlation"}, {"se", "Std. error"}},
                             {{-0.0, 1234567.0}}});
    return report;
}

std::string written(OutputFormat format)
{
    std::ostringstream out;
    write_report(out, sample_report(), format);
    return out.str();
}

TEST(ReportFormat, TextTableAlignsColumnsAndRoundsToSixDigits)
{
    EXPECT_EQ(written(OutputFormat::table), "Rows\n"
                                            "Name    Value   N  Ok\n"
                                            "a, \"b\"    0.3  12  yes\n"
                                            "c           -  -3  no\n"
                                            "\n"
                                            "Fit\n"
                                            "Correlation            0\n"
                                            "Std. error   1.23457e+06\n");
}

TEST(ReportFormat, CsvQuotesWhereNeededAndKeepsEveryDigit)
{
    EXPECT_EQ(written(OutputFormat::csv), "name,value,n,ok\n"
                                          "\"a, \"\"b\"\"\",0.30000000000000004,12,true\n"
                                          "c,,-3,false\n"
                                          "\n"
                                          "r,se\n"
                                          "0,1234567\n");
}

TEST(ReportFormat, JsonHasAnArrayPerTableOfRowsAndAnObjectPerRecord)
{
    EXPECT_EQ(written(OutputFormat::json), R"({
  "rows": [
    {
      "name": "a, \"b\"",
      "value": 0.30000000000000004,
      "n": 12,
      "ok": true
    },
    {
      "name": "c",
      "value": null,
      "n": -3,
      "ok": false
    }
  ],
  "fit": {
    "r": 0.0,
    "se": 1234567.0
  }
}
)");
}

TEST(AxisTicks, EndOnRoundNumbersAroundTheData)
{
    const struct {
        double low, high;
        double scale_low, scale_high, step;
    } cases[] = {
        {0.0, 10.0, 0.0, 10.0, 2.0},
        {-0.43, 0.61, -0.6, 0.8, 0.2},
        {497.2, 503.9, 497.0, 504.0, 1.0},
        {5.0, 5.0, 4.4, 5.6, 0.2}, // an empty range is widened
    };
    for (const auto &c : cases) {
        const AxisScale scale = nice_scale(c.low, c.high);
        EXPECT_DOUBLE_EQ(scale.low, c.scale_low) << c.low << " " << c.high;
        EXPECT_DOUBLE_EQ(scale.high, c.scale_high) << c.low << " " << c.high;
        EXPECT_DOUBLE_EQ(scale.step, c.step) << c.low << " " << c.high;
    }
    const AxisScale tenths{-0.6, 0.8, 0.2};
    EXPECT_EQ(tick_values(tenths).size(), 8u);
    EXPECT_EQ(tick_label(tick_values(tenths)[3], tenths), "0.0");
    EXPECT_EQ(tick_label(0.8, tenths), "0.8");
}

} // namespace
} // namespace zeptrend
