// Pictures of unit and structure types for the HUD: a look's picture file,
// else the model drawn alone offscreen in the local player's colour, cropped
// and scaled into a small portrait, cached until the local faction changes.
//
// Index
//   [SECTION] Cache
//   [SECTION] Crop
//   [SECTION] Rendering

#include "game/hud_palette.h"

#include "data/rules.h"
#include "game/game.h"
#include "render/model_draw.h"
#include "render/team_colours.h"
#include "render/texture_loading.h"
#include "sim/match_world.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Cache
//-----------------------------------------------------------------------------

uint32_t Game::defPortraitTexture(const BuildingDef* building, const UnitDef* unit) {
    const FactionDef* faction = localFaction(*this);
    // Pictures wear the faction's colours and looks: another faction starts over.
    if (faction != hud.picturesFaction) dropPictureCache();
    // Buildings and units share one map keyed by the definition's address, and the building wins
    // when both are given. Past the null test the unit must be set wherever the building is null,
    // so the dereferences below hold.
    const void* key = building != nullptr ? static_cast<const void*>(building) : static_cast<const void*>(unit);
    if (key == nullptr) return 0;
    // A stored 0 counts as found too, so a picture whose texture could not be made is not asked
    // for again until the cache is dropped.
    if (const auto found = hud.pictures.find(key); found != hud.pictures.end()) return found->second;

    const ModelDef* look = building != nullptr ? modelForFaction(*building, faction) : modelForFaction(*unit, faction);
    // A Game without a GL context has no textures to make.
    if (look != nullptr && !look->cardFile.empty() && window.glContext != nullptr) {
        RgbaImage   image;
        std::string error;
        if (decodeImage(look->cardFile, image, error)) {
            const uint32_t texture = renderer.createTexture(image.pixels.data(), image.width, image.height);
            image.pixels = {};
            if (texture != 0) {
                hud.pictures[key] = texture;
                return texture;
            }
        }
    }
    // The unit is nulled beside a building so that a request agrees with its key. Asking again
    // before renderPortraits has run then finds the same pair and queues nothing new.
    const std::pair<const BuildingDef*, const UnitDef*> request(building, building != nullptr ? nullptr : unit);
    if (std::find(hud.pictureRequests.begin(), hud.pictureRequests.end(), request) == hud.pictureRequests.end())
        hud.pictureRequests.push_back(request);
    // 0 means no picture yet; once renderPortraits has served the request, a later call finds it
    // in the map.
    return 0;
}

// The handles are released before the map that holds them is cleared. Recording the current
// faction last is what stops defPortraitTexture from dropping the cache again on its next call.
void Game::dropPictureCache() {
    for (const auto& [def, texture] : hud.pictures) deleteTexture(texture);
    hud.pictures.clear();
    hud.pictureRequests.clear();
    hud.picturesFaction = localFaction(*this);
}

//-----------------------------------------------------------------------------
// [SECTION] Crop
//-----------------------------------------------------------------------------

std::vector<uint8_t> portraitFromOffscreen(const std::vector<uint8_t>& source) {
    constexpr int32_t sw = kPortraitSourceWidth, sh = kPortraitSourceHeight;
    std::vector<uint8_t> portrait(size_t(kPortraitWidth) * kPortraitHeight * 4, 0);
    // A picture that is too short, or one with nothing drawn, gives a fully transparent portrait
    // of the normal size, so callers can upload the result without a test.
    if (source.size() < size_t(sw) * sh * 4) return portrait;

    // The drawn pixels' box, rows counted from the bottom.
    int32_t x0 = sw, y0 = sh, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < sh; ++y)
        for (int32_t x = 0; x < sw; ++x) {
            // Faint alpha up to 8 of 255 does not stretch the box. The box starts inverted, so x1
            // stays below x0 when no pixel passes.
            if (source[(size_t(y) * sw + size_t(x)) * 4 + 3] <= 8) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    if (x1 < x0) return portrait;

    // Source pixels per portrait pixel: the model fills about 1/1.08 of its tighter side.
    const double k =
        std::max(double(y1 - y0 + 1) * 1.08 / kPortraitHeight, double(x1 - x0 + 1) * 1.08 / kPortraitWidth);
    // The last column and row are inclusive, hence the + 1: columns 100 to 339 are 240 wide with
    // their centre at 220.
    const double cx = double(x0 + x1 + 1) / 2.0, cy = double(y0 + y1 + 1) / 2.0;
    for (int32_t i = 0; i < kPortraitHeight; ++i) {
        // Portrait rows run down while source rows run up, so a larger i reads a lower row. 61.5
        // is 125 / 2 - 1 and the 100 below is 200 / 2; both must follow the portrait size or the
        // model slips off centre.
        const double rowFrom = (61.5 - i) * k + cy;
        // Rounding outwards takes in whole source pixels, so neighbouring footprints may overlap.
        // With k = 1.296, cy = 150 and i = 1, the span 228.4 to 229.7 reads rows 228 and 229.
        const int64_t r0 = int64_t(std::floor(rowFrom)), r1 = int64_t(std::ceil(rowFrom + k));
        for (int32_t j = 0; j < kPortraitWidth; ++j) {
            const double colFrom = (j - 100) * k + cx;
            const int64_t c0 = int64_t(std::floor(colFrom)), c1 = int64_t(std::ceil(colFrom + k));
            // Footprint pixels outside the picture count as transparent.
            const int64_t n = (r1 - r0) * (c1 - c0);
            double sum[4] = {0.0, 0.0, 0.0, 0.0};
            for (int64_t r = std::max<int64_t>(r0, 0); r < std::min<int64_t>(r1, sh); ++r)
                for (int64_t c = std::max<int64_t>(c0, 0); c < std::min<int64_t>(c1, sw); ++c) {
                    const uint8_t* p = &source[(size_t(r) * sw + size_t(c)) * 4];
                    for (int32_t ch = 0; ch < 4; ++ch) sum[ch] += p[ch];
                }
            if (n <= 0 || sum[3] <= 0.0) continue;
            uint8_t* out = &portrait[(size_t(i) * kPortraitWidth + size_t(j)) * 4];
            // Dividing by the summed alpha treats the source colour as premultiplied and keeps
            // edges from darkening. One opaque pixel of red 255 among three empty ones stays red
            // 255, while its alpha becomes 255 / 4, cut to 63.
            for (int32_t ch = 0; ch < 3; ++ch) out[ch] = uint8_t(std::min(255.0, sum[ch] / sum[3] * 255.0));
            out[3] = uint8_t(std::min(255.0, sum[3] / double(n)));
        }
    }
    return portrait;
}

