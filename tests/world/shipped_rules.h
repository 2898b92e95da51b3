#pragma once
// The game's own data folder loaded once into the program's rules.

#include "data/rules.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace bkn::test {

inline const Rules& shippedRules() {
    static const bool loaded = [] {
        std::string error;
        const bool  ok = Rules::loadAll(rules(), shippedDataDir(), error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }();
    EXPECT_TRUE(loaded);
    return rules();
}

}  // namespace bkn::test
