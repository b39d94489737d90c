// Importing CSV files: one transaction per import, a malformed line fails
// the whole import with file, line and reason, and leaves the store as it
// was.
#include "store_fixture.h"

namespace {

TEST_F(StoreTest, ImportReadsEveryRecordKindAndTheCsvNiceties)
{
    // The text packs the reader's special cases together: a byte order mark, CRLF line ends, a
    // comment, a blank line, spaces around fields, a comma and doubled quotes inside quoted
    // fields, a plus sign, and a last line without a line end. The '#' also ends the hex escape
    // before it; a hex digit in that place would be taken into the escape.
    std::string csv = write_file(
        "kinds.csv", "\xEF\xBB\xBF# a comment line, then a blank one\r\n"
                     "\r\n"
                     "characteristic, 5 , \"bore, inner\" ,\"\"\"mm\"\"\",+1.5,,2,1,1.5\r\n"
                     "definition,4,0,\r\n"
                     "counted_key,\"bore, inner\",-3\r\n"
                     "subgroup,9,5,4,-20,3,2024-02-29T23:59:59\r\n"
                     "value,9,2,-3,1.25e0\r\n"
                     "value,9,1,0,-0.5\r\n"
                     "subgroup,10,5,4,-19,0,2024-03-01 00:30:15.5+01:00");
    ASSERT_EQ(import("kinds.db", {csv}), 1) << GetStoreError();
    EXPECT_STREQ(GetStoreError(), "");
    // An empty numeric field comes back as NULL, while the empty text of definition 4 stays empty.
    // The counted key is stored under characteristic id 5, not under the name. The time
    // 00:30:15.5+01:00 on 1 March becomes 23:30:15 on 29 February: the offset is taken off and the
    // fraction dropped. The last column of a subgroup is its number of values, 2 and 0 here, and
    // the values come out by position although position 2 was read first.
    EXPECT_EQ(dump("kinds.db"), "5|bore, inner|\"mm\"|1.5|NULL|2.0|1.0|1.5|NULL|NULL\n"
                                "4|0|\n"
                                "5|-3\n"
                                "9|5|4|-20|3|2024-02-29T23:59:59|2\n"
                                "10|5|4|-19|0|2024-02-29T23:30:15|0\n"
                                "9|1|0|-0.5\n"
                                "9|2|-3|1.25\n");
}

TEST_F(StoreTest, LaterImportsAddToTheStore)
{
    std::string first = write_file("first.csv", "definition,1,1,a\n");
    std::string second = write_file("second.csv", "definition,2,0,b\n");
    ASSERT_EQ(import("store.db", {first}), 1) << GetStoreError();
    // This is an import of its own into a store that already exists, so the row of the first one
    // must survive it.
    ASSERT_EQ(import("store.db", {second}), 1) << GetStoreError();
    EXPECT_EQ(dump("store.db"), "1|1|a\n2|0|b\n");
}

// Each subgroup's number of values and each characteristic's value keys are
// kept by the import whatever the order of the lines: values right after
// their subgroup, after other subgroups, in a later file of the import, in a
// later import.
TEST_F(StoreTest, ImportKeepsValueCountsAndValueKeysInEveryOrderOfLines)
{
    // Values of subgroups 1 and 2 come back after lines of other subgroups, so a count settled
    // when the next subgroup begins would be too low. Key 5 occurs twice in subgroup 1 and once
    // more under the other characteristic.
    std::string first = write_file("first.csv", "characteristic,1,x,,,,,,\n"
                                                "characteristic,2,y,,,,,,\n"
                                                "definition,1,1,d\n"
                                                "subgroup,1,x,1,1,1,2024-01-01T00:00:00\n"
                                                "value,1,1,5,1\n"
                                                "value,1,2,6,1\n"
                                                "subgroup,2,x,1,2,1,2024-01-01T00:00:00\n"
                                                "subgroup,3,y,1,3,1,2024-01-01T00:00:00\n"
                                                "value,3,1,5,1\n"
                                                "value,2,1,7,1\n"
                                                "value,1,3,5,1\n"
                                                "value,2,2,7,1\n");
    // Subgroup 3 was opened in the first file and gets its second value here, within the same
    // import.
    std::string second = write_file("second.csv", "value,3,2,8,1\n");
    // Subgroup 2 is already stored with two values when this import adds a third, and subgroup 4
    // arrives with none at all.
    std::string later = write_file("later.csv", "value,2,3,9,1\n"
                                                "subgroup,4,y,1,4,1,2024-01-01T00:00:00\n");
    ASSERT_EQ(import("store.db", {first, second}), 1) << GetStoreError();
    ASSERT_EQ(import("store.db", {later}), 1) << GetStoreError();
    // Subgroup 1 has positions 1 to 3 from the first file, subgroup 2 has two from there and one
    // from the later import, subgroup 3 has one from each file of the first import, and subgroup 4
    // has to show 0.
    EXPECT_EQ(rows_of("store.db", {"SELECT subgroup_id, value_count FROM subgroup "
                                   "ORDER BY 1"}),
              "1|3\n2|3\n3|2\n4|0\n");
    // A key is listed once per characteristic however many values carry it: 5 and 7 each occur
    // twice under characteristic 1 but give one row each. Key 5 appears again under characteristic
    // 2, since the pair is what counts.
    EXPECT_EQ(rows_of("store.db", {"SELECT * FROM stored_value_key ORDER BY 1, 2"}),
              "1|5\n1|6\n1|7\n1|9\n2|5\n2|8\n");
}

// A subgroup's row is written when its values have been read; a malformed
// subgroup or value line among them is still the one named, not a later
// malformed line.
TEST_F(StoreTest, TheFirstMalformedLineIsNamedAlsoWhenItsRowWaited)
{
    const struct {
        const char *lines;
        const char *message;
    } cases[] = {
        {"subgroup,20,diameter,99,1,1,2024-01-01T00:00:00\nvalue,20,1,0,1\nvalue,20,2,0,ten\n",
         ":1: subgroup: unknown definition key 99"},
        {"subgroup,11,diameter,3,1,1,2024-01-01T00:00:00\nvalue,11,1,0,1\nvalue,1,1,0,1\n",
         ":1: subgroup: duplicate key: subgroup 11 is already stored"},
        {"subgroup,20,diameter,3,1,1,2024-01-01T00:00:00\nvalue,20,1,0,1\nvalue,20,1,0,2\n"
         "value,20,2,0,x\n",
         ":3: value: duplicate key: position 1 of subgroup 20 is already stored"},
        {"subgroup,20,diameter,3,1,1,2024-01-01T00:00:00\nvalue,20,3,0,1\nvalue,20,2,0,2\n"
         "value,20,3,0,3\n",
         ":4: value: duplicate key: position 3 of subgroup 20 is already stored"},
        {"subgroup,20,diameter,3,1,1,2024-01-01T00:00:00\nvalue,20,0,0,1\n",
         ":2: value: rejected by the store: CHECK constraint failed: position_range"},
    };
    int32_t source = store_with(small_store_csv);
    // Only the stored data matter from here on, so the test gives up its own handle before the
    // imports open the store.
    CloseProcessStore(source);
    // One snapshot serves all the cases, since each of them must leave the store as it was. A case
    // that leaks a row therefore makes the following ones fail too.
    std::string before = snapshot("store.db");
    for (const auto &c : cases) {
        std::string bad = write_file("bad.csv", c.lines);
        EXPECT_EQ(import("store.db", {bad}), 0);
        EXPECT_EQ(std::string(GetStoreError()), bad + c.message);
        EXPECT_EQ(snapshot("store.db"), before);
    }
}

// `line` has no line end, which the test adds, and `reason` is the message without the leading
// path and line number.
struct BadLine {
    const char *case_name;
    const char *line;
    const char *reason;
};

// StoreTest is already a GoogleTest fixture, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class BadLineTest : public StoreTest, public ::testing::WithParamInterface<BadLine> {};

// Apart from its one fault a line should be acceptable against small_store_csv, or another reason
// could be reported first. Field counts and field numbers include the record kind: `value,11,3,0`
// has 4 of 5 fields, and the open quote of `definition,8,1,"open` is in field 4. 2147483648 is one
// more than a 32-bit integer holds, and 1e999 is beyond a double. An inspection size of inf is
// refused as not finite, one of -2.5 as not positive.
const BadLine bad_lines[] = {
    {"unknown_kind", "measurement,1,2", "unknown record kind 'measurement'"},
    {"too_few_fields", "value,11,3,0", "value needs 5 fields, the line has 4"},
    {"too_many_fields", "definition,8,1,x,y", "definition needs 4 fields, the line has 5"},
    {"not_an_integer", "value,11,x3,0,1.0", "value: field position is not an integer: 'x3'"},
    {"fraction_for_integer", "subgroup,20,diameter,3,1.5,1,2024-01-01T00:00:00",
     "subgroup: field interval_key is not an integer: '1.5'"},
    {"beyond_32_bits", "subgroup,20,diameter,3,2147483648,1,2024-01-01T00:00:00",
     "subgroup: field interval_key is not a 32-bit integer: '2147483648'"},
    {"sign_after_plus", "value,11,3,+-1,1.0", "value: field value_key is not an integer: '+-1'"},
    {"not_a_number", "value,11,3,0,ten", "value: field value is not a finite number: 'ten'"},
    {"empty_value", "value,11,3,0,", "value: field value is not a finite number: ''"},
    {"infinite_value", "value,11,3,0,inf", "value: field value is not a finite number: 'inf'"},
    {"overflowing_value", "value,11,3,0,1e999",
     "value: field value is not a finite number: '1e999'"},
    {"unknown_characteristic", "subgroup,20,radius,3,1,1,2024-01-01T00:00:00",
     "subgroup: unknown characteristic 'radius'"},
    {"unknown_characteristic_id", "counted_key,8,1", "counted_key: unknown characteristic '8'"},
    {"unknown_definition", "subgroup,20,diameter,99,1,1,2024-01-01T00:00:00",
     "subgroup: unknown definition key 99"},
    {"unknown_subgroup", "value,99,1,0,1.0", "value: unknown subgroup 99"},
    {"duplicate_value", "value,11,2,0,1.0",
     "value: duplicate key: position 2 of subgroup 11 is already stored"},
    {"duplicate_subgroup", "subgroup,12,diameter,3,1,1,2024-01-01T00:00:00",
     "subgroup: duplicate key: subgroup 12 is already stored"},
    {"duplicate_characteristic_name", "characteristic,8,diameter,mm,,,,,",
     "characteristic: duplicate key: characteristic id 8 or name 'diameter' is already stored"},
    {"duplicate_counted_key", "counted_key,diameter,42",
     "counted_key: duplicate key: counted key 42 of 'diameter' is already stored"},
    {"duplicate_definition", "definition,3,0,again",
     "definition: duplicate key: definition key 3 is already stored"},
    {"bad_time_stamp", "subgroup,20,diameter,3,1,1,2024-02-30T00:00:00",
     "subgroup: field recorded_at is not a time stamp: '2024-02-30T00:00:00'; the accepted "
     "forms are YYYY-MM-DD, YYYY-MM-DD HH:MM, YYYY-MM-DD HH:MM:SS or YYYY-MM-DD HH:MM:SS.fff, "
     "with 'T' or a space between date and time, and optionally 'Z' or an offset +hh:mm or "
     "-hh:mm"},
    {"time_stamp_of_another_form", "subgroup,20,diameter,3,1,1,29.02.2024 10:00",
     "subgroup: field recorded_at is not a time stamp: '29.02.2024 10:00'; the accepted forms "
     "are YYYY-MM-DD, YYYY-MM-DD HH:MM, YYYY-MM-DD HH:MM:SS or YYYY-MM-DD HH:MM:SS.fff, with 'T' "
     "or a space between date and time, and optionally 'Z' or an offset +hh:mm or -hh:mm"},
    {"zero_inspection_size", "inspection_size,13,0",
     "inspection_size: field inspection_size is not a positive number: '0'"},
    {"negative_inspection_size", "inspection_size,13,-2.5",
     "inspection_size: field inspection_size is not a positive number: '-2.5'"},
    {"inspection_size_not_a_number", "inspection_size,13,NaN",
     "inspection_size: field inspection_size is not a finite number: 'NaN'"},
    {"infinite_inspection_size", "inspection_size,13,inf",
     "inspection_size: field inspection_size is not a finite number: 'inf'"},
    {"inspection_size_of_unknown_subgroup", "inspection_size,99,1",
     "inspection_size: unknown subgroup 99"},
    {"inspection_size_too_few_fields", "inspection_size,13",
     "inspection_size needs 3 fields, the line has 2"},
    {"bad_counting_mode", "definition,8,2,x",
     "definition: rejected by the store: CHECK constraint failed: counting_mode_0_or_1"},
    {"open_quote", "definition,8,1,\"open", "field 4: a quoted field is not closed"},
    {"text_after_quote", "definition,8,1,\"x\" y", "field 4: text after the closing quote"},
    {"quote_in_unquoted_field", "definition,8,1,x\"y",
     "field 4: quote inside an unquoted field (quote the whole field)"},
    {"carriage_return_inside", "definition,8,1\r,x",
     "field 3: carriage return without a line feed"},
};

// The last argument supplies the ending of each test's name. GoogleTest wants these endings unique
// and made of letters, digits and underscores, a form that a new `case_name` should keep.
INSTANTIATE_TEST_SUITE_P(EveryReason, BadLineTest, ::testing::ValuesIn(bad_lines), CaseName());

// The bad line stands in the second file, after good lines of both files,
// so the good lines before it must be undone too.
TEST_P(BadLineTest, FailsTheWholeImportWithFileLineAndReason)
{
    int32_t source = store_with(small_store_csv);
    CloseProcessStore(source);
    std::string before = snapshot("store.db");
    // The definition is accepted before the second file is reached, so it shows whether the
    // rollback covers the whole import and not just the file that failed.
    std::string good = write_file("good.csv", "definition,5,0,fine\n");
    std::string bad =
        write_file("bad.csv", "# header\nvalue,13,2,0,1.5\n" + std::string(GetParam().line) +
                                  "\nvalue,13,3,0,1\n");

    EXPECT_EQ(import("store.db", {good, bad}), 0);
    EXPECT_EQ(std::string(GetStoreError()), bad + ":3: " + GetParam().reason);
    EXPECT_EQ(snapshot("store.db"), before);
}

TEST_F(StoreTest, AFailedImportRemovesTheStoreItCreated)
{
    // The second line repeats the first, so the failure comes after the store has been created and
    // a row accepted.
    std::string bad = write_file("bad.csv", "definition,1,1,a\ndefinition,1,1,a\n");
    EXPECT_EQ(import("new.db", {bad}), 0);
    EXPECT_EQ(std::string(GetStoreError()),
              bad + ":2: definition: duplicate key: definition key 1 is already stored");
    EXPECT_FALSE(store_exists("new.db"));
    // SQLite keeps its rollback journal under this name beside the database; one left behind could
    // be applied to a later store of the same name.
    EXPECT_FALSE(std::filesystem::exists(path("new.db-journal")));
}

TEST_F(StoreTest, AMissingCsvFileFailsBeforeTheStoreIsTouched)
{
    EXPECT_EQ(import("new.db", {path("absent.csv")}), 0);
    // Only this part of the message is compared, which leaves open what stands around it.
    EXPECT_NE(
        std::string(GetStoreError()).find("cannot read CSV file '" + path("absent.csv") + "'"),
        std::string::npos)
        << GetStoreError();
    EXPECT_FALSE(store_exists("new.db"));
}

TEST_F(StoreTest, ProgressRunsFromZeroToTheTotalSize)
{
    std::string many;
    // The lines come to 198894 bytes, a little over three blocks of 64 KiB, so reports must also
    // arrive in the middle of a file. With far fewer keys the check on the number of reports would
    // fail.
    for (int key = 1; key <= 10000; ++key) {
        many += "definition," + std::to_string(key) + ",1,a\n";
    }
    std::string one = "definition,10001,0,b\n";
    std::string many_file = write_file("many.csv", many);
    std::string one_file = write_file("one.csv", one);
    // The array holds bare pointers into the two strings, which must stay alive and unchanged
    // until the import returns.
    const char *paths[] = {many_file.c_str(), one_file.c_str()};
    std::vector<std::pair<int64_t, int64_t>> reports;
    // A lambda without captures converts to the plain function pointer the import takes, so the
    // vector has to travel through `context`. The cast must name exactly the type of `reports`.
    auto record = [](void *context, int64_t done, int64_t total) {
        static_cast<std::vector<std::pair<int64_t, int64_t>> *>(context)->emplace_back(done, total);
    };

    ASSERT_EQ(ImportProcessData(locator("store.db").c_str(), paths, 2, record, &reports), 1)
        << GetStoreError();
    int64_t total = static_cast<int64_t>(many.size() + one.size());
    // This must be an ASSERT: front() and back() on an empty vector are undefined.
    ASSERT_GE(reports.size(), 4u) << "start, at least two 64 KiB steps, end";
    // The total covers both files and is known from the first report on, before any progress is
    // counted.
    EXPECT_EQ(reports.front(), std::make_pair(int64_t{0}, total));
    EXPECT_EQ(reports.back(), std::make_pair(total, total));
    // Progress may stand still between two reports but not fall back, so going on to the second
    // file must not restart the count or change the total.
    for (size_t index = 1; index < reports.size(); ++index) {
        EXPECT_GE(reports[index].first, reports[index - 1].first);
        EXPECT_EQ(reports[index].second, total);
    }
}

} // namespace
