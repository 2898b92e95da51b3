// Map previews: a small picture of a map drawn from its own data, its texture
// cache in the Game, and the framed panel the screens show it in.
//
// Index of this file:
// [SECTION] Picture
// [SECTION] Size labels
// [SECTION] Texture cache
// [SECTION] Panel

#include "game/map_preview.h"

#include "base/numbers.h"
#include "data/rules.h"
#include "data/wildlife_defs.h"
#include "defs/map_def.h"
#include "frontend/widget_kit.h"
#include "game/game.h"
#include "render/font.h"
#include "render/texture_loading.h"
#include "sim/match_world.h"

#include <SDL3/SDL.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Picture
// ---------------------------------------------------------------------------

namespace {

// Lattice hash multipliers and mix of the ground code, so previews agree with it.
constexpr uint32_t kRowKey = 668265263u;
constexpr uint32_t kColumnKey = 374761393u;

// Spreads a lattice key over all 32 bits by shifts and a multiplication that wraps, as unsigned
// arithmetic may. Zero stays zero, so the crop square at the map's origin takes the first crop
// colour.
uint32_t mixKey(uint32_t k) {
    k = (k ^ (k >> 13)) * 1274126177u;
    // Brings the high bits down, because callers take a remainder by a small number, which may
    // depend on the low bits alone.
    return k ^ (k >> 16);
}

// Ground below this is sea; -1.2 m is also the ground's "no water" level.
constexpr float kSeaLevel = -1.2f;
// Water reaches its darkest this far below the sea level, metres.
constexpr float kDarkestDepth = 5.0f;
// These are colours before grading: previewColourToBytes shifts each pixel at the end, so the
// picture's bytes do not match them exactly.
constexpr glm::vec3 kShallowWater{0.25f, 0.40f, 0.45f};
constexpr glm::vec3 kDeepWater{0.07f, 0.14f, 0.22f};
constexpr glm::vec3 kDefaultCrop{0.66f, 0.62f, 0.40f};
constexpr glm::vec3 kThicket{0.27f, 0.33f, 0.19f};
constexpr glm::vec3 kWoods{0.15f, 0.23f, 0.12f};
constexpr glm::vec3 kPaved{0.50f, 0.46f, 0.44f};
constexpr glm::vec3 kTrack{0.62f, 0.60f, 0.57f};
constexpr glm::vec3 kMud{0.22f, 0.36f, 0.42f};
constexpr glm::vec3 kRoadColour{0.80f, 0.78f, 0.72f};
constexpr glm::vec3 kRailColour{0.22f, 0.20f, 0.19f};
// Fields take one crop colour per square of this side, metres.
constexpr float kCropSquare = 60.0f;

// How one road kind is painted. The width goes through roadStampRadius, which narrows it, and the
// alpha is halved for each stamp.
struct RoadLook {
    float     width;  // metres
    glm::vec3 colour;
    float     alpha;
};

// By road kind: Country, Track, Rail, RailDouble, RailElectric, Street, OneWay, Dual, Roundabout.
constexpr RoadLook kRoadLooks[9] = {
    {6.0f, kRoadColour, 0.7f},  {6.0f, kRoadColour, 0.25f}, {6.0f, kRailColour, 0.6f},
    {6.0f, kRailColour, 0.6f},  {6.0f, kRailColour, 0.6f},  {6.0f, kRoadColour, 0.35f},
    {6.0f, kRoadColour, 0.7f},  {14.0f, kRoadColour, 0.7f}, {6.0f, kRoadColour, 0.25f},
};
constexpr RoadLook kOtherRoadLook = {6.0f, kRoadColour, 0.25f};

// A kind outside 0 to 8 gets the fallback look instead of reading past the table; a new road kind
// needs a row there to look different.
const RoadLook& roadLook(int32_t kind) { return kind >= 0 && kind < 9 ? kRoadLooks[kind] : kOtherRoadLook; }

// The height list as a grid of gx x gz vertices.
struct HeightGrid {
    // Held by reference, so the list must outlive the grid.
    const std::vector<float>& heights;
    int32_t                   gx = 0;
    int32_t                   gz = 0;

