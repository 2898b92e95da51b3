// The name index: the first position of a name in any letter case, across growth.

#include "base/name_index.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace bkn {
namespace {

TEST(NoCaseIndex, FindsTheFirstPositionOfANameInAnyCase) {
    const std::vector<std::string> names = {"Hill", "Road", "HILL", "road", "Ford", ""};
    // The index is given positions only and asks for the text through this callback, so the list
    // must keep its order for as long as the index is used.
    const auto nameAt = [&names](int32_t i) -> std::string_view { return names[static_cast<size_t>(i)]; };
    NoCaseIndex index;
    EXPECT_EQ(index.find("Hill", nameAt), -1);  // empty
    for (size_t i = 0; i < names.size(); ++i) index.add(static_cast<int32_t>(i), nameAt);
    // Six adds leave four names: "HILL" and "road" fold onto positions 0 and 1, while the empty
    // string counts as a name of its own.
    EXPECT_EQ(index.size(), 4u);  // the repeats keep their first
    EXPECT_EQ(index.find("hill", nameAt), 0);
    EXPECT_EQ(index.find("ROAD", nameAt), 1);
    EXPECT_EQ(index.find("ford", nameAt), 4);
    EXPECT_EQ(index.find("", nameAt), 5);
    // A shorter or longer name sharing the same start must not match.
    EXPECT_EQ(index.find("Hil", nameAt), -1);
    EXPECT_EQ(index.find("Hills", nameAt), -1);
    index.clear();
    EXPECT_EQ(index.find("hill", nameAt), -1);
}

TEST(NoCaseIndex, KeepsEveryNameAsItGrows) {
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i) names.push_back("T" + std::to_string(i));
    const auto nameAt = [&names](int32_t i) -> std::string_view { return names[static_cast<size_t>(i)]; };
    NoCaseIndex grown;
    NoCaseIndex reserved;
    // One index grows as names arrive and the other gets its room beforehand; both must give the
    // same answers.
    reserved.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        grown.add(static_cast<int32_t>(i), nameAt);
        reserved.add(static_cast<int32_t>(i), nameAt);
    }
    for (size_t i = 0; i < names.size(); i += 7) {
        // The lower-case "t" checks that folding still works after the index has grown.
        const std::string lowered = "t" + names[i].substr(1);
        EXPECT_EQ(grown.find(lowered, nameAt), static_cast<int32_t>(i));
        EXPECT_EQ(reserved.find(names[i], nameAt), static_cast<int32_t>(i));
    }
    EXPECT_EQ(grown.find("T5000", nameAt), -1);
    // Names equal but for case must hash alike, or find would look in the wrong place.
    EXPECT_EQ(hashNoCase("Wave"), hashNoCase("wAVE"));
}

}  // namespace
}  // namespace bkn
