/*
 * Feeds short CSV texts from memory to the reader and to the numeric column reader built on it,
 * and compares fields, line numbers and complete error messages. A reader takes the header first
 * and then hands out one row at a time; the column reader draws those rows from it and turns the
 * requested columns into numbers. Faults in the data are expected as DataError and faults in the
 * options as UsageError, and the tests keep the two apart. Most texts pass under the name in.csv,
 * which the messages must repeat.
 */
#include "input/csv_columns.h"
#include "input/csv_reader.h"
#include "tool_errors.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zeptrend {
namespace {

// A whole parsed text, so that a test can look at the header and all rows after the reader is
// gone.
struct CsvTable {
    std::vector<std::string> header;
    std::vector<CsvRow> rows;
};

CsvTable parse_csv(const std::string &text, const CsvDialect &dialect = {})
{
    std::istringstream in(text);
    // The reader works on the stream `in`, which is declared first and so outlives it.
    CsvReader reader(in, "in.csv", dialect);
    CsvTable table{reader.header(), {}};
    // next() fills the row and returns false once there are no more. One row object is used for
    // all of them, and push_back stores a copy before it is filled again.
    for (CsvRow row; reader.next(row);) {
        table.rows.push_back(row);
    }
    return table;
}

// A text that parses yields "no error", which then differs from the expected message and shows up
// as an ordinary mismatch. Only DataError is caught; an exception of another type ends the test.
std::string error_of(const std::string &text)
{
    try {
        parse_csv(text);
    } catch (const DataError &error) {
        return error.what();
    }
    return "no error";
}

// Uses the default dialect, in which the delimiter is found from the header row.
NumericColumns numeric_columns(const std::string &text, const ColumnRequest &request)
{
    std::istringstream in(text);
    CsvReader reader(in, "in.csv");
    return read_numeric_columns(reader, request);
}

TEST(CsvReader, ReadsQuotedFieldsLineBreaksAndTheLineOfEachRow)
{
    // The byte order mark is a literal of its own because the "a" after it would be read as
    // another hexadecimal digit of \xBF. The rest of the text mixes both kinds of line end, blanks
    // around fields, doubled quotes, a line break inside quotes and a last row without a line end.
    const CsvTable table = parse_csv("\xEF\xBB\xBF"
                                     "a, b ,c\r\n"
                                     "1, \"x, y\" ,\"say \"\"hi\"\"\"\r\n"
                                     "2,\"two\nlines\",\n"
                                     "3,,\"\"");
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

// A header that the delimiter leaves whole, or a quote error in it, is
// mostly the wrong delimiter's: the message names the one used.
TEST(CsvReader, HeaderErrorsOfTheWrongDelimiterNameIt)
{
    // The ending that the messages share when the delimiter was guessed. With a delimiter given,
    // they say (--delimiter) in place of the guess.
    const std::string guessed =
        "; the fields were split at ',' (guessed from the header row); --delimiter names the "
        "file's delimiter: ',', ';' or tab";
    const struct {
        const char *text;
        CsvDialect dialect;
        std::string message;
    } cases[] = {
        {"\"a\" x,b\n1,2\n",
         {},
         "in.csv, line 1, column 1: text after the closing quote" + guessed},
        {"a;b\n1;2\n",
         {',', false},
         "in.csv: no column \"a\"; the columns are a;b; the fields were split at ',' "
         "(--delimiter); --delimiter names the file's delimiter: ',', ';' or tab"},
        {"a b\tc d\n1\t2\n",
         {';', false},
         "in.csv: no column \"a\"; the columns are a b\\x09c d; the fields were split at ';' "
         "(--delimiter); --delimiter names the file's delimiter: ',', ';' or tab"},
        // Two columns: the delimiter split the header, and the name is just missing.
        {"x,y\n1,2\n", {}, "in.csv: no column \"a\"; the columns are x, y"},
    };
    // The reader is constructed inside the try block because a quote error in the header can arise
    // there, while an unknown column is noticed only by read_numeric_columns. Both are DataError.
    for (const auto &c : cases) {
        try {
            std::istringstream in(c.text);
            CsvReader reader(in, "in.csv", c.dialect);
            read_numeric_columns(reader, {{"a"}, {}});
            ADD_FAILURE() << c.text << ": no error";
        } catch (const DataError &error) {
            EXPECT_EQ(error.what(), c.message) << c.text;
        }
    }
}

TEST(CsvReader, ReadsTheDialectsOfSpreadsheetsRAndPandas)
{
    using Rows = std::vector<std::vector<std::string>>;
    // A first column with an empty name is taken for row names and dropped, header and fields
    // alike; an empty name elsewhere is refused, as another test shows. Fields stay text at this
    // level: NA is kept, and "1,5" stays whole where the semicolon separates.
    const struct {
        const char *case_name;
        std::string text;
        CsvDialect dialect;
        std::vector<std::string> header;
        Rows rows;
    } cases[] = {
        {"R write.csv: row names under an empty name",
         "\"\",\"Ozone\",\"Temp\"\n\"1\",41,67\n\"2\",NA,72\n",
         {},
         {"Ozone", "Temp"},
         {{"41", "67"}, {"NA", "72"}}},
        {"pandas to_csv: an index column and blank lines at the end",
         ",a,b\n0,1.5,2\n1,3,4\n\n  \r\n\n",
         {},
         {"a", "b"},
         {{"1.5", "2"}, {"3", "4"}}},
        {"semicolons, found in the header",
         "a;b;c\n1,5;\"x;y\";\n",
         {},
         {"a", "b", "c"},
         {{"1,5", "x;y", ""}}},
        {"tabs, found in the header, empty fields kept",
         "a\tb c\t d\n 1\t\t2 \n",
         {},
         {"a", "b c", "d"},
         {{"1", "", "2"}}},
        {"a delimiter given overrides the header's",
         "a,b;c\n1,2;3\n",
         {';', false},
         {"a,b", "c"},
         {{"1,2", "3"}}},
        {"one column", "weight\n1\n", {}, {"weight"}, {{"1"}}},
    };
    for (const auto &c : cases) {
        const CsvTable table = parse_csv(c.text, c.dialect);
        EXPECT_EQ(table.header, c.header) << c.case_name;
        // Only the fields are collected, since the expected rows say nothing of line numbers.
        Rows rows;
        for (const CsvRow &row : table.rows) {
            rows.push_back(row.fields);
        }
        EXPECT_EQ(rows, c.rows) << c.case_name;
    }
}

TEST(CsvReader, DecimalCommaNumbersAndItsAmbiguity)
{
    // Semicolon as delimiter, and a comma as the decimal sign.
    const CsvDialect comma{';', true};
    // The first element spells out std::pair so that the compiler can deduce the type of the list;
    // the others are converted to it.
    for (const auto &[field, number] :
         {std::pair{"1,5", 1.5}, {"-2,5e3", -2500.0}, {"7", 7.0}, {",25", 0.25}}) {
        EXPECT_EQ(number_in_field(field, comma), number) << field;
    }
    // With decimal commas a point is refused altogether, also as a thousands separator in
    // "1.234,5". The whole field must be a number, so trailing text and an empty field give no
    // value either.
    for (const char *field : {"1.5", "1.234,5", "1,2,3", "1,5x", ""}) {
        EXPECT_EQ(number_in_field(field, comma), std::nullopt) << field;
    }
    EXPECT_EQ(number_in_field("1.5", {}), 1.5);
    EXPECT_EQ(number_in_field("1,5", {}), std::nullopt);

    // The first dialect names the comma, the second has 0 and leaves the delimiter to be found in
    // the header, where it is a comma too. This is UsageError because the options are at fault and
    // not the data.
    for (const CsvDialect dialect : {CsvDialect{',', true}, CsvDialect{0, true}}) {
        try {
            parse_csv("a,b\n1,2\n", dialect);
            ADD_FAILURE() << "no error";
        } catch (const UsageError &error) {
            EXPECT_STREQ(error.what(),
                         "in.csv: --decimal-comma is ambiguous in a file whose fields "
                         "are separated by commas; give --delimiter ';' or tab");
        }
    }
    // Reads the same form through the whole chain, once as a bare field and once in quotes.
    std::istringstream in("w;s\n1,5;a\n\"2,25\";b\n");
    CsvReader reader(in, "in.csv", comma);
    EXPECT_EQ(read_numeric_columns(reader, {{"w"}, {}}).values.front(),
              (std::vector<double>{1.5, 2.25}));
}

TEST(CsvReader, ReportsAFileThatCannotBeOpened)
{
    try {
        // Here the function opens the file itself, so the message has a path and the system's
        // reason but no line or column.
        read_numeric_csv_file("/nonexistent/data.csv", {}, {{}, {}});
        FAIL() << "no error";
    } catch (const DataError &error) {
        EXPECT_STREQ(error.what(), "cannot open /nonexistent/data.csv: No such file or directory");
    }
}

TEST(CsvColumns, ReadsNumbersAndRefusesWhatIsNoFiniteNumber)
{
    // Accepted forms: blanks around the number, an exponent, a plus sign, no digit before the
    // point, and quotes.
    EXPECT_EQ(numeric_columns("w,s\n 1.5 ,a\n-2e3,b\n+.25,c\n\" 4 \",d\n", {{"w"}, {}}).values,
              (std::vector<std::vector<double>>{{1.5, -2000.0, 0.25, 4.0}}));

    // inf and nan are refused although common parsers accept them, and 1e999 because it exceeds
    // the largest double. A field of blanks has its own message, as there is no text to quote.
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
        try {
            numeric_columns("w,s\n" + std::string(c.field) + ",a\n", {{"w"}, {}});
            ADD_FAILURE() << c.field << ": no error";
        } catch (const DataError &error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(CsvColumns, ANumberInTheOtherDecimalFormNamesTheOptionThatReadsIt)
{
    const std::string where = "in.csv, line 2, column 1 (\"w\"): ";
    // The advice appears only when the other decimal form would make the field a number. "1,5x" is
    // wrong in both forms, and in a file separated by commas --decimal-comma could not be used, so
    // these two get the plain message.
    const struct {
        std::string text;
        CsvDialect dialect;
        std::string message;
    } cases[] = {
        {"w;s\n1,5;a\n",
         {},
         where + "\"1,5\" is not a finite number; give --decimal-comma to read "
                 "decimal commas"},
        {"w\ts\n-2,5e3\ta\n",
         {},
         where + "\"-2,5e3\" is not a finite number; give --decimal-comma "
                 "to read decimal commas"},
        {"w;s\n1.5;a\n",
         {';', true},
         where + "\"1.5\" is not a finite number; with "
                 "--decimal-comma a number has no decimal point"},
        {"w;s\n1,5x;a\n", {}, where + "\"1,5x\" is not a finite number"},
        // Between fields a comma is no decimal comma.
        {"w,s\n\"1,5\",a\n", {}, where + "\"1,5\" is not a finite number"},
    };
    for (const auto &c : cases) {
        std::istringstream in(c.text);
        CsvReader reader(in, "in.csv", c.dialect);
        try {
            read_numeric_columns(reader, {{"w"}, {}});
            ADD_FAILURE() << c.text << ": no error";
        } catch (const DataError &error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(CsvColumns, NamesTheColumnsThereAreForAnUnknownOne)
{
    try {
        numeric_columns("w,s\n1,a\n", {{"weight"}, {}});
        FAIL() << "no error";
    } catch (const DataError &error) {
        EXPECT_STREQ(error.what(), "in.csv: no column \"weight\"; the columns are w, s");
    }
}

TEST(CsvColumns, KeepsOnlyTheColumnsAskedForInTheirOrder)
{
    // The values come in the order of the request, d before a, and not in that of the file. Column
    // b holds text that is no number, which does no harm because it was not asked for.
    const NumericColumns columns = numeric_columns("a,b,c,d\n1,x,3,4\n5,y,7,8\n", {{"d", "a"}, {}});
    EXPECT_EQ(columns.values, (std::vector<std::vector<double>>{{4.0, 8.0}, {1.0, 5.0}}));
    // Without exclusions and without a request for line numbers both lists stay empty, so callers
    // must not index them by row.
    EXPECT_TRUE(columns.included.empty());
    EXPECT_TRUE(columns.lines.empty());
}

TEST(CsvColumns, ExcludedRowsAreNeitherIncludedNorRead)
{
    const std::string text = "w,s\n1,ok\nNA,bad\n3, ok \n\"4\",\"o\ndd\"\n5,odd\n";
    const NumericColumns columns = numeric_columns(text, {{"w"}, {"s=bad", "s=odd"}, true});
    // Excluded rows keep their place with 0 here and 0.0 among the values, so that all three lists
    // have one entry per row. The NA in the second row raises no error because an excluded row's
    // number is not read.
    EXPECT_EQ(columns.included, (std::vector<int32_t>{1, 0, 1, 1, 0}));
    EXPECT_EQ(columns.lines, (std::vector<int32_t>{2, 3, 4, 5, 7}));
    EXPECT_EQ(columns.values.front(), (std::vector<double>{1.0, 0.0, 3.0, 4.0, 0.0}));
    // An exclusion without an equals sign is a mistake in the option, whereas one that names a
    // column the file does not have can be judged only against the data; hence the two types of
    // error.
    EXPECT_THROW(numeric_columns(text, {{"w"}, {"s"}}), UsageError);
    EXPECT_THROW(numeric_columns(text, {{"w"}, {"status=bad"}}), DataError);
}

} // namespace
} // namespace zeptrend