    // Height at a position given in vertices, not metres, blended from the four vertices around
    // it. Positions outside are clamped to the edge. It needs at least two vertices each way,
    // which makeMapPreviewPicture checks before calling.
    float at(float x, float z) const {
        x = std::clamp(x, 0.0f, static_cast<float>(gx - 1));
        z = std::clamp(z, 0.0f, static_cast<float>(gz - 1));
        // Stops one short of the last vertex so that i + 1 exists: with gx = 5 and x = 4, i is 3
        // and u is 1, which yields vertex 4 itself.
        const int32_t i = std::min(static_cast<int32_t>(x), gx - 2);
        const int32_t j = std::min(static_cast<int32_t>(z), gz - 2);
        const float u = x - static_cast<float>(i), v = z - static_cast<float>(j);
        const size_t row = static_cast<size_t>(j) * static_cast<size_t>(gx);
        const size_t next = row + static_cast<size_t>(gx);
        const float h00 = heights[row + static_cast<size_t>(i)], h10 = heights[row + static_cast<size_t>(i) + 1];
        const float h01 = heights[next + static_cast<size_t>(i)], h11 = heights[next + static_cast<size_t>(i) + 1];
        return (h00 * (1.0f - u) + h10 * u) * (1.0f - v) + (h01 * (1.0f - u) + h11 * u) * v;
    }
};

// Byte 0 is the lowest: the word 0x0000FF80 gives 0.50 for byte 0 and 1 for byte 1.
float byteShare(uint32_t word, int32_t byte) { return static_cast<float>((word >> (8 * byte)) & 0xFFu) / 255.0f; }

glm::vec3 mixTo(const glm::vec3& c, const glm::vec3& target, float share) { return c * (1.0f - share) + target * share; }

}  // namespace

// The longer side gets kMapPreviewSide pixels and the other its share, so a 1000 x 500 m map is
// half as high as wide. At least one length must be above zero.
void mapPreviewSize(float widthMetres, float depthMetres, int32_t& width, int32_t& height) {
    const float longer = std::max(widthMetres, depthMetres);
    const float side = static_cast<float>(kMapPreviewSide);
    // A very narrow map would round to 0 pixels, which would leave no picture and a division by
    // zero later.
    width = std::max(1, roundToInt(widthMetres * side / longer));
    height = std::max(1, roundToInt(depthMetres * side / longer));
}

// Grades a colour for the preview: a quarter of its brightness plus three quarters of each
// channel, then slightly less red and more blue. Pure red becomes 202, 19, 20.
void previewColourToBytes(const glm::vec3& colour, uint8_t rgba[4]) {
    const float luma = (0.3f * colour.r + 0.59f * colour.g + 0.11f * colour.b) * 0.25f;
    const float channels[3] = {0.96f * (luma + 0.75f * colour.r), luma + 0.75f * colour.g,
                               1.04f * (luma + 0.75f * colour.b)};
    // Shading can push a channel above 1, and a float outside the byte's range must not be cast,
    // so the clamp comes first; the 0.5 rounds to nearest.
    for (int i = 0; i < 3; ++i)
        rgba[i] = static_cast<uint8_t>(0.5f + 255.0f * std::clamp(channels[i], 0.0f, 1.0f));
    rgba[3] = 255;
}

// Pixels painted to each side of a road's centre. At 2 m per pixel a 14 m road gives 2, a stamp of
// 5 x 5, and a 6 m road 1; at 4 m per pixel the 6 m road gives 0, a single pixel.
int32_t roadStampRadius(int32_t kind, float metresPerPixel) {
    return std::max(0, truncateToInt(roadLook(kind).width / metresPerPixel * 0.35f));
}

