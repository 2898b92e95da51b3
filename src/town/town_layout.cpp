// Town buildings from land use: frontage lots along the roads that the zoning
// names, then infill lattices, each lot fitted against the placement grid.
//
// Index of this file:
// [SECTION] Hashes and draws
// [SECTION] Coverage and density
// [SECTION] Fitting and placing
// [SECTION] Frontage pass
// [SECTION] Infill pass
// [SECTION] layOutTownBuildings

#include "town/town_layout.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "base/polyline.h"
#include "data/town_defs.h"
#include "defs/road_geometry.h"
#include "terrain/nav_grid.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// Places building lots on zoned ground and records the cells each one covers. prepare has to come
// first, since it fills the placement grid and the coverage tables that the frontage and infill
// passes read. Both passes test a lot with fitsPlot and then call place, which reuses the cells
// and ground heights that the test left in the members, so no other test may come between the two.
// Placed lots mark their cells as taken, which keeps later ones off them. Sizes, heights and
// colours are drawn from hashes of the seed, a key and a counter, not from a running generator.
constexpr int32_t kRoadPaintChannel = 0;
// The value in this channel is a zone code, with 0 for no zone.
constexpr int32_t kZoneChannel      = 7;
// Track paint above this makes a cell unusable for building.
constexpr uint8_t kTrackPaintLimit  = 100;
// Buildings keep this far from the map's edge, metres.
constexpr float   kEdgeMargin       = 6.0f;
// The lowest ground a building may stand on: the float just below -0.7 m.
constexpr float   kLowestGround     = -0.70000005f;
// Frontage walk: the first and last 2 m of a road carry no lot; a station with
// nothing to build moves on 4 m, one whose lot does not fit 2 m.
constexpr float   kWalkEnds         = 2.0f;
constexpr float   kEmptyAdvance     = 4.0f;
constexpr float   kMissAdvance      = 2.0f;
// The zone of a frontage lot is read this far beyond the road's edge, metres.
constexpr float   kZoneProbe        = 6.0f;
// Between the road's edge and the setback lies a 2 m verge.
constexpr float   kVerge            = 2.0f;

// Salts of the draws; a row's later draws add its row key times kRowSalt.
constexpr uint32_t kSaltWidth      = 0x88126770u;
constexpr uint32_t kSaltGap        = 0xD7BC3DCAu;
constexpr uint32_t kSaltChance     = 0xFF9128F7u;
constexpr uint32_t kSaltDepth      = 0xAFE7529Du;
constexpr uint32_t kSaltEaves      = 0x27661424u;
constexpr uint32_t kSaltRoof       = 0x4F3AFF51u;
constexpr uint32_t kSaltColour     = 0x770FEA7Eu;
constexpr uint32_t kSaltRoofColour = 0x9EE4D5ABu;
constexpr uint32_t kRowSalt        = 0x27D4EB2Du;
// Infill keys have the top bit set, apart from every frontage key.
constexpr uint32_t kInfillKey      = 0x80000000u;

// ---------------------------------------------------------------------------
// [SECTION] Hashes and draws
// ---------------------------------------------------------------------------

uint32_t plotHash(uint32_t seed, uint32_t key, uint32_t counter) {
    // Each input has its own multiplier, so swapping key and counter gives another hash. The
    // products wrap around, which is well defined for unsigned values.
    return (key * 0x85EBCA6Bu - 900632889u) ^ (counter * 0xC2B2AE35u - 1787837019u) ^ (seed * 0x9E3779B9u);
}

// Different salts on the same hash give separate draws, so one lot needs only one hash for its
// width, gap, colours and the rest.
float hashUnit(uint32_t h, uint32_t salt) {
    uint32_t v = h ^ salt;
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    v ^= v >> 16;
    // The top 24 bits fit a float exactly, so the result runs from 0 up to just below 1 and never
    // reaches 1.
    return static_cast<float>(v >> 8) / 16777216.0f;
}

float drawRange(const FloatRange& range, uint32_t h, uint32_t salt) {
    const float u = hashUnit(h, salt);
    // A draw of 0.25 on a range of 8 to 12 gives 9.
    return (1.0f - u) * range.min + u * range.max;
}

