// Structures, civilian buildings, units and the map's listed things becoming
// entities: their components, their height on the ground, their footprint in
// the navigation grid and, in a match, the ground levelled under a structure.
//
// [SECTION] Structures
// [SECTION] Levelling
// [SECTION] Civilian buildings
// [SECTION] Units
// [SECTION] Map objects

#include "sim/match_world.h"

#include "base/numbers.h"
#include "data/rules.h"
#include "sim/footprint.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bkn {

namespace {

// Shore structures stand at the no-water level: their pad is at sea level.
constexpr float kShoreBaseHeight = kNoWaterLevel;

float bodyRadiusOf(glm::vec2 half) {
    // 0.8 of the half diagonal: a disc that mostly stays inside the box.
    return 0.8f * std::sqrt(half.x * half.x + half.y * half.y);
}

}  // namespace

// The bkn:: prefix is needed: inside the class this member hides the free function of the same
// name, which also takes the grid's cell size.
glm::vec2 MatchWorld::snapStructurePosition(const BuildingDef& def, glm::vec2 point, float yaw) const {
    return bkn::snapStructurePosition(def, point, yaw, navGrid.cellSize);
}

// ---------------------------------------------------------------------------
// [SECTION] Structures
// ---------------------------------------------------------------------------

Entity MatchWorld::createStructure(int32_t seat, const BuildingDef& def, glm::vec2 position, bool complete,
                                   int32_t rotation) {
    // A negative rotation asks for one to be chosen. Shore and free-turning structures take
    // chooseRotation's answer, with a negative one turned into 0; other kinds simply get 0.
    if (rotation < 0) {
        rotation = 0;
        if (def.Shore || def.FreeTurn) rotation = std::max(0, chooseRotation(seat, def, position, true));
    }
    const float        yaw  = rotationToYaw(def, rotation);
    const FootprintBox box(def, position, yaw, 0.0f);
    const glm::vec2    half = footprintSizeAtHeading(def, yaw) * 0.5f;

    float height = 0.0f, relief = 0.0f;
    // Ground that is not levelled is sampled at 81 points and the structure stands on the highest,
    // so no sampled ground rises above its base. Only that branch measures relief; the others
    // leave it 0. Samples between 3 and 5 m give height 5 and relief 2.
    if (def.Shore) {
        height = kShoreBaseHeight;
    } else if (levelsGround && !def.Civilian) {
        // Must run before this structure has its Building component: levelling leaves the ground
        // of registered structures alone, and would count this footprint among them.
        height = levelGroundForStructure(def, position, yaw);
    } else {
        float highest = -std::numeric_limits<float>::infinity(), lowest = std::numeric_limits<float>::infinity();
        for (int32_t j = 0; j <= 8; ++j) {
            for (int32_t i = 0; i <= 8; ++i) {
                const float fi = -1.0f + 0.25f * static_cast<float>(i), fj = -1.0f + 0.25f * static_cast<float>(j);
                // A turned box keeps the definition's own sides, so its samples are turned by the
                // yaw; otherwise half already has the sides swapped for the heading.
                const glm::vec2 offset = box.rotated ? rotateByYaw({box.hx * fi, box.hz * fj}, yaw)
                                                     : glm::vec2(half.x * fi, half.y * fj);
                const float h = terrain.heightAt(position.x + offset.x, position.y + offset.y);
                highest       = std::max(highest, h);
                lowest        = std::min(lowest, h);
            }
        }
        height = highest;
        relief = highest - lowest;
    }

    const Entity e = registry.create();
    registry.emplace<Transform>(e, position.x, height, position.y, yaw);
    registry.emplace<Owner>(e, seat);
    registry.emplace<Health>(e, complete ? def.MaxHealth : def.MaxHealth * 0.1f, def.MaxHealth);
    registry.emplace<Body>(e, bodyRadiusOf(half), def.Height);
    registry.emplace<Building>(e, Building{.def = &def, .seenBy = {}, .groundRelief = relief});
    if (!complete) registry.emplace<Construction>(e);
    if (def.producesUnits) registry.emplace<ProductionQueue>(e);
    if (def.Superweapon) registry.emplace<SuperCharge>(e);
    if (def.Weapon) {
        Turret turret;
        // The starting value runs from 1 to 10 with the entity index, so turrets created together
        // do not start in step: index 27 gives 8.
        turret.retargetTicks = static_cast<int32_t>(entityIndex(e) % 10) + 1;
        registry.emplace<Turret>(e, turret);
    }
    // removeDeadEntities takes this stamp back with -1 and must use the same yaw, or cells would
    // stay occupied. Stamping comes before the loop below, which asks the grid what is blocked.
    navGrid.stampFootprint(def, position, yaw, +1);

    // Ground units under the new footprint step out to the nearest open cell.
    const glm::vec2 ext = footprintHalfExtents(def, yaw) + glm::vec2(1.0f);
    registry.view<Transform, Unit>().each([&](Entity u, Transform& t, Unit& unit) {
        if (unit.def && unit.def->Air) return;
        // A coarse test on the upright box around the footprint, 1 m wider. The grid check after
        // it decides, so a unit on open ground beside a turned footprint stays put.
        if (std::fabs(t.x - position.x) > ext.x || std::fabs(t.z - position.y) > ext.y) return;
        if (!navGrid.blockedAt({t.x, t.z}, MoveGround)) return;
        const glm::vec2 to = navGrid.nearestPassable({t.x, t.z}, MoveGround);
        t.x                = to.x;
        t.z                = to.y;
        t.y                = terrain.heightAt(to.x, to.y);
        // The previous position moves along, so the step out does not look like a stretch driven
        // in one tick.
        if (PrevTransform* prev = registry.tryGet<PrevTransform>(u)) {
            prev->x = t.x;
            prev->y = t.y;
            prev->z = t.z;
        }
    });
    // Every moving unit plans again over the changed grid.
    registry.clearComponents<Path>();
    return e;
}

