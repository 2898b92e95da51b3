#pragma once
// A test of the Game with the shipped data loaded (once per program) and a
// preference folder of its own, <temp>/prefs, which the test may fill.

#include <gtest/gtest.h>

#include <filesystem>

#include "document_load.h"
#include "frontend/pref_paths.h"
#include "test_support.h"

namespace bkn::test {

class ShippedPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadShippedRules());
        std::filesystem::create_directories(prefs.path() / "prefs");
        setPrefFolder((prefs.path() / "prefs").string());
    }
    void TearDown() override { setPrefFolder(""); }

    TempDir prefs;
};

}  // namespace bkn::test