// Builds the picture from back to front: plain ground, then water or paint with relief shading,
// then roads, and last the grading to bytes. Pixels stay in floating point until then, so the many
// blends lose nothing to rounding.
MapPreviewPicture makeMapPreviewPicture(const MapDef& map, const MapPreviewColours& colours) {
    // A depth of 0 or less means a square map.
    const int32_t depthCells = map.depthCells > 0 ? map.depthCells : map.widthCells;
    const float W = static_cast<float>(map.widthCells) * 2.0f;
    const float D = static_cast<float>(depthCells) * 2.0f;
    MapPreviewPicture picture;
    mapPreviewSize(W, D, picture.width, picture.height);
    const int32_t w = picture.width, h = picture.height;
    std::vector<glm::vec3> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), colours.ground);

    // A height list of another length is read as the largest square grid it fills.
    HeightGrid grid{map.heights, map.widthCells + 1, depthCells + 1};
    const size_t count = map.heights.size();
    if (count != static_cast<size_t>(grid.gx) * static_cast<size_t>(grid.gz)) {
        // A list of 1000 heights has a root of 31.6, rounded to 32; 32 * 32 is too many, so the
        // loop settles on 31. An empty list gives 0, and the picture keeps plain ground under its
        // roads.
        int32_t side = roundToInt(std::sqrt(static_cast<float>(count)));
        // Rounding up would read past the end of the list.
        while (side > 0 && static_cast<size_t>(side) * static_cast<size_t>(side) > count) --side;
        grid.gx = grid.gz = side;
    }
    // Paint is read with the same vertex index as the heights, so a list of another length is
    // ignored whole.
    const bool paint1 = grid.gx >= 1 && map.paint1.size() == count;
    const bool paint2 = grid.gx >= 1 && map.paint2.size() == count;
    // An empty crop list would make the remainder below divide by zero. The default list is a
    // named local because crops may refer to it.
    const std::vector<glm::vec3> defaultCrops{kDefaultCrop};
    const std::vector<glm::vec3>& crops = colours.crops.empty() ? defaultCrops : colours.crops;

    if (grid.gx >= 2) {
        const float m = W / static_cast<float>(grid.gx - 1);  // metres per vertex
        // Slopes are measured over at least one vertex, and over a whole pixel's worth when the
        // grid is finer than the picture: 1024 cells on 256 pixels give 4. Otherwise small bumps
        // between pixels would show as noise.
        const float s = std::max(static_cast<float>(grid.gx - 1) / static_cast<float>(w), 1.0f);
        // Comes from low x and low z, the picture's top left, as row 0 is z = 0.
        const glm::vec3 light = glm::normalize(glm::vec3(-1.0f, 1.4f, -1.0f));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                glm::vec3& c = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                // Samples at the pixel's centre, which keeps fx and fz strictly inside the grid,
                // so the rounded vertex further down is in range as well.
                const float fx = (static_cast<float>(x) + 0.5f) / static_cast<float>(w) * static_cast<float>(grid.gx - 1);
                const float fz = (static_cast<float>(y) + 0.5f) / static_cast<float>(h) * static_cast<float>(grid.gz - 1);
                const float height = grid.at(fx, fz);
                if (height < kSeaLevel) {
                    // Ground at -3.7 m lies 2.5 m below the sea level, so k is 0.5, halfway
                    // between the two water colours.
                    const float k = std::clamp((kSeaLevel - height) / kDarkestDepth, 0.0f, 1.0f);
                    c = kShallowWater * (1.0f - k) + kDeepWater * k;
                    // Water takes neither paint nor relief; roads are still drawn over it later.
                    continue;
                }
                // Paint comes from the nearest vertex, since a word packs several shares and
                // cannot be blended as one number.
                const size_t vertex = static_cast<size_t>(roundToInt(fz)) * static_cast<size_t>(grid.gx) +
                                      static_cast<size_t>(roundToInt(fx));
                if (paint2) {
                    const uint32_t word = map.paint2[vertex];
                    // Byte 0 is the crop share, byte 1 thicket, byte 2 rock. The first two are
                    // capped below 1 so the ground shows through; full rock hides everything under
                    // it.
                    const float a = byteShare(word, 0) * 0.85f, t = byteShare(word, 1) * 0.8f, r = byteShare(word, 2);
                    // The key is the square's row and column in the map, so all its pixels share
                    // one crop: 130 m falls in square 2.
                    const uint32_t zc = static_cast<uint32_t>(truncateToInt(fz * m / kCropSquare));
                    const uint32_t xc = static_cast<uint32_t>(truncateToInt(fx * m / kCropSquare));
                    const uint32_t k = mixKey(zc * kRowKey + xc * kColumnKey);
                    const glm::vec3& crop = crops[k % crops.size()];
                    c = c * (1.0f - a) + 0.92f * crop * a;
                    c = mixTo(c, kThicket, t);
                    c = mixTo(c, colours.rock, r);
                }
                if (paint1) {
                    const uint32_t word = map.paint1[vertex];
                    // Layers go on as woods, paved, track and mud, so a later one covers those
                    // before it.
                    const float wd = byteShare(word, 2) * 0.9f, u = byteShare(word, 3) * 0.85f;
                    const float tr = byteShare(word, 0) * 0.45f, md = byteShare(word, 1) * 0.7f;
                    // Hashed by pixel, not by metres, which gives paving a grain of one pixel with
                    // a brightness from 0.85 to just under 1.15.
                    const uint32_t k = mixKey(static_cast<uint32_t>(y) * kRowKey + static_cast<uint32_t>(x) * kColumnKey);
                    const float jitter = 0.85f + 0.3f * static_cast<float>(k % 100u) / 100.0f;
                    c = mixTo(c, kWoods, wd);
                    c = c * (1.0f - u) + jitter * kPaved * u;
                    c = mixTo(c, kTrack, tr);
                    c = mixTo(c, kMud, md);
                }
                const float left = grid.at(fx - s, fz), right = grid.at(fx + s, fz);
                const float near = grid.at(fx, fz - s), far = grid.at(fx, fz + s);
                // Slopes drawn three times as steep, so gentle relief still reads.
                const float nx = -(right - left) / (2.0f * s * m) * 3.0f;
                const float nz = -(far - near) / (2.0f * s * m) * 3.0f;
                const glm::vec3 normal = glm::normalize(glm::vec3(nx, 1.0f, nz));
                // Level ground comes out at about 0.94, a slope facing the light at up to 1.15,
                // and one turned away stops at 0.55 so it never goes black.
                c *= std::clamp(glm::dot(normal, light) * 0.7f + 0.45f, 0.55f, 1.3f);
            }
    }

    const float p = W / static_cast<float>(w);  // metres per pixel
    // Roads come after the relief, so shading does not darken them.
    for (const RoadPath& road : map.roadPaths) {
        const RoadLook& look = roadLook(static_cast<int32_t>(road.kind));
        const int32_t r = roadStampRadius(static_cast<int32_t>(road.kind), p);
        // Steps lie about half a pixel apart, so a pixel is usually hit more than once. Two hits
        // at 0.35 already cover 58 % for a road of alpha 0.7.
        const float weight = look.alpha / 2.0f;
        // Written as i + 1 < size so that a road with no points or one point is skipped; size - 1
        // would wrap round on an empty list.
        for (size_t i = 0; i + 1 < road.points.size(); ++i) {
            const glm::vec2 a(road.points[i].x / p, road.points[i].z / p);
            const glm::vec2 b(road.points[i + 1].x / p, road.points[i + 1].z / p);
            // Two points in the same place would give 0 steps and a division by zero.
            const int32_t n = std::max(1, truncateToInt(2.0f * glm::length(b - a)));
            for (int32_t step = 0; step <= n; ++step) {
                const glm::vec2 at = a + (b - a) * (static_cast<float>(step) / static_cast<float>(n));
                for (int32_t dz = -r; dz <= r; ++dz)
                    for (int32_t dx = -r; dx <= r; ++dx) {
                        const int32_t px = truncateToInt(at.x + static_cast<float>(dx));
                        const int32_t pz = truncateToInt(at.y + static_cast<float>(dz));
                        // Road points and the edges of their stamps may lie outside the picture.
                        if (px < 0 || px >= w || pz < 0 || pz >= h) continue;
                        glm::vec3& c = pixels[static_cast<size_t>(pz) * static_cast<size_t>(w) + static_cast<size_t>(px)];
                        c = mixTo(c, look.colour, weight);
                    }
            }
        }
    }

    picture.rgba.resize(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) previewColourToBytes(pixels[i], &picture.rgba[i * 4]);
    return picture;
}