// ---------------------------------------------------------------------------
// [SECTION] Levelling
// ---------------------------------------------------------------------------

float MatchWorld::levelGroundForStructure(const BuildingDef& def, glm::vec2 position, float yaw) {
    // The margin is subtracted from each half side, so -1 makes the pad reach 1 m beyond the
    // footprint.
    const FootprintBox box(def, position, yaw, -1.0f);
    const glm::vec2    ext = footprintHalfExtents(def, yaw) + glm::vec2(1.0f);
    const float        c   = terrain.cellSize;
    // Without a finite position or any terrain there is no vertex range to compute, so nothing is
    // levelled.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || terrain.width <= 0 || terrain.depth <= 0)
        return terrain.heightAt(position.x, position.y);

    // Range of vertices around the footprint, rounded outwards and held to the map. With x 100,
    // ext.x 11, cells of 4 m and no reach, columns run from floor(22.25) = 22 to ceil(27.75) = 28.
    // The upper limits are width and depth themselves, since n cells have n + 1 vertices.
    auto window = [&](float reach, int32_t& c0, int32_t& c1, int32_t& r0, int32_t& r1) {
        c0 = std::max(0, truncateToInt(std::floor((position.x - ext.x - reach) / c)));
        c1 = std::min(terrain.width, truncateToInt(std::ceil((position.x + ext.x + reach) / c)));
        r0 = std::max(0, truncateToInt(std::floor((position.y - ext.y - reach) / c)));
        r1 = std::min(terrain.depth, truncateToInt(std::ceil((position.y + ext.y + reach) / c)));
    };
    auto inside = [](const FootprintBox& b, glm::vec2 p) {
        const glm::vec2 d = b.outsideDistance(p);
        return d.x == 0.0f && d.y == 0.0f;
    };
    auto vertexPoint = [c](int32_t i, int32_t j) { return glm::vec2(static_cast<float>(i) * c, static_cast<float>(j) * c); };

    int32_t c0, c1, r0, r1;
    window(0.0f, c0, c1, r0, r1);
    double  sum   = 0.0;
    int32_t count = 0;
    for (int32_t j = r0; j <= r1; ++j)
        for (int32_t i = c0; i <= c1; ++i)
            if (inside(box, vertexPoint(i, j))) {
                sum += terrain.groundVertexHeight(i, j);
                ++count;
            }
    // No vertex lies on the pad, as when it is off the map: there is no mean to take, and the
    // ground stays as it is.
    if (count == 0) return terrain.heightAt(position.x, position.y);
    // Never below 0.4 m over the water at the centre, so the pad stays dry.
    const float target = std::max(terrain.waterLevelAt(position.x, position.y) + 0.4f,
                                  static_cast<float>(sum / static_cast<double>(count)));
    // Largest height difference between the pad's vertices and the target. It sets the ring's
    // width below: 2 m gives 6 m, while 1 m is raised to the minimum of 4 m.
    float dev = 0.0f;
    for (int32_t j = r0; j <= r1; ++j)
        for (int32_t i = c0; i <= c1; ++i)
            if (inside(box, vertexPoint(i, j))) dev = std::max(dev, std::fabs(terrain.groundVertexHeight(i, j) - target));
    // The blend ring widens with the cut: 3 times the deviation, 4 to 16 m.
    const float blend = std::clamp(3.0f * dev, 4.0f, 16.0f);

    // Footprints of nearby structures, each grown by 1 m, whose vertices must keep their height so
    // that those structures are neither buried nor left hanging. The distance test only shortens
    // the list; inside() decides for each vertex.
    std::vector<FootprintBox> protectedBoxes;
    registry.view<Transform, Building>().each([&](Entity, Transform& t, Building& b) {
        if (!b.def) return;
        const glm::vec2 h = footprintHalfExtents(*b.def, t.yaw);
        if (std::fabs(t.x - position.x) < h.x + ext.x + blend + 1.0f &&
            std::fabs(t.z - position.y) < h.y + ext.y + blend + 1.0f)
            protectedBoxes.emplace_back(*b.def, glm::vec2(t.x, t.z), t.yaw, -1.0f);
    });

    int32_t w0, w1, v0, v1;
    window(blend, w0, w1, v0, v1);
    struct Carried {
        Entity e;
        float  height;
    };
    // Ground heights under the things standing in the window, read before any vertex changes. Read
    // later, they would already be the new heights and the rise would come out as 0.
    std::vector<Carried> carried;
    const float          lowX = static_cast<float>(w0) * c, highX = static_cast<float>(w1) * c;
    const float          lowZ = static_cast<float>(v0) * c, highZ = static_cast<float>(v1) * c;
    registry.view<Transform>().each([&](Entity e, Transform& t) {
        // Structures keep their height because their ground is protected; shots, aircraft and
        // swimming units do not follow the ground.
        if (registry.anyOf<Building, Projectile>(e)) return;
        if (const Unit* u = registry.tryGet<Unit>(e); u && ((u->def && u->def->Air) || u->swimming)) return;
        if (t.x < lowX || t.x > highX || t.z < lowZ || t.z > highZ) return;
        carried.push_back({e, terrain.heightAt(t.x, t.z)});
    });

    const bool hasDeckLayer = !terrain.surfaceHeights.empty();
    // Bounds of the vertices really changed. They start inverted, so maxC still at -1 after the
    // loop means that none was.
    int32_t    minC = std::numeric_limits<int32_t>::max(), minR = minC, maxC = -1, maxR = -1;
    for (int32_t j = v0; j <= v1; ++j) {
        for (int32_t i = w0; i <= w1; ++i) {
            const glm::vec2 p = vertexPoint(i, j);
            const glm::vec2 o = box.outsideDistance(p);
            const float     d = std::sqrt(o.x * o.x + o.y * o.y);
            // The distance is 0 on the whole pad and grows through the ring. Vertices from the
            // ring's outer edge on, and those under a deck, are left alone.
            if (d >= blend || terrain.isOnDeck(p.x, p.y)) continue;
            if (std::any_of(protectedBoxes.begin(), protectedBoxes.end(), [&](const FootprintBox& b) { return inside(b, p); }))
                continue;
            // A smooth step from the target at the pad's edge to the old height at the ring's end,
            // flat at both ends so that no crease shows. With target 3, old height 5 and a ring of
            // 8 m, a vertex 2 m out has t 0.25 and s 0.156, and becomes about 3.31.
            const float t    = std::clamp(d / blend, 0.0f, 1.0f);
            const float s    = (3.0f - 2.0f * t) * t * t;
            const size_t vi  = static_cast<size_t>(terrain.vertexIndex(i, j));
            const float old  = terrain.heights[vi];
            const float next = (1.0f - s) * target + s * old;
            // Changes under a tenth of a millimetre are dropped, so ground that is already flat
            // causes no grid rebuild and no event.
            if (std::fabs(next - old) < 0.0001f) continue;
            terrain.heights[vi] = next;
            // The second height layer follows the ground except at vertices marked as deck, which
            // keep their own surface height.
            if (hasDeckLayer && (terrain.deckMask.empty() || !terrain.deckMask[vi])) terrain.surfaceHeights[vi] = next;
            minC = std::min(minC, i);
            maxC = std::max(maxC, i);
            minR = std::min(minR, j);
            maxR = std::max(maxR, j);
        }
    }
    if (maxC < 0) return target;

    for (const Carried& item : carried) {
        Transform* t = registry.tryGet<Transform>(item.e);
        if (!t) continue;
        // Adding the difference, rather than setting the ground height, keeps any offset above the
        // ground. Ground going from 3 to 3.5 m lifts a thing at 3.2 to 3.7, and its previous
        // height by the same 0.5.
        const float rise = terrain.heightAt(t->x, t->z) - item.height;
        t->y += rise;
        if (PrevTransform* prev = registry.tryGet<PrevTransform>(item.e)) prev->y += rise;
    }
    const glm::vec2 low(static_cast<float>(minC) * c, static_cast<float>(minR) * c);
    const glm::vec2 high(static_cast<float>(maxC) * c, static_cast<float>(maxR) * c);
    NavCell         lowCell  = navGrid.cellOf(low);
    NavCell         highCell = navGrid.cellOf(high);
    // The grid is rebuilt from the new heights, one cell beyond the changed area on each side.
    // createStructure stamps the new footprint only after this.
    navGrid.rebuildRect(terrain, {lowCell.col - 1, lowCell.row - 1}, {highCell.col + 1, highCell.row + 1});

    MatchEvent event;
    event.kind        = EventGroundLevelled;
    // In this event position and direction hold the low and high corners of the changed area, both
    // at the pad's height; the structure's own place is in spot.
    event.position    = {low.x, target, low.y};
    event.direction   = {high.x, target, high.y};
    event.heading     = yaw;
    event.buildingDef = &def;
    event.spot        = position;
    events.push_back(event);
    return target;
}

