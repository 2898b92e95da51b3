// The ground and land use of the country beyond the map: averaged profiles
// of the map's edge near it, made-up hills and shares from noise farther
// out, and the outskirts file's own data where it reaches.
//
// Index
//   [SECTION] Hashes and noise
//   [SECTION] Sides of the map
//   [SECTION] Edge profiles
//   [SECTION] The outskirts file's pictures
//   [SECTION] Height
//   [SECTION] Land use

#include "world/outer_context.h"

#include <algorithm>
#include <cmath>

#include "base/det_math.h"
#include "terrain/terrain.h"

namespace bkn {

namespace {

// Heights below this at the edge are water.
constexpr float kEdgeWaterLine = -1.35f;
// 1.4 ln 2: the far hills' power 1.4 as an exponential of a base-2 logarithm.
constexpr float kFarHillsPower = float(1.4 * 0.6931471805599453);

// Paint layer 2 counts in full and layer 5 at 60 percent, capped at 1: weights 0.5 and 0.3 give
// 0.68. The point is clamped to the map first, so a position past the edge reads the nearest edge
// ground.
float countryWoodsAt(const OuterContext& ctx, glm::vec2 p) {
    const glm::vec2 q = {std::clamp(p.x, 0.0f, ctx.width), std::clamp(p.y, 0.0f, ctx.depth)};
    return std::min(1.0f, ctx.terrain->paintWeightAt(q.x, q.y, 2) + 0.6f * ctx.terrain->paintWeightAt(q.x, q.y, 5));
}

// A point inside a farm field box counts as 1 whatever its paint says; elsewhere the weight of
// layer 4 decides.
float countryFieldsAt(const OuterContext& ctx, glm::vec2 p) {
    const glm::vec2 q = {std::clamp(p.x, 0.0f, ctx.width), std::clamp(p.y, 0.0f, ctx.depth)};
    return std::max(insideFarmField(ctx, q) ? 1.0f : 0.0f, ctx.terrain->paintWeightAt(q.x, q.y, 4));
}

// Takes the stronger of the two signs of building, the occupancy mask (1 or 0) and paint layer 3,
// so either one alone is enough.
float countryBuiltAt(const OuterContext& ctx, glm::vec2 p) {
    const glm::vec2 q = {std::clamp(p.x, 0.0f, ctx.width), std::clamp(p.y, 0.0f, ctx.depth)};
    return std::max(ctx.builtUpMask.occupied(q.x, q.y) ? 1.0f : 0.0f, ctx.terrain->paintWeightAt(q.x, q.y, 3));
}

// Bilinear over the file's texels, which start at (-extent, -extent).
template <class Fetch>
float sampleCountryGrid(const OuterCountry& country, glm::vec2 p, Fetch fetch) {
    // Interpolation needs two texels each way. The clamps below also rely on this, since width - 2
    // would be negative for a single column.
    if (country.width < 2 || country.height < 2) return 0.0f;
    // Turns metres into texel units: with extent 1000 and texelX 10, x = -985 gives tx = 1.5,
    // halfway between texels 1 and 2. Points outside the picture take its border values.
    const float   tx = std::clamp((p.x + country.extent) / country.texelX, 0.0f, float(country.width - 1));
    const float   tz = std::clamp((p.y + country.extent) / country.texelZ, 0.0f, float(country.height - 1));
    // Holding the cell at width - 2 keeps the reads at + 1 and one row on inside the array. At the
    // far border tx is width - 1, so fx becomes 1 and the last texel is read in full.
    const int32_t cx = std::min(country.width - 2, truncateToInt(tx));
    const int32_t cz = std::min(country.height - 2, truncateToInt(tz));
    // NaN clamps to NaN: such a point reads the first texel.
    const float fx = clampUnit(tx - float(cx)), fz = clampUnit(tz - float(cz));
    const size_t at = size_t(cz) * size_t(country.width) + size_t(cx);
    const float  near = outerLerp(fetch(at), fetch(at + 1), fx);
    const float  far = outerLerp(fetch(at + size_t(country.width)), fetch(at + size_t(country.width) + 1), fx);
    return outerLerp(near, far, fz);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Hashes and noise
//-----------------------------------------------------------------------------

float outerHash(uint32_t a, uint32_t b, uint32_t c) {
    // The products wrap modulo 2^32, which is well defined for unsigned values, so any a, b and c
    // are allowed and equal inputs give equal results.
    return outerMix(a * 374761393u + b * 668265263u + c * 2246822519u);
}

// Value noise: hashed values at whole-number corners, blended inside the cell and summed over
// octaves of halving weight. Dividing by the weight sum (1.75 for three octaves) keeps the range
// the same for any octave count; zero octaves give 0.
float outerNoise(float x, float z, uint32_t seed, int32_t octaves) {
    float sum = 0.0f, weights = 0.0f, weight = 1.0f;
    for (int32_t i = 0; i < octaves; ++i) {
        const float    fx = std::floor(x), fz = std::floor(z);
        // Flooring first puts -0.5 in cell -1 rather than 0. The cast to unsigned then wraps, so
        // neighbouring cells stay one hash step apart across zero and the noise has no seam there.
        const uint32_t ix = uint32_t(truncateToInt(fx)), iz = uint32_t(truncateToInt(fz));
        // The octave number goes into the hash, so octaves do not repeat one another's pattern.
        const uint32_t g = ix * 374761393u + iz * 668265263u - uint32_t(i) * 704192269u + seed * 2246822519u;
        const float    v00 = outerMix(g), v10 = outerMix(g + 374761393u);
        // 1043026656 is the sum of the x and z multipliers, one step along both axes. Adjoining
        // cells therefore hash a shared corner to the same value, which makes the noise
        // continuous.
        const float    v01 = outerMix(g + 668265263u), v11 = outerMix(g + 1043026656u);
        const float    tx = x - fx, tz = z - fz;
        // The 3t² - 2t³ curve has zero slope at both ends, so cell borders do not show as creases.
        const float    sx = tx * tx * (3.0f - 2.0f * tx), sz = tz * tz * (3.0f - 2.0f * tz);
        const float    value = outerLerp(outerLerp(v00, v10, sx), outerLerp(v01, v11, sx), sz);
        sum += value * weight;
        weights += weight;
        weight *= 0.5f;
        // A factor slightly off 2 keeps the octaves' lattice lines from piling up on the same
        // places.
        x *= 2.03f;
        z *= 2.03f;
    }
    return weights > 0.0f ? sum / weights : 0.0f;
}

// Samples the noise at 4096 hashed points over the map and its surroundings, then sorts them, so a
// position in the table stands for a share of the area. The result fits only noise of the same
// scale and seed with four octaves, as outerLandUse evaluates it.
std::vector<float> noiseQuantiles(float scale, uint32_t seed, float width, float depth, float extent) {
    constexpr uint32_t kSamples = 4096;
    std::vector<float> table(kSamples);
    for (uint32_t i = 0; i < kSamples; ++i) {
        const uint32_t d = i * 374761393u + seed * 2246822519u + 1206642123u;
        const float    u = outerMix(d + 668265263u), v = outerMix(d + 1336530526u);
        table[i] = outerNoise((u * (width + 2.0f * extent) - extent) / scale,
                              (v * (depth + 2.0f * extent) - extent) / scale, seed, 4);
    }
    std::sort(table.begin(), table.end());
    return table;
}

// Returns the noise value that about the given share of samples exceeds. A share of 0.35 gives
// 4095 x 0.65 = 2661.75, so entry 2661 is used and 1434 of the 4096 samples lie above it.
float quantileFor(const std::vector<float>& table, float share) {
    // Above every sample: no share at all.
    if (share <= 0.002f || table.empty()) return 2.0f;
    const int32_t last = int32_t(table.size()) - 1;
    const int32_t at = std::clamp(truncateToInt(float(last) * clampUnit(1.0f - share)), 0, last);
    return table[size_t(at)];
}

//-----------------------------------------------------------------------------
// [SECTION] Sides of the map
//-----------------------------------------------------------------------------

glm::vec2 sidePoint(const OuterContext& ctx, int32_t side, float along, float inset) {
    // Sides 0 and 1 are the edges at z = 0 and z = depth, with along running in x; 2 and 3 are
    // those at x = 0 and x = width, with along in z. A positive inset moves into the map.
    switch (side) {
        case 0: return {along, inset};
        case 1: return {along, ctx.depth - inset};
        case 2: return {inset, along};
        default: return {ctx.width - inset, along};
    }
}

// Zero inside the map. Past a corner both overshoots count: 30 m in x and 40 m in z give 50 m.
float distanceToMap(const OuterContext& ctx, glm::vec2 p) {
    const float dx = std::max({-p.x, 0.0f, p.x - ctx.width});
    const float dz = std::max({-p.y, 0.0f, p.y - ctx.depth});
    return std::sqrt(dx * dx + dz * dz);
}

// The larger overshoot picks the side, and a tie goes to sides 0 and 1. Inside the map both are
// zero, so the nearer half in z decides. Past a corner, along is held at the end of the edge.
MapSide nearestMapSide(const OuterContext& ctx, glm::vec2 p) {
    const float dx = std::max({-p.x, 0.0f, p.x - ctx.width});
    const float dz = std::max({-p.y, 0.0f, p.y - ctx.depth});
    if (dx <= dz) return {p.y >= ctx.depth * 0.5f ? 1 : 0, std::clamp(p.x, 0.0f, ctx.width)};
    return {p.x >= ctx.width * 0.5f ? 3 : 2, std::clamp(p.y, 0.0f, ctx.depth)};
}

// Beyond the map this carries the edge height straight outward, which gives outerHeight a value
// that matches the map at the seam.
float reliefClamped(const OuterContext& ctx, glm::vec2 p) {
    return ctx.terrain->reliefHeightAt(*ctx.relief, std::clamp(p.x, 0.0f, ctx.width), std::clamp(p.y, 0.0f, ctx.depth));
}

// Projects the offset from the centre onto the box's axis and its perpendicular, so rotated fields
// need no corner points. The axis has to be of unit length for the halves to be in metres; borders
// count as inside.
bool insideFarmField(const OuterContext& ctx, glm::vec2 p) {
    for (const OuterFieldBox& f : ctx.fieldBoxes) {
        const glm::vec2 d = p - f.centre;
        const float     along = d.x * f.axis.x + d.y * f.axis.y;
        const float     across = -d.x * f.axis.y + d.y * f.axis.x;
        if (std::fabs(along) <= f.halfLength && std::fabs(across) <= f.halfWidth) return true;
    }
    return false;
}

//-----------------------------------------------------------------------------
// [SECTION] Edge profiles
//-----------------------------------------------------------------------------

float EdgeProfile::average(EdgeChannel channel, float a, float b) const {
    // The sums are running totals, so a window of any width costs two reads. For a = 100 and b =
    // 12 the samples are 22 to 28, and s[29] - s[22] is divided by 7.
    if (count <= 0) return 0.0f;
    const std::vector<float>& s = sums[size_t(channel)];
    const int32_t i0 = std::clamp(truncateToInt((a - b) / 4.0f), 0, count - 1);
    // Keeping i1 at or above i0 leaves at least one sample, so the divisor cannot be zero.
    const int32_t i1 = std::clamp(truncateToInt((a + b) / 4.0f), i0, count - 1);
    return (s[size_t(i1) + 1] - s[size_t(i0)]) / float(i1 - i0 + 1);
}

// Recovers a single sample as the difference of two neighbouring totals; findSeasAndRivers reads
// the water flag this way.
float EdgeProfile::sample(EdgeChannel channel, int32_t k) const {
    if (k < 0 || k >= count) return 0.0f;
    const std::vector<float>& s = sums[size_t(channel)];
    return s[size_t(k) + 1] - s[size_t(k)];
}

// Samples the four edges at 4 m intervals into running totals. Heights, land use and the search
// for seas and rivers all read these profiles, so this has to run before them.
void buildEdgeProfiles(OuterContext& ctx) {
    constexpr float kInsets[4] = {6.0f, 30.0f, 60.0f, 100.0f};
    for (int32_t side = 0; side < 4; ++side) {
        EdgeProfile& profile = ctx.edges[size_t(side)];
        const float  length = side < 2 ? ctx.width : ctx.depth;
        // The extra one is the sample at 0: a side of 1000 m has 251 samples, the last at 1000.
        profile.count = std::max(0, truncateToInt(length / 4.0f)) + 1;
        // One entry more than there are samples: the leading zero lets the difference formula work
        // for sample 0 too.
        for (std::vector<float>& s : profile.sums) s.assign(size_t(profile.count) + 1, 0.0f);
        for (int32_t k = 0; k < profile.count; ++k) {
            const float along = std::min(length, 4.0f * float(k));
            const float raw = reliefClamped(ctx, sidePoint(ctx, side, along, 1.0f));
            const bool  water = raw < kEdgeWaterLine;
            float       woods = 0.0f, fields = 0.0f, built = 0.0f;
            for (const float inset : kInsets) {
                const glm::vec2 p = sidePoint(ctx, side, along, inset);
                woods += countryWoodsAt(ctx, p);
                fields += countryFieldsAt(ctx, p);
                built += countryBuiltAt(ctx, p);
            }
            woods *= 0.25f;
            fields *= 0.25f;
            built *= 0.25f;
            if (ctx.landUse) {
                // Fields are stored as a share of the ground left open, because outerLandUse later
                // multiplies them by what woods and buildings leave. Woods 0.4, built 0.1 and
                // fields 0.25 give 0.25 / 0.5 = 0.5. The floor of 0.15 stops a sliver of open
                // ground from inflating the result.
                fields = std::min(1.0f, fields / std::max(0.15f, 1.0f - woods - built));
            } else {
                // Without land use on the map the settings supply woods and fields; the built-up
                // average is kept.
                woods = ctx.setup->forest;
                fields = ctx.setup->fields;
            }
            // The order has to follow EdgeChannel, whose values index the sums. Water is entered
            // at -0.4 m so that its bed does not drag down the averaged land: a raw height of -3.2
            // stores height -0.4, water 1 and depth 2.
            const float values[kEdgeChannels] = {water ? -0.4f : raw, water ? 1.0f : 0.0f,
                                                 std::max(0.0f, -1.2f - raw), woods, fields, built};
            for (int32_t c = 0; c < kEdgeChannels; ++c)
                profile.sums[size_t(c)][size_t(k) + 1] = profile.sums[size_t(c)][size_t(k)] + values[c];
        }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] The outskirts file's pictures
//-----------------------------------------------------------------------------

float sampleCountryPaint(const OuterCountry& country, glm::vec2 p, int32_t channel) {
    // Rejecting other channels also keeps the shift below 32, the width of the texel.
    if (country.paint.size() != size_t(country.width) * size_t(country.height) || channel < 0 || channel > 3)
        return 0.0f;
    const uint32_t shift = uint32_t(channel) * 8u;
    return sampleCountryGrid(country, p, [&country, shift](size_t at) {
        return float((country.paint[at] >> shift) & 0xFFu) / 255.0f;
    });
}

float sampleCountryHeight(const OuterCountry& country, glm::vec2 p) {
    // A height list that does not match the stated size reads as level 0 and is not indexed.
    if (country.heights.size() != size_t(country.width) * size_t(country.height)) return 0.0f;
    return sampleCountryGrid(country, p, [&country](size_t at) { return country.heights[at]; });
}

//-----------------------------------------------------------------------------
// [SECTION] Height
//-----------------------------------------------------------------------------

float ringOwnHeight(const OuterContext& ctx, glm::vec2 p, float tolerance) {
    // Builds the height in layers: edge blended into invented relief, far hills, floor, water,
    // then the file's heights. Water comes after the floor so that beds can go below it, and the
    // file comes last so that its heights are not carved.
    const float        e = distanceToMap(ctx, p);
    const MapSide      at = nearestMapSide(ctx, p);
    const EdgeProfile& edge = ctx.edges[size_t(at.side)];
    // The window widens outward, from 12 m either way at the edge to 42 m at 100 m, so bumps on
    // the edge melt away instead of running on as straight ridges.
    const float        edgeHeight = edge.average(EdgeChannel::Height, at.along, 0.3f * e + 12.0f);
    const uint32_t     seed = ctx.seed;
    float              detail = 0.0f, level = 0.0f, reach = 0.0f;
    if (ctx.setup->noHeightmap) {
        // Rises are steepened and dips flattened: noise 0.95 gives a = 11 and a detail of 11 x
        // 1.55 = 17.05 m, while negative values shrink to 85 percent.
        const float a = (outerNoise(p.x / 60.0f, p.y / 60.0f, seed, 5) - 0.45f) * 22.0f;
        detail = a * (a > 0.0f ? 0.05f * a + 1.0f : 0.85f);
        // The narrow band from 0.58 to 0.66 turns smooth noise into raised patches of up to 8 m
        // with short flanks.
        level = outerSmoothstep(0.58f, 0.66f, outerNoise(p.x / 38.0f + 50.0f, p.y / 38.0f + 50.0f, seed + 3u, 5)) *
                8.0f;
        reach = 220.0f;
    } else {
        detail = (outerNoise(p.x / 70.0f, p.y / 70.0f, seed + 5u, 5) - 0.45f) * 16.0f;
        // The base level follows a 150 m average of the edge out to 300 m, then drifts to the
        // map's mean by 1200 m.
        level = outerLerp(edge.average(EdgeChannel::Height, at.along, 150.0f), ctx.meanHeight,
                          outerSmoothstep(300.0f, 1200.0f, e));
        reach = 520.0f;
    }
    float       h = outerLerp(edgeHeight, level + detail, outerSmoothstep(0.0f, reach, e));
    const float x = ctx.country.extent;
    // Weight of the file's data: full until 150 m short of its extent and zero from there on. With
    // an extent of 2000 m the change runs from 1850 to 2000.
    const float real = ctx.country.loaded ? 1.0f - outerSmoothstep(x - 150.0f, x, e) : 0.0f;

    // Far hills, where the file's own country does not reach.
    const float far = outerSmoothstep(120.0f, 900.0f, e) * (1.0f - real);
    if (far > 0.0f) {
        // Only noise above 0.3 raises hills, rescaled so that 1 remains the top.
        const float v = std::max(0.0f, outerNoise(p.x / 520.0f, p.y / 520.0f, seed + 9u, 4) - 0.3f) / 0.7f;
        // Zero is handled apart because it has no logarithm. With v = 0.5 the power is about
        // 0.379, which at farHills 45 adds up to 30.7 m.
        const float lifted = v > 0.0f ? detExp(kFarHillsPower * detLog2(v)) : 0.0f;
        h += far * ctx.setup->farHills * lifted * 1.8f;
    }
    // A soft floor: the ground never sinks below -0.6 m by itself.
    if (h <= 0.4f) h = detExp(h - 0.4f) - 0.6f;
    // Where the file has full weight its heights replace everything, so the water lookup would be
    // wasted.
    if (real < 1.0f) {
        const WaterMeasure water = outerWaterMeasure(ctx, p, tolerance);
        if (water.measure > -40.0f) {
            // The measure is negative on land, as metres to the bank. Ground eases towards -0.75 m
            // over the last 40 m: at 20 m out, a height of 3 becomes 0.5 x 3 - 0.5 x 0.75 = 1.125.
            const float k = outerSmoothstep(0.0f, 40.0f, -water.measure);
            h = k * h - (1.0f - k) * 0.75f;
            // The bed starts at -1.45 m and reaches full depth 25 m in, so water 3 m deep bottoms
            // out at -4.45. Ground that is already lower stays.
            if (water.measure >= 0.0f)
                h = std::min(h, -1.45f - outerSmoothstep(0.0f, 25.0f, water.measure) * water.depth);
        }
    }
    if (real > 0.0f) h = outerLerp(h, sampleCountryHeight(ctx.country, p), real);
    return h;
}

// Crosses from the map's edge height to the ring's own over the first 40 m. At distance 0 the
// result is exactly the map's relief, so the two grounds meet without a step.
float outerHeight(const OuterContext& ctx, glm::vec2 p, float tolerance) {
    const float e = distanceToMap(ctx, p);
    return outerLerp(reliefClamped(ctx, p), ringOwnHeight(ctx, p, tolerance), outerSmoothstep(0.0f, 40.0f, e));
}

//-----------------------------------------------------------------------------
// [SECTION] Land use
//-----------------------------------------------------------------------------

OuterLandUse outerLandUse(const OuterContext& ctx, glm::vec2 p, float slope, float height) {
    // Works out the share each use should have here, then turns it into a noise threshold through
    // the sorted tables, so patches cover about that share. Afterwards the uses are made to yield
    // to one another, to water and to roads.
    const float        e = distanceToMap(ctx, p);
    const MapSide      at = nearestMapSide(ctx, p);
    const EdgeProfile& edge = ctx.edges[size_t(at.side)];
    const uint32_t     seed = ctx.seed;
    const float        far = outerSmoothstep(250.0f, 900.0f, e);
    const float        window = 0.3f * e + 60.0f;
    const float fieldsWanted = outerLerp(edge.average(EdgeChannel::Fields, at.along, window), ctx.fieldsShare, far);
    // Unlike woods and fields, building has no overall share to drift towards: it thins out from
    // 120 m and is gone by 650 m.
    const float builtWanted = edge.average(EdgeChannel::BuiltUp, at.along, 0.2f * e + 60.0f) *
                              (1.0f - outerSmoothstep(120.0f, 650.0f, e));
    const float woodsWanted = outerLerp(edge.average(EdgeChannel::Woods, at.along, window), ctx.woodsShare, far);

    OuterLandUse use;
    float        q = quantileFor(ctx.woodsTable, woodsWanted);
    // Noise above the threshold is wooded, with a soft border of 0.015 either way. Slope is added
    // to the noise, so steeper ground tips into woods sooner: a slope of 0.1 adds 0.06.
    use.woods = outerSmoothstep(q - 0.015f, q + 0.015f, outerNoise(p.x / 190.0f, p.y / 190.0f, seed + 21u, 4) + 0.6f * slope);
    q = quantileFor(ctx.builtTable, builtWanted);
    use.builtUp = outerSmoothstep(q - 0.02f, q + 0.02f, outerNoise(p.x / 150.0f, p.y / 150.0f, seed + 41u, 4));
    q = quantileFor(ctx.fieldsTable, fieldsWanted);
    use.fields = outerSmoothstep(q - 0.02f, q + 0.02f, outerNoise(p.x / 260.0f, p.y / 260.0f, seed + 33u, 4));

    if (ctx.country.loaded) {
        const float x = ctx.country.extent;
        // The same 150 m band as in ringOwnHeight, so the file's ground and its land use give way
        // together.
        const float r = 1.0f - outerSmoothstep(x - 150.0f, x, e);
        if (r > 0.0f) {
            use.woods = outerLerp(use.woods, outerSmoothstep(0.3f, 0.7f, sampleCountryPaint(ctx.country, p, 1)), r);
            use.fields = outerLerp(use.fields, outerSmoothstep(0.3f, 0.7f, sampleCountryPaint(ctx.country, p, 2)), r);
            use.builtUp =
                outerLerp(use.builtUp, outerSmoothstep(0.3f, 0.7f, sampleCountryPaint(ctx.country, p, 3)), r);
        }
    }
    // Buildings take their share first, then woods, then fields. Built 0.5 cuts woods 0.8 to 0.4,
    // which leaves fields at most 0.6 x 0.5 = 0.3.
    use.woods *= 1.0f - use.builtUp;
    use.fields = (1.0f - outerSmoothstep(0.06f, 0.14f, slope)) * (1.0f - use.woods) * (1.0f - use.builtUp) * use.fields;

    // Vegetation and buildings vanish as the ground drops from -0.3 to -1 m, which keeps them out
    // of the water.
    const float dry = outerSmoothstep(-1.0f, -0.3f, height);
    // The distance is measured from the road's side, not its centre: no woods within 2 m, full
    // woods from 14 m. runRoadsOn has to have built the grid by then.
    const float nearRoads = outerSmoothstep(2.0f, 14.0f, ctx.roadGrid.nearest(p).distance);
    use.fields *= dry;
    use.builtUp *= dry;
    use.woods *= nearRoads * dry;
    return use;
}

}  // namespace bkn
