// Area values taken apart and written back, polygon centres, and new area names.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "editor/mission/area_shape.h"
#include "editor/mission/mission_file.h"

namespace bkn {
namespace {

// Each row is parsed once and compared field by field, failed rows included, because there are two
// ways to be invalid. A radius of 0 or below still yields the name and the numbers as written. A
// malformed value yields an empty name, a centre of 0 0, a radius of 20 and no corners.
TEST(AreaShapeRead, CirclesAndPolygonsAsTheGameReadsThem) {
    struct Case {
        const char* value;
        bool        valid;
        const char* name;
        float       x, z, radius;
        size_t      corners;
    };
    // For the corners 0 0, 30 0 and 0 30 the means are 30 / 3 = 10 each way. The farthest corner
    // lies 20 and 10 away, so the radius is the root of 500, about 22.36. The square has its
    // centre at 15 15 and a radius of the root of 450, about 21.21.
    const std::vector<Case> cases = {
        {"Bridge 100 200 30", true, "Bridge", 100.0f, 200.0f, 30.0f, 0},
        {"Bridge, 100,200 , 30", true, "Bridge", 100.0f, 200.0f, 30.0f, 0},
        {"Tiny 5 5 0.25", true, "Tiny", 5.0f, 5.0f, 0.25f, 0},
        // A radius of 0 or below: kept as raw text, never drawn.
        {"Ford 10 20 0", false, "Ford", 10.0f, 20.0f, 0.0f, 0},
        {"Ford 10 20 -5", false, "Ford", 10.0f, 20.0f, -5.0f, 0},
        {"Bank poly 0 0 30 0 0 30", true, "Bank", 10.0f, 10.0f, 22.36068f, 3},
        {"Bank POLY 0 0 30 0 30 30 0 30", true, "Bank", 15.0f, 15.0f, 21.213203f, 4},
        // Two corners are no polygon; an odd count has a corner without its z.
        {"Bank poly 0 0 30 0", false, "", 0.0f, 0.0f, 20.0f, 0},
        {"Bank poly 0 0 30 0 0 30 7", false, "", 0.0f, 0.0f, 20.0f, 0},
        {"Bridge 100 200", false, "", 0.0f, 0.0f, 20.0f, 0},
        {"Bridge 100 200 30 40", false, "", 0.0f, 0.0f, 20.0f, 0},
        {"", false, "", 0.0f, 0.0f, 20.0f, 0},
        // Words that are not whole finite numbers.
        {"Ford nan 20 30", false, "", 0.0f, 0.0f, 20.0f, 0},
        {"Ford 10 inf 30", false, "", 0.0f, 0.0f, 20.0f, 0},
        {"Ford 10 20 INFINITY", false, "", 0.0f, 0.0f, 20.0f, 0},
        {"Ford 10 20 1e39", false, "", 0.0f, 0.0f, 20.0f, 0},
        {"Ford 10 20 30m", false, "", 0.0f, 0.0f, 20.0f, 0},
        {"Bank poly 0 0 nan 0 0 30", false, "", 0.0f, 0.0f, 20.0f, 0},
        {"Bank poly 0 0 30 -inf 0 30", false, "", 0.0f, 0.0f, 20.0f, 0},
        {"Bank poly 0 0 30 0 0 thirty", false, "", 0.0f, 0.0f, 20.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const MissionAreaShape area = parseAreaShape(c.value);
        EXPECT_EQ(area.valid, c.valid);
        EXPECT_EQ(area.name, c.name);
        EXPECT_FLOAT_EQ(area.x, c.x);
        EXPECT_FLOAT_EQ(area.z, c.z);
        EXPECT_NEAR(area.radius, c.radius, 1e-4f);
        EXPECT_EQ(area.corners.size(), c.corners);
    }
}

// The z values add up to -6e38 after two corners, beyond the largest float of about 3.4e38. The
// mean is 1e38 -1e38, and the farthest corner is about 4.47e38 away, so a wider type for the sums
// alone is not enough: the radius must also be held within range.
TEST(AreaShapeRead, CornersFarApartStayFinite) {
    const MissionAreaShape area = parseAreaShape("Far poly -3e38 -3e38 3e38 -3e38 3e38 3e38");
    ASSERT_TRUE(area.valid);
    EXPECT_TRUE(std::isfinite(area.x) && std::isfinite(area.z) && std::isfinite(area.radius));
}

TEST(AreaShapeWrite, WholeMetresInOrder) {
    struct Case {
        const char* value;
        const char* written;
    };
    // Numbers go to the nearest whole one and are not cut off: 20.6 gives 21 and -0.8 gives -1.
    // Commas and doubled blanks come out as single blanks, and the name keeps its case.
    const std::vector<Case> cases = {
        {"Bank poly 10.4 20.6 30.2 40.7 -0.8 59.9", "Bank poly 10 21 30 41 -1 60"},
        {"bank  poly  1,2  3,4  5,6  7,8", "bank poly 1 2 3 4 5 6 7 8"},
        {"Bridge 100.3 199.7 30.2", "Bridge 100 200 30"},
        // The game takes no radius below 1.
        {"Tiny 5 5 0.25", "Tiny 5 5 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const MissionAreaShape area = parseAreaShape(c.value);
        ASSERT_TRUE(area.valid);
        EXPECT_EQ(areaRowText(area), c.written);
        // Reading the written row and writing it again must change nothing, so repeated saves
        // can't make an area drift.
        EXPECT_EQ(areaRowText(parseAreaShape(areaRowText(area))), c.written);
    }
}

TEST(AreaShapeCentre, MeanOfTheCornersAndTheFarthestOne) {
    MissionAreaShape area;
    area.corners = {{0.0f, 0.0f}, {30.0f, 0.0f}, {0.0f, 30.0f}};
    areaCentreAndRadius(area);
    EXPECT_FLOAT_EQ(area.x, 10.0f);
    EXPECT_FLOAT_EQ(area.z, 10.0f);
    EXPECT_NEAR(area.radius, 22.36068f, 1e-4f);

    // A polygon smaller than a metre still has a radius of 1.
    area.corners = {{5.0f, 5.0f}, {5.2f, 5.0f}, {5.0f, 5.2f}};
    // The mean is about 5.07 5.07 and the farthest corner about 0.15 away, which is raised to 1.
    // The 22.36 left from the first call must not survive.
    areaCentreAndRadius(area);
    EXPECT_FLOAT_EQ(area.radius, 1.0f);

    // Fewer than three corners change nothing.
    MissionAreaShape two;
    // The mean x of these two corners would be 15 with a radius of 15, so 7 and the starting 20
    // show that nothing was computed.
    two.x = 7.0f;
    two.corners = {{0.0f, 0.0f}, {30.0f, 0.0f}};
    areaCentreAndRadius(two);
    EXPECT_FLOAT_EQ(two.x, 7.0f);
    EXPECT_FLOAT_EQ(two.z, 0.0f);
    EXPECT_FLOAT_EQ(two.radius, 20.0f);
}

TEST(AreaShapeNames, TheFirstNumberNoAreaLineHas) {
    // Builds the section in memory, with keys and values alone, so the names are tested without
    // reading a file.
    const auto sectionWith = [](const std::vector<std::pair<std::string, std::string>>& lines) {
        MissionSection section;
        section.type = "Mission";
        for (const auto& [key, value] : lines) section.lines.push_back({key, value, "", "", {}});
        return section;
    };
    struct Case {
        std::vector<std::pair<std::string, std::string>> lines;
        const char*                                      expected;
    };
    // The lowest free number wins, so a lone Area2 gives Area1. Names compare without case: AREA2
    // blocks Area2, and the result is Area3.
    const std::vector<Case> cases = {
        {{}, "Area1"},
        {{{"Area", "Area1 10 10 30"}}, "Area2"},
        {{{"Area", "Area1 10 10 30"}, {"Area", "AREA2 poly 0 0 9 0 0 9"}}, "Area3"},
        {{{"Area", "Area2 10 10 30"}}, "Area1"},
        // Only the first word of Area lines counts.
        {{{"Camera", "Area1"}, {"Area", "Ford 10 10 Area1"}, {"Objective", "Area1 Primary Go"}}, "Area1"},
        // An area the editor does not read still holds its name.
        {{{"Area", "Area1 10 10 0"}}, "Area2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(uniqueAreaName(sectionWith(c.lines), "Area"), c.expected);
    }
}

}  // namespace
}  // namespace bkn