// An index into a list of `count` entries from a draw; 0 for an empty list.
uint8_t drawIndex(size_t count, float u) {
    if (count == 0) return 0;
    const int32_t n = static_cast<int32_t>(count);
    // With 4 entries, a draw of 0.6 gives 2.4 and so index 2.
    return static_cast<uint8_t>(std::min(n - 1, truncateToInt(static_cast<float>(n) * u)));
}

// A point or direction on the ground plane.
struct Vec {
    float x = 0.0f;
    float z = 0.0f;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.z + b.z}; }
Vec operator*(Vec a, float s) { return {a.x * s, a.z * s}; }

// ---------------------------------------------------------------------------
// [SECTION] Coverage and density
// ---------------------------------------------------------------------------

}  // namespace

// Gives for each paint node the share of marked nodes in a square around it. A code of 0 marks
// values above 128, any other code marks exact matches. Running totals make the cost per node the
// same for any radius.
std::vector<float> landUseCoverage(const Terrain& terrain, float radius, int32_t channel, int32_t code) {
    // Paint lies on the corners of the cells, so there is one more node than cells along each
    // axis.
    const int32_t cols = terrain.width + 1;
    const int32_t rows = terrain.depth + 1;
    if (cols <= 0 || rows <= 0) return {};
    // Counts are whole numbers, so an integer table holds what a double one would.
    const int32_t stride = cols + 1;
    // The extra row and column of zeros stand for the empty area before the first node, so the
    // sums below need no special case at the border.
    std::vector<int32_t> table(static_cast<size_t>(stride) * (rows + 1), 0);
    for (int32_t z = 0; z < rows; ++z)
        for (int32_t x = 0; x < cols; ++x) {
            const int32_t value  = terrain.paintAt(x, z, channel);
            const int32_t marked = code == 0 ? (value > 128) : (value == code);
            // Each entry counts the marked nodes from the map's corner up to this node. The areas
            // before it in x and in z overlap, so the part counted twice is subtracted once.
            table[(x + 1) + (z + 1) * stride] =
                marked + table[x + (z + 1) * stride] + table[(x + 1) + z * stride] - table[x + z * stride];
        }
    // The reach is at least one node, so a small radius still averages over 3 by 3 nodes away from
    // the edges.
    const int32_t r = std::max(1, truncateHeld(radius / terrain.cellSize));
    std::vector<float> coverage(static_cast<size_t>(cols) * rows);
    for (int32_t z = 0; z < rows; ++z)
        for (int32_t x = 0; x < cols; ++x) {
            const int32_t x0 = std::max(0, x - r), x1 = std::min(cols - 1, x + r);
            const int32_t z0 = std::max(0, z - r), z1 = std::min(rows - 1, z + r);
            const int32_t count = table[(x1 + 1) + (z1 + 1) * stride] - table[x0 + (z1 + 1) * stride] -
                                  table[(x1 + 1) + z0 * stride] + table[x0 + z0 * stride];
            // The area is that of the clipped window, so nodes near the edge do not read as
            // emptier. With a reach of 2, a corner node covers 9 nodes instead of 25, and 3 marked
            // ones give a third.
            const double  area  = static_cast<double>(x1 - x0 + 1) * static_cast<double>(z1 - z0 + 1);
            coverage[x + z * cols] = static_cast<float>(static_cast<double>(count) / area);
        }
    return coverage;
}

namespace {

// What one layout call works with.
class TownLayout {
public:
    // A positive clearance in the spec replaces the one from the settings. The arguments are kept
    // as references and must outlive the layout.
    TownLayout(const Terrain& terrain, const NavGrid& navGrid, const TownSettings& settings,
               const TownLayoutSpec& layoutSpec)
        : terrain_(terrain), navGrid_(navGrid), settings_(settings), spec_(layoutSpec),
          w_(terrain.width), h_(terrain.depth), cs_(terrain.cellSize),
          clearance_(layoutSpec.clearance > 0.0f ? layoutSpec.clearance : settings.StartClearance) {}

