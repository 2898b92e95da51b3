// Zones cut into strips of fields, the fields' cell masks, and the infill of
// painted farmland.
//
// Index
//   [SECTION] Draws, hashes and crops
//   [SECTION] Cell masks
//   [SECTION] Strips of fields
//   [SECTION] Footprints and infill

#include "world/field_strips.h"

#include <algorithm>
#include <cmath>

#include "base/det_math.h"
#include "base/numbers.h"
#include "terrain/terrain.h"
#include "world/clutter_scatter.h"

namespace bkn {

namespace {

// A field's cell mask never spans more than this half side: the longest field a
// map may hold is 9000 m, and a hostile size must not allocate beyond it.
constexpr float kMaskHalfSideLimit = 4500.0f;

// A quarter turn as the layout writes it.
constexpr float kFieldQuarterTurn = 1.5707963f;

// The seed keys of the hashes.
constexpr uint32_t kFieldZoneKey = 0xFA4Du;
// Each key is XORed with the scenery seed, so two hashes taken at the same grid indices for
// different purposes give unrelated values.
constexpr uint32_t kFieldTrackKey = 0x7AC5u;
constexpr uint32_t kFineNoiseKey = 0xBEEFu;
constexpr uint32_t kCoarseNoiseKey = 0xC0DEu;
constexpr uint32_t kInfillCropKey = 0x1F11u;

float lerpFieldRange(const FloatRange& range, float u) { return range.min + (range.max - range.min) * u; }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Draws, hashes and crops
//-----------------------------------------------------------------------------

float nextFarmDraw(uint32_t& state) {
    // The state must not be 0, because the three shifts would leave it at 0 and every later draw
    // would be 0 as well.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The low 24 bits fit a float exactly, so the draw reaches both 0 and 1. Callers that scale it
    // to an index or a byte must allow for the 1.
    return float(state & 0xFFFFFFu) / 16777215.0f;
}

// Works in wrapping 32-bit arithmetic. An input of 0 comes out as 0, so a result that is to seed
// nextFarmDraw needs a bit forced on, as zoneGridState does.
uint32_t farmHashMix(uint32_t h) {
    const uint32_t g = (h ^ (h >> 13)) * 1274126177u;
    return g ^ (g >> 16);
}

uint32_t zoneGridState(int32_t j, int32_t k, uint32_t key) {
    // The final | 1 keeps the state off 0, where the xorshift step would stick. Negative rows and
    // columns are fine, since they wrap on the cast to uint32_t.
    return farmHashMix(uint32_t(j) * 668265263u + uint32_t(k) * 374761393u - key * 2048144777u) | 1u;
}

// Takes three draws on the first branch and two on the other, so what the caller draws next from
// the same state depends on the branch taken.
float drawZoneAngle(uint32_t& state) {
    const float u1 = nextFarmDraw(state);
    const float u2 = nextFarmDraw(state);
    // Six times in ten the angle is 0 or a quarter turn, give or take 0.125 radians. Otherwise the
    // second draw is reused to spread it over just under half a turn, enough for rows that look
    // the same turned by pi.
    if (u1 < 0.6f) return (u2 < 0.5f ? 0.0f : kFieldQuarterTurn) + (nextFarmDraw(state) - 0.5f) * 0.25f;
    return u2 * 3.1415925f;
}

uint8_t pickCrop(const FarmlandContext& context, float draw) {
    // Held to 255 crops because the id grid stores crop + 1 in one byte.
    const size_t count = std::min<size_t>(context.fieldTypes.size(), 255);
    if (count == 0) return 0;
    const float target = draw * context.weightSum;
    float       running = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        running += std::max(0.0f, context.fieldTypes[i].Weight);
        // The strict test passes over crops of weight 0. With weights 1 and 3 and a draw of 0.25
        // the target is 1: the first crop gives 1 - 1 = 0 and is passed, the second gives 1 - 4
        // and is picked.
        if (target - running < 0.0f) return uint8_t(i);
    }
    // Reached when the draw is 1 or rounding leaves the target at or above the running sum.
    return uint8_t(count - 1);
}

float sampleCoverWeight(const FarmlandContext& context, float x, float z) {
    const int32_t n = context.n;
    if (n <= 0 || context.coverNinths.size() != size_t(n) * size_t(n)) return 0.0f;
    // Written as a negated test so that a NaN position also counts as outside. Past this point
    // both coordinates are at least 0, so truncating them gives the texel.
    if (!(x >= 0.0f && z >= 0.0f && x < float(n) && z < float(n))) return 0.0f;
    return float(context.coverNinths[size_t(int32_t(x)) + size_t(int32_t(z)) * size_t(n)]) / 9.0f;
}

void addLaidOutField(FarmlandContext& context, const FarmlandField& field, const FieldRaster& raster) {
    context.layout.fields.push_back(field);
    paintFieldIntoGrids(context.layout,
                        {.coverNinths = context.coverNinths, .mapWidth = context.mapWidth, .mapDepth = context.mapDepth},
                        field, raster);
}

//-----------------------------------------------------------------------------
// [SECTION] Cell masks
//-----------------------------------------------------------------------------

namespace {

// Cells along one half side: one every 2 m from -half to +half.
int32_t maskCellsOver(float half) {
    // A NaN half side fails this test too and yields no cells.
    if (!(half > -1.0f)) return 0;
    // The cells start at -half and step 2 m, so a half side of 10 gives 11 cells ending at +10,
    // while 10.7 also gives 11 but ends at 9.3. A half side between -1 and 0 still gives one cell.
    return 1 + truncateToInt(std::min(half, kMaskHalfSideLimit));
}

// The usable cells flood-filled from the one nearest the centre. A zone field
// also climbs at most 1.4 m a cell and strays at most 2 m from the seed's height.
template <class Usable>
FieldRaster fillRaster(const FarmlandContext& context, const FarmlandField& field, bool heightLimited,
                       const Usable& usable) {
    FieldRaster raster;
    raster.along = maskCellsOver(field.halfLength);
    raster.across = maskCellsOver(field.halfWidth);
    // A rectangle trimmed or shrunk to nothing returns an empty mask with filled 0, which callers
    // must test for.
    if (raster.along <= 0 || raster.across <= 0) {
        raster.along = raster.across = 0;
        return raster;
    }
    const size_t count = size_t(raster.along) * size_t(raster.across);
    raster.cells.assign(count, 0);
    const float c = detCos(field.angle), s = detSin(field.angle);
    const auto  point = [&](int32_t i, int32_t j) {
        // Cell indices become metres along and across the field, which are then turned by its
        // angle and moved to its centre.
        const float a = 2.0f * float(i) - field.halfLength, b = 2.0f * float(j) - field.halfWidth;
        return MapPoint{field.x + c * a - s * b, field.z + s * a + c * b};
    };

    // 2 marks a usable cell not yet taken; the seed is the usable cell nearest the centre.
    constexpr uint8_t kUsable = 2;
    // The value count is one past the last cell and stands for no seed found yet.
    size_t            seed = count;
    float             nearest = 0.0f;
    for (int32_t j = 0; j < raster.across; ++j)
        for (int32_t i = 0; i < raster.along; ++i) {
            if (!usable(point(i, j))) continue;
            const size_t at = size_t(i) + size_t(j) * size_t(raster.along);
            raster.cells[at] = kUsable;
            const float a = 2.0f * float(i) - field.halfLength, b = 2.0f * float(j) - field.halfWidth;
            const float d = a * a + b * b;
            // A strict comparison, so of two cells equally near the centre the first in scan order
            // becomes the seed, which keeps the result repeatable.
            if (seed == count || d < nearest) {
                seed = at;
                nearest = d;
            }
        }
    // No usable cell at all: the mask keeps its size but has nothing filled.
    if (seed == count) {
        std::fill(raster.cells.begin(), raster.cells.end(), uint8_t(0));
        return raster;
    }

    std::vector<float> heights;
    const auto heightOf = [&](size_t at) {
        const int32_t i = int32_t(at % size_t(raster.along)), j = int32_t(at / size_t(raster.along));
        const MapPoint p = point(i, j);
        return context.terrain.heightAt(p.x, p.z);
    };
    // Heights are read once per usable cell before the fill, since the fill may compare the same
    // cell from several neighbours.
    if (heightLimited) {
        heights.assign(count, 0.0f);
        for (size_t at = 0; at < count; ++at)
            if (raster.cells[at] == kUsable) heights[at] = heightOf(at);
    }
    // Each cell is taken once, when it is pushed, so the stack never outgrows the mask.
    std::vector<uint32_t> stack{uint32_t(seed)};
    raster.cells[seed] = 1;
    raster.filled = 1;
    // Only the four side neighbours connect, so two patches that touch at a corner stay apart and
    // just the one holding the seed is kept.
    constexpr int32_t kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!stack.empty()) {
        const size_t at = stack.back();
        stack.pop_back();
        const int32_t i = int32_t(at % size_t(raster.along)), j = int32_t(at / size_t(raster.along));
        for (const auto& step : kSteps) {
            const int32_t ni = i + step[0], nj = j + step[1];
            if (ni < 0 || nj < 0 || ni >= raster.along || nj >= raster.across) continue;
            const size_t next = size_t(ni) + size_t(nj) * size_t(raster.along);
            if (raster.cells[next] != kUsable) continue;
            // A cell refused here keeps its mark of 2, so it can still be taken later from another
            // neighbour with a gentler step. With a seed at 10 m, a cell at 11.8 m is refused from
            // one at 10 m (1.8 a step) but accepted from one at 11 m (0.8 a step, 1.8 from the
            // seed).
            if (heightLimited &&
                (!(std::fabs(heights[next] - heights[at]) <= 1.4f) || !(std::fabs(heights[next] - heights[seed]) <= 2.0f)))
                continue;
            raster.cells[next] = 1;
            ++raster.filled;
            stack.push_back(uint32_t(next));
        }
    }
    // Usable cells the fill never reached still hold 2 and are cleared, so the finished mask holds
    // only 0 and 1.
    for (uint8_t& cell : raster.cells)
        if (cell != 1) cell = 0;
    return raster;
}

}  // namespace

