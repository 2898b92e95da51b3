// Index of this file:
// [SECTION] Tiling noise
// [SECTION] Ground kinds
// [SECTION] Picture files and resampling
// [SECTION] Normal and surface layers
// [SECTION] Noise pictures

#include "render/ground_textures_procedural.h"

#include "base/numbers.h"
#include "map/picture_decode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace bkn {

namespace {

// Generated ground pictures are this many pixels a side.
constexpr int32_t kGeneratedSize = 512;


// Cubic with 0 at 0, 1 at 1 and a slope of zero at both ends, so noise cells join without a
// visible crease. A t of 0.25 gives about 0.156.
float ease(float t) { return (3.0f - 2.0f * t) * t * t; }

// Eased clamp of (v - a) / b.
float easedStep(float v, float a, float b) { return ease(clampUnit((v - a) / b)); }

glm::vec3 mix(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }

// Clamps first, since converting a float outside the byte's range is undefined. It then cuts the
// fraction off: 254.9 gives 254, so callers that want rounding add 0.5 themselves.
uint8_t byteOf(float v) { return uint8_t(std::min(255.0f, std::max(0.0f, v))); }

// Every byte starts at 0, alpha too, so whoever fills the picture must write alpha as well.
GroundImage blankImage(int32_t size) {
    GroundImage image;
    image.size = size;
    image.pixels.assign(size_t(size) * size_t(size) * 4, 0);
    return image;
}

// Hash of a lattice corner of octave `octave`, 0..1.
float cornerValue(uint32_t cx, uint32_t cy, uint32_t octave, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so the hash is the same on every platform. Changing
    // a factor or a seed changes the pictures built on it.
    const uint32_t n = cx * 374761393u + cy * 668265263u + octave * 932021353u - seed * 2048144777u;
    const uint32_t h = (n ^ (n >> 13)) * 1274126177u;
    // Keeps 24 bits, as many as a float holds exactly, and divides by 2^24 - 1, so both 0 and 1
    // can come out.
    return float(((h >> 16) ^ h) & 0xFFFFFFu) / 16777215.0f;
}

// The remainder in C++ takes the sign of i: with a period of 4, -1 gives -1 and is lifted to 3.
// The period must be above zero.
uint32_t wrapIndex(int64_t i, int64_t period) {
    const int64_t m = i % period;
    return uint32_t(m < 0 ? m + period : m);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Tiling noise
//-----------------------------------------------------------------------------

float tileNoise(float x, float y, int32_t baseCells, int32_t octaves, uint32_t seed) {
    // Sums octaves of value noise, each with twice the cells and half the weight of the one
    // before. With 4 base cells and 3 octaves the grids have 4, 8 and 16 cells, weighted 0.5, 0.25
    // and 0.125. Every grid has a whole number of cells over 0..1, so the sum repeats at each
    // whole step of x and y.
    float sum = 0.0f;
    float weights = 0.0f;
    float amplitude = 0.5f;
    for (int32_t i = 0; i < octaves; ++i) {
        // Widened before the shift, so high octaves do not overflow 32 bits.
        const int64_t period = int64_t(baseCells) << i;
        const float fx = float(period) * x;
        const float fy = float(period) * y;
        const float ix = std::floor(fx);
        const float iy = std::floor(fy);
        const float sx = ease(fx - ix);
        const float sy = ease(fy - iy);
        // Wrapping the corners is what makes the noise tile. With a period of 4 and x = 0.9, fx is
        // 3.6 and the cell lies between corners 3 and 0, the same corner 0 the next tile begins
        // with.
        const uint32_t cx0 = wrapIndex(int64_t(ix), period), cx1 = wrapIndex(int64_t(ix) + 1, period);
        const uint32_t cy0 = wrapIndex(int64_t(iy), period), cy1 = wrapIndex(int64_t(iy) + 1, period);
        const uint32_t o = uint32_t(i);
        const float top = cornerValue(cx0, cy0, o, seed) + (cornerValue(cx1, cy0, o, seed) - cornerValue(cx0, cy0, o, seed)) * sx;
        const float bottom = cornerValue(cx0, cy1, o, seed) + (cornerValue(cx1, cy1, o, seed) - cornerValue(cx0, cy1, o, seed)) * sx;
        sum += amplitude * (top + (bottom - top) * sy);
        weights += amplitude;
        amplitude *= 0.5f;
    }
    // Dividing by the weights brings the sum back to 0..1 for any number of octaves; with no
    // octaves the result is 0.
    return weights > 0.0f ? sum / weights : 0.0f;
}

//-----------------------------------------------------------------------------
// [SECTION] Ground kinds
//-----------------------------------------------------------------------------

namespace {

// Lichen, moss or grime over the kinds with a stony base.
struct CoverStep {
    glm::vec3 colour;
    // A noise value already taken at the point, not a setting for one.
    float     noise;
    // Up to this value no cover shows; it reaches its full share at threshold + width. With 0.62
    // and 0.18 it grows from 0.62 to 0.80.
    float     threshold;
    float     width;
    // Most of the base colour the cover can replace, so below 1 the ground still shows through.
    float     share;
    int32_t   brightnessBase;
    uint32_t  seed;  // of the step's first noise; the brightness uses the next one
};

// The brightness, 0.85 to 1.15, is applied after the mix, so it varies bare ground and cover
// alike.
glm::vec3 coverStep(const glm::vec3& base, const CoverStep& step, float x, float y) {
    const float m = step.share * easedStep(step.noise, step.threshold, step.width);
    const float brightness = 0.85f + 0.3f * tileNoise(x, y, step.brightnessBase, 2, step.seed + 1);
    return mix(base, step.colour, m) * brightness;
}

}  // namespace

// Colours are on a 0..255 scale and not clamped here; makeGroundImage does that through byteOf.
// Each noise call has its own seed, so the patterns of a kind do not line up. The picture tiles
// because tileNoise does, so x and y may only be scaled in ways that keep that.
glm::vec3 proceduralGroundColour(int32_t kind, float x, float y) {
    const auto N = [x, y](int32_t base, int32_t octaves, uint32_t seed) { return tileNoise(x, y, base, octaves, seed); };
    switch (kind) {
        case kGroundGrass: {
            const float a = N(4, 4, 11);
            // Dry patches begin where the noise passes 0.58 and are full at 0.75, where they
            // replace 70 percent of the green.
            const float dry = 0.7f * easedStep(N(3, 3, 12), 0.58f, 0.17f);
            const float fine = 0.78f + 0.4f * N(96, 2, 13);
            const float shade = 1.0f - 0.25f * easedStep(N(24, 2, 14), 0.6f, 0.25f);
            return mix({78.0f + 26.0f * a, 102.0f + 22.0f * a, 46.0f + 12.0f * a}, {138.0f, 128.0f, 78.0f}, dry) * fine *
                   shade;
        }
        case kGroundDirt: {
            const float g = N(6, 5, 21);
            // The narrow band, 0.72 to 0.80 on a fine grid, leaves small separate specks with
            // fairly crisp edges.
            const float pebble = easedStep(N(64, 2, 22), 0.72f, 0.08f);
            const float shade = 1.0f - 0.18f * easedStep(N(16, 2, 23), 0.55f, 0.15f);
            return mix({104.0f + 32.0f * g, 82.0f + 28.0f * g, 58.0f + 22.0f * g}, {150.0f, 140.0f, 124.0f}, pebble) *
                   shade;
        }
        case kGroundRock: {
            // Squeezed along x, so the streaks do not repeat across the sides.
            const float g = tileNoise(0.25f * x, y, 4, 4, 31);
            // The distance from 0.5 is zero along the lines where the noise crosses its middle,
            // which draws thin winding cracks. Brightness is 0.65 on the line and back to 1 at a
            // distance of 0.06.
            const float crack = 0.65f + 0.35f * easedStep(std::fabs(N(8, 4, 32) - 0.5f), 0.0f, 0.06f);
            const glm::vec3 base = glm::vec3(104.0f + 44.0f * g, 100.0f + 42.0f * g, 94.0f + 38.0f * g) * crack;
            // The seed is given twice on purpose: 33 for the cover's noise here, and again so that
            // coverStep takes 34 for the brightness.
            return coverStep(base, {{108.0f, 116.0f, 78.0f}, N(12, 3, 33), 0.62f, 0.18f, 0.35f, 48, 33}, x, y);
        }
        case kGroundMud: {
            const float g = N(5, 5, 41);
            const glm::vec3 base(70.0f + 28.0f * g, 58.0f + 26.0f * g, 44.0f + 18.0f * g);
            return coverStep(base, {{58.0f, 56.0f, 50.0f}, N(8, 3, 42), 0.62f, 0.1f, 0.6f, 64, 42}, x, y);
        }
        case kGroundLedge: {
            const float g = N(6, 3, 51);
            // The same middle-line trick, used as a mix: within 0.03 of the line the green shows
            // alone, and from 0.10 on it is all stone.
            const float c = easedStep(std::fabs(N(10, 3, 52) - 0.5f), 0.03f, 0.07f);
            const glm::vec3 base = mix({76.0f, 92.0f, 50.0f}, {112.0f + 38.0f * g, 108.0f + 36.0f * g, 98.0f + 34.0f * g}, c);
            return coverStep(base, {{96.0f, 108.0f, 62.0f}, N(8, 3, 53), 0.55f, 0.2f, 0.5f, 48, 53}, x, y);
        }
        default: return {255.0f, 255.0f, 255.0f};
    }
}

// The names stand in the order of the kind numbers, so a new kind needs its name at the matching
// place and a wider bound below.
const char* groundKindName(int32_t kind) {
    static const char* const kNames[] = {"grass", "dirt", "rock", "mud", "ledge"};
    return kind >= 0 && kind < 5 ? kNames[kind] : "?";
}

// A path that is empty or cannot be loaded leads to the generated picture without an error;
// callers tell the two apart by fromFile. Saturation and tint apply to both.
GroundImage makeGroundImage(int32_t kind, const std::string& path, float saturation, const glm::vec3& tint) {
    GroundImage image;
    if (path.empty() || !loadSquareImage(path, image)) {
        image = blankImage(kGeneratedSize);
        const float step = 1.0f / float(kGeneratedSize);
        for (int32_t r = 0; r < kGeneratedSize; ++r) {
            for (int32_t c = 0; c < kGeneratedSize; ++c) {
                // Sampled at pixel centres, so the last column and the first of the next tile are
                // one even step apart.
                const glm::vec3 colour = proceduralGroundColour(kind, (float(c) + 0.5f) * step, (float(r) + 0.5f) * step);
                uint8_t* p = &image.pixels[(size_t(r) * kGeneratedSize + size_t(c)) * 4];
                p[0] = byteOf(colour.r);
                p[1] = byteOf(colour.g);
                p[2] = byteOf(colour.b);
                p[3] = 255;
            }
        }
    }
    // Neutral settings would leave the colours as they are, so the pass over all pixels is
    // skipped.
    if (saturation == 1.0f && tint == glm::vec3(1.0f)) return image;
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        uint8_t* p = &image.pixels[i];
        const float r = float(p[0]) / 255.0f, g = float(p[1]) / 255.0f, b = float(p[2]) / 255.0f;
        // Each channel moves away from or towards this grey, then takes the tint; 0 saturation is
        // grey and above 1 is stronger. For (0.8, 0.4, 0.2) the luma is about 0.497, so a
        // saturation of 0.5 brings red to about 0.648. Alpha is left alone.
        const float luma = 0.299f * r + 0.587f * g + 0.114f * b;
        const float channels[3] = {r, g, b};
        for (int k = 0; k < 3; ++k)
            p[k] = uint8_t(clampUnit(((channels[k] - luma) * saturation + luma) * tint[k]) * 255.0f + 0.5f);
    }
    return image;
}

//-----------------------------------------------------------------------------
// [SECTION] Picture files and resampling
//-----------------------------------------------------------------------------

bool loadSquareImage(const std::string& path, GroundImage& image) {
    // The image is written only once the picture is decoded and has a usable size; on false it is
    // as the caller left it.
    if (path.empty()) return false;
    PictureFile file;
    DecodedPicture picture;
    if (!openPicture(path, file) || !decodePicture(file, PictureFormat::Rgba8, picture)) return false;
    // A picture that is not square is cropped, not squeezed: 1024 by 512 keeps the first 512
    // columns.
    const int32_t side = std::min(picture.width, picture.height);
    if (side <= 0) return false;
    image = blankImage(side);
    image.fromFile = true;
    // Row by row, as the source rows are picture.width long and the copy's only side. The source
    // is indexed by pixel and the copy by byte, hence the factor 4 on one of them.
    for (int32_t r = 0; r < side; ++r)
        std::memcpy(&image.pixels[size_t(r) * size_t(side) * 4], &picture.rgba[size_t(r) * size_t(picture.width)],
                    size_t(side) * 4);
    return true;
}

// Bilinear, with neighbours wrapped round the edges so a tiling picture still tiles at the new
// size.
GroundImage resampleImage(const GroundImage& image, int32_t size) {
    if (size == image.size) return image;
    GroundImage out = blankImage(size);
    out.fromFile = image.fromFile;
    // Nothing to read: the result stays zeroed, and wrapIndex is never called with a period of 0.
    if (image.size <= 0) return out;
    const int64_t n = image.size;
    const float scale = float(image.size) / float(size);
    for (int32_t r = 0; r < size; ++r) {
        const float v = scale * (float(r) + 0.5f) - 0.5f;
        const float fy = std::floor(v);
        const float ty = v - fy;
        const size_t y0 = wrapIndex(int64_t(fy), n), y1 = wrapIndex(int64_t(fy) + 1, n);
        for (int32_t c = 0; c < size; ++c) {
            // Lines up pixel centres, not corners. Going from 256 to 512, column 0 lands at u =
            // -0.25: fx is -1, which wraps to column 255, and column 0 gets the weight 0.75.
            const float u = scale * (float(c) + 0.5f) - 0.5f;
            const float fx = std::floor(u);
            const float tx = u - fx;
            const size_t x0 = wrapIndex(int64_t(fx), n), x1 = wrapIndex(int64_t(fx) + 1, n);
            const uint8_t* a = &image.pixels[(y0 * size_t(n) + x0) * 4];
            const uint8_t* b = &image.pixels[(y0 * size_t(n) + x1) * 4];
            const uint8_t* d = &image.pixels[(y1 * size_t(n) + x0) * 4];
            const uint8_t* e = &image.pixels[(y1 * size_t(n) + x1) * 4];
            uint8_t* p = &out.pixels[(size_t(r) * size_t(size) + size_t(c)) * 4];
            for (int k = 0; k < 4; ++k) {
                const float top = float(a[k]) + (float(b[k]) - float(a[k])) * tx;
                const float bottom = float(d[k]) + (float(e[k]) - float(d[k])) * tx;
                p[k] = byteOf(top + (bottom - top) * ty + 0.5f);
            }
        }
    }
    return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Normal and surface layers
//-----------------------------------------------------------------------------

GroundImage loadGroundNormal(const std::string& path, int32_t size) {
    // Without a readable file the layer is a flat normal: 128, 128, 255 unpacks to almost exactly
    // (0, 0, 1), so the look is lit as a smooth surface.
    GroundImage file;
    if (loadSquareImage(path, file)) return resampleImage(file, size);
    GroundImage flat = blankImage(size);
    for (size_t i = 0; i < flat.pixels.size(); i += 4) {
        flat.pixels[i + 0] = 128;
        flat.pixels[i + 1] = 128;
        flat.pixels[i + 2] = 255;
        flat.pixels[i + 3] = 255;
    }
    return flat;
}

GroundImage loadGroundSurface(const std::string& path, int32_t size, const GroundImage& albedo, float roughnessLow,
                              float roughnessHigh) {
    GroundImage file;
    if (loadSquareImage(path, file)) {
        GroundImage out = resampleImage(file, size);
        // Only green is changed, from the file's 0..1 to the layer's roughness range. With a range
        // of 0.6 to 0.9, a byte of 128 becomes about 0.75 and is stored as 191.
        for (size_t i = 1; i < out.pixels.size(); i += 4) {
            const float g = float(out.pixels[i]) / 255.0f;
            out.pixels[i] = uint8_t(clampUnit(roughnessLow + (roughnessHigh - roughnessLow) * g) * 255.0f + 0.5f);
        }
        return out;
    }
    GroundImage out = resampleImage(albedo, size);
    // resampleImage copied the flag from the albedo, but this surface is derived, not loaded.
    out.fromFile = false;
    int32_t lowest = 255, highest = 0;
    for (size_t i = 0; i + 3 < out.pixels.size(); i += 4) {
        uint8_t* p = &out.pixels[i];
        // The weights add up to 100, so the result fits a byte. It is parked in blue until the
        // lowest and highest are known; red and green are overwritten only in the second pass,
        // after this one has read them.
        const int32_t d = (30 * p[0] + 59 * p[1] + 11 * p[2]) / 100;
        p[2] = uint8_t(d);
        lowest = std::min(lowest, d);
        highest = std::max(highest, d);
    }
    // A picture of one even brightness would divide by zero; with 1 its blue comes out as 0
    // everywhere.
    const int32_t range = highest > lowest ? highest - lowest : 1;
    for (size_t i = 0; i + 3 < out.pixels.size(); i += 4) {
        uint8_t* p = &out.pixels[i];
        // Stretches brightness over the full byte: with 40 lowest and 140 highest, 90 becomes 50 *
        // 255 / 100 = 127.
        p[2] = uint8_t((int32_t(p[2]) - lowest) * 255 / range);
        p[0] = 255;
        p[1] = 230;
        p[3] = 255;
    }
    return out;
}

glm::vec3 meanColour(const GroundImage& image) {
    const size_t pixels = image.pixels.size() / 4;
    if (pixels == 0) return glm::vec3(0.0f);
    glm::dvec3 sum(0.0);
    size_t samples = 0;
    // Every seventh pixel is enough for a mean. Seven shares no factor with power-of-two widths,
    // so there the samples shift from row to row instead of staying in fixed columns. Pixel 0 is
    // always taken, so samples is at least 1 at the division.
    for (size_t i = 0; i < pixels; i += 7, ++samples)
        sum += glm::dvec3(image.pixels[i * 4], image.pixels[i * 4 + 1], image.pixels[i * 4 + 2]);
    return glm::vec3(sum / (double(samples) * 255.0));
}

//-----------------------------------------------------------------------------
// [SECTION] Noise pictures
//-----------------------------------------------------------------------------

namespace {

// The noise at every pixel centre of a size x size picture.
std::vector<float> noiseField(int32_t size, int32_t base, int32_t octaves, uint32_t seed) {
    std::vector<float> values(size_t(size) * size_t(size));
    const float step = 1.0f / float(size);
    for (int32_t r = 0; r < size; ++r)
        for (int32_t c = 0; c < size; ++c)
            values[size_t(r) * size_t(size) + size_t(c)] =
                tileNoise((float(c) + 0.5f) * step, (float(r) + 0.5f) * step, base, octaves, seed);
    return values;
}

// Pixel indices from the smallest value to the largest; ties keep pixel order.
std::vector<uint32_t> ranks(const std::vector<float>& values) {
    std::vector<uint32_t> order(values.size());
    std::iota(order.begin(), order.end(), 0u);
    // Stable, so equal values sort the same under every standard library and the pictures come out
    // identical.
    std::stable_sort(order.begin(), order.end(), [&values](uint32_t a, uint32_t b) { return values[a] < values[b]; });
    return order;
}

}  // namespace

// Red and green get two unrelated noise fields, on 4 and 9 base cells; blue and alpha stay at 255.
GroundImage makeCloudNoise(int32_t size) {
    GroundImage image = blankImage(size);
    std::fill(image.pixels.begin(), image.pixels.end(), uint8_t(255));
    const size_t count = size_t(size) * size_t(size);
    struct Channel {
        int      index;
        int32_t  base;
        uint32_t seed;
    };
    for (const Channel& ch : {Channel{0, 4, 311}, Channel{1, 9, 312}}) {
        const std::vector<uint32_t> order = ranks(noiseField(size, ch.base, 6, ch.seed));
        // Spread evenly over 0..255 by rank, whatever the noise's own histogram.
        const double last = count > 1 ? double(count - 1) : 1.0;
        // The lowest pixel gets 0 and only the highest gets 255. As levels are spread evenly, a
        // cut at 128 picks about half the picture whatever the seed. A single pixel divides by 1,
        // not 0.
        for (size_t k = 0; k < count; ++k)
            image.pixels[size_t(order[k]) * 4 + size_t(ch.index)] = uint8_t(double(k) / last * 255.0);
    }
    return image;
}

// Colour holds the noise as it falls, bunched around the middle; alpha holds another field, spread
// by rank.
GroundImage makeMacroNoise(int32_t size) {
    GroundImage image = blankImage(size);
    const std::vector<float> grey = noiseField(size, 4, 5, 77);
    for (size_t i = 0; i < grey.size(); ++i) {
        const uint8_t v = byteOf(255.0f * grey[i]);
        image.pixels[i * 4 + 0] = v;
        image.pixels[i * 4 + 1] = v;
        image.pixels[i * 4 + 2] = v;
    }
    const std::vector<uint32_t> order = ranks(noiseField(size, 3, 4, 91));
    const uint64_t count = order.size();
    // Hands out the 256 levels in equal shares, 256 pixels each at 256 by 256, so alpha of 192 or
    // more covers a quarter of the picture. As k stays below count, the result never reaches 256.
    for (uint64_t k = 0; k < count; ++k) image.pixels[size_t(order[k]) * 4 + 3] = uint8_t(k * 256 / count);
    return image;
}

GroundImage makeWaveTexture(int32_t size) {
    GroundImage image = blankImage(size);
    const std::vector<float> h = noiseField(size, 6, 5, 501);
    // Adding size before the remainder keeps -1 valid, so slopes at the edges use the opposite
    // side and the waves tile.
    const auto at = [&h, size](int32_t c, int32_t r) {
        return h[size_t((r + size) % size) * size_t(size) + size_t((c + size) % size)];
    };
    for (int32_t r = 0; r < size; ++r) {
        for (int32_t c = 0; c < size; ++c) {
            // The slope comes from the two neighbours, with 6 setting how steep the waves look. It
            // is not scaled by size: a larger picture has closer neighbours, smaller differences
            // and so flatter normals.
            const float dx = 6.0f * (at(c + 1, r) - at(c - 1, r));
            const float dy = 6.0f * (at(c, r + 1) - at(c, r - 1));
            const float length = std::sqrt(dx * dx + dy * dy + 1.0f);
            uint8_t* p = &image.pixels[(size_t(r) * size_t(size) + size_t(c)) * 4];
            // Minus, because the normal leans away from rising ground. A height difference of 0.05
            // along x alone gives dx = 0.3, length 1.044 and a byte of 90.
            p[0] = uint8_t(255.0f * clampUnit(0.5f - 0.5f * dx / length));
            p[1] = uint8_t(255.0f * clampUnit(0.5f - 0.5f * dy / length));
            // Up is always positive, so it is stored directly as 0..1, not halved and shifted like
            // x and y; a reader must unpack it differently. Alpha carries the height itself.
            p[2] = uint8_t(255.0f / length);
            p[3] = uint8_t(255.0f * clampUnit(at(c, r)));
        }
    }
    return image;
}

}  // namespace bkn