// ---------------------------------------------------------------------------
// [SECTION] Size labels
// ---------------------------------------------------------------------------

std::string previewSizeLabel(float widthMetres, float depthMetres) {
    char text[64];
    // Sizes are twice a whole number of cells, so the exact comparison is sound here.
    if (widthMetres == depthMetres) {
        if (widthMetres < 1000.0f) std::snprintf(text, sizeof text, "%.0f M", widthMetres);
        else std::snprintf(text, sizeof text, "%.0f KM", widthMetres / 1000.0f);
    } else if (std::max(widthMetres, depthMetres) < 1000.0f) {
        std::snprintf(text, sizeof text, "%.0f X %.0f M", widthMetres, depthMetres);
    } else {
        // A map of 1024 x 512 m reads 1.0 X 0.5 KM; both sides use kilometres once the longer
        // reaches 1000 m.
        std::snprintf(text, sizeof text, "%.1f X %.1f KM", widthMetres / 1000.0f, depthMetres / 1000.0f);
    }
    return text;
}

// Works from the cell counts and keeps tenths for square maps, so it can differ from
// previewSizeLabel: 1536 m reads 1.5 km here and 2 KM there.
std::string mapSizeText(const MapDef& map) {
    const int32_t depthCells = map.depthCells > 0 ? map.depthCells : map.widthCells;
    const int32_t w = 2 * map.widthCells, d = 2 * depthCells;
    char text[64];
    if (w == d) {
        if (w < 1000) std::snprintf(text, sizeof text, "%d m", w);
        // Tenths of a kilometre, halves away from zero: 1024 m reads 1 km, 4096 m 4.1 km.
        else std::snprintf(text, sizeof text, "%g km", std::round(static_cast<double>(w) / 100.0) / 10.0);
    } else if (std::max(map.widthCells, depthCells) < 500) {
        // 500 cells are 1000 m, so the switch to kilometres falls at the same length as for a
        // square map.
        std::snprintf(text, sizeof text, "%d x %d m", w, d);
    } else {
        std::snprintf(text, sizeof text, "%.1f x %.1f km", static_cast<double>(w) / 1000.0,
                      static_cast<double>(d) / 1000.0);
    }
    return text;
}

