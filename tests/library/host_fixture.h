// Fixture of every test that calls the library against the scripted host:
// a fresh script before each test, and no working block left afterwards.
#ifndef HOST_FIXTURE_H
#define HOST_FIXTURE_H

#include "scripted_host.h"

#include <gtest/gtest.h>

class HostTest : public ::testing::Test {
protected:
    scripted::ScriptedHost &host = scripted::host();

    void SetUp() override { host.reset(); }
    void TearDown() override
    {
        EXPECT_EQ(host.live_blocks(), 0u) << "a working block was not freed";
    }

    // The function names that TraceFunctionEntry received, in order.
    std::vector<std::string> traces() const
    {
        std::vector<std::string> names;
        for (const auto &call : host.calls_to("TraceFunctionEntry")) {
            EXPECT_EQ(call.text_arg(0), "zepTrend");
            names.push_back(call.text_arg(1));
        }
        return names;
    }
};

// A value that no computation produces, to see which elements were written.
inline constexpr double untouched = -8888.125;

#endif
