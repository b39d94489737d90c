// The export table as the loader sees it: the five exports by name and by
// ordinal are the same functions, and no other ordinal of the range and no
// decorated name yields one.
#include "trend_dll.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Export {
    const char *name;
    int ordinal;
};

constexpr Export exports[] = {{"OLMTRD_PROC", 100},
                              {"OLMTRD_PROCESS_LT", 101},
                              {"OLMTRD_CONF_ELLIPSE", 110},
                              {"OLMTRD_SLR", 120},
                              {"OLMTRD_AUTOCOR", 130}};

TEST(DllExportTable, NameAndOrdinalBindTheSameFunction)
{
    for (const Export &e : exports) {
        const void *by_name = export_by_name(e.name);
        ASSERT_NE(by_name, nullptr) << e.name;
        EXPECT_EQ(export_by_ordinal(e.ordinal), by_name) << e.name << " @" << e.ordinal;
    }
}

TEST(DllExportTable, NoOtherOrdinalFromHundredToHundredThirty)
{
    for (int ordinal = 100; ordinal <= 130; ++ordinal) {
        bool assigned = false;
        for (const Export &e : exports) {
            assigned = assigned || e.ordinal == ordinal;
        }
        if (!assigned) {
            EXPECT_EQ(export_by_ordinal(ordinal), nullptr) << "ordinal " << ordinal;
        }
    }
}

TEST(DllExportTable, NoDecoratedNames)
{
    for (const char *name : {"OLMTRD_PROC@36", "_OLMTRD_PROC@36", "_OLMTRD_PROC",
                             "OLMTRD_PROCESS_LT@40", "OLMTRD_CONF_ELLIPSE@40", "OLMTRD_SLR@28",
                             "OLMTRD_AUTOCOR@16", "_OLMTRD_AUTOCOR@16", "_OLMTRD_AUTOCOR"}) {
        EXPECT_EQ(export_by_name(name), nullptr) << name;
    }
}

} // namespace