// ---------------------------------------------------------------------------
// [SECTION] Texture cache
// ---------------------------------------------------------------------------

uint32_t Game::mapPreviewTexture(const MapDef* map) {
    // 0 stands for no texture, and drawMapPreviewPanel writes a text in its place.
    if (map == nullptr) return 0;
    // The key is the map's address, not its content: a map changed in place keeps its old picture
    // until dropMapPreviews.
    if (const auto found = mapPreviews.find(map); found != mapPreviews.end()) return found->second;
    const uint64_t started = SDL_GetTicksNS();
    MapPreviewColours colours{.ground = groundColours[0], .rock = groundColours[2], .crops = {}};
    // The hash picks crops by index, so the order of fieldKinds decides which field gets which
    // colour.
    for (const FieldTypeDef& crop : rules().fieldKinds) colours.crops.push_back(crop.Color);
    const MapPreviewPicture picture = makeMapPreviewPicture(*map, colours);
    const uint32_t texture = renderer.createTexture(picture.rgba.data(), picture.width, picture.height);
    // Whatever createTexture returned is kept, even 0, so the picture is not built again on every
    // frame.
    mapPreviews[map] = texture;
    SDL_Log("Map preview %s: %.0f ms", map->id.c_str(), static_cast<double>(SDL_GetTicksNS() - started) / 1.0e6);
    return texture;
}

// The ids must leave the cache along with their textures, or the panel would draw deleted ones.
// Each map's picture is built anew when next shown.
void Game::dropMapPreviews() {
    for (const auto& [map, texture] : mapPreviews) deleteTexture(texture);
    mapPreviews.clear();
}

// ---------------------------------------------------------------------------
// [SECTION] Panel
// ---------------------------------------------------------------------------

