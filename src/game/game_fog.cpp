// The fog of war as the player sees it: eased towards the visibility grids
// each frame, with revealed enemy units shown whatever the fog.
//
// Index
//   [SECTION] Enemy reveal
//   [SECTION] Fog arrays and easing
//   [SECTION] Per-frame update

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/numbers.h"
#include "defs/mission_def.h"
#include "game/game.h"
#include "sim/components.h"
#include "sim/match_world.h"

namespace bkn {

namespace {

// Drawn levels: an explored cell shows dimmed, one never seen stays dark.
constexpr float kFogExploredLevel = 0.2f;
// The easing covers most of the way to its target in a fraction of a second.
constexpr float kFogEaseSpeed = 6.0f;  // per second
// Grids up to this side are eased and uploaded whole every frame.
constexpr int32_t kFogWholeGridSide = 300;
// Beyond that only this many cells round the camera's focus are eased...
constexpr int64_t kFogWindowReach = 160;
// ...and a band of a thirty-second of the rows catches up the rest.
constexpr int32_t kFogBandShare = 32;
// Cells round a revealed enemy shown fully visible: squared distance in cells.
constexpr int32_t kFogRevealReach = 4;
constexpr int32_t kFogRevealReachSquared = kFogRevealReach * kFogRevealReach;

int64_t fogCellOf(float metres) { return truncateHeld(metres / kFogCellSize); }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Enemy reveal
//-----------------------------------------------------------------------------

bool Game::isEnemyRevealed(Entity entity) const {
    if (world == nullptr) return false;
    const Registry& registry = world->registry;
    if (!registry.valid(entity)) return false;
    // Only units: structures are never shown this way.
    const Owner* owner = registry.tryGet<Owner>(entity);
    if (owner == nullptr || !registry.allOf<Unit>(entity)) return false;
    if (!world->areEnemies(owner->seat, localSeat)) return false;
    if (options.showEnemies) return true;
    const MissionDef* mission = world->missionRuntime.mission;
    if (mission != nullptr && mission->showEnemies) return true;
    const ScriptTag* tag = registry.tryGet<ScriptTag>(entity);
    if (tag == nullptr || tag->tag < 0) return false;
    const size_t index = static_cast<size_t>(tag->tag);
    return index < world->revealedTags.size() && world->revealedTags[index] != 0;
}

//-----------------------------------------------------------------------------
// [SECTION] Fog arrays and easing
//-----------------------------------------------------------------------------

void Game::resetFogTexture() {
    fogTexture.width = world != nullptr ? std::max(0, world->fog.width) : 0;
    fogTexture.height = world != nullptr ? std::max(0, world->fog.height) : 0;
    if (fogTexture.width == 0 || fogTexture.height == 0) fogTexture.width = fogTexture.height = 0;
    const size_t cells = static_cast<size_t>(fogTexture.width) * static_cast<size_t>(fogTexture.height);
    // Dark, to ease in from there; with everything revealed (the editor) there is nothing to ease.
    fogTexture.levels.assign(cells, revealAll ? 1.0f : 0.0f);
    fogTexture.bytes.assign(cells, revealAll ? uint8_t{255} : uint8_t{0});
    fogTexture.revealMarks.assign(cells, uint8_t{0});
    fogTexture.revealList.clear();
    fogTexture.bandCursor = 0;
}

void Game::fadeFogTextureRect(int32_t column0, int32_t row0, int32_t columnEnd, int32_t rowEnd, float rate) {
    if (world == nullptr) return;
    const VisibilityGrids& grids = world->fog;
    const size_t           cells = static_cast<size_t>(fogTexture.width) * static_cast<size_t>(fogTexture.height);
    // The arrays must be those of the world's grid; a stale size writes nothing.
    if (grids.width != fogTexture.width || grids.height != fogTexture.height || fogTexture.levels.size() != cells ||
        fogTexture.bytes.size() != cells || fogTexture.revealMarks.size() != cells)
        return;
    // Only the part of the rectangle on the grid.
    const int32_t c0 = std::clamp(column0, 0, fogTexture.width), c1 = std::clamp(columnEnd, 0, fogTexture.width);
    const int32_t r0 = std::clamp(row0, 0, fogTexture.height), r1 = std::clamp(rowEnd, 0, fogTexture.height);
    if (c0 >= c1 || r0 >= r1) return;
    rate = clampUnit(rate);

    // The local seat's team's grids; a seat of no team, or grids not sized yet, see nothing.
    const int32_t  team = grids.teamOfSeat(localSeat);
    const uint8_t* now = nullptr;
    const uint8_t* ever = nullptr;
    if (team >= 0 && grids.visibleNow[static_cast<size_t>(team)].size() == cells &&
        grids.explored[static_cast<size_t>(team)].size() == cells) {
        now = grids.visibleNow[static_cast<size_t>(team)].data();
        ever = grids.explored[static_cast<size_t>(team)].data();
    }
    const bool     all = revealAll;
    float*         levels = fogTexture.levels.data();
    uint8_t*       bytes = fogTexture.bytes.data();
    const uint8_t* marks = fogTexture.revealMarks.data();
    for (int32_t row = r0; row < r1; ++row) {
        const size_t first = static_cast<size_t>(row) * static_cast<size_t>(fogTexture.width);
        for (size_t i = first + static_cast<size_t>(c0), end = first + static_cast<size_t>(c1); i < end; ++i) {
            float target = 0.0f;
            if (all || marks[i] != 0)
                target = 1.0f;
            else if (now != nullptr)
                target = now[i] != 0 ? 1.0f : (ever[i] != 0 ? kFogExploredLevel : 0.0f);
            const float level = levels[i] + (target - levels[i]) * rate;
            levels[i] = level;
            bytes[i] = static_cast<uint8_t>(static_cast<int32_t>(level * 255.0f + 0.5f));
        }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Per-frame update
//-----------------------------------------------------------------------------

void Game::updateFogTexture(float frameDt) {
    if (world == nullptr) return;
    const VisibilityGrids& grids = world->fog;
    const size_t cells = static_cast<size_t>(fogTexture.width) * static_cast<size_t>(fogTexture.height);
    // A world replaced without a match start (the editor's) starts dark again.
    if (grids.width != fogTexture.width || grids.height != fogTexture.height || fogTexture.levels.size() != cells ||
        fogTexture.bytes.size() != cells || fogTexture.revealMarks.size() != cells)
        resetFogTexture();
    const int32_t w = fogTexture.width, h = fogTexture.height;
    if (w <= 0 || h <= 0) return;
    const float rate = clampUnit(kFogEaseSpeed * frameDt);

    for (const uint32_t i : fogTexture.revealList)
        if (i < fogTexture.revealMarks.size()) fogTexture.revealMarks[i] = 0;
    fogTexture.revealList.clear();

    if (!revealAll) {
        world->registry.view<Transform, Unit>().each([&](Entity e, const Transform& t, const Unit&) {
            if (!isEnemyRevealed(e)) return;
            const int64_t col = fogCellOf(t.x), row = fogCellOf(t.z);
            for (int64_t dz = -kFogRevealReach; dz <= kFogRevealReach; ++dz) {
                const int64_t r = row + dz;
                if (r < 0 || r >= h) continue;
                for (int64_t dx = -kFogRevealReach; dx <= kFogRevealReach; ++dx) {
                    const int64_t c = col + dx;
                    if (c < 0 || c >= w || dx * dx + dz * dz > kFogRevealReachSquared) continue;
                    const uint32_t i = static_cast<uint32_t>(r * w + c);
                    if (fogTexture.revealMarks[i] != 0) continue;
                    fogTexture.revealMarks[i] = 1;
                    fogTexture.revealList.push_back(i);
                }
            }
        });
    }

    const bool uploads = window.glContext != nullptr;  // a headless Game keeps the bytes only
    if (std::max(w, h) <= kFogWholeGridSide) {
        fadeFogTextureRect(0, 0, w, h, rate);
        if (uploads) renderer.setFogOfWarTexture(fogTexture.bytes, w, h);
        return;
    }

    // The window round the camera's focus, each bound held to the grid.
    const int64_t cx = fogCellOf(camera.focus.x), cz = fogCellOf(camera.focus.y);
    const auto    bound = [](int64_t cell, int32_t size) {
        return static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(0, cell), 0, size));
    };
    const int32_t c0 = bound(cx - kFogWindowReach, w), c1 = bound(cx + kFogWindowReach, w);
    const int32_t r0 = bound(cz - kFogWindowReach, h), r1 = bound(cz + kFogWindowReach, h);
    fadeFogTextureRect(c0, r0, c1, r1, rate);
    if (uploads && c0 < c1 && r0 < r1) renderer.updateFogOfWarRect(fogTexture.bytes, w, h, c0, r0, c1 - c0, r1 - r0);

    // The rolling band of whole rows, set straight to its target.
    const int32_t band = std::max(1, h / kFogBandShare);
    const int32_t first = ((fogTexture.bandCursor % h) + h) % h;
    const int32_t end = std::min(first + band, h);
    fadeFogTextureRect(0, first, w, end, 1.0f);
    if (uploads) renderer.updateFogOfWarRect(fogTexture.bytes, w, h, 0, first, w, end - first);
    fogTexture.bandCursor = (first + band) % h;
}

}  // namespace bkn
