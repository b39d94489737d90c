// A test with a fresh folder of its own and a store path in it, and files
// written there.
#ifndef ZEPTREND_SCRATCH_STORE_TEST_H
#define ZEPTREND_SCRATCH_STORE_TEST_H

#include "run_tool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

class ScratchStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        store = folder + "/s.db";
    }

    // Writes `text` into the file `name` of the folder and gives its path.
    std::string write(const std::string &name, const std::string &text) const
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string folder;
    std::string store;
};

#endif
