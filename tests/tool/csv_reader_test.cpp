#include "csv_columns.h"
#include "csv_reader.h"
#include "tool_errors.h"

#include <gtest/gtest.h>

namespace zeptrend {
namespace {

std::string error_of(std::string_view text)
{
    try {
        parse_csv(text, "in.csv");
    } catch (const DataError &error) {
        return error.what();
    }
    return "no error";
}

TEST(CsvReader, ReadsQuotedFieldsLineBreaksAndTheLineOfEachRow)
{
    const CsvTable table = parse_csv("\xEF\xBB\xBF"
                                     "a, b ,c\r\n"
                                     "1, \"x, y\" ,\"say \"\"hi\"\"\"\r\n"
                                     "2,\"two\nlines\",\n"
                                     "3,,\"\"",
                                     "in.csv");
    EXPECT_EQ(table.header, (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0].fields, (std::vector<std::string>{"1", "x, y", "say \"hi\""}));
    EXPECT_EQ(table.rows[1].fields, (std::vector<std::string>{"2", "two\nlines", ""}));
    EXPECT_EQ(table.rows[2].fields, (std::vector<std::string>{"3", "", ""}));
    EXPECT_EQ(table.rows[0].line, 2);
    EXPECT_EQ(table.rows[1].line, 3);
    EXPECT_EQ(table.rows[2].line, 5) << "the quoted line break counts as a line";
}

TEST(CsvReader, RefusesMalformedTextNamingLineAndColumn)
{
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"", "in.csv: the file is empty; a header row is expected"},
        {"a,b\n1,2,3\n", "in.csv, line 2, column 3: 3 fields, but the header has 2"},
        {"a,b\n1\n", "in.csv, line 2, column 2: 1 fields, but the header has 2"},
        {"a,b\n1,x\"y\n", "in.csv, line 2, column 2: quote inside an unquoted field (quote the "
                          "whole field)"},
        {"a,b\n1,\"xy\"z\n", "in.csv, line 2, column 2: text after the closing quote"},
        {"a,b\n1,2\n3,\"open\n\n", "in.csv, line 3, column 2: a quoted field is not closed"},
        {"a,b\n1,\"two\nlines\"x\n", "in.csv, line 2, column 2: text after the closing quote"},
        {"a,b\n1,2\n\n3,4\n", "in.csv, line 3, column 1: empty line"},
        {"a,b\r1,2\n", "in.csv, line 1, column 2: carriage return without a line feed"},
        {"a,,c\n", "in.csv, line 1, column 2: empty column name in the header row"},
        {"a,b,a\n", "in.csv, line 1, column 3: column name \"a\" appears twice"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(error_of(c.text), c.message) << c.text;
    }
}

TEST(CsvReader, ReportsAFileThatCannotBeOpened)
{
    try {
        read_csv_file("/nonexistent/data.csv");
        FAIL() << "no error";
    } catch (const DataError &error) {
        EXPECT_STREQ(error.what(), "cannot open /nonexistent/data.csv: No such file or directory");
    }
}

TEST(CsvColumns, ReadsNumbersAndRefusesWhatIsNoFiniteNumber)
{
    const CsvTable table = parse_csv("w,s\n 1.5 ,a\n-2e3,b\n+.25,c\n\" 4 \",d\n", "in.csv");
    EXPECT_EQ(numeric_column(table, "w"), (std::vector<double>{1.5, -2000.0, 0.25, 4.0}));

    const struct {
        const char *field;
        const char *message;
    } cases[] = {
        {"abc", "in.csv, line 2, column 1 (\"w\"): \"abc\" is not a finite number"},
        {"1.5x", "in.csv, line 2, column 1 (\"w\"): \"1.5x\" is not a finite number"},
        {"inf", "in.csv, line 2, column 1 (\"w\"): \"inf\" is not a finite number"},
        {"nan", "in.csv, line 2, column 1 (\"w\"): \"nan\" is not a finite number"},
        {"1e999", "in.csv, line 2, column 1 (\"w\"): \"1e999\" is not a finite number"},
        {"+-1", "in.csv, line 2, column 1 (\"w\"): \"+-1\" is not a finite number"},
        {"  ", "in.csv, line 2, column 1 (\"w\"): empty field, a number is expected"},
    };
    for (const auto &c : cases) {
        const CsvTable bad = parse_csv("w,s\n" + std::string(c.field) + ",a\n", "in.csv");
        try {
            numeric_column(bad, "w");
            ADD_FAILURE() << c.field << ": no error";
        } catch (const DataError &error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(CsvColumns, NamesTheColumnsThereAreForAnUnknownOne)
{
    const CsvTable table = parse_csv("w,s\n1,a\n", "in.csv");
    try {
        numeric_column(table, "weight");
        FAIL() << "no error";
    } catch (const DataError &error) {
        EXPECT_STREQ(error.what(), "in.csv: no column \"weight\"; the columns are w, s");
    }
}

TEST(CsvColumns, ExcludedRowsAreNeitherIncludedNorRead)
{
    const CsvTable table = parse_csv("w,s\n1,ok\nNA,bad\n3, ok \n4,odd\n", "in.csv");
    const std::vector<int32_t> flags = include_flags(table, {"s=bad", "s=odd"});
    EXPECT_EQ(flags, (std::vector<int32_t>{1, 0, 1, 0}));
    EXPECT_EQ(numeric_column(table, "w", &flags), (std::vector<double>{1.0, 0.0, 3.0, 0.0}));
    EXPECT_THROW(include_flags(table, {"s"}), UsageError);
    EXPECT_THROW(include_flags(table, {"status=bad"}), DataError);
}

} // namespace
} // namespace zeptrend