    bool anyLandUse() const;
    void prepare();
    void frontage(const std::vector<RoadPath>& roads);
    void infill();

    TownBuildings result;

private:
    int32_t        zoneAt(float x, float z) const;
    int32_t        densityAt(float x, float z) const;
    const PlotDef* plotFor(int32_t zone, int32_t density) const;
    // Samples the turned rectangle of the lot, with its width along the road and its depth away
    // from it. It is not const because it leaves the sampled cells and the ground range behind for
    // place. After a failed test these are incomplete.
    bool           fitsPlot(Vec centre, Vec along, Vec away, float width, float depth, int32_t zone);
    void           place(Vec centre, Vec away, float width, float depth, const PlotDef& plot, uint32_t h,
                         uint32_t rowKey);
    // Walks one side of a road from station to station, where e is the distance walked. The
    // lengths hold the distance from the road's start for each point, and the side is -1 or 1.
    void           frontageSide(const std::vector<MapPoint>& points, const std::vector<float>& lengths,
                                float halfWidth, uint32_t key, float side);

    const Terrain&        terrain_;
    const NavGrid&        navGrid_;
    const TownSettings&   settings_;
    const TownLayoutSpec& spec_;
    const int32_t         w_, h_;
    const float           cs_;
    const float           clearance_;
    std::vector<uint8_t>  placement_;  // per cell: 0 free, 1 unusable, 2 taken here
    std::vector<float>    roadCoverage_;
    // Stays empty when the settings name no centre zone; densityAt then reads it as 0.
    std::vector<float>    centreCoverage_;
    // The last fit test's sampled cells and ground range.
    std::vector<int32_t>  fitCells_;
    float                 lowest_  = 1e30f;
    float                 highest_ = -1e30f;
};

// A sparse check of every fourth node along both axes that stops at the first zone it finds.
bool TownLayout::anyLandUse() const {
    for (int32_t z = 0; z <= h_; z += 4)
        for (int32_t x = 0; x <= w_; x += 4)
            if (terrain_.paintAt(x, z, kZoneChannel) != 0) return true;
    return false;
}

void TownLayout::prepare() {
    placement_.assign(static_cast<size_t>(w_) * h_, 0);
    const std::vector<uint8_t>& blocked = navGrid_.classGrid(MoveGround).blocked;
    for (int32_t z = 0; z < h_; ++z)
        for (int32_t x = 0; x < w_; ++x) {
            // A cell is unusable if any of its four corners carries strong track paint.
            const bool track = terrain_.paintAt(x, z, kRoadPaintChannel) > kTrackPaintLimit ||
                               terrain_.paintAt(x + 1, z, kRoadPaintChannel) > kTrackPaintLimit ||
                               terrain_.paintAt(x, z + 1, kRoadPaintChannel) > kTrackPaintLimit ||
                               terrain_.paintAt(x + 1, z + 1, kRoadPaintChannel) > kTrackPaintLimit;
            // The nav grid can have a different width from the terrain, so its index needs its own
            // row length.
            const size_t navIndex = static_cast<size_t>(z) * navGrid_.width + x;
            const bool   offGrid  = x >= navGrid_.width || z >= navGrid_.depth || navIndex >= blocked.size();
            // The bounds test has to come before the blocked lookup, which it guards. Cells beyond
            // the nav grid count as unusable.
            if (track || offGrid || blocked[navIndex]) placement_[x + static_cast<size_t>(z) * w_] = 1;
        }
    result.footprint.assign(static_cast<size_t>(w_) * h_, 0);
    // With the leading 0, the cells of building i run from cellStart[i] up to, but not including,
    // cellStart[i + 1].
    result.cellStart.assign(1, 0);
    roadCoverage_ = landUseCoverage(terrain_, settings_.RoadRadius, kRoadPaintChannel, 0);
    if (settings_.centreZone != 0)
        centreCoverage_ = landUseCoverage(terrain_, settings_.DensityRadius, kZoneChannel, settings_.centreZone);
}

// Reads the nearest paint node: with cells of 2 m, x = 7.2 gives 3.6 and so node 4. The upper
// bound is w_ and not w_ - 1, because there is one more node than cells.
int32_t TownLayout::zoneAt(float x, float z) const {
    return terrain_.paintAt(std::clamp(roundToInt(x / cs_), 0, w_), std::clamp(roundToInt(z / cs_), 0, h_),
                            kZoneChannel);
}

int32_t TownLayout::densityAt(float x, float z) const {
    const int32_t col   = std::clamp(roundToInt(x / cs_), 0, w_);
    const int32_t row   = std::clamp(roundToInt(z / cs_), 0, h_);
    // The row length is w_ + 1, matching the per-node tables from landUseCoverage.
    const size_t  index = static_cast<size_t>(col) + static_cast<size_t>(row) * (w_ + 1);
    const float   c     = centreCoverage_.empty() ? 0.0f : centreCoverage_[index];
    const float   d     = roadCoverage_[index];
    // The centre is tested first, as its coverage may pass the town limit too. Dense roads alone
    // can raise a place to town but not to centre.
    if (c >= settings_.CentreAbove) return DensityCentre;
    if (c >= settings_.TownAbove || d >= settings_.DenseRoads) return DensityTown;
    return DensitySuburb;
}

// Takes the plot of this zone whose density is closest to the wanted one, the earlier in the list
// on a tie, and null if the zone has no plot. With plots at densities 0 and 2 and a wanted 1, the
// one listed first wins.
const PlotDef* TownLayout::plotFor(int32_t zone, int32_t density) const {
    const PlotDef* best = nullptr;
    int32_t        bestGap = 0;
    for (const PlotDef& plot : settings_.plots) {
        if (plot.zone != zone) continue;
        const int32_t gap = std::abs(plot.density - density);
        if (!best || gap < bestGap) {
            best    = &plot;
            bestGap = gap;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// [SECTION] Fitting and placing
// ---------------------------------------------------------------------------

bool TownLayout::fitsPlot(Vec centre, Vec along, Vec away, float width, float depth, int32_t zone) {
    // Cleared before the first return, so cells from an earlier lot cannot carry over into this
    // one.
    lowest_  = 1e30f;
    highest_ = -1e30f;
    fitCells_.clear();
    // Starts are measured to the lot's centre alone; its size does not count here, unlike for the
    // caches below.
    for (const glm::vec2& start : spec_.starts) {
        const float dx = start.x - centre.x, dz = start.y - centre.z;
        if (std::sqrt(dx * dx + dz * dz) < clearance_) return false;
    }
    // A lot of 12 by 20 m with a CacheClearance of 5 must keep its centre 15 m from a cache.
    const float cacheReach = std::max(width, depth) * 0.5f + settings_.CacheClearance;
    for (const glm::vec2& cache : spec_.caches) {
        const float dx = cache.x - centre.x, dz = cache.y - centre.z;
        if (std::sqrt(dx * dx + dz * dz) < cacheReach) return false;
    }
    // Samples lie at most 1 m apart. A lot under 2 m wide uses half its width, which gives the two
    // edges and the middle.
    const float stepU = std::min(width * 0.5f, 1.0f);
    const float stepV = std::min(depth * 0.5f, 1.0f);
    const float maxX  = static_cast<float>(w_) * cs_ - kEdgeMargin;
    const float maxZ  = static_cast<float>(h_) * cs_ - kEdgeMargin;
    int32_t samples = 0, matches = 0;
    // Samples are counted, not stepped, so a tiny step cannot hold the walk in place.
    for (int32_t i = 0;; ++i) {
        const float u = -width * 0.5f + stepU * static_cast<float>(i);
        // The 0.01 keeps the sample on the far edge despite rounding: a width of 10 gives 11
        // samples from -5 to 5. A step of zero ends the walk after its first sample.
        if (!(u <= width * 0.5f + 0.01f) || (i > 0 && !(stepU > 0.0f))) break;
        for (int32_t k = 0;; ++k) {
            const float v = -depth * 0.5f + stepV * static_cast<float>(k);
            if (!(v <= depth * 0.5f + 0.01f) || (k > 0 && !(stepV > 0.0f))) break;
            const Vec q = centre + along * u + away * v;
            // Comes before the cell lookup, so the indices below cannot be negative. Written as a
            // negated test, it also turns away a position that is not a number.
            if (!(q.x >= kEdgeMargin && q.z >= kEdgeMargin && q.x <= maxX && q.z <= maxZ)) return false;
            const int32_t col  = std::min(w_ - 1, truncateToInt(q.x / cs_));
            const int32_t row  = std::min(h_ - 1, truncateToInt(q.z / cs_));
            const int32_t cell = col + row * w_;
            // One unusable or taken cell rejects the whole lot.
            if (placement_[cell] != 0) return false;
            // Neighbouring samples often share a cell, so the list can hold repeats, which place
            // filters out.
            fitCells_.push_back(cell);
            const float ground = terrain_.groundHeightAt(q.x, q.z);
            lowest_  = std::min(lowest_, ground);
            highest_ = std::max(highest_, ground);
            ++samples;
            if (zoneAt(q.x, q.z) == zone) ++matches;
        }
    }
    // At least 70 percent of the samples must lie in the zone, compared in whole numbers: of 121
    // samples, 85 pass (850 against 847) and 84 do not.
    return samples > 0 && matches * 10 >= samples * 7 && settings_.MaxRise >= highest_ - lowest_ &&
           lowest_ > kLowestGround;
}

void TownLayout::place(Vec centre, Vec away, float width, float depth, const PlotDef& plot, uint32_t h,
                       uint32_t rowKey) {
    // The rows behind one frontage lot share its hash, so this offset gives them their own heights
    // and colours. The first row adds 0.
    const uint32_t rowSalt = rowKey * kRowSalt;
    TownBuilding   b;
    b.x          = centre.x;
    b.z          = centre.z;
    b.width      = width;
    b.depth      = depth;
    b.yaw        = detAtan2(-away.x, -away.z);  // the front faces the road
    b.base       = lowest_;
    // The base sits on the lowest ground, so the rise is added to keep the drawn height above the
    // highest. With ground from 3 to 4.5 and a drawn 6, the eaves become 7.5.
    b.eaves      = drawRange(plot.Height, h, kSaltEaves + rowSalt) + (highest_ - lowest_);
    b.roof       = drawRange(plot.Roof, h, kSaltRoof + rowSalt);
    // Points into the settings' plot list, so that list must stay in place for as long as the
    // buildings are used.
    b.plot       = &plot;
    b.colour     = drawIndex(plot.colours.size(), hashUnit(h, kSaltColour + rowSalt));
    b.roofColour = drawIndex(plot.roofColours.size(), hashUnit(h, kSaltRoofColour + rowSalt));
    b.style      = 0;
    result.buildings.push_back(b);
    for (const int32_t cell : fitCells_) {
        // The fit test refused cells taken by other lots, so a cell already marked here is a
        // repeat from this one. Skipping it lists each cell once.
        if (result.footprint[cell]) continue;
        placement_[cell]        = 2;
        result.footprint[cell]  = 1;
        result.cells.push_back(cell);
    }
    result.cellStart.push_back(static_cast<int32_t>(result.cells.size()));
}

// ---------------------------------------------------------------------------
// [SECTION] Frontage pass
// ---------------------------------------------------------------------------

void TownLayout::frontageSide(const std::vector<MapPoint>& points, const std::vector<float>& lengths,
                              float halfWidth, uint32_t key, float side) {
    const float total = lengths.back();
    // A road of 4 m or less has nothing left between its two ends.
    if (!(total - kWalkEnds > kWalkEnds)) return;
    uint32_t counter = 0;
    float    e       = kWalkEnds;
    // The segment that holds e. It only moves forward and stops at the last segment, so that
    // points[i + 1] stays valid.
    size_t   i       = 0;
    do {
        while (i + 2 < points.size() && e > lengths[i + 1]) ++i;
        const MapPoint p0 = points[i], p1 = points[i + 1];
        // The lower bound on the length avoids a division by zero where two points coincide.
        const float    f  = std::clamp((e - lengths[i]) / std::max(0.0001f, lengths[i + 1] - lengths[i]), 0.0f, 1.0f);
        const Vec      station{p0.x + (p1.x - p0.x) * f, p0.z + (p1.z - p0.z) * f};
        // The tiny offset gives two coinciding points a direction, so the length below is not
        // zero.
        float          ax = p1.x - p0.x + 0.00001f, az = p1.z - p0.z + 0.00001f;
        const float    len = std::sqrt(ax * ax + az * az);
        ax /= len;
        az /= len;
        const Vec along{ax, az};
        // A right angle to the road, flipped by the side. For a road along +x, side 1 gives -z and
        // side -1 gives +z.
        const Vec away{side * az, -side * ax};

        float advance = kEmptyAdvance;
        const Vec probe = station + away * (halfWidth + kZoneProbe);
        const int32_t zone = zoneAt(probe.x, probe.z);
        // The zone is read beside the road, but the density on the road itself. Without a zone or
        // a matching plot the walk takes the empty advance.
        const PlotDef* plot = zone != 0 ? plotFor(zone, densityAt(station.x, station.z)) : nullptr;
        if (plot) {
            const uint32_t h = plotHash(spec_.seed, key, counter);
            float          w = drawRange(plot->Width, h, kSaltWidth);
            // Width and gap are drawn before the chance, because a lot that is left out still
            // advances by both and so leaves an opening of its own size.
            const float    g = drawRange(plot->Gap, h, kSaltGap);
            // With a Chance of 0.8, about one lot in five is left out; with 1 none is, as the draw
            // stays below 1.
            if (hashUnit(h, kSaltChance) >= plot->Chance) {
                advance = g + w;
            } else {
                float d = drawRange(plot->Depth, h, kSaltDepth);
                // The lot begins at the station and reaches forward, so its centre lies half a
                // width ahead. With a half width of 4, the verge of 2, a Setback of 1 and a depth
                // of 10, the first row is centred 12 m from the road's middle; a RowGap of 5 puts
                // the next at 27 m. Width and depth are captured by reference, so the smaller
                // retry below moves the centre too.
                const auto rowCentre = [&](int32_t row) {
                    return station + along * (w * 0.5f) +
                           away * (halfWidth + kVerge + plot->Setback + d * 0.5f +
                                   (d + plot->RowGap) * static_cast<float>(row));
                };
                bool fits = fitsPlot(rowCentre(0), along, away, w, d, zone);
                // A lot that does not fit gets one more try at the plot's smallest size.
                if (!fits) {
                    w    = plot->Width.min;
                    d    = plot->Depth.min;
                    fits = fitsPlot(rowCentre(0), along, away, w, d, zone);
                }
                if (!fits) {
                    advance = kMissAdvance;
                } else {
                    for (int32_t row = 0; row < plot->Rows; ++row) {
                        // Row 0 was the last lot tested, so its cells are still current; each
                        // later row is tested just before it is placed. The first row that fails
                        // ends the column.
                        if (row > 0 && !fitsPlot(rowCentre(row), along, away, w, d, zone)) break;
                        place(rowCentre(row), away, w, d, *plot, h, static_cast<uint32_t>(10 * row));
                    }
                    // Uses the width that was built, which may be the smaller one.
                    advance = g + w;
                }
            }
        }
        // Counts stations with and without a lot, so after a miss the next station draws new
        // sizes.
        ++counter;
        e += advance;
    } while (total - kWalkEnds > e);
}

void TownLayout::frontage(const std::vector<RoadPath>& roads) {
    for (size_t t = 0; t < roads.size(); ++t) {
        const RoadPath& road = roads[t];
        const int32_t   kind = static_cast<int32_t>(road.kind);
        // Each bit of the mask allows one road kind, so a mask of 5 allows kinds 0 and 2. The
        // range test keeps the shift within 32 bits.
        if (kind < 0 || kind > 31 || !(settings_.frontage & (1u << kind)) || road.points.size() < 2) continue;
        const std::vector<MapPoint> points = resamplePolyline(road.points, 1.0f);
        if (points.size() < 2) continue;
        const std::vector<float> lengths   = cumulativeLengths(points);
        const float              halfWidth = road.halfWidth();
        // Each side has its own key: road 3 uses 6 and 7. The key follows the position in the
        // list, so a skipped road does not change the draws of the others.
        const uint32_t           key       = 2u * static_cast<uint32_t>(t);
        frontageSide(points, lengths, halfWidth, key, -1.0f);
        frontageSide(points, lengths, halfWidth, key + 1u, 1.0f);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Infill pass
// ---------------------------------------------------------------------------

void TownLayout::infill() {
    const float extentX = static_cast<float>(w_) * cs_;
    const float extentZ = static_cast<float>(h_) * cs_;
    // Plots earlier in the list take their ground first, and later ones get what remains.
    for (size_t k = 0; k < settings_.plots.size(); ++k) {
        const PlotDef& plot = settings_.plots[k];
        if (!plot.Infill) continue;
        const uint32_t key   = static_cast<uint32_t>(k) + kInfillKey;
        // The spacing uses the largest depth and width, so lots of the same lattice do not
        // overlap. A Width.max of 12 with a Gap.max of 4 puts the centres at x = 8, 24, 40 and so
        // on.
        const float    stepZ = plot.RowGap + plot.Depth.max;
        const float    stepX = plot.Gap.max + plot.Width.max;
        // With a step of zero the position would never reach the map's edge and the loop would not
        // end.
        if (!(stepZ > 0.0f) || !(stepX > 0.0f)) continue;
        uint32_t counter = 0;
        // Lattice points are counted, not stepped, so the walk always ends.
        for (int32_t iz = 0;; ++iz) {
            const float z = stepZ * 0.5f + stepZ * static_cast<float>(iz);
            if (!(z < extentZ)) break;
            for (int32_t ix = 0;; ++ix) {
                const float x = stepX * 0.5f + stepX * static_cast<float>(ix);
                if (!(x < extentX)) break;
                // The counter rises before the tests below, so a lattice point keeps its number
                // whichever points around it are skipped.
                const uint32_t h = plotHash(spec_.seed, key, counter++);
                // The density has to match exactly here, whereas frontage accepts the closest
                // plot.
                if (zoneAt(x, z) != plot.zone || densityAt(x, z) != plot.density) continue;
                if (hashUnit(h, kSaltChance) >= plot.Chance) continue;
                float     w = drawRange(plot.Width, h, kSaltWidth);
                float     d = drawRange(plot.Depth, h, kSaltDepth);
                const Vec centre{x, z};
                const Vec along{1.0f, 0.0f};
                // Infill lots line up with the map's axes, and with the back towards -z their
                // fronts face +z.
                const Vec away{0.0f, -1.0f};
                bool fits = fitsPlot(centre, along, away, w, d, plot.zone);
                if (!fits) {
                    w    = plot.Width.min;
                    d    = plot.Depth.min;
                    fits = fitsPlot(centre, along, away, w, d, plot.zone);
                }
                if (fits) place(centre, away, w, d, plot, h, 0);
            }
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] layOutTownBuildings
// ---------------------------------------------------------------------------

TownBuildings layOutTownBuildings(const Terrain& terrain, const NavGrid& navGrid, const std::vector<RoadPath>& roads,
                                  const TownSettings& settings, const TownLayoutSpec& spec) {
    if (settings.zones.empty() || settings.plots.empty() || terrain.paintLayers[0].empty()) return {};
    if (terrain.width <= 0 || terrain.depth <= 0) return {};
    TownLayout layout(terrain, navGrid, settings, spec);
    // Checked before prepare, which would fill whole-map tables for nothing.
    if (!layout.anyLandUse()) return {};
    layout.prepare();
    // Frontage goes first, so lots along the roads get their ground before the infill lattices use
    // what is left.
    layout.frontage(roads);
    layout.infill();
    // The result is a member, so returning it without the move would copy it.
    return std::move(layout.result);
}

}  // namespace bkn
