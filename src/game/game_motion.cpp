// How drawn vehicles roll, turn, steer and work between frames, the track
// marks they leave, and the dry-ground test those marks are laid by.
//
// Index
//   [SECTION] Dry ground
//   [SECTION] Unit motion state

#include "game/game.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/footprint.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Dry ground
//-----------------------------------------------------------------------------

bool dryGroundOutsideMask(const Terrain& terrain, const Game& game, float x, float z) {
    constexpr float kDryMargin = 0.05f;  // metres above the water that still count as wet
    if (terrain.waterLevelAt(x, z) + kDryMargin > terrain.heightAt(x, z)) return false;
    const std::vector<uint8_t>& mask = game.occupiedGroundMask;
    if (mask.size() != static_cast<size_t>(terrain.vertexCount())) return true;
    const long col = std::clamp(std::lround(x / terrain.cellSize), 0L, static_cast<long>(terrain.width));
    const long row = std::clamp(std::lround(z / terrain.cellSize), 0L, static_cast<long>(terrain.depth));
    return mask[static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(terrain.width + 1)] == 0;
}

//-----------------------------------------------------------------------------
// [SECTION] Unit motion state
//-----------------------------------------------------------------------------

namespace {

// A move this long between two drawn frames is a jump (a unit put down elsewhere), not a drive.
constexpr float kJumpDistance = 5.0f;
// Steering stays within this angle, radians.
constexpr float kMaxSteer = 0.6f;
// Steering angle from the turn per metre: the wheelbase of a typical truck, metres.
constexpr float kSteerWheelbase = 2.6f;
// How fast the wheels follow the wanted angle, per second.
constexpr float kSteerRate = 8.0f;
// A builder that moved less than this in a frame counts as standing at its work, metres.
constexpr float kStandingStill = 0.02f;
// Work builds up and dies down over two seconds.
constexpr float kWorkRate = 0.5f;
// Track marks are laid in segments at least this long, metres.
constexpr float kMarkSegment = 1.6f;
// The effects' short-lived marks only near the camera's focus, metres.
constexpr float kMarkEffectsReach = 220.0f;

float horizontalDistance(glm::vec2 a, glm::vec2 b) {
    const float dx = b.x - a.x, dz = b.y - a.y;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

void Game::updateUnitMotionState(Entity entity, const UnitDef& def, glm::vec3 position, float heading,
                                 ModelPose& pose) {
    if (world == nullptr) return;
    const Registry& registry = world->registry;
    const uint32_t  id = entityBits(entity);
    const glm::vec2 here(position.x, position.z);

    auto [found, made] = motionRecords.try_emplace(id);
    MotionRecord& record = found->second;
    if (made) {
        record.lastPosition = position;
        record.lastHeading = heading;
        record.markFrom = here;
        record.workClock = static_cast<float>(id % 97u) * 1.37f;
        const FactionDef* faction = nullptr;
        if (const Owner* owner = registry.tryGet<Owner>(entity); owner != nullptr && owner->seat >= 0 &&
                                                                  owner->seat < kSeatCount)
            faction = world->seats[static_cast<size_t>(owner->seat)].faction;
        if (const ModelDef* model = modelForFaction(def, faction)) record.footprint = modelFootprint(renderer, *model);
    }

    const float moved = horizontalDistance({record.lastPosition.x, record.lastPosition.z}, here);
    if (moved < kJumpDistance) {
        const float forward = (position.x - record.lastPosition.x) * std::sin(heading) +
                              (position.z - record.lastPosition.z) * std::cos(heading);
        const float delta = std::remainder(heading - record.lastHeading, 2.0f * kPi);
        record.rolled += forward;
        record.turn += delta;
        if (record.footprint.wheeled && std::fabs(forward) > 0.001f) {
            const float wanted = std::clamp(std::atan(delta * kSteerWheelbase / forward), -kMaxSteer, kMaxSteer);
            record.steer += (wanted - record.steer) * std::min(1.0f, kSteerRate * dt);
        }
    } else {
        record.markFrom = here;  // no mark spans the jump
    }
    record.lastPosition = position;
    record.lastHeading = heading;
    pose.rolled = record.rolled;
    pose.turn = record.turn;
    pose.steer = record.steer;

    if (const Builder* builder = registry.tryGet<Builder>(entity)) {
        float direction = -dt;
        if (builder->working != 0) {
            direction = dt;
        } else if (registry.valid(builder->site) && registry.tryGet<Construction>(builder->site) != nullptr &&
                   moved < kStandingStill) {
            const Building*  site = registry.tryGet<Building>(builder->site);
            const Transform* place = registry.tryGet<Transform>(builder->site);
            if (site != nullptr && site->def != nullptr && place != nullptr &&
                footprintDistance(*place, *site->def, here) <= world->rules.game.BuildReach)
                direction = dt;
        }
        record.work = std::clamp(record.work + kWorkRate * direction, 0.0f, 1.0f);
        pose.work = record.work * record.work * (3.0f - 2.0f * record.work);
        record.workClock += pose.work * dt;
        pose.workClock = record.workClock;
    }

    if (!record.footprint.tracked && !record.footprint.wheeled) return;
    if (horizontalDistance(record.markFrom, here) < kMarkSegment) return;  // the segment grows
    const Terrain& terrain = world->terrain;
    if (dryGroundOutsideMask(terrain, *this, record.markFrom.x, record.markFrom.y) &&
        dryGroundOutsideMask(terrain, *this, here.x, here.y)) {
        const ModelFootprint& f = record.footprint;
        wearMap.stampTrack(record.markFrom, here, f.halfGauge, f.width, f.tracked);
        const bool nearCamera = horizontalDistance(camera.focus, here) < kMarkEffectsReach;
        if (nearCamera) effects.addTrackMark(record.markFrom, here, f.halfGauge, f.width, f.tracked);
        if (trackMarkProbe) trackMarkProbe(record.markFrom, here, nearCamera);
    }
    record.markFrom = here;
}

}  // namespace bkn
