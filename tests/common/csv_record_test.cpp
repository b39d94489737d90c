// The record splitter that the import and zeptrend share, in its form
// without a string per field: views into the record, or into the splitter's
// own buffer for fields with doubled quotes, valid together until the next
// split.
#include "csv_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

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

} // namespace