FieldRaster rasterizeZoneField(const FarmlandContext& context, const FarmlandField& field, const FieldZone& zone) {
    const float margin = context.settings.Margin;
    return fillRaster(context, field, true, [&](MapPoint p) {
        if (!(p.x > zone.clipMinX && p.x < zone.clipMaxX && p.z > zone.clipMinZ && p.z < zone.clipMaxZ)) return false;
        // In ninths this asks for 5 or more: 5/9 is 0.56 and passes, 4/9 is 0.44 and does not.
        if (!(sampleCoverWeight(context, p.x, p.z) > 0.5f)) return false;
        // Zone-grid squares are bounded by the clip box and the cover alone. Only a drawn farm
        // goes on to the polygon distance, which comes last, after the cheaper tests.
        if (zone.outline == nullptr || zone.generated != 0) return true;
        // Inside by the crossing rule and at least Margin from every edge.
        const float d = polygonSignedDistance(*zone.outline, p);
        return std::signbit(d) && -d >= margin;
    });
}

FieldRaster rasterizeFixedField(const FarmlandContext& context, const FarmlandField& field) {
    // A clip box with no width means the field has none, and the whole map bounds it instead.
    const bool  clipped = field.clipMaxX > field.clipMinX;
    const float minX = clipped ? field.clipMinX : 0.0f, minZ = clipped ? field.clipMinZ : 0.0f;
    const float maxX = clipped ? field.clipMaxX : context.mapWidth, maxZ = clipped ? field.clipMaxZ : context.mapDepth;
    const bool  shaped = field.shape.size() >= 3;
    // Passes false for the height limit, so a fixed field may run over slopes that would stop a
    // zone field.
    return fillRaster(context, field, false, [&](MapPoint p) {
        if (!(p.x > minX && p.x < maxX && p.z > minZ && p.z < maxZ)) return false;
        if (!(sampleCoverWeight(context, p.x, p.z) > 0.5f)) return false;
        // Cells up to 1 m outside the outline still count. A shape of fewer than three points is
        // ignored and the rectangle alone decides.
        return !shaped || polygonSignedDistance(field.shape, p) < 1.0f;
    });
}

