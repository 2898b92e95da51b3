// Wildlife habitat and placement: the map sorted into 8 m habitat cells, then
// each definition's groups set down on cells of its habitats.
//
// Index
//   [SECTION] Helpers
//   [SECTION] World queries and draws
//   [SECTION] Ring distances
//   [SECTION] Habitat cells
//   [SECTION] Placement
//   [SECTION] Build

#include "world/wildlife.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/scenery_defs.h"
#include "data/wildlife_defs.h"
#include "terrain/terrain.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

namespace {

// A build turns terrain, water level, clutter and paint into one byte of habitat bits per cell,
// then uses those bytes to choose where groups and their members stand. The water and woods grids
// come first, because the ring distances and the woods block are derived from them and the habitat
// bits from those. Definitions are then placed in turn, sharing one random state and one limit on
// animals, so their order and the number of draws each takes change what follows. The frame code
// later reads the same habitat bytes and point tests to choose landing spots and steps.
constexpr float kHabitatCellSide = 8.0f;  // metres
// Far beyond the largest map the reader takes (9000 m is 1125 cells): a bound on the grid's memory.
constexpr int32_t kMostHabitatCells = 4096;
// A hostile GroupSize or Groups must not fill the memory; real data place a few hundred.
constexpr size_t kMostWildAnimals = size_t(1) << 16;
// Ring distances stop here; 255 means farther.
constexpr uint8_t kFarRing = 255;
constexpr int32_t kLastRing = 8;
// Half the side of the block searched round a cell for woods and for water.
constexpr int32_t kHabitatBlockReach = 3;

// The grid is square and sized by the longer side, so on an oblong map some cells lie beyond the
// shorter one. A map of 1000 by 600 m gives 1000 / 8 = 125 cells a side, and 1001 m gives 126.
int32_t habitatGridSide(float width, float depth) {
    const float cellsAcross = std::ceil(std::max(width, depth) / kHabitatCellSide);
    // Written as a negated comparison so that a NaN size also ends here, with a grid of one cell.
    if (!(cellsAcross >= 1.0f)) return 1;
    return cellsAcross < float(kMostHabitatCells) ? int32_t(cellsAcross) : kMostHabitatCells;
}

// Rows run along z and columns along x, so the column gives the first component. Row 0, column 2
// has its centre at (20, 4).
glm::vec2 habitatCellCentre(int32_t row, int32_t column) {
    return {(float(column) + 0.5f) * kHabitatCellSide, (float(row) + 0.5f) * kHabitatCellSide};
}

// Marks every cell that has a flagged cell within reach along its row and its column (a square block).
std::vector<uint8_t> grownByBlock(const std::vector<uint8_t>& flags, int32_t n, int32_t reach) {
    const size_t          side = size_t(n);
    std::vector<uint8_t>  across(flags.size(), 0), grown(flags.size(), 0);
    // running[j] holds how many flagged cells lie before j, so a window's count is one subtraction
    // whatever the reach. With n = 8, reach 3 and j = 1 the window is 0 to 4, and its count is
    // running[5] - running[0].
    std::vector<int32_t>  running(side + 1, 0);
    for (size_t row = 0; row < side; ++row) {
        for (size_t j = 0; j < side; ++j) running[j + 1] = running[j] + (flags[row * side + j] != 0 ? 1 : 0);
        for (int32_t j = 0; j < n; ++j) {
            const int32_t lo = std::max(0, j - reach), hi = std::min(n - 1, j + reach);
            across[row * side + size_t(j)] = running[size_t(hi) + 1] - running[size_t(lo)] > 0 ? 1 : 0;
        }
    }
    // The second pass reads the result of the first, not the flags. That is what turns a row
    // window and a column window into a full square, corners included.
    for (size_t column = 0; column < side; ++column) {
        for (size_t i = 0; i < side; ++i) running[i + 1] = running[i] + (across[i * side + column] != 0 ? 1 : 0);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t lo = std::max(0, i - reach), hi = std::min(n - 1, i + reach);
            grown[size_t(i) * side + column] = running[size_t(hi) + 1] - running[size_t(lo)] > 0 ? 1 : 0;
        }
    }
    return grown;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] World queries and draws
