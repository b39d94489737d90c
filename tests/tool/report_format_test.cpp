/*
 * Compares the text that write_report gives for a small report in the table, csv, records and json
 * formats, and checks the scales, tick positions and labels of chart axes. Four of the report
 * tests go through written, which formats the cells of sample_report, so a change to one of those
 * cells changes several expected texts at once. The axis tests follow the order that drawing
 * needs: nice_scale turns the data range into a scale, tick_values lists the positions on it, and
 * tick_label words one position with the same scale.
 */
#include "chart/axis_ticks.h"
#include "report_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <sstream>

namespace zeptrend {
namespace {

// One table in each layout, with cells that formats treat differently: a text holding a comma and
// quotes, a sum that is not exactly 0.3, a missing cell, a negative integer and both booleans.
Report sample_report()
{
    Report report;
    report.tables.push_back({"rows",
                             "Rows",
                             TableLayout::rows,
                             {{"name", "Name"}, {"value", "Value"}, {"n", "N"}, {"ok", "Ok"}},
                             {{std::string("a, \"b\""), 0.1 + 0.2, std::int64_t{12}, true},
                              {std::string("c"), Cell(), std::int64_t{-3}, false}}});
    // The negative zero must lose its sign in the output, and 1234567 has one digit more than the
    // six of the text table, so it shows there as 1.23457e+06 but stays whole in the other
    // formats.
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
    // Texts are set left and numbers right, two spaces apart. The name column is 6 wide for a,
    // "b", and the value column 5 for its heading, so 0.3 follows the name after 2 + 2 spaces. The
    // last text column gets no trailing spaces.
    EXPECT_EQ(written(OutputFormat::table), "Rows\n"
                                            "Name    Value   N  Ok\n"
                                            "a, \"b\"    0.3  12  yes\n"
                                            "c           -  -3  no\n"
                                            "\n"
                                            "Fit\n"
                                            "Correlation            0\n"
                                            "Std. error   1.23457e+06\n");
}

// Padded by bytes, a name with a character of two bytes or more misaligned
// its column.
TEST(ReportFormat, TextTableAlignsByCharactersNotBytes)
{
    Report report;
    // The three names take 5, 7 and 4 bytes but four characters each, as the heading does, so the
    // numbers must line up without padding.
    report.tables.push_back({"rows",
                             "Rows",
                             TableLayout::rows,
                             {{"name", "Name"}, {"n", "N"}},
                             {{std::string("caf\xC3\xA9"), std::int64_t{1}},
                              {std::string("\xCE\xBCm \xE2\x82\xAC"), std::int64_t{2}},
                              {std::string("cafe"), std::int64_t{3}}}});
    std::ostringstream out;
    write_report(out, report, OutputFormat::table);
    EXPECT_EQ(out.str(), "Rows\n"
                         "Name  N\n"
                         "caf\xC3\xA9  1\n"
                         "\xCE\xBCm \xE2\x82\xAC  2\n"
                         "cafe  3\n");
}

TEST(ReportFormat, CsvQuotesWhereNeededAndKeepsEveryDigit)
{
    // Columns are headed by their keys, not their titles, and an empty line parts the tables.
    // Inner quotes are doubled, a missing cell is an empty field, and 0.1 + 0.2 needs 17 digits to
    // be read back as the same double.
    EXPECT_EQ(written(OutputFormat::csv), "name,value,n,ok\n"
                                          "\"a, \"\"b\"\"\",0.30000000000000004,12,true\n"
                                          "c,,-3,false\n"
                                          "\n"
                                          "r,se\n"
                                          "0,1234567\n");
}

// A reader of CSV drops the spaces and tabs around a field that is not
// quoted, so a text that begins or ends in one is quoted.
TEST(ReportFormat, CsvQuotesATextThatBeginsOrEndsInABlank)
{
    // Each text is paired with the field expected for it. A blank inside a text or an empty text
    // is no reason to quote.
    const std::pair<const char *, const char *> cases[] = {
        {" a", "\" a\""}, {"a ", "\"a \""}, {"\ta", "\"\ta\""}, {"a\t", "\"a\t\""},
        {"a b", "a b"},   {"a\tb", "a\tb"}, {"", ""},
    };
    for (const auto &[text, field] : cases) {
        Report report;
        report.tables.push_back({"t", "T", TableLayout::rows, {{"x", "X"}}, {{std::string(text)}}});
        std::ostringstream out;
        write_report(out, report, OutputFormat::csv);
        EXPECT_EQ(out.str(), "x\n" + std::string(field) + "\n") << text;
    }
}

// Each table's rows as records of the kind that its name is, under a
// comment naming the fields: the store's record format.
TEST(ReportFormat, RecordsStartWithTheirKind)
{
    EXPECT_EQ(written(OutputFormat::records), "# rows,name,value,n,ok\n"
                                              "rows,\"a, \"\"b\"\"\",0.30000000000000004,12,true\n"
                                              "rows,c,,-3,false\n"
                                              "# fit,r,se\n"
                                              "fit,0,1234567\n");
}

TEST(ReportFormat, JsonHasAnArrayPerTableOfRowsAndAnObjectPerRecord)
{
    // The layout picks the shape: rows gives an array, fields a single object. A double keeps a
    // decimal point even when whole, so 0.0 and 1234567.0 differ from the integer 12.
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
    // Both ends are multiples of the step that enclose the data: with step 0.2, -0.43 goes down to
    // -3 * 0.2 = -0.6 and 0.61 up to 4 * 0.2 = 0.8.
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
    // The fourth tick is -0.6 + 3 * 0.2, which in doubles can leave a residue near 1e-16; the
    // label must still read as a plain zero without a sign.
    EXPECT_EQ(tick_label(tick_values(tenths)[3], tenths), "0.0");
    EXPECT_EQ(tick_label(0.8, tenths), "0.8");
}

// Labels used to be cut from a 64-byte buffer by snprintf's untruncated
// length, copying stack bytes into the chart at large magnitudes.
TEST(AxisTicks, LabelsAreShortDistinctAndTrueAtEveryMagnitude)
{
    // The span from -largest to largest overflows to infinity when it is subtracted directly, and
    // half of tiniest rounds to zero, so these two values test both ends of the arithmetic.
    constexpr double largest = std::numeric_limits<double>::max();
    constexpr double tiniest = std::numeric_limits<double>::denorm_min();
    const struct {
        double low, high;
    } cases[] = {
        {tiniest, tiniest},   {tiniest, 20 * tiniest},
        {0.0, 1e-310},        {1e-70, 3e-70},
        {-2.5e-70, 1e-70},    {1e100, 1.0000001e100},
        {1e100, 1e100},       {1e200, std::nextafter(1e200, 2e200)},
        {-largest, largest},  {largest, largest},
        {-largest, -largest}, {0.0, largest},
        {-1e300, 1e-300},     {123456789012.0, 123456789013.0},
        {1e15, 1e15 + 20},    {0.1234567, 0.1234568},
    };
    for (const auto &c : cases) {
        const AxisScale scale = nice_scale(c.low, c.high);
        const std::vector<double> ticks = tick_values(scale);
        EXPECT_LE(scale.low, c.low) << c.low << " " << c.high;
        EXPECT_GE(scale.high, c.high) << c.low << " " << c.high;
        EXPECT_GE(ticks.size(), 2u) << c.low << " " << c.high;
        EXPECT_LE(ticks.size(), 12u) << c.low << " " << c.high;
        std::set<std::string> labels;
        for (const double tick : ticks) {
            const std::string label = tick_label(tick, scale);
            // A sign, 17 digits, a point and an exponent such as e+308 take 1 + 17 + 1 + 5 = 24
            // characters.
            EXPECT_LE(label.size(), 24u) << label;
            // This also rules out inf and nan, whose letters are not in the set.
            EXPECT_EQ(label.find_first_not_of("0123456789.-+e"), std::string::npos) << label;
            // Within half a step, a label read back as a number is no nearer to a neighbouring
            // tick than to its own.
            EXPECT_LE(std::fabs(std::strtod(label.c_str(), nullptr) - tick), scale.step / 2)
                << label << " for " << tick;
            labels.insert(label);
        }
        // The set merges equal labels, so a smaller size means that two ticks read the same.
        EXPECT_EQ(labels.size(), ticks.size()) << c.low << " " << c.high;
    }
}

} // namespace
} // namespace zeptrend