// ---------------------------------------------------------------------------
// [SECTION] Civilian buildings
// ---------------------------------------------------------------------------

Entity MatchWorld::placeCivilianBuilding(const BuildingDef& def, glm::vec2 position, float yaw) {
    // The highest of 25 points over the turned footprint. Civilian buildings do not level their
    // ground, so the base is set by its highest sampled point.
    float height = -std::numeric_limits<float>::infinity();
    for (int32_t j = 0; j <= 4; ++j) {
        for (int32_t i = 0; i <= 4; ++i) {
            const float     fi     = -1.0f + 0.5f * static_cast<float>(i), fj = -1.0f + 0.5f * static_cast<float>(j);
            const glm::vec2 offset = rotateByYaw({def.Size.x / 2.0f * fi, def.Size.y / 2.0f * fj}, yaw);
            height                 = std::max(height, terrain.heightAt(position.x + offset.x, position.y + offset.y));
        }
    }
    // A building at sea stands no lower than the no-water level, even when the sampled bed lies
    // deeper.
    if (def.AtSea) height = std::max(height, kNoWaterLevel);
    const Entity e = registry.create();
    registry.emplace<Transform>(e, position.x, height, position.y, yaw);
    // No Owner is added. removeDeadEntities relies on this: for an unowned building stampedYaw
    // returns the yaw unrounded, which is the yaw stamped here.
    registry.emplace<Health>(e, def.MaxHealth, def.MaxHealth);
    registry.emplace<Body>(e, bodyRadiusOf(def.Size * 0.5f), def.Height);
    registry.emplace<Building>(e, Building{.def = &def});
    registry.emplace<Civilian>(e);
    navGrid.stampFootprint(def, position, yaw, +1);
    return e;
}

