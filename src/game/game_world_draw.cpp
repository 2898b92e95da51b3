// The 3-D world queued for one frame with its rings, rally markers, soldier
// markers and projectiles, what the local player sees, the ground update
// after a structure levelled the ground, and the ground under the cursor.
//
// Index
//   [SECTION] Helpers
//   [SECTION] Visibility
//   [SECTION] Soldiers
//   [SECTION] Projectiles
//   [SECTION] World draw
//   [SECTION] Levelled ground
//   [SECTION] Ground under the cursor

#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <glm/common.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "base/frustum.h"
#include "base/numbers.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "render/team_colours.h"
#include "sim/footprint.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

namespace {

// Beyond this a town building draws only its far version; the detailed
// setting doubles it.
constexpr float kTownFarDistance = 165.0f;

const glm::vec4 kWhite(1.0f);
const glm::vec4 kSelectionColour(0.35f, 1.0f, 0.35f, 0.9f);
const glm::vec4 kFocusColour(1.0f, 0.35f, 0.25f, 0.9f);
const glm::vec4 kCivilianColour(0.6f, 0.6f, 0.6f, 1.0f);
const glm::vec4 kRallyPoleColour(0.2f, 0.2f, 0.2f, 1.0f);

// A building's ring is this much wider than its body and floats this high.
constexpr float kBuildingRingWidening = 1.15f;
constexpr float kBuildingRingLift = 0.35f;
// A unit's ring: wider than its radius, lifted along the ground's normal.
constexpr float kUnitRingWidening = 1.35f;
constexpr float kUnitRingLift = 0.25f;
// Rally dashes start this far outside the footprint's edge and repeat this often, metres.
constexpr float kRallyClearance = 3.0f;
constexpr float kRallyDashStep = 3.0f;
// Entity ids spread animation clocks over this many phases.
constexpr uint32_t kClockPhases = 97u;
constexpr double   kClockPhaseStep = 1.37;  // seconds between neighbouring phases
// A soldier's stride is 1.7 m; faster than this he walks at full swing, m/s.
constexpr float kStrideLength = 1.7f;
constexpr float kFullWalkSpeed = 3.0f;
// Below this a soldier counts as standing, m/s.
constexpr float kStandingSpeed = 0.2f;
// Seconds to go prone, to settle into rest and to leave it.
constexpr float kProneTime = 0.35f;
constexpr float kSettleTime = 1.5f;
constexpr float kRouseTime = 0.3f;
// A move this long between two draws is a teleport, which leaves the stride alone.
constexpr float kStrideJump = 2.0f;
constexpr float kTicksPerSecond = 30.0f;
// A jet in the air raises its landing gear this high above the ground, metres.
constexpr float kGearUpHeight = 4.0f;

// Distance from a point to a box, 0 inside it.
float distanceToBox(const glm::vec3& point, const glm::vec3& boxMin, const glm::vec3& boxMax) {
    return glm::length(glm::max(glm::max(boxMin - point, point - boxMax), glm::vec3(0.0f)));
}

// Drops the records of entities the registry no longer holds.
template <class Map>
void pruneGoneEntities(Map& records, const Registry& registry) {
    std::erase_if(records, [&](const auto& entry) { return !registry.valid(Entity{entry.first}); });
}

MeshInstance ringInstance(const glm::mat4& matrix, const glm::vec4& colour) {
    MeshInstance ring;
    std::memcpy(ring.model, glm::value_ptr(matrix), sizeof(ring.model));
    std::memcpy(ring.color, glm::value_ptr(colour), sizeof(ring.color));
    return ring;
}

// The ring round a building of the given radius, on its position.
void queueBuildingRing(Renderer& renderer, const Transform& t, float radius, const glm::vec4& colour) {
    const glm::mat4 matrix = glm::scale(glm::translate(glm::mat4(1.0f), {t.x, t.y + kBuildingRingLift, t.z}),
                                        glm::vec3(radius));
    renderer.ringInstances.push_back(ringInstance(matrix, colour));
}

glm::mat4 boxAt(glm::vec3 centre, glm::vec3 size) {
    return glm::scale(glm::translate(glm::mat4(1.0f), centre), size);
}

// A matrix of the given columns: three axes and a translation.
glm::mat4 columnsMatrix(glm::vec3 x, glm::vec3 y, glm::vec3 z, glm::vec3 t) {
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(x, 0.0f);
    m[1] = glm::vec4(y, 0.0f);
    m[2] = glm::vec4(z, 0.0f);
    m[3] = glm::vec4(t, 1.0f);
    return m;
}

// The animation clock of an entity: its own phase plus the time gone by.
float entityClock(uint32_t id, double elapsed) {
    return static_cast<float>(static_cast<double>(id % kClockPhases) * kClockPhaseStep + elapsed);
}

const FactionDef* seatFaction(const MatchWorld& world, int32_t seat) {
    return seat >= 0 && seat < kSeatCount ? world.seats[static_cast<size_t>(seat)].faction : nullptr;
}

// The seat makes at least the power it uses.
bool seatPowered(const MatchWorld& world, int32_t seat) {
    if (seat < 0 || seat >= kSeatCount) return true;
    const SeatState& s = world.seats[static_cast<size_t>(seat)];
    return s.powerUsed <= s.powerMade;
}

// The dashes from just outside the footprint to the rally point, the pole and the flag.
void queueRallyMarker(Renderer& renderer, const Terrain& terrain, const BuildingDef& def, const Transform& t,
                      glm::vec2 rally, const glm::vec4& flagColour) {
    const glm::vec2 facing = sinCosSnapped(t.yaw);
    const glm::vec2 size = footprintSizeAtHeading(def, t.yaw);
    const float     k = (std::fabs(facing.x) * size.x + std::fabs(facing.y) * size.y) * 0.5f + kRallyClearance;
    const glm::vec2 start(t.x + facing.x * k, t.z + facing.y * k);
    const float     length = glm::length(rally - start);
    if (length > 0.0f) {
        for (int32_t dash = 0; static_cast<float>(dash) * kRallyDashStep < length; ++dash) {
            const float     along = static_cast<float>(dash) * kRallyDashStep;
            const glm::vec2 q = start + (rally - start) * along / std::max(length, 0.001f);
            renderer.queueTransform(boxAt({q.x, terrain.heightAt(q.x, q.y) + 0.15f, q.y}, {0.5f, 0.15f, 0.5f}),
                                    kSelectionColour);
        }
    }
    const float ground = terrain.heightAt(rally.x, rally.y);
    renderer.queueTransform(boxAt({rally.x, ground + 2.0f, rally.y}, {0.15f, 4.0f, 0.15f}), kRallyPoleColour);
    renderer.queueTransform(boxAt({rally.x + 0.8f, ground + 3.5f, rally.y}, {1.5f, 1.0f, 0.08f}), flagColour);
}

// How an aircraft leans: jets pitch with their climb and bank into turns,
// helicopters tip with their speed and bob while aloft.
void tiltAircraft(const UnitDef& def, const Unit& unit, const Jet* jet, const Transform& now,
                  const PrevTransform& before, uint32_t id, double elapsed, float ground, float heading,
                  glm::vec3& position, glm::vec3& up, ModelPose& pose) {
    const glm::vec3 motion(now.x - before.x, now.y - before.y, now.z - before.z);
    const float     across = std::sqrt(motion.x * motion.x + motion.z * motion.z);
    const float     topSpeed = std::max(def.MaxSpeed, 1.0f);
    if (jet != nullptr) {
        const float climb = across > 0.001f ? std::clamp(std::atan2(motion.y, across), -0.5f, 0.5f) : 0.0f;
        const float aloft = std::clamp((position.y - ground - 0.4f) * 0.5f, 0.0f, 1.0f);
        const float slow = std::clamp(1.0f - across * kTicksPerSecond / topSpeed, 0.0f, 0.6f);
        const float pitch = climb + slow * aloft * 0.32f;
        const float turnRate = wrapAngle(now.yaw - before.yaw) * kTicksPerSecond;
        const float bank =
            std::clamp(std::atan(turnRate * across * kTicksPerSecond / 9.81f), -1.0f, 1.0f) * aloft;
        const glm::vec3 pitched(-std::sin(heading) * std::sin(pitch), std::cos(pitch),
                                -std::cos(heading) * std::sin(pitch));
        up = glm::normalize(pitched * std::cos(bank) +
                            glm::vec3(std::cos(heading), 0.0f, -std::sin(heading)) * std::sin(bank));
    } else if (def.Air) {
        const float lean = std::clamp(unit.speed / topSpeed, -0.5f, 1.0f) * 0.2f;
        up = glm::normalize(glm::vec3(std::sin(heading) * lean, 1.0f, std::cos(heading) * lean));
        // The bob fades out towards the ground, so a landed helicopter sits still.
        const double bob = std::sin(elapsed * 1.6 + static_cast<double>(id % kClockPhases));
        position.y += static_cast<float>(bob) * 0.25f * std::clamp((position.y - ground) / 3.0f, 0.0f, 1.0f);
        pose.rotor = static_cast<float>(std::fmod(elapsed * 28.0, 6283.185307179586));
    }
}

template <class Def>
const ModelDef* firstFactionModel(const Def& def, const FactionDef* faction) {
    for (const FactionModelRef& entry : def.FactionModel)
        if (entry.faction == faction && entry.model != nullptr) return entry.model;
    return def.Model;
}

}  // namespace

