// The reference utility library's entry trace: one line per call appended
// to the file that ZEP_TRACE names, standard error for "-", nothing when it
// is unset or empty; 1 in every case.
#include "host/util_library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

class TraceFunctionEntryTest : public ::testing::Test {
protected:
    std::filesystem::path trace_file =
        std::filesystem::temp_directory_path() / ("zep_trace_" + std::to_string(getpid()) + ".txt");

    void TearDown() override
    {
        unsetenv("ZEP_TRACE");
        std::filesystem::remove(trace_file);
    }

    std::string file_content() const
    {
        std::ifstream in(trace_file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(TraceFunctionEntryTest, AppendsOneLinePerCallToTheNamedFile)
{
    {
        std::ofstream earlier(trace_file);
        earlier << "earlier line\n";
    }
    setenv("ZEP_TRACE", trace_file.c_str(), 1);
    EXPECT_EQ(TraceFunctionEntry("zepTrend", "OLMTRD_SLR"), 1);
    EXPECT_EQ(TraceFunctionEntry("zepTrend", "OLMTRD_PROC"), 1);
    EXPECT_EQ(file_content(), "earlier line\nzepTrend: OLMTRD_SLR\nzepTrend: OLMTRD_PROC\n");
}

TEST_F(TraceFunctionEntryTest, DashWritesToStandardError)
{
    setenv("ZEP_TRACE", "-", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(TraceFunctionEntry("zepTrend", "OLMTRD_AUTOCOR"), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "zepTrend: OLMTRD_AUTOCOR\n");
    EXPECT_FALSE(std::filesystem::exists("-"));
}

TEST_F(TraceFunctionEntryTest, UnsetOrEmptyWritesNothing)
{
    ::testing::internal::CaptureStderr();
    unsetenv("ZEP_TRACE");
    EXPECT_EQ(TraceFunctionEntry("zepTrend", "OLMTRD_SLR"), 1);
    setenv("ZEP_TRACE", "", 1);
    EXPECT_EQ(TraceFunctionEntry("zepTrend", "OLMTRD_SLR"), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A file that cannot be opened is no failure of the call.
TEST_F(TraceFunctionEntryTest, AnUnwritableFileIsIgnored)
{
    setenv("ZEP_TRACE", (trace_file / "no" / "such" / "folder").c_str(), 1);
    EXPECT_EQ(TraceFunctionEntry("zepTrend", "OLMTRD_SLR"), 1);
}

} // namespace