// ---------------------------------------------------------------------------
// [SECTION] Units
// ---------------------------------------------------------------------------

Entity MatchWorld::createUnit(const UnitDef& def, int32_t seat, glm::vec2 position, float heading) {
    const Entity e = createUnitEntity(registry, terrain, def, seat, position, heading);
    if (def.HarvestLoad > 0) registry.emplace<Harvester>(e);
    if (def.Builder) registry.emplace<Builder>(e);
    if (def.Capacity > 0 || def.VehicleCapacity > 0) registry.emplace<Cargo>(e);
    if (def.Jet) {
        // Each filled weapon slot starts with that weapon's full ammunition; an empty slot keeps
        // the component's default.
        Jet jet;
        jet.stores = def.Ammo;
        for (int32_t slot = 0; slot < 4; ++slot)
            if (const WeaponDef* w = def.weapon(slot)) jet.rounds[static_cast<size_t>(slot)] = w->Ammo;
        registry.emplace<Jet>(e, jet);
    }
    if (!def.JetSlot.empty()) registry.emplace<Carrier>(e);
    if (def.Chaff > 0.0f) registry.emplace<Chaff>(e);
    if (def.producesUnits) registry.emplace<ProductionQueue>(e);
    return e;
}

// ---------------------------------------------------------------------------
// [SECTION] Map objects
// ---------------------------------------------------------------------------