//-----------------------------------------------------------------------------

bool WildlifeGroups::isDryLand(glm::vec2 p) const {
    if (inputs.terrain == nullptr || !inputs.waterLevel) return false;
    if (!(p.x > 2.0f && p.x < width - 2.0f && p.y > 2.0f && p.y < depth - 2.0f)) return false;
    // The margins here and in isWater leave a band that is neither. With water at 10 m, ground
    // above 10.05 is dry and ground below 9.85 is water, while ground at 9.95 suits no kind.
    return inputs.terrain->groundHeightAt(p.x, p.y) > inputs.waterLevel(p.x, p.y) + 0.05f;
}

bool WildlifeGroups::isWater(glm::vec2 p) const {
    if (inputs.terrain == nullptr || !inputs.waterLevel) return false;
    if (!(p.x > 2.0f && p.x < width - 2.0f && p.y > 2.0f && p.y < depth - 2.0f)) return false;
    // A swimmer needs more than 0.15 m of depth. In the habitat grid a shallower cell therefore
    // counts as land.
    return inputs.terrain->groundHeightAt(p.x, p.y) < inputs.waterLevel(p.x, p.y) - 0.15f;
}

bool WildlifeGroups::suitsKind(const WildlifeDef& def, glm::vec2 p) const {
    return def.moves == MovesSwim ? isWater(p) : isDryLand(p);
}

uint8_t WildlifeGroups::habitatAt(glm::vec2 p) const {
    if (cells < 1 || habitat.size() != size_t(cells) * size_t(cells)) return 0;
    // The clamp lets a point outside the map answer with the nearest edge cell, so callers that
    // care about the map edge must test it themselves.
    const int32_t column = std::clamp(truncateToInt(p.x / kHabitatCellSide), 0, cells - 1);
    const int32_t row = std::clamp(truncateToInt(p.y / kHabitatCellSide), 0, cells - 1);
    return habitat[size_t(row) * size_t(cells) + size_t(column)];
}

// The multiplication and addition wrap at 32 bits, which is the generator's modulus. Dropping the
// low 8 bits leaves 24, which a float holds exactly, so the result never rounds up to 1. Each call
// advances the shared state, so an added or removed draw shifts the later ones.
float WildlifeGroups::nextDraw() {
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) * (1.0f / 16777216.0f);
}

void WildlifeGroups::forEachGroup(const GroupCallback& callback) const {
    if (!callback) return;
    // Members are counted in one pass over the animals before the callbacks. Hidden animals are
    // counted too, and a group without members is reported with 0.
    std::vector<int32_t> counts(groups.size(), 0);
    for (const WildAnimal& a : animals)
        if (a.group >= 0 && size_t(a.group) < counts.size()) ++counts[size_t(a.group)];
    for (size_t g = 0; g < groups.size(); ++g)
        if (groups[g].def != nullptr) callback(*groups[g].def, groups[g].home, counts[g]);
}

//-----------------------------------------------------------------------------
// [SECTION] Ring distances
//-----------------------------------------------------------------------------