const ModelDef* modelForFaction(const UnitDef& def, const FactionDef* faction) {
    return firstFactionModel(def, faction);
}

const ModelDef* modelForFaction(const BuildingDef& def, const FactionDef* faction) {
    return firstFactionModel(def, faction);
}

//-----------------------------------------------------------------------------
// [SECTION] Visibility
//-----------------------------------------------------------------------------

bool Game::isSeenByLocalPlayer(Entity entity) const {
    if (world == nullptr || !world->registry.valid(entity)) return false;
    if (revealAll) return true;
    const Registry& registry = world->registry;
    const Owner* owner = registry.tryGet<Owner>(entity);
    if (owner != nullptr && world->sameSide(owner->seat, localSeat)) return true;
    if (isEnemyRevealed(entity)) return true;
    const Transform* t = registry.tryGet<Transform>(entity);
    return t != nullptr && entitySeenByPlayer(world->fog, registry, localSeat, entity, {t->x, t->z});
}

//-----------------------------------------------------------------------------
// [SECTION] Soldiers
//-----------------------------------------------------------------------------

namespace {

// The soldier's stride, prone and rest, kept between draws, into his pose.
void walkInfantry(Game& game, Entity entity, const Transform& now, const PrevTransform& before, glm::vec3 position,
                  ModelPose& pose) {
    const float    dt = game.dt;
    const uint32_t id = entityBits(entity);
    auto [found, made] = game.infantryWalk.try_emplace(id);
    InfantryWalk& walk = found->second;
    if (made) {
        walk.lastPosition = position;
        walk.stridePhase = static_cast<float>(id % 7u);
        walk.idleClock = static_cast<float>(id % 13u) * 7.3f;
    }
    const float stepped = glm::length(glm::vec2(position.x - walk.lastPosition.x, position.z - walk.lastPosition.z));
    if (stepped < kStrideJump)
        walk.stridePhase = std::fmod(stepped * kTwoPi / kStrideLength + walk.stridePhase, kTwoPi);
    walk.lastPosition = position;

    const float     speed = glm::length(glm::vec2(now.x - before.x, now.z - before.z)) * kTicksPerSecond;
    const Registry& registry = game.world->registry;
    const Turret*   turret = registry.tryGet<Turret>(entity);
    const bool      hasTarget = turret != nullptr && registry.valid(turret->target);
    const bool      standing = speed < kStandingSpeed;
    walk.prone = std::clamp(walk.prone + (standing && hasTarget && turret->engaged != 0 ? dt : -dt) / kProneTime,
                            0.0f, 1.0f);
    walk.rest = std::clamp(walk.rest + (standing && !hasTarget ? dt / kSettleTime : -dt / kRouseTime), 0.0f, 1.0f);
    walk.idleClock += dt;

    pose.walk = std::clamp(speed / kFullWalkSpeed, 0.0f, 1.0f);
    pose.walkPhase = walk.stridePhase;
    pose.prone = walk.prone * walk.prone * (3.0f - 2.0f * walk.prone);
    pose.rest = walk.rest;
    pose.idleClock = walk.idleClock;
}

// The soldier's marker on the ground in his side's colour, lightened.
void queueSoldierMarker(Game& game, glm::vec3 position, int32_t seat) {
    constexpr float kMarkerVariant = 6.0f;  // a unit marker, drawn above the road ribbons
    const glm::vec4 team = teamColour(seat);
    DecalInstance   marker;
    marker.posSize = glm::vec4(position, std::clamp(game.camera.distance * 0.028f, 2.0f, 5.0f));
    marker.color = glm::vec4(std::min(1.0f, team.r * 1.3f + 0.1f), std::min(1.0f, team.g * 1.3f + 0.1f),
                             std::min(1.0f, team.b * 1.3f + 0.1f), 0.85f);
    marker.params = glm::vec4(0.0f, 0.0f, kMarkerVariant, 0.0f);
    marker.unused = glm::vec4(0.0f, 1.0f, 0.0f, 0.0f);
    game.renderer.decals.push_back(marker);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Projectiles
//-----------------------------------------------------------------------------

namespace {

// Shells, bullets, rockets and artillery rounds in flight, whatever the layers and the fog.
void drawProjectiles(Game& game, float alpha) {
    Renderer&       renderer = game.renderer;
    const Registry& registry = game.world->registry;
    registry.view<Projectile>().each([&](Entity, const Projectile& shot) {
        if (shot.weapon == nullptr) return;
        const ProjectileKind kind = shot.weapon->Projectile;
        const glm::vec3 p = glm::mix(shot.prevPos, shot.pos, alpha);
        glm::vec3       d = shot.pos - shot.prevPos;
        if (glm::length(d) < 0.0001f) d = shot.aim - shot.origin;
        // A projectile that neither moved nor has anywhere to go points ahead.
        d = glm::length(d) > 0.0f ? glm::normalize(d) : glm::vec3(0.0f, 0.0f, 1.0f);
        const glm::vec3 helper = std::fabs(d.y) > 0.99f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
        const glm::vec3 s = glm::normalize(glm::cross(helper, d));
        const glm::vec3 u = glm::cross(d, s);
        const auto      glow = [&](float across, float along, glm::vec3 at, const glm::vec4& colour) {
            renderer.queueInstance(kPrimitiveBox, kCategoryAdditive,
                                   columnsMatrix(across * s, across * u, along * d, at), colour);
        };
        switch (kind) {
            case ProjectileKind::Shell:
                glow(0.25f, 2.2f, p, {1.0f, 0.8f, 0.45f, 1.0f});
                break;
            case ProjectileKind::Bullet:
                glow(0.07f, 1.4f, p, {1.0f, 0.9f, 0.5f, 1.0f});
                break;
            case ProjectileKind::Rocket: {
                // The cylinder stands along its own y: a quarter turn about s lays it along d.
                glm::mat4 body = glm::rotate(columnsMatrix(s, u, d, p), 1.5708f, glm::vec3(1.0f, 0.0f, 0.0f));
                body = glm::scale(body, glm::vec3(0.16f, 0.9f, 0.16f));
                renderer.queueInstance(kPrimitiveCylinder, kCategoryOpaque, body, {0.35f, 0.37f, 0.33f, 1.0f});
                glow(0.3f, 0.3f, p - 0.55f * d, {1.0f, 0.6f, 0.2f, 1.0f});
                game.effects.emitProjectileTrail(p, kind, game.dt);
                break;
            }
            case ProjectileKind::Artillery:
                glow(0.4f, 0.9f, p, {1.0f, 0.55f, 0.2f, 1.0f});
                game.effects.emitProjectileTrail(p, kind, game.dt);
                break;
        }
    });
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] World draw
//-----------------------------------------------------------------------------

void Game::drawWorld(float alpha) {
    if (editor.showSceneryProps) {
        for (const std::vector<SceneryProp>* props : {&sceneryProps, &roadsideProps})
            for (const SceneryProp& prop : *props) {
                if (prop.model == nullptr) continue;
                ModelPose pose;
                pose.reset();
                renderer.drawModel(*prop.model, prop.matrix, kWhite, pose, kDrawNormal, kWhite);
            }
    }

    drawTrains(alpha);

    const Frustum frustum = Frustum::fromMatrix(camera.viewProj);

    if (editor.showRoads)
        for (const RoadMesh& road : roadMeshes)
            if (road.mesh != nullptr && boxInFrustum(frustum, road.boxMin, road.boxMax))
                renderer.queueInstanceWithParams(road.mesh, kCategoryOpaque, glm::mat4(1.0f), kWhite, glm::vec4(0.0f));

    if (editor.showTownBuildings) {
        const float farDistance = renderer.detail ? 2.0f * kTownFarDistance : kTownFarDistance;
        for (const TownBuildingMesh& building : townBuildingMeshes) {
            if (building.mesh == nullptr || !boxInFrustum(frustum, building.boxMin, building.boxMax)) continue;
            // A mesh without a far version draws nothing beyond the far distance.
            const bool far = distanceToBox(camera.eye, building.boxMin, building.boxMax) > farDistance;
            building.mesh->mesh.drawLimit = far ? std::max(1, building.farIndexCount) : 0;
            renderer.queueInstanceWithParams(building.mesh, kCategoryOpaque, building.matrix, kWhite, glm::vec4(0.0f));
        }
    }

    if (editor.showClutter) drawClutter();
    if (editor.showTownBuildings) drawTownProps();

    if (world == nullptr) return;
    const MatchWorld& w = *world;
    const Registry&   registry = w.registry;
    const Terrain&    terrain = w.terrain;
    const bool        rings = !options.cinematic;

    // Supply caches show whatever the layers and the fog.
    const ModelDef* cacheModel = w.rules.findModel("SupplyCache");
    registry.view<Transform, SupplyPile>().each([&](Entity, const Transform& t, const SupplyPile& pile) {
        // A pile made empty, or of no capacity at all, shows no stock.
        const float fill = pile.initialAmount > 0 ? std::clamp(static_cast<float>(pile.amount) /
                                                                   static_cast<float>(pile.initialAmount),
                                                               0.0f, 1.0f)
                                                  : 0.0f;
        renderer.drawModelAt(cacheModel, {t.x, t.y, t.z}, fill);
    });

    if (editor.showTownBuildings) {
        registry.view<Transform, Building, Civilian>().each(
            [&](Entity e, const Transform& t, const Building& building, const Civilian&) {
                if (building.def == nullptr || !isSeenByLocalPlayer(e)) return;
                renderer.drawStructure(*building.def, {t.x, t.y, t.z}, kCivilianColour, 1.0f, nullptr,
                                       building.groundRelief, nullptr, t.yaw, nullptr);
                const Body* body = registry.tryGet<Body>(e);
                if (rings && body != nullptr && registry.allOf<Selected>(e))
                    queueBuildingRing(renderer, t, body->radius * kBuildingRingWidening, kSelectionColour);
            });
    }

    if (editor.showUnits) {
        registry.view<Transform, Building, Owner, Body>().each(
            [&](Entity e, const Transform& t, const Building& building, const Owner& owner, const Body& body) {
                if (building.def == nullptr || !isSeenByLocalPlayer(e)) return;
                const BuildingDef& def = *building.def;
                const uint32_t     id = entityBits(e);
                const bool         powered = seatPowered(w, owner.seat);
                ModelPose          pose;
                pose.reset();
                pose.clock = entityClock(id, elapsed);
                if (registry.allOf<SuperCharge>(e)) {
                    pose.loaded = w.isSuperweaponCharged(e);
                    pose.raise = pose.loaded ? 1.0f : 0.0f;
                    pose.complete = powered;
                }
                if (const Turret* turret = registry.tryGet<Turret>(e)) {
                    pose.yaw = lerpAngle(turret->prevYaw, turret->yaw, alpha);
                    pose.recoil = turret->recoil;
                    pose.complete = powered;
                }
                float fraction = 1.0f;
                if (const Construction* site = registry.tryGet<Construction>(e))
                    fraction = def.BuildTime > 0.0f ? site->progress / def.BuildTime : 1.0f;  // nothing to build
                const glm::vec4 team = teamColour(owner.seat);
                renderer.drawStructure(def, {t.x, t.y, t.z}, team, fraction, nullptr, building.groundRelief, &pose,
                                       t.yaw, seatFaction(w, owner.seat));

                const float radius = body.radius * kBuildingRingWidening;
                if (rings && e == focusEntity) queueBuildingRing(renderer, t, radius, kFocusColour);
                if (rings && registry.allOf<Selected>(e)) queueBuildingRing(renderer, t, radius, kSelectionColour);
                const Rally* rally = registry.tryGet<Rally>(e);
                if (rings && rally != nullptr && owner.seat == localSeat)
                    queueRallyMarker(renderer, terrain, def, t, rally->point, team);
            });

        registry.view<Transform, PrevTransform, Owner, Unit>().each([&](Entity e, const Transform& t,
                                                                        const PrevTransform& before,
                                                                        const Owner& owner, const Unit& unit) {
            if (unit.def == nullptr || !isSeenByLocalPlayer(e)) return;
            const UnitDef& def = *unit.def;
            const uint32_t id = entityBits(e);

            glm::vec3   position = glm::mix(glm::vec3(before.x, before.y, before.z), glm::vec3(t.x, t.y, t.z), alpha);
            const float heading = before.yaw + wrapAngle(t.yaw - before.yaw) * alpha;
            glm::vec3   up = terrain.normalAt(position.x, position.z);
            ModelPose   pose;
            pose.reset();
            pose.clock = entityClock(id, elapsed);
            const float ground = terrain.heightAt(position.x, position.z);
            const Jet*  jet = registry.tryGet<Jet>(e);
            tiltAircraft(def, unit, jet, t, before, id, elapsed, ground, heading, position, up, pose);
            const glm::mat4 matrix = frameFromYawAndUp(position, heading, up);

            if (const Turret* turret = registry.tryGet<Turret>(e)) {
                pose.yaw = lerpAngle(turret->prevYaw, turret->yaw, alpha);
                pose.recoil = turret->recoil;
                for (size_t mount = 0; mount < def.turrets.size() && mount < static_cast<size_t>(kMaxTurretLines) &&
                                       pose.turretCount < kMaxTurretPoses;
                     ++mount) {
                    if (!def.turrets[mount].isTurret) continue;
                    const TurretLine& line = turret->lines[mount];
                    pose.turrets[static_cast<size_t>(pose.turretCount++)] = {def.turrets[mount].node.c_str(),
                                                                             line.yaw, line.recoil};
                }
            }

            if (def.Infantry) {
                walkInfantry(*this, e, t, before, position, pose);
                queueSoldierMarker(*this, position, owner.seat);
            } else if (!def.Air) {
                updateUnitMotionState(e, def, position, heading, pose);
            }
            if (const Harvester* harvester = registry.tryGet<Harvester>(e)) pose.loaded = harvester->load > 0;
            if (jet != nullptr)
                pose.gearUp = (jet->mode == JetAirborne || jet->mode == JetReturning) &&
                              position.y - ground > kGearUpHeight;
            pose.variantSeed = (id * 2654435761u) >> 8;

            if (const ModelDef* model = modelForFaction(def, seatFaction(w, owner.seat)))
                renderer.drawModel(*model, matrix, teamColour(owner.seat), pose, kDrawNormal, kWhite);

            const bool selected = registry.allOf<Selected>(e);
            if (rings && (selected || e == focusEntity)) {
                const glm::vec3 n = terrain.normalAt(position.x, position.z);
                // An aircraft's ring lies on the ground or the water below it.
                const float y = def.Air ? std::max(terrain.waterLevelAt(position.x, position.z), ground) : position.y;
                glm::mat4 ring = frameFromYawAndUp(glm::vec3(position.x, y, position.z) + n * kUnitRingLift, 0.0f, n);
                const float scale = def.Radius * kUnitRingWidening;
                for (int32_t axis = 0; axis < 3; ++axis) ring[axis] *= scale;
                renderer.ringInstances.push_back(ringInstance(ring, selected ? kSelectionColour : kFocusColour));
            }
        });
    }

    pruneGoneEntities(infantryWalk, registry);
    pruneGoneEntities(motionRecords, registry);

    drawProjectiles(*this, alpha);
}

//-----------------------------------------------------------------------------
// [SECTION] Levelled ground
//-----------------------------------------------------------------------------

void Game::refreshLevelledGround(const MatchEvent& event) {
    // In the editor the edit's own rebuild redraws the ground.
    if (reliefLayer.empty() || editor.active || world == nullptr) return;
    const Terrain& terrain = world->terrain;
    const float    c = terrain.cellSize;
    const float    minX = event.position.x, minZ = event.position.z;
    const float    maxX = event.direction.x, maxZ = event.direction.z;

    // The box grown by two cells, for the clutter standing on it...
    const int32_t grownX0 = static_cast<int32_t>(std::floor(minX / c)) - 2;
    const int32_t grownZ0 = static_cast<int32_t>(std::floor(minZ / c)) - 2;
    const int32_t grownX1 = static_cast<int32_t>(std::ceil(maxX / c)) + 2;
    const int32_t grownZ1 = static_cast<int32_t>(std::ceil(maxZ / c)) + 2;
    // ...and held to the vertex grid for the ground, or the height texture
    // refuses a rectangle that runs off the map and keeps stale heights.
    const int32_t x0 = std::clamp(grownX0, 0, terrain.width), x1 = std::clamp(grownX1, 0, terrain.width);
    const int32_t z0 = std::clamp(grownZ0, 0, terrain.depth), z1 = std::clamp(grownZ1, 0, terrain.depth);

    struct Lifted {
        size_t index;
        float  height;  // above the relief
    };
    std::vector<Lifted> lifted;
    const float boxX0 = static_cast<float>(grownX0) * c, boxX1 = static_cast<float>(grownX1) * c;
    const float boxZ0 = static_cast<float>(grownZ0) * c, boxZ1 = static_cast<float>(grownZ1) * c;
    for (size_t i = 0; i < clutter.size(); ++i) {
        const ClutterInstance& item = clutter[i];
        if (item.x < boxX0 || item.x > boxX1 || item.z < boxZ0 || item.z > boxZ1) continue;
        lifted.push_back({i, item.y - terrain.reliefHeightAt(reliefLayer, item.x, item.z)});
    }

    if (x0 > x1 || z0 > z1) return;  // a box turned inside out
    // The minimap colours are not written by a rectangle update, so the
    // ground colours it takes do not matter here.
    const std::vector<uint32_t> words =
        updateTerrainMeshRect(terrain, world->navGrid.classes[0].terrainBlocked, reliefLayer, rules().cliffs,
                              {x0, z0}, {x1, z1}, terrainMesh, &grassMask, GroundColours{});
    std::vector<uint8_t> weights;
    weights.reserve(words.size() * 4);
    for (const uint32_t word : words)
        for (int32_t shift = 0; shift < 32; shift += 8) weights.push_back(static_cast<uint8_t>(word >> shift));
    renderer.updateHeightRect(reliefLayer, x0, z0, x1 - x0 + 1, z1 - z0 + 1, weights);

    for (const Lifted& item : lifted) {
        ClutterInstance& moved = clutter[item.index];
        moved.y = terrain.reliefHeightAt(reliefLayer, moved.x, moved.z) + item.height;
    }
    grassMaskStructures = -1;

    if (event.buildingDef == nullptr) return;
    // The new footprint tramples the ground round it.
    const BuildingDef& def = *event.buildingDef;
    const float        heading = event.heading;
    glm::vec2          half = 0.5f * def.Size;
    float              yaw = 0.0f;
    if ((def.Civilian || def.FreeTurn) && std::fabs(std::sin(2.0f * heading)) > 0.001f)
        yaw = heading;
    else if (std::fabs(std::sin(heading)) > 0.5f)
        half = {half.y, half.x};  // a quarter turn: the footprint is already axis-aligned
    wearMap.stampRect(event.spot, half, yaw, kApronMargin);
}

//-----------------------------------------------------------------------------
// [SECTION] Ground under the cursor
//-----------------------------------------------------------------------------

bool Game::groundUnderCursor(float& x, float& z) const {
    if (world == nullptr) return false;
    const Ray ray = camera.screenRay(input.mouseX, input.mouseY);
    glm::vec3 hit(0.0f);
    if (!world->terrain.raycast(ray.origin, ray.direction, hit)) return false;
    const glm::vec2 inside = world->terrain.clampToMap(hit.x, hit.z, 4.0f);
    x = inside.x;
    z = inside.y;
    return true;
}

}  // namespace bkn