Entity MatchWorld::spawnMapObjects(const MapUnit& element) {
    // Hostile players, and any past the last seat, play on the hostile seat.
    const int32_t seat = element.player < 0 || element.player > kHostileSeat ? kHostileSeat : element.player;
    // A hostile seat without a faction takes the last one in the rules' order. Once set it is
    // kept, so later map objects do not change it.
    if (seat == kHostileSeat && !seats[kHostileSeat].faction && !rules.factionOrder.empty())
        seats[kHostileSeat].faction = rules.factionOrder.back();

    Entity e = kNullEntity;
    if (element.isUnit) {
        const UnitDef* def = rules.findUnit(element.id);
        if (!def) return kNullEntity;
        glm::vec2 at(element.x, element.z);
        // Ground and naval units move to the nearest cell their move class can use. Aircraft and
        // immobile units stay exactly where the map puts them.
        if (!def->Air && !element.immobile) at = navGrid.nearestPassable(at, def->moveClass());
        e = createUnit(*def, seat, at, element.heading);
        if (element.immobile) {
            // The pose is read back from the created unit, because the map entry gives no height.
            const Transform& t = registry.get<Transform>(e);
            registry.emplace<Immobile>(e, t.x, t.y, t.z, t.yaw);
        }
    } else {
        const BuildingDef* def = rules.findBuilding(element.id);
        if (!def) return kNullEntity;
        int32_t rotation = 0;
        // Free-turning structures use whole degrees from 0 to 359. The remainder keeps its sign in
        // C++, so -90 needs the added 360 to become 270. Others use quarter turns, where & 3 wraps
        // -1 to 3.
        if (def->FreeTurn)
            rotation = ((roundToInt(element.heading / kDegreesToRadians) % 360) + 360) % 360;
        else
            rotation = roundToInt(element.heading / 1.5707963f) & 3;
        // createStructure uses the position as given, so it is snapped here first, with the same
        // yaw that will be stamped.
        const glm::vec2 at = snapStructurePosition(*def, {element.x, element.z}, rotationToYaw(*def, rotation));
        e                  = createStructure(seat, *def, at, true, rotation);
        // The exact heading replaces the quarter turn only after stamping. stampedYaw rounds it
        // back when the structure dies: a heading of 1.7 was stamped as one quarter turn and
        // rounds to one again.
        Transform& t       = registry.get<Transform>(e);
        if (!def->FreeTurn) t.yaw = element.heading;  // drawn as placed; the footprint keeps the quarter turn
        if (element.nopower) {
            registry.emplace<SelfPowered>(e);
            if (PrevTransform* prev = registry.tryGet<PrevTransform>(e)) prev->yaw = t.yaw;
        }
    }
    // A positive value from the map becomes both current and full health, so the object starts
    // undamaged; otherwise the definition's health stands.
    if (element.hp > 0.0f) registry.get<Health>(e) = Health{element.hp, element.hp};
    int32_t tag = -1;
    if (!element.tag.empty()) {
        const auto found = std::find(tagNames.begin(), tagNames.end(), element.tag);
        // The index is taken before push_back, which may invalidate the iterator. For a new name
        // it equals the old size, the very place the name is then added: with three names known, a
        // fourth gets 3.
        tag              = static_cast<int32_t>(found - tagNames.begin());
        if (found == tagNames.end()) tagNames.push_back(element.tag);
    }
    // The flag is 1 only for a negative player number. One past the last seat also plays on the
    // hostile seat but gets 0. Objects without a tag carry -1.
    registry.emplace<FromMap>(e, tag, static_cast<uint8_t>(element.player < 0 ? 1 : 0));
    return e;
}

}  // namespace bkn