//-----------------------------------------------------------------------------
// [SECTION] Rendering
//-----------------------------------------------------------------------------

void Game::renderPortraits() {
    if (hud.pictureRequests.empty()) return;
    if (window.glContext == nullptr) {
        // Dropping the requests keeps the list from growing; defPortraitTexture queues them again
        // when asked.
        hud.pictureRequests.clear();
        return;
    }
    const FactionDef* faction = localFaction(*this);
    glm::vec2 mapSize(0.0f);
    if (world != nullptr) {
        const Terrain& terrain = world->terrain;
        mapSize = {float(terrain.width) * terrain.cellSize, float(terrain.depth) * terrain.cellSize};
    }
    const glm::vec4 team = teamColour(localSeat);
    constexpr float kHalfView = 0.2617994f;  // 15 degrees: a 30-degree vertical view
    constexpr float kAzimuth = -0.6632251f;
    // The light's bearing is the camera's azimuth less 1.1 radians, so the two should be turned
    // together to keep the same shading.
    const glm::vec3 light(std::sin(-1.7632251f), 1.3f, std::cos(-1.7632251f));
    std::vector<uint8_t> pixels;

    for (const auto& [building, unit] : hud.pictureRequests) {
        const void* key = building != nullptr ? static_cast<const void*>(building) : static_cast<const void*>(unit);
        if (key == nullptr || hud.pictures.count(key) != 0) continue;
        const ModelDef* look = building != nullptr ? nullptr : modelForFaction(*unit, faction);
        // A structure is handed over whole; a unit needs a look to draw.
        if (building == nullptr && look == nullptr) continue;

        float w = 0.0f, l = 0.0f, h = 0.0f;
        if (building != nullptr) {
            w = building->Size.x, l = building->Size.y, h = building->Height;
        } else {
            // The height of a unit is taken as half its longer side: 8 by 3 gives 4.
            w = unit->Length, l = unit->Width, h = std::max(unit->Length, unit->Width) / 2.0f;
        }
        const float     R = std::sqrt(w * w + l * l + h * h);
        // High above the middle of the map, clear of the ground.
        const glm::vec3 P(mapSize.x / 2.0f, 600.0f, mapSize.y / 2.0f);
        const glm::vec3 target(P.x, 600.0f + 0.45f * h, P.z);
        const float     elevation = building != nullptr ? 0.5235988f : 0.3839724f;  // 30 and 22 degrees
        // A sphere of radius 0.6 R + 1 just touches the edges of the vertical view at this
        // distance. R = 10 gives 7 / 0.2588, about 27.
        const float     D = (0.6f * R + 1.0f) / std::sin(kHalfView);
        const glm::vec3 eye = target + D * glm::vec3(std::cos(elevation) * std::sin(kAzimuth), std::sin(elevation),
                                                     std::cos(elevation) * std::cos(kAzimuth));
        const glm::mat4 view = glm::lookAt(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
        // The aspect 1.6 is 480 / 300 and must match the offscreen size, or models come out
        // stretched. The near and far planes scale with D, so small and large models both fit
        // between them.
        const glm::mat4 projection = glm::perspective(2.0f * kHalfView, 1.6f, 0.2f * D, 3.0f * D);

        renderer.beginOffscreen(kPortraitSourceWidth, kPortraitSourceHeight, projection * view, eye, light);
        if (building != nullptr) {
            renderer.drawUnit(nullptr, building, P, team, 1.0f, nullptr, 0.0f, 0.0f);
        } else {
            ModelPose pose;
            pose.reset();
            renderer.drawModel(*look, glm::translate(glm::mat4(1.0f), P), team, pose, kDrawNormal, glm::vec4(1.0f));
        }
        renderer.drawWorld();
        renderer.readOffscreen(pixels);
        const std::vector<uint8_t> portrait = portraitFromOffscreen(pixels);
        hud.pictures[key] = renderer.createTexture(portrait.data(), kPortraitWidth, kPortraitHeight);
    }
    // Cleared after the loop, since the loop iterates over this list. Requests skipped for want of
    // a look go too.
    hud.pictureRequests.clear();
}

}  // namespace bkn
