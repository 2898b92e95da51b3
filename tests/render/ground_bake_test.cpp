// The bake's bookkeeping of changed world data: which texels of a map differ
// from the copy it was last told of.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/ground_bake.h"

namespace bkn {
namespace {

// One KeptMap runs through all the cases, so each box is measured against the data of the case
// before, and reordering the table would change the expected boxes. The boxes are half-open: texel
// (2, 1) alone gives {2, 1, 3, 2}, and {0, 0, 0, 0} means no change.
TEST(GroundBake, ChangedTexelsAreBoxedAndTheCopyFollows) {
    const std::vector<uint8_t> flat(4 * 3 * 2, 0);  // 4 x 3 texels of 2 bytes
    std::vector<uint8_t> oneChanged = flat, twoChanged = flat;
    // Byte 13 is the second half of its texel, so a comparison of first bytes alone would miss it.
    oneChanged[(1 * 4 + 2) * 2 + 1] = 7;                      // texel (2, 1), its second byte
    twoChanged[(0 * 4 + 1) * 2] = 1;                          // texel (1, 0)
    twoChanged[(2 * 4 + 3) * 2] = 1;                          // texel (3, 2)
    struct Case {
        const char*                 name;
        std::vector<uint8_t>        data;
        int32_t                     width, height;
        TexelBox                    expected;
    };
    const Case cases[] = {
        {"the first data: all of it", flat, 4, 3, {0, 0, 4, 3}},
        {"the same again: nothing", flat, 4, 3, {0, 0, 0, 0}},
        {"one texel", oneChanged, 4, 3, {2, 1, 3, 2}},
        {"back as it was: the same texel", flat, 4, 3, {2, 1, 3, 2}},
        {"two texels: the box around both", twoChanged, 4, 3, {1, 0, 4, 3}},
        {"another size: all of it", std::vector<uint8_t>(2 * 2 * 2, 0), 2, 2, {0, 0, 2, 2}},
    };
    KeptMap kept;
    for (const Case& c : cases) {
        const TexelBox box = noteChangedTexels(kept, c.data.data(), 2, c.width, c.height);
        EXPECT_EQ(box.x0, c.expected.x0) << c.name;
        EXPECT_EQ(box.y0, c.expected.y0) << c.name;
        EXPECT_EQ(box.x1, c.expected.x1) << c.name;
        EXPECT_EQ(box.y1, c.expected.y1) << c.name;
        EXPECT_EQ(kept.bytes, c.data) << c.name;
    }
}

TEST(GroundBake, ATexelIsACellOrCoarserOnLargeMaps) {
    // The first argument is the cell size and a floor for the result. At 2 m cells a side of 4096
    // m would need 2048 texels; the expected 4 m brings that to 1024. The longer side decides, and
    // shorter maps keep their cell size.
    EXPECT_FLOAT_EQ(groundBakeTexelMetres(2.0f, 1024.0f, 1024.0f), 2.0f);
    EXPECT_FLOAT_EQ(groundBakeTexelMetres(2.0f, 4096.0f, 1024.0f), 4.0f);
    EXPECT_FLOAT_EQ(groundBakeTexelMetres(1.0f, 256.0f, 512.0f), 1.0f);
}

}  // namespace
}  // namespace bkn
