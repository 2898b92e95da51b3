// The farmland of the scenery build: the fields, their grids and looks, the
// drawn clutter without what stands in them, the field furniture and the herds.

#include "game/game.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/ini.h"
#include "base/numbers.h"
#include "data/rules.h"
#include "world/field_furniture.h"
#include "world/field_grids.h"

namespace bkn {

namespace {

// The clutter draw visits 32 m cells round the camera.
constexpr float kBucketSide = 32.0f;
// An animal counts as in its field where the field covers two fifths of the ground.
constexpr float kInFieldCover = 0.4f;

// The renderer is handed data only with a context: a headless Game still builds.
bool farmlandHasContext(const Game& game) { return game.window.glContext != nullptr; }

// The map's own fields with their crops found by name (the first crop when none matches).
std::vector<FarmlandField> fixedFieldsOf(const std::vector<MapField>& fields, const RecordList<FieldTypeDef>& crops) {
    std::vector<FarmlandField> fixed;
    fixed.reserve(fields.size());
    for (const MapField& m : fields) {
        FarmlandField f;
        f.x = m.x;
        f.z = m.z;
        f.halfLength = m.halfLength;
        f.halfWidth = m.halfWidth;
        f.angle = m.angle;
        for (size_t i = 0; i < crops.size() && i < 255; ++i)
            if (equalsNoCase(crops[i].id, m.crop)) {
                f.crop = uint8_t(i);
                break;
            }
        f.variation = m.variation;
        f.trackPlus = m.trackOneSide ? 1 : 0;
        f.trackMinus = m.trackOtherSide ? 1 : 0;
        f.clipMinX = m.cut[0];
        f.clipMinZ = m.cut[1];
        f.clipMaxX = m.cut[2];
        f.clipMaxZ = m.cut[3];
        f.shape = m.shape;
        fixed.push_back(std::move(f));
    }
    return fixed;
}

CropLook cropLookOf(const FieldTypeDef& crop) {
    CropLook look;
    look.colour = crop.Color;
    look.rowColour = crop.RowColor;
    look.rows[0] = crop.RowSpacing;
    look.rows[1] = crop.RowContrast;
    look.rows[2] = float(crop.detail);
    look.rows[3] = crop.DetailAmount;
    look.tramlines[0] = crop.Tramlines.x;
    look.tramlines[1] = crop.Tramlines.y;
    look.bladeColour = crop.BladeColor;
    look.bladeHeight = crop.BladeHeight;
    look.bladeDensity = crop.BladeDensity;
    look.rowRelief = crop.RowRelief;
    look.passWidth = crop.Bands.x;
    look.passShade = crop.Bands.y;
    return look;
}

// With BKN_WILDLIFELOG: how many of each farm animal the field furniture holds.
void logLivestockModels(const std::vector<ClutterInstance>& furniture, const std::deque<LivestockDef>& table) {
    for (const LivestockDef& def : table) {
        int32_t                count = 0;
        const ClutterInstance* first = nullptr;
        for (const ClutterInstance& item : furniture) {
            if (item.model == nullptr || (item.model != def.graze && item.model != def.stand && item.model != def.lie))
                continue;
            if (count++ == 0) first = &item;
        }
        if (first != nullptr)
            SDL_Log("  livestock %s x%d, one at %.0f %.0f", def.id.c_str(), count, double(first->x), double(first->z));
    }
}

}  // namespace

void Game::buildFarmland() {
    clutterBuckets.clear();
    clutterBucketSide = 0;
    clutterReach = 0.0f;
    if (!world) {
        farmland = {};
        clutter = woods;
        for (const ClutterInstance& item : clutter) clutterReach = std::max(clutterReach, item.range);
        return;
    }
    const Rules&            data = rules();
    const Terrain&          t = world->terrain;
    const FarmlandSettings& settings = data.farmland;
    const bool              gl = farmlandHasContext(*this);

    // The map's own fields are the farmland when it has any; otherwise Auto lays it out.
    const std::vector<FarmlandField> fixed = fixedFieldsOf(world->fields, data.fieldKinds);
    const bool wanted = (settings.Auto || !fixed.empty()) && !options.showcase && options.stressCount <= 0 &&
                        std::getenv("BKN_NOFARMS") == nullptr;
    // The ground edit's box, when only the ground there changed since the last layout.
    const bool groundOnly = editor.active && farmlandCache.groundOnly;
    const WorldRect edited{farmlandCache.dirtyMinX, farmlandCache.dirtyMinZ, farmlandCache.dirtyMaxX,
                           farmlandCache.dirtyMaxZ};
    farmlandCache.unchanged = false;
    bool layoutStands = false;
    if (wanted) {
        std::vector<MapPoint> starts;
        for (const glm::vec2 spot : world->startSpots()) starts.push_back({spot.x, spot.y});
        FarmlandLayout fresh = layOutFarmland({.terrain = t,
                                   .groundCover = groundCover,
                                   .fieldTypes = data.fieldKinds,
                                   .settings = settings,
                                   .keepOut = clutterKeepOut,
                                   .starts = starts,
                                   .seed = scenerySeed,
                                   .farms = world->farms,
                                   .fixedFields = fixed,
                                   .cache = editor.active ? &farmlandCache : nullptr});
        layoutStands = groundOnly && farmlandCache.unchanged;
        if (!layoutStands) farmland = std::move(fresh);
    } else {
        farmland = {};
    }

    renderer.world.cropLooks.clear();
    for (const FieldTypeDef& crop : data.fieldKinds) renderer.world.cropLooks.push_back(cropLookOf(crop));
    if (gl && !layoutStands) renderer.setFieldTextures(farmland.ids, farmland.cover, farmland.texels, 1.0f);
    SDL_Log("Farmland: %zu fields (%d candidates: %d outside farm regions, %d on unsuitable ground; %d infilled)",
            farmland.fields.size(), farmland.candidates, farmland.outsideRegions, farmland.unsuitable,
            farmland.infilled);

    // Grass grows as crop blades in the fields; the minimap shows the crops.
    if (!grassMaskBase.empty()) grassMask = grassMaskBase;
    grassMaskVersion = -1;
    raiseGrassMask(farmland, t, grassMask);
    grassMaskStructures = -1;  // the frame clears the structures' ground from the new fields' grass
    if (!minimapBase.empty()) {
        const MinimapTintSpec spec{.groundCover = groundCover, .landform = landformMap, .coverMap = coverMap,
                                   .landformLook = data.landform};
        if (layoutStands && !edited.empty() && minimapTinted.size() == minimapBase.size()) {
            // The fields stand as they were: only the edited ground's picture is made again.
            const int32_t columns = t.width + 1;
            const VertexCoord first{std::max(0, truncateToInt(edited.minX / t.cellSize) - 1),
                                    std::max(0, truncateToInt(edited.minZ / t.cellSize) - 1)};
            const VertexCoord last{std::min(t.width, truncateToInt(edited.maxX / t.cellSize) + 1),
                                   std::min(t.depth, truncateToInt(edited.maxZ / t.cellSize) + 1)};
            for (int32_t row = first.row; row <= last.row; ++row) {
                const size_t from = (size_t(row) * size_t(columns) + size_t(first.col)) * 4;
                const size_t to = (size_t(row) * size_t(columns) + size_t(last.col) + 1) * 4;
                std::copy(minimapBase.begin() + std::ptrdiff_t(from), minimapBase.begin() + std::ptrdiff_t(to),
                          minimapTinted.begin() + std::ptrdiff_t(from));
            }
            tintMinimap(farmland, t, data.fieldKinds, spec, minimapTinted, first, last);
        } else {
            minimapTinted = minimapBase;
            tintMinimap(farmland, t, data.fieldKinds, spec, minimapTinted);
        }
        if (gl) renderer.setMinimapTerrainTexture(minimapTinted, t.width + 1, t.depth + 1);
    }

    // Nothing of the woods stands in a field or on a farm track.
    clutter.clear();
    for (const ClutterInstance& item : woods)
        if (!(farmland.coverAt(item.x, item.z) > 0.0f) && !farmland.isTrackAt(item.x, item.z)) clutter.push_back(item);

    std::vector<ClutterInstance> furniture =
        placeFieldFurniture(t, reliefLayer, farmland, data.fieldKinds, settings, scenerySeed);
    if (std::getenv("BKN_WILDLIFELOG") != nullptr) logLivestockModels(furniture, data.livestock);
    livestock.setUp(
        furniture, data.livestock, [this](float x, float z) { return farmland.coverAt(x, z) > kInFieldCover; },
        uint32_t(scenerySeed));
    clutter.insert(clutter.end(), furniture.begin(), furniture.end());
    const std::vector<ClutterInstance> boundaries =
        placeFarmBoundaries(t, reliefLayer, world->farms, settings, scenerySeed);
    clutter.insert(clutter.end(), boundaries.begin(), boundaries.end());

    for (const ClutterInstance& item : clutter) clutterReach = std::max(clutterReach, item.range);
    const float   extent = std::max(float(t.width), float(t.depth)) * t.cellSize;
    const int32_t n = std::max(0, truncateToInt(std::ceil(extent / kBucketSide)));
    clutterBucketSide = n;
    clutterBuckets.assign(size_t(n) * size_t(n), {});
    if (n == 0) return;
    for (size_t i = 0; i < clutter.size(); ++i) {
        const int32_t col = std::min(n - 1, std::max(0, truncateToInt(clutter[i].x / kBucketSide)));
        const int32_t row = std::min(n - 1, std::max(0, truncateToInt(clutter[i].z / kBucketSide)));
        clutterBuckets[size_t(col) + size_t(row) * size_t(n)].push_back(uint32_t(i));
    }
}

}  // namespace bkn
