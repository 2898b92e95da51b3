// The text of a program variant: the trait lines go right after the version line.

#include <gtest/gtest.h>

#include "render/program_variants.h"

namespace bkn {
namespace {

TEST(ProgramVariants, TraitLinesFollowTheVersionLine) {
    const std::string source = "#version 330 core\nuniform float u_x;\nvoid main() {}\n";
    // The four counts are two-bit fields packed from kTraitVariantShift upwards. Here they hold 1
    // at +0, nothing at +2, 3 at +4 and 2 at +6, so the expected line reads 1, 0, 3, 2. The empty
    // field must still be written as 0 to keep the others in place.
    const uint32_t counts = kTraitVariantCounts | (1u << kTraitVariantShift) | (3u << (kTraitVariantShift + 4)) |
                            (2u << (kTraitVariantShift + 6));
    struct Case {
        const char* name;
        uint32_t    traits;
        std::string expected;
    };
    const Case cases[] = {
        {"no traits: the full text", 0, source},
        {"one trait", kTraitNoShadows,
         "#version 330 core\n#define BKN_NO_SHADOWS\nuniform float u_x;\nvoid main() {}\n"},
        {"traits in bit order", kTraitNoRain | kTraitNoDetail | kTraitNoPaving,
         "#version 330 core\n#define BKN_NO_DETAIL\n#define BKN_NO_RAIN\n#define BKN_NO_PAVING\n"
         "uniform float u_x;\nvoid main() {}\n"},
        {"variant counts, two bits a ground", counts,
         "#version 330 core\n#define BKN_VARIANT_COUNTS 1, 0, 3, 2\nuniform float u_x;\nvoid main() {}\n"},
        {"the ground's bake", kTraitGroundBake | kTraitNoDetail,
         "#version 330 core\n#define BKN_NO_DETAIL\n#define BKN_GROUND_BAKE\nuniform float u_x;\nvoid main() {}\n"},
        {"the ground from its bake", kTraitBakedGround,
         "#version 330 core\n#define BKN_BAKED_GROUND\nuniform float u_x;\nvoid main() {}\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(withTraits(source, c.traits), c.expected) << c.name;
}

TEST(ProgramVariants, TextWithoutANewlineStillGetsItsLines) {
    // With no newline to insert after, one is added before the trait lines. An empty text has no
    // version line, so it stays empty even though a trait is set.
    EXPECT_EQ(withTraits("#version 330 core", kTraitNoSnow), "#version 330 core\n#define BKN_NO_SNOW\n");
    EXPECT_EQ(withTraits("", kTraitNoSnow), "");
}

TEST(ProgramVariants, EveryTraitHasItsOwnLine) {
    // Bits 0 to 12 must each give a BKN_NO_ line. Comparing each bit only with the lower ones
    // still covers each pair once.
    for (uint32_t bit = 0; bit < 13; ++bit) {
        const std::string lines = traitDefines(1u << bit);
        EXPECT_EQ(lines.rfind("#define BKN_NO_", 0), 0u) << bit;
        for (uint32_t other = 0; other < bit; ++other) EXPECT_NE(lines, traitDefines(1u << other)) << bit;
    }
}

}  // namespace
}  // namespace bkn
