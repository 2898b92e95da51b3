// The facade layers the shipped town kit lays flat, the car park bays, their
// aisles and flat roofs, read as the renderer reads them: pictures of the
// facades' one size, dark grey on the whole, and with no texel glossy enough
// to be drawn as a window pane.

#include "data/rules.h"
#include "render/texture_loading.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace bkn {
namespace {

// The town mesh's roughness (0.8) times a surface map's green under 0.2 is
// glass to the shader: green under 64. A flat surface keeps well clear of it.
constexpr int32_t kLeastRoughness = 128;
// Tarmac and felt average 50..80 a channel; buff brick, paving and concrete
// panels 125..165 in their lightest.
constexpr double kDarkestMean = 100.0;
constexpr double kGreySpread = 16.0;  // buff brick's channels lie 38 apart

TEST(FacadeSurfaces, TheSurfacesLaidFlatAreDarkGreyAndHaveNoGlass) {
    std::string error;
    ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
    const TownSettings& town = rules().town;
    ASSERT_FALSE(town.facades.empty());
    RgbaImage first;
    ASSERT_TRUE(decodeImage(town.facades[0].texture, first, error)) << error;

    struct Case {
        const char* slot;
        int32_t     facade;
    };
    const Case cases[] = {{"Bays", town.Bays}, {"Asphalt", town.Asphalt}, {"FlatRoof", town.flatRoof}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        ASSERT_GE(c.facade, 0);
        ASSERT_LT(size_t(c.facade), town.facades.size());
        const FacadeDef& facade = town.facades[size_t(c.facade)];
        RgbaImage        colour, surface;
        ASSERT_TRUE(decodeImage(facade.texture, colour, error)) << error;
        ASSERT_FALSE(facade.surfaceMap.empty()) << facade.id;
        ASSERT_TRUE(decodeImage(facade.surfaceMap, surface, error)) << error;
        // Texture arrays take layers of one size only.
        EXPECT_EQ(colour.width, first.width) << facade.id;
        EXPECT_EQ(colour.height, first.height) << facade.id;
        EXPECT_EQ(surface.width, first.width) << facade.id;
        EXPECT_EQ(surface.height, first.height) << facade.id;

        double sum[3] = {0.0, 0.0, 0.0};
        for (size_t i = 0; i + 3 < colour.pixels.size(); i += 4)
            for (size_t k = 0; k < 3; ++k) sum[k] += colour.pixels[i + k];
        const double texels = double(colour.pixels.size() / 4);
        const double r = sum[0] / texels, g = sum[1] / texels, b = sum[2] / texels;
        const double high = std::max({r, g, b}), low = std::min({r, g, b});
        EXPECT_LE(high, kDarkestMean) << facade.id << ": " << r << " " << g << " " << b;
        EXPECT_LE(high - low, kGreySpread) << facade.id << ": " << r << " " << g << " " << b;

        int32_t leastGreen = 255;
        for (size_t i = 1; i < surface.pixels.size(); i += 4)
            leastGreen = std::min<int32_t>(leastGreen, surface.pixels[i]);
        EXPECT_GE(leastGreen, kLeastRoughness) << facade.id << " has glossy texels";
    }
}

}  // namespace
}  // namespace bkn