//-----------------------------------------------------------------------------
// [SECTION] Strips of fields
//-----------------------------------------------------------------------------

namespace {

// A field's rectangle while it is being trimmed. Its angle is not held here but passed along as a
// cosine and sine, since trimming never turns it.
struct FieldRect {
    float x = 0.0f;
    float z = 0.0f;
    float halfLength = 0.0f;
    float halfWidth = 0.0f;
};

// Pulls in the ends, then the sides, while most of the edge lies on poor ground:
// each step moves one edge 2 m in and leaves the opposite one where it is.
void trimPoorEdges(const FarmlandContext& context, FieldRect& rect, float c, float s) {
    struct Side {
        bool  alongAxis;  // an end (across the axis) rather than a side
        float sign;
    };
    constexpr Side kSides[4] = {{true, 1.0f}, {true, -1.0f}, {false, 1.0f}, {false, -1.0f}};
    for (const Side& side : kSides) {
        // The side's outward normal and the direction its edge runs in.
        const float nx = side.alongAxis ? side.sign * c : -side.sign * s;
        const float nz = side.alongAxis ? side.sign * s : side.sign * c;
        const float rx = side.alongAxis ? -s : c, rz = side.alongAxis ? c : s;
        // At most 30 steps a side, so one edge moves in by 60 m at the utmost. The size limits are
        // tested before each step and stop all sides once the rectangle is 20 m long or 14 m wide.
        for (int32_t pass = 0; pass < 30 && rect.halfLength > 10.0f && rect.halfWidth > 7.0f; ++pass) {
            const float   half = side.alongAxis ? rect.halfLength : rect.halfWidth;
            const float   other = side.alongAxis ? rect.halfWidth : rect.halfLength;
            const float   bx = rect.x + nx * half, bz = rect.z + nz * half;
            // One sample every 2 m along the edge: a half side of 20 gives 21 samples from -20 to
            // +20.
            const int32_t samples = 1 + truncateToInt(other);
            int32_t       poor = 0;
            for (int32_t k = 0; k < samples; ++k) {
                const float o = -other + 2.0f * float(k);
                // Points off the grid have a cover weight of 0 and so count as poor.
                if (sampleCoverWeight(context, bx + rx * o, bz + rz * o) < 0.5f) ++poor;
            }
            // Trimming stops once no more than an eighth of the samples are poor. Of 21 samples, 2
            // poor ones stop it (16 <= 21) and 3 trim again (24 > 21). An edge that is poor along
            // its whole length is also left where it is.
            if (poor * 8 <= samples || poor == samples) break;
            (side.alongAxis ? rect.halfLength : rect.halfWidth) -= 1.0f;
            // Moving the centre by the same 1 m the half side lost is what holds the opposite edge
            // still: edges at -20 and 20 become half side 19 around -1, so -20 and 18.
            rect.x -= nx;
            rect.z -= nz;
        }
    }
}

bool insideAnyFarm(const FarmlandContext& context, MapPoint p) {
    return std::any_of(context.farms.begin(), context.farms.end(), [p](const Polygon& farm) { return farm.contains(p); });
}

// Whether the flag of the track along the gap after strip v (v counted in uint32) is set.
bool trackAfterStrip(const FarmlandContext& context, uint32_t base, uint32_t v) {
    const uint32_t h = farmHashMix(base + v * 668265263u);
    // The draw runs from 0 to 1 and the comparison is strict, so a TrackChance of 0 gives no
    // tracks.
    return context.settings.TrackChance > float(h & 0xFFFFu) / 65535.0f;
}

}  // namespace

