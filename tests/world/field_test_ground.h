#pragma once
// Flat farmable ground with two crops for the farmland tests: no paint, no
// water, plain grass, the shipped [Farmland] defaults with some farmland wanted.

#include <cstdint>
#include <functional>
#include <vector>

#include "data/record_list.h"
#include "data/wildlife_defs.h"
#include "terrain/ground_cover.h"
#include "terrain/rivers.h"
#include "terrain/terrain.h"
#include "world/farmland.h"
#include "world/field_strips.h"

namespace bkn::test {

struct FieldGround {
    Terrain                    terrain;
    std::vector<CoverWeights>  cover;
    RecordList<FieldTypeDef>   crops;
    FarmlandSettings           settings;
    std::vector<WorldRect>     keepOut;
    std::vector<MapPoint>      starts;
    std::vector<MapFarm>       farms;
    std::vector<FarmlandField> fixed;
    int32_t                    seed = 20240611;

    // cells x cells of 2 m at a height of 5 m.
    explicit FieldGround(int32_t cells) {
        terrain.width = cells;
        terrain.depth = cells;
        terrain.cellSize = 2.0f;
        terrain.heights.assign(size_t(terrain.vertexCount()), 5.0f);
        cover.assign(size_t(terrain.vertexCount()), CoverWeights{});
        FieldTypeDef& wheat = crops.add("Wheat");
        wheat.Weight = 2.0f;
        wheat.Color = {0.8f, 0.7f, 0.3f};
        FieldTypeDef& barley = crops.add("Barley");
        barley.Weight = 1.0f;
        barley.Color = {0.6f, 0.6f, 0.4f};
        settings.Coverage = 0.6f;
    }

    float side() const { return float(terrain.width) * terrain.cellSize; }

    FarmlandLayout layOut(FarmlandCache* cache = nullptr) const {
        return layOutFarmland({.terrain = terrain,
                               .groundCover = cover,
                               .fieldTypes = crops,
                               .settings = settings,
                               .keepOut = keepOut,
                               .starts = starts,
                               .seed = seed,
                               .farms = farms,
                               .fixedFields = fixed,
                               .cache = cache});
    }

    // Sets the paint channel at every vertex whose point passes the test.
    void paintWhere(int32_t channel, uint8_t value, const std::function<bool(float x, float z)>& where) {
        for (int32_t row = 0; row <= terrain.depth; ++row)
            for (int32_t col = 0; col <= terrain.width; ++col)
                if (where(float(col) * terrain.cellSize, float(row) * terrain.cellSize))
                    terrain.setPaint(col, row, channel, value);
    }

    // Sets the height of every vertex from its point.
    void shape(const std::function<float(float x, float z)>& height) {
        for (int32_t row = 0; row <= terrain.depth; ++row)
            for (int32_t col = 0; col <= terrain.width; ++col)
                terrain.heights[size_t(terrain.vertexIndex(col, row))] =
                    height(float(col) * terrain.cellSize, float(row) * terrain.cellSize);
    }
};

// A layout context over the ground with every texel fully suited, for calling
// the strip and mask steps directly; the layout gets grids of the map's size.
inline FarmlandContext suitedContext(const FieldGround& g, FarmlandLayout& layout) {
    const int32_t n = int32_t(g.side());
    layout = {};
    layout.texels = n;
    layout.ids.assign(size_t(n) * size_t(n) * 4, 0);
    layout.cover.assign(size_t(n) * size_t(n), 0);
    FarmlandContext context(g.terrain, g.cover, g.crops, layout);
    context.settings = g.settings;
    context.seed = uint32_t(g.seed);
    context.n = n;
    context.mapWidth = g.side();
    context.mapDepth = g.side();
    context.suitability.assign(size_t(n) * size_t(n), 1);
    context.coverNinths.assign(size_t(n) * size_t(n), 9);
    for (const FieldTypeDef& crop : g.crops) context.weightSum += crop.Weight;
    for (const MapFarm& farm : g.farms) context.farms.push_back(Polygon{farm.outline});
    context.farmRegions = !g.farms.empty();
    return context;
}

// Calls f(i, j, texel index) for every texel of the layout.
template <class F>
void forEachTexel(const FarmlandLayout& layout, const F& f) {
    for (int32_t j = 0; j < layout.texels; ++j)
        for (int32_t i = 0; i < layout.texels; ++i) f(i, j, size_t(i) + size_t(j) * size_t(layout.texels));
}

}  // namespace bkn::test
