// Undo snapshots of a mission: what an edit left alone is shared, not copied.

#include "editor/mission/mission_snapshot.h"

#include <gtest/gtest.h>

#include <vector>

namespace bkn {
namespace {

std::vector<MissionSection> snapshotMission() {
    std::vector<MissionSection> sections(3);
    sections[0].type = "Mission";
    sections[0].id   = "M";
    sections[0].lines.push_back({"Name", "Raid", "Name ", "", {"; the name"}});
    for (size_t i = 1; i < 3; ++i) {
        sections[i].type = "Trigger";
        sections[i].id   = "T" + std::to_string(i);
        sections[i].lines.push_back({"When", "Time 60", "When ", "", {}});
    }
    return sections;
}

TEST(MissionSnapshot, AnEditSharesWhatItLeftAlone) {
    std::vector<MissionSection> sections = snapshotMission();
    const MissionSnapshot       before(sections);
    EXPECT_EQ(before, sections);
    EXPECT_EQ(before.sections(), sections);

    sections[2].lines[0].value = "Time 90";
    const MissionSnapshot after(sections, before);
    EXPECT_TRUE(after.shares(before, 0));
    EXPECT_TRUE(after.shares(before, 1));
    EXPECT_FALSE(after.shares(before, 2));
    EXPECT_EQ(after[2].lines[0].value, "Time 90");
    EXPECT_EQ(before[2].lines[0].value, "Time 60");  // the earlier step keeps its own
    EXPECT_FALSE(after == before);
    EXPECT_EQ(after.sections(), sections);

    // A section inserted at the front moves the rest: they are copied, and still equal.
    sections.insert(sections.begin() + 1, sections[1]);
    sections[1].id = "New";
    const MissionSnapshot inserted(sections, after);
    EXPECT_EQ(inserted, sections);
    EXPECT_TRUE(inserted.shares(after, 0));
    EXPECT_EQ(inserted.size(), 4u);

    const MissionSnapshot none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none, std::vector<MissionSection>{});
}

}  // namespace
}  // namespace bkn