void ringDistanceGrid(std::span<const uint8_t> classGrid, int32_t n, std::span<uint8_t> distances, uint8_t cls) {
    // The caller must fill the distances with 255 first, since only cells still holding that value
    // are taken. The search goes breadth first, so the first ring to reach a cell is its shortest
    // distance. From a lone class cell at (5, 5), the cell (6, 7) gets 3.
    if (n < 1) return;
    const size_t side = size_t(n), count = side * side;
    if (classGrid.size() < count || distances.size() < count) return;
    std::vector<int32_t> ring, next;
    for (size_t k = 0; k < count; ++k)
        if (classGrid[k] == cls) {
            distances[k] = 0;
            ring.push_back(int32_t(k));
        }
    for (int32_t r = 1; r <= kLastRing && !ring.empty(); ++r) {
        next.clear();
        const auto reach = [&](int32_t row, int32_t column) {
            if (row < 0 || column < 0 || row >= n || column >= n) return;
            const size_t k = size_t(row) * side + size_t(column);
            // Class cells hold 0 and earlier rings their own number, so this test keeps both from
            // being overwritten or queued twice.
            if (distances[k] != kFarRing) return;
            distances[k] = uint8_t(r);
            next.push_back(int32_t(k));
        };
        for (const int32_t k : ring) {
            const int32_t row = k / n, column = k % n;
            reach(row - 1, column);
            reach(row + 1, column);
            reach(row, column - 1);
            reach(row, column + 1);
        }
        ring.swap(next);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Habitat cells
//-----------------------------------------------------------------------------

namespace {

// Working grids of one classification, dropped when it ends. They share the row * n + column index
// of the habitat bytes, so one k addresses the same cell in each of them.
struct HabitatGrids {
    std::vector<uint8_t> water;      // 1 water, 0 land
    std::vector<uint8_t> woods;      // woods instances, saturating; 255 under Woods paint
    std::vector<uint8_t> toWater;    // rings to the nearest water cell
    std::vector<uint8_t> toLand;     // rings to the nearest land cell
    std::vector<uint8_t> nearWoods;  // a cell of two or more woods instances within the 7 x 7 block
};

// Woods instances counted per cell: only kinds named as woods, and only their own models.
void countWoods(const WildlifeInputs& inputs, const std::vector<std::string>& woodsLayers, int32_t n,
                std::vector<uint8_t>& woods) {
    if (inputs.clutterKinds == nullptr) return;
    const RecordList<ClutterDef>& kinds = *inputs.clutterKinds;
    // The name lookup is done once per kind, so each of the many instances needs only an index.
    std::vector<uint8_t> isWoods(kinds.size(), 0);
    for (size_t k = 0; k < kinds.size(); ++k)
        isWoods[k] = std::find(woodsLayers.begin(), woodsLayers.end(), kinds[k].id) != woodsLayers.end() ? 1 : 0;
    for (const ClutterInstance& item : inputs.clutter) {
        if (item.kind >= kinds.size() || isWoods[item.kind] == 0) continue;
        const std::vector<ModelDef*>& models = kinds[item.kind].models;
        if (std::find(models.begin(), models.end(), item.model) == models.end()) continue;
        const int32_t column = std::clamp(truncateToInt(item.x / kHabitatCellSide), 0, n - 1);
        const int32_t row = std::clamp(truncateToInt(item.z / kHabitatCellSide), 0, n - 1);
        uint8_t&      count = woods[size_t(row) * size_t(n) + size_t(column)];
        // The count stops at 255. Wrapping to 0 would make the densest woods look like open
        // ground.
        if (count < 255) ++count;
    }
}

// Water cells of the 7 x 7 block round a cell, indices held to the grid (an edge cell counts more than once).
int32_t waterInBlock(const std::vector<uint8_t>& water, int32_t n, int32_t row, int32_t column) {
    int32_t count = 0;
    for (int32_t di = -kHabitatBlockReach; di <= kHabitatBlockReach; ++di)
        for (int32_t dj = -kHabitatBlockReach; dj <= kHabitatBlockReach; ++dj) {
            // Clamping keeps the number of samples at 49 even on the border. For the cell (0, 0)
            // four of the seven offsets fall on 0 in each direction, so that cell itself is
            // counted 16 times.
            const int32_t i = std::clamp(row + di, 0, n - 1), j = std::clamp(column + dj, 0, n - 1);
            count += water[size_t(i) * size_t(n) + size_t(j)];
        }
    return count;
}

}  // namespace

namespace {

// Needs a terrain, the grid size and the four query functions, which build sets beforehand. Each
// cell is judged by its centre alone, so a point elsewhere in it can differ, and placement tests
// its own points again.
void classifyHabitat(WildlifeGroups& wild, const WildlifeSettings& rules) {
    const Terrain&       t = *wild.inputs.terrain;
    const WildlifeInputs& in = wild.inputs;
    const int32_t        n = wild.cells;
    const size_t         count = size_t(n) * size_t(n);
    HabitatGrids         g;
    g.water.assign(count, 0);
    g.woods.assign(count, 0);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            g.water[size_t(i) * size_t(n) + size_t(j)] = wild.isWater(habitatCellCentre(i, j)) ? 1 : 0;

    countWoods(in, rules.WoodsLayers, n, g.woods);
    constexpr int32_t kWoodsPaint = 2;
    if (!t.paintLayers[0].empty())
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < n; ++j) {
                const glm::vec2 c = habitatCellCentre(i, j);
                // Painted woods replace the counted value with 255. That passes the threshold of
                // two used below, so a painted cell counts as woods even with no instance in it.
                if (t.paintWeightAt(c.x, c.y, kWoodsPaint) > 0.5f) g.woods[size_t(i) * size_t(n) + size_t(j)] = 255;
            }

    g.toWater.assign(count, kFarRing);
    g.toLand.assign(count, kFarRing);
    // The same water grid serves both searches: from the water cells for toWater, from the land
    // cells for toLand. Both outputs must already hold kFarRing, as ringDistanceGrid requires.
    ringDistanceGrid(g.water, n, g.toWater, 1);
    ringDistanceGrid(g.water, n, g.toLand, 0);
    std::vector<uint8_t> dense(count, 0);
    for (size_t k = 0; k < count; ++k) dense[k] = g.woods[k] >= 2 ? 1 : 0;
    g.nearWoods = grownByBlock(dense, n, kHabitatBlockReach);

    wild.habitat.assign(count, 0);
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            const size_t    k = size_t(i) * size_t(n) + size_t(j);
            const glm::vec2 c = habitatCellCentre(i, j);
            if (g.water[k] != 0) {
                // Open sea more than five cells out carries no swimmers.
                wild.habitat[k] = g.toLand[k] <= 5 ? kHabitatWet | kHabitatWater : kHabitatWet;
                continue;
            }
            // A blocked cell keeps the 0 it was assigned, and 0 shares no bit with a definition,
            // so it never becomes a candidate.
            if (in.blocked(c.x, c.y)) continue;
            // The upward part of the ground normal, nearer to 1 the flatter the ground. The meadow
            // asks for flatter ground (0.9) than the woods edge and the shore (0.8).
            const float   ny = t.groundNormalAt(c.x, c.y).y;
            const uint8_t fields = in.inField(c.x, c.y) ? kHabitatFields : 0;
            uint8_t       bits = fields;
            if (g.woods[k] < 2) {  // woods themselves are no habitat
                if (g.nearWoods[k] != 0 && ny > 0.8f) bits |= kHabitatWoodsEdge;
                // Leaving early for a meadow loses no shore bit: a meadow is at least two rings
                // from water and a shore at most one. A woods edge bit set just before is kept.
                if (fields == 0 && ny > 0.9f && g.toWater[k] >= 2) {
                    wild.habitat[k] = bits | kHabitatMeadow;
                    continue;
                }
            }
            // Water cells have already left the loop, so a distance of at most 1 means that a side
            // neighbour is water. The height limit leaves out banks 2.5 m or more above the water.
            if (g.toWater[k] <= 1 && ny > 0.8f && t.groundHeightAt(c.x, c.y) < in.waterLevel(c.x, c.y) + 2.5f) {
                constexpr int32_t kCoastWater = 17;  // of the 49 cells round it
                // Beside a straight coast three of the block's seven columns are water, 21 cells,
                // which makes it coast as well as shore. Beside a river two cells wide only 14
                // are, so it stays plain shore.
                bits |= waterInBlock(g.water, n, i, j) >= kCoastWater ? kHabitatShore | kHabitatCoast : kHabitatShore;
            }
            wild.habitat[k] = bits;
        }
    }

    if (std::getenv("BKN_WILDLIFELOG") != nullptr) {
        // One counter for each bit of the byte. Bit 6 has no habitat name, so the log goes from
        // counter 5 to counter 7.
        int32_t counted[8] = {};
        for (const uint8_t bits : wild.habitat)
            for (int32_t b = 0; b < 8; ++b) counted[b] += (bits >> b) & 1;
        SDL_Log("Wildlife habitat cells: fields %d meadow %d edge %d water %d shore %d coast %d wet %d (of %zu); "
                "%zu bases",
                counted[0], counted[1], counted[2], counted[3], counted[4], counted[5], counted[7], count,
                in.starts.size());
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Placement
//-----------------------------------------------------------------------------

namespace {

// True with no starts at all. A centre exactly at the keep distance still passes.
bool farFromBases(glm::vec2 centre, const std::vector<glm::vec2>& starts, float keep) {
    for (const glm::vec2 s : starts) {
        const float dx = centre.x - s.x, dz = centre.y - s.y;
        if (std::sqrt(dx * dx + dz * dz) < keep) return false;
    }
    return true;
}

// Groups to try: the expected count for the map's area, at most MaxGroups and
// a quarter of the candidate cells (plus one).
int64_t groupsToTry(WildlifeGroups& wild, const WildlifeDef& def, size_t candidates) {
    // The factor 1e-6 makes Groups a number per square kilometre. A map of 2000 by 1500 m with
    // Groups 1.5 expects 4.5 groups: 4 for certain, and a fifth when the draw falls below the
    // fraction 0.5.
    const float expected = wild.width * wild.depth * def.Groups * 1e-6f;
    int64_t     n = truncateToInt(expected);
    if (expected - std::floor(expected) > wild.nextDraw()) ++n;
    // The quarter keeps small habitats from crowding. Ten candidate cells allow at most 10 / 4 + 1
    // = 3 groups.
    return std::min({n, int64_t(def.MaxGroups), int64_t(candidates / 4 + 1)});
}

// Collects the cells that share a habitat bit with the definition and lie far enough from the
// bases, then draws cells from that list. A cell may be drawn more than once. The new records keep
// a pointer to the definition, so the definitions must outlive them.
void placeDefinition(WildlifeGroups& wild, const WildlifeDef& def) {
    const int32_t n = wild.cells;
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            const size_t k = size_t(i) * size_t(n) + size_t(j);
            if ((uint32_t(wild.habitat[k]) & def.habitat) == 0) continue;
            if (!farFromBases(habitatCellCentre(i, j), wild.inputs.starts, def.KeepFromBases)) continue;
            candidates.push_back(int32_t(k));
        }
    if (candidates.empty()) return;

    const int64_t tries = groupsToTry(wild, def, candidates.size());
    const bool    swims = def.moves == MovesSwim;
    for (int64_t t = 0; t < tries && wild.animals.size() < kMostWildAnimals; ++t) {
        const float   u1 = wild.nextDraw();
        const int32_t cell =
            candidates[size_t(truncateToInt(u1 * float(candidates.size()))) % candidates.size()];
        const int32_t row = cell / n, column = cell % n;
        const float   u2 = wild.nextDraw(), u3 = wild.nextDraw();
        // The offset of up to 4 m either way spreads the spot over the whole cell without leaving
        // it.
        const glm::vec2 spot{(float(column) + 0.5f) * kHabitatCellSide + (u3 - 0.5f) * kHabitatCellSide,
                             (float(row) + 0.5f) * kHabitatCellSide + (u2 - 0.5f) * kHabitatCellSide};
        // The cell was judged at its centre, so the spot itself can still be unsuitable. Such a
        // try is used up and not repeated, so fewer groups than tries may result.
        if (!wild.suitsKind(def, spot)) continue;

        WildGroup group;
        group.def = &def;
        // Home has just passed suitsKind. updateFlock relies on that when it falls back to home as
        // a landing spot.
        group.home = group.centre = group.landing = spot;
        group.altitude = 20.0f;
        group.circleRadius = 30.0f;
        group.circleAngle = 0.0f;
        group.turnSign = wild.nextDraw() < 0.5f ? 1.0f : -1.0f;
        group.timer = wild.nextDraw() * 60.0f + 10.0f;
        const int32_t groupIndex = int32_t(wild.groups.size());
        wild.groups.push_back(group);

        // Worked in 64 bits so that extreme limits in the data cannot overflow. For sizes 3 to 6
        // the span is 4, and a draw of 0.99 gives 3 + 3 = 6.
        const int64_t span = int64_t(def.GroupSize.max) - int64_t(def.GroupSize.min) + 1;
        int64_t       members = int64_t(def.GroupSize.min) + truncateToInt(float(span) * wild.nextDraw());
        // Holds the count to the room left under kMostWildAnimals and turns a negative size into
        // 0. The group then stays, without members.
        members = std::clamp<int64_t>(members, 0, int64_t(kMostWildAnimals - wild.animals.size()));
        for (int64_t m = 0; m < members; ++m) {
            // A member that finds no place in its twelve tries stands on the group's spot, which
            // is known to suit the kind.
            glm::vec2 point = spot;
            constexpr int32_t kMemberTries = 12;
            for (int32_t attempt = 0; attempt < kMemberTries; ++attempt) {
                const float     angle = wild.nextDraw() * kTwoPi;
                // The square root spreads members evenly over the disc, where a plain draw would
                // crowd the middle. With Spread 20 the disc has a radius of 10 m, and a draw of
                // 0.25 gives 5 m.
                const float     distance = std::sqrt(wild.nextDraw()) * def.Spread * 0.5f;
                const glm::vec2 p = spot + glm::vec2(detCos(angle), detSin(angle)) * distance;
                if (wild.suitsKind(def, p) && (uint32_t(wild.habitatAt(p)) & def.habitat) != 0) {
                    point = p;
                    break;
                }
            }
            WildAnimal a;
            a.def = &def;
            a.group = groupIndex;
            a.position = {point.x, swims ? wild.inputs.waterLevel(point.x, point.y)
                                         : wild.inputs.surfaceHeight(point.x, point.y),
                          point.y};
            a.heading = wild.nextDraw() * kTwoPi;
            a.scale = wild.nextDraw() * 0.2f + 0.9f;
            // Phase and size do more than vary the looks: the frame code uses them as the animal's
            // angle and relative distance in the flying circle and round the landing spot.
            a.phase = wild.nextDraw() * kTwoPi;
            a.size = wild.nextDraw() * 0.6f + 0.6f;
            // Starting timers spread over 2 to 22 s keep a group from changing its behaviour all
            // at once.
            a.timer = wild.nextDraw() * 20.0f + 2.0f;
            a.state = wild.nextDraw() < 0.6f ? kWildGrazing : kWildStanding;
            wild.animals.push_back(a);
        }
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Build
//-----------------------------------------------------------------------------

void WildlifeGroups::build(WildlifeInputs in, const std::deque<WildlifeDef>& definitions,
                           const WildlifeSettings& rules, uint32_t seed) {
    // Everything from an earlier build is dropped first, so without a terrain the object is left
    // empty and update returns at once.
    animals.clear();
    groups.clear();
    habitat.clear();
    inputs = std::move(in);
    activeRange = rules.ActiveRange;
    // The multiplication spreads neighbouring seeds apart, and the set low bit keeps the state
    // from starting at 0.
    state = (seed * 0x9E3779B1u) | 1u;
    cells = 0;
    width = depth = 0.0f;

    if (inputs.terrain != nullptr) {
        const Terrain& t = *inputs.terrain;
        // Queries not handed in answer from the bare terrain.
        if (!inputs.surfaceHeight) inputs.surfaceHeight = [&t](float x, float z) { return t.groundHeightAt(x, z); };
        if (!inputs.waterLevel) inputs.waterLevel = [&t](float x, float z) { return t.waterLevelAt(x, z); };
        if (!inputs.inField) inputs.inField = [](float, float) { return false; };
        if (!inputs.blocked) inputs.blocked = [](float, float) { return false; };

        // The size must be known before classification, because isWater and isDryLand compare
        // points with it.
        width = float(t.width) * t.cellSize;
        depth = float(t.depth) * t.cellSize;
        cells = habitatGridSide(width, depth);
        classifyHabitat(*this, rules);
        for (const WildlifeDef& def : definitions) placeDefinition(*this, def);
    }

    // The build-time lists are not needed afterwards.
    inputs.clutter = {};
    // The terrain pointer and the height queries stay, since every update needs them.
    inputs.clutterKinds = nullptr;
    inputs.starts = {};
}

}  // namespace bkn