void Game::drawMapPreviewPanel(const MapDef* map, glm::vec2 minCorner, glm::vec2 maxCorner,
                               const std::vector<glm::vec4>& startColours, bool showStarts) {
    namespace palette = menu_palette;
    // Without a map the frame is a square, and the 1 keeps the divisions below valid.
    float W = 1.0f, D = 1.0f;
    if (map != nullptr) {
        W = static_cast<float>(map->widthCells) * 2.0f;
        D = static_cast<float>(map->depthCells > 0 ? map->depthCells : map->widthCells) * 2.0f;
    }
    // Pixels per metre, the smaller of the two fits: a 1024 m square in a 400 x 300 px panel
    // becomes 300 x 300 px, centred.
    const float g = std::min((maxCorner.y - minCorner.y) / D, (maxCorner.x - minCorner.x) / W);
    const glm::vec2 centre = (minCorner + maxCorner) * 0.5f;
    const glm::vec2 r0 = centre - glm::vec2(W * g, D * g) * 0.5f;
    const glm::vec2 r1 = centre + glm::vec2(W * g, D * g) * 0.5f;

    const float shade[4] = {0.0f, 0.0f, 0.0f, 0.6f};
    renderer.fillRect(r0, r1, shade);
    const uint32_t texture = mapPreviewTexture(map);
    if (texture != 0) {
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        renderer.drawImage(texture, r0, r1, white, {0.0f, 0.0f}, {1.0f, 1.0f});
    } else {
        const std::string text = map == nullptr ? "MAP NOT KNOWN YET" : "NO PREVIEW";
        const float width = spacedTextWidth(text, 1.5f, 3.0f);
        drawSpacedText(renderer, {(r0.x + r1.x) * 0.5f - width * 0.5f, (r0.y + r1.y) * 0.5f - 6.0f}, text, 1.5f, 3.0f,
                       palette::kDisabledText);
    }

    const float gridColour[4] = {1.0f, 1.0f, 1.0f, 0.06f};
    for (int32_t i = 1; i <= 7; ++i) {
        const float share = static_cast<float>(i) / 8.0f;
        const float x = r0.x + (r1.x - r0.x) * share, y = r0.y + (r1.y - r0.y) * share;
        renderer.fillRect({x, r0.y}, {x + 1.0f, r1.y}, gridColour);
        renderer.fillRect({r0.x, y}, {r1.x, y + 1.0f}, gridColour);
    }
    // A clear fill, so the box adds its border without covering the picture.
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const glm::vec4 border = accentAt(0.35f);
    renderer.drawBox(r0, r1, none, &border.r);
    drawCornerMarks(r0 - 5.0f, r1 + 5.0f, 16.0f, accentAt(0.8f));
    // The size label at the end is left out too when starts are not shown.
    if (map == nullptr || !showStarts) return;

    const auto onPicture = [&](glm::vec2 metres) {
        return glm::vec2(r0.x + (r1.x - r0.x) * metres.x / W, r0.y + (r1.y - r0.y) * metres.y / D);
    };
    const float cacheColour[4] = {0.95f, 0.75f, 0.30f, 0.85f};
    for (const MapCache& cache : map->caches) {
        const glm::vec2 at = onPicture({cache.x, cache.z});
        renderer.fillRect(at - 1.5f, at + 1.5f, cacheColour);
    }

    // 5.5 % of the picture's longer edge within limits: 300 px gives 16.5 and 600 px stops at 24.
    // The number's size follows from it.
    const float side = std::clamp(0.055f * std::max(r1.x - r0.x, r1.y - r0.y), 16.0f, 24.0f);
    const float textSize = side / 13.0f;
    for (int32_t i = 0; i < map->players; ++i) {
        const glm::vec2 at = onPicture(startSpotOrDefault(*map, i));
        // A list shorter than the player count is allowed; the seats beyond it get alpha 0, which
        // counts as having no colour.
        const glm::vec4 colour =
            static_cast<size_t>(i) < startColours.size() ? startColours[static_cast<size_t>(i)] : glm::vec4(0.0f);
        const bool coloured = colour.a > 0.0f;
        const float backing[4] = {0.0f, 0.0f, 0.0f, 0.7f};
        renderer.fillRect(at - (side * 0.5f + 2.0f), at + (side * 0.5f + 2.0f), backing);
        const glm::vec4 fill = coloured ? colour : glm::vec4(0.1f, 0.1f, 0.1f, 0.6f);
        const glm::vec4 edge = coloured ? glm::vec4(1.0f) : accentAt(0.7f);
        renderer.drawBox(at - side * 0.5f, at + side * 0.5f, &fill.r, &edge.r);
        glm::vec4 numberColour = palette::kAccent;
        // Dark digits on bright colours, white on the others: yellow has a brightness of 0.89 and
        // gets dark ones, pure blue 0.11 and gets white.
        if (coloured)
            numberColour = 0.3f * colour.r + 0.59f * colour.g + 0.11f * colour.b > 0.55f
                               ? glm::vec4(0.07f, 0.06f, 0.04f, 1.0f)
                               : glm::vec4(1.0f);
        const std::string number = std::to_string(i + 1);
        renderer.drawText({at.x - textWidth(number.c_str(), textSize) * 0.5f, at.y - 3.5f * textSize}, number.c_str(),
                          textSize, &numberColour.r);
    }

    const std::string label = previewSizeLabel(W, D);
    const float labelWidth = spacedTextWidth(label, 1.3f, 2.0f);
    const float backdrop[4] = {0.0f, 0.0f, 0.0f, 0.55f};
    // The backdrop is sized from the measured label and leaves 6 px on each side of it.
    renderer.fillRect({r1.x - labelWidth - 16.0f, r1.y - 24.0f}, {r1.x - 4.0f, r1.y - 4.0f}, backdrop);
    drawSpacedText(renderer, {r1.x - labelWidth - 10.0f, r1.y - 19.0f}, label, 1.3f, 2.0f, palette::kText);
}

}  // namespace bkn