void splitZoneIntoFields(FarmlandContext& context, const FieldZone& zone, uint32_t& state) {
    const FarmlandSettings& set = context.settings;
    FarmlandLayout&         layout = context.layout;
    const float             c = detCos(zone.angle), s = detSin(zone.angle);
    const float             margin = set.Margin;
    // Hashed from the zone and seed instead of drawn from state, so a gap's track does not depend
    // on how many fields were laid out before it.
    const uint32_t          trackBase = uint32_t(zone.id) * 374761393u - (context.seed ^ kFieldTrackKey) * 2048144777u;

    uint32_t strip = 0;
    // Strips are laid until they pass the far side, so the last may overhang the zone. The clip
    // box in rasterizeZoneField cuts off the excess.
    for (float across = -zone.halfWidth; across < zone.halfWidth; ++strip) {
        const float width = lerpFieldRange(set.FieldWidth, nextFarmDraw(state));
        // A generated square starts each strip at a random offset of up to the shortest field
        // length, so field ends do not line up between strips. A drawn farm starts flush and takes
        // no draw here.
        float along = zone.generated != 0 ? nextFarmDraw(state) * set.FieldLength.min - zone.halfLength : -zone.halfLength;
        while (along < zone.halfLength) {
            const float length = lerpFieldRange(set.FieldLength, nextFarmDraw(state));
            const float a = along + length * 0.5f, b = across + width * 0.5f;
            FieldRect   rect{.x = zone.x + c * a - s * b,
                             .z = zone.z + s * a + c * b,
                             .halfLength = length * 0.5f - margin * 0.5f,
                             .halfWidth = width * 0.5f - margin * 0.5f};
            // Advanced before any of the continue statements below, otherwise a rejected candidate
            // would repeat without end.
            along += length;
            trimPoorEdges(context, rect, c, s);
            // All three are drawn before any rejection, so whether a field is kept never shifts
            // the random numbers of the ones after it.
            const float drawA = nextFarmDraw(state), drawB = nextFarmDraw(state), drawC = nextFarmDraw(state);
            ++layout.candidates;

            if (zone.generated != 0) {
                const MapPoint centre{rect.x, rect.z};
                const MapPoint ahead{rect.x + c * rect.halfLength, rect.z + s * rect.halfLength};
                const MapPoint behind{rect.x - c * rect.halfLength, rect.z - s * rect.halfLength};
                // Drawn farms lay out their own ground, so a generated field is dropped if its
                // centre or the middle of either end falls in one.
                if (insideAnyFarm(context, centre) || insideAnyFarm(context, ahead) || insideAnyFarm(context, behind)) {
                    ++layout.outsideRegions;
                    continue;
                }
                if (!context.farmRegions) {
                    const float fine = valueNoise(rect.x, rect.z, set.ZoneSize * 0.3f, context.seed ^ kFineNoiseKey);
                    const float coarse = valueNoise(rect.x, rect.z, set.ZoneSize * 0.8f, context.seed ^ kCoarseNoiseKey);
                    // The broad noise carries more weight, so fields gather in large patches with
                    // finer gaps. With Coverage 0.4 the limit is 0.6: fine 0.5 and coarse 0.7 give
                    // 0.15 + 0.49 = 0.64 and drop the field. A further 8 in 100 are dropped at
                    // random.
                    if (0.3f * fine + 0.7f * coarse > set.Coverage + 0.2f || drawA < 0.08f) {
                        ++layout.outsideRegions;
                        continue;
                    }
                }
            }

            FarmlandField field;
            field.x = rect.x;
            field.z = rect.z;
            field.halfLength = rect.halfLength;
            field.halfWidth = rect.halfWidth;
            field.angle = zone.angle;
            field.clipMinX = zone.clipMinX;
            field.clipMinZ = zone.clipMinZ;
            field.clipMaxX = zone.clipMaxX;
            field.clipMaxZ = zone.clipMaxZ;
            const FieldRaster raster = rasterizeZoneField(context, field, zone);
            // Widened to 64 bits ahead of the multiplications in the size test. A cell stands for
            // 4 m2, so 300 m2 is 75 cells; in open country a mask of 21 x 11 = 231 cells needs at
            // least 93 filled.
            const int64_t     cells = int64_t(raster.along) * int64_t(raster.across);
            // Painted or drawn farmland keeps any field of 300 m2; open country wants
            // two fifths of the rectangle.
            const bool tooSmall = context.farmRegions || zone.generated == 0 ? 4 * int64_t(raster.filled) < 300
                                                                           : 5 * int64_t(raster.filled) < 2 * cells;
            // The test for 0 is needed on its own: an empty mask has 0 cells, and 0 < 0 would not
            // call it too small.
            if (tooSmall || raster.filled == 0) {
                ++layout.unsuitable;
                continue;
            }
            field.crop = pickCrop(context, drawB);
            field.variation = uint8_t(std::clamp(truncateToInt(drawC * 255.0f), 0, 255));
            // The gap between strips v and v + 1 hashes one value: both fields agree on its track.
            field.trackPlus = trackAfterStrip(context, trackBase, strip) ? 1 : 0;
            // For strip 0 this wraps to the largest uint32, which the hash takes like any other
            // index, so the zone's outer side gets its own flag.
            field.trackMinus = trackAfterStrip(context, trackBase, strip - 1u) ? 1 : 0;
            addLaidOutField(context, field, raster);
        }
        across += width;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Footprints and infill
//-----------------------------------------------------------------------------

void markFieldFootprint(const FarmlandContext& context, std::vector<uint8_t>& occupancy, const FarmlandField& field) {
    const int32_t n = context.n;
    if (n <= 0 || occupancy.size() != size_t(n) * size_t(n)) return;
    const float c = detCos(field.angle), s = detSin(field.angle);
    const float reachAlong = field.halfLength + context.settings.Margin;
    const float reachAcross = field.halfWidth + context.settings.Margin;
    // Half the width and depth of the upright box around the turned rectangle, plus 1 m of slack,
    // so the loops visit only texels that could lie inside.
    const float ex = 1.0f + reachAlong * std::fabs(c) + reachAcross * std::fabs(s);
    const float ez = 1.0f + reachAlong * std::fabs(s) + reachAcross * std::fabs(c);
    const int32_t i0 = std::max(0, truncateHeld(field.x - ex)), i1 = std::min(n - 1, truncateHeld(field.x + ex));
    const int32_t j0 = std::max(0, truncateHeld(field.z - ez)), j1 = std::min(n - 1, truncateHeld(field.z + ez));
    for (int32_t j = j0; j <= j1; ++j) {
        const float dz = float(j) + 0.5f - field.z;
        for (int32_t i = i0; i <= i1; ++i) {
            const float dx = float(i) + 0.5f - field.x;
            // Turns the offset of the texel's centre back into the field's own axes, where the
            // widened rectangle is a plain pair of limits.
            if (std::fabs(c * dx + s * dz) <= reachAlong && std::fabs(c * dz - s * dx) <= reachAcross)
                occupancy[size_t(i) + size_t(j) * size_t(n)] = 1;
        }
    }
}

void infillFarmland(FarmlandContext& context) {
    const int32_t n = context.n;
    if (n <= 0) return;
    const FarmlandSettings& set = context.settings;
    std::vector<uint8_t>    occupancy(size_t(n) * size_t(n), 0);
    // Fields already laid out are marked with their margin first, so new ones grow only into what
    // they left.
    for (const FarmlandField& field : context.layout.fields) markFieldFootprint(context, occupancy, field);

    const auto blockedAt = [&](float x, float z) {
        // Ground off the grid counts as blocked, which stops growth at its edge.
        if (!(x >= 0.0f && z >= 0.0f && x < float(n) && z < float(n))) return true;
        const size_t t = size_t(int32_t(x)) + size_t(int32_t(z)) * size_t(n);
        return occupancy[t] != 0 || !(float(context.coverNinths[t]) / 9.0f > 0.5f);
    };
    const float longest = set.FieldLength.max * 0.5f, widest = set.FieldWidth.max * 0.5f;
    // Seeds every 6 m, a 3 m step in from the map's corner.
    for (int32_t zi = 3; float(zi) < context.mapDepth; zi += 6) {
        for (int32_t xi = 3; float(xi) < context.mapWidth; xi += 6) {
            // Indexed directly, so n must be at least the map's extent in metres and coverNinths
            // must hold n x n values.
            const size_t seedTexel = size_t(xi) + size_t(zi) * size_t(n);
            if (occupancy[seedTexel] != 0 || !(float(context.coverNinths[seedTexel]) / 9.0f > 0.5f)) continue;
            const float x = float(xi), z = float(zi);
            // Hashed from the ZoneSize cell the seed lies in, so all seeds within one cell get the
            // same angle and their fields run parallel.
            uint32_t    state = zoneGridState(truncateToInt(z / set.ZoneSize), truncateToInt(x / set.ZoneSize),
                                              context.seed ^ kFieldZoneKey);
            float       angle = drawZoneAngle(state);
            const float c = detCos(angle), s = detSin(angle);

            float cx = x, cz = z, halfAlong = 2.0f, halfAcross = 2.0f;
            // Starts from a 4 m square and tries the four sides in turn, until a whole round moves
            // none. The limits on both half sides guarantee an end.
            for (bool grew = true; grew;) {
                grew = false;
                for (int32_t sideIndex = 0; sideIndex < 4; ++sideIndex) {
                    const bool  alongAxis = sideIndex < 2;
                    const float sign = (sideIndex % 2 == 0) ? 1.0f : -1.0f;
                    float&      half = alongAxis ? halfAlong : halfAcross;
                    if (!(half < (alongAxis ? longest : widest))) continue;
                    const float other = alongAxis ? halfAcross : halfAlong;
                    const float nx = alongAxis ? sign * c : -sign * s, nz = alongAxis ? sign * s : sign * c;
                    const float rx = alongAxis ? -s : c, rz = alongAxis ? c : s;
                    // The probe line runs 1 m beyond the present edge, over the strip the side
                    // would move into.
                    const float bx = cx + nx * (half + 1.0f), bz = cz + nz * (half + 1.0f);
                    const int32_t samples = 1 + truncateToInt(2.0f * other / 1.5f);
                    int32_t       blocked = 0;
                    for (int32_t k = 0; k < samples; ++k) {
                        const float o = -other + 1.5f * float(k);
                        if (blockedAt(bx + rx * o, bz + rz * o)) ++blocked;
                    }
                    // At most an eighth of the samples may be blocked. With fewer than 8 samples a
                    // single one stops the side: a half side of 2 gives 3 samples, and 8 > 3.
                    if (blocked * 8 > samples) continue;
                    // Half side and centre each move 0.5 m, so this edge goes out 1 m and the
                    // opposite one stays: -2 and 2 become -2 and 3.
                    half += 0.5f;
                    cx += nx * 0.5f;
                    cz += nz * 0.5f;
                    grew = true;
                }
            }
            // Keeps the length the longer side. The quarter turn makes up for the swap, so the
            // rectangle covers the same ground and only its rows change direction.
            if (halfAcross > halfAlong) {
                std::swap(halfAlong, halfAcross);
                angle += kFieldQuarterTurn;
            }
            const float halfLength = halfAlong - set.Margin * 0.5f, halfWidth = halfAcross - set.Margin * 0.5f;
            // Infill accepts smaller fields than the strips draw: with minimums of 100 by 40 m it
            // takes 40 by 20 m.
            if (!(2.0f * halfLength >= 0.4f * set.FieldLength.min && 2.0f * halfWidth >= 0.5f * set.FieldWidth.min)) {
                // Closes just this texel. Nearby seeds are still tried, and their probes count it
                // as blocked.
                occupancy[seedTexel] = 1;
                continue;
            }
            // Hashed from the seed point itself under another key, so neighbouring infill fields
            // can differ in crop and shade while sharing an angle.
            uint32_t      pick = zoneGridState(zi, xi, context.seed ^ kInfillCropKey);
            FarmlandField field;
            field.x = cx;
            field.z = cz;
            field.halfLength = halfLength;
            field.halfWidth = halfWidth;
            field.angle = angle;
            field.crop = pickCrop(context, nextFarmDraw(pick));
            field.variation = uint8_t(std::clamp(truncateToInt(nextFarmDraw(pick) * 255.0f), 0, 255));
            FieldRaster raster;
            raster.along = maskCellsOver(halfLength);
            raster.across = maskCellsOver(halfWidth);
            // Every cell is taken without a new cover test, since the growth has already held poor
            // ground at the edges to an eighth of the samples.
            raster.cells.assign(size_t(raster.along) * size_t(raster.across), 1);
            raster.filled = raster.along * raster.across;
            addLaidOutField(context, field, raster);
            ++context.layout.infilled;
            // Must come before the next seed is tried, or later fields would grow over this one.
            markFieldFootprint(context, occupancy, field);
        }
    }
}

}  // namespace bkn
