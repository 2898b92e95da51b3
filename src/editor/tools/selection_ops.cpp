// What the Select tool, its keys, the Inspector and the menus do to picked
// things: turn, lift and scale the current pick, turn and delete the
// multi-selection, box selection, drags and drops, and Duplicate.
//
// Index
// [SECTION] Small helpers
// [SECTION] Turn, lift and scale
// [SECTION] Box selection
// [SECTION] Delete
// [SECTION] Drag and drop
// [SECTION] Duplicate

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "base/numbers.h"
#include "data/rules.h"
#include "editor/tools/ground_levelling.h"
#include "editor/tools/status_line_local.h"
#include "editor/tools/tools_table.h"
#include "game/game.h"
#include "sim/footprint.h"

namespace bkn {

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Small helpers
//-----------------------------------------------------------------------------

// A drag moves its picks only once the cursor is this far from the press.
constexpr float kDragStart = 0.75f;
// Dragged things stay this far inside the map.
constexpr float kDragMargin = 8.0f;
// Ships and aircraft never stand below the sea's surface.
constexpr float kSeaSurface = kNoWaterLevel;
// Town buildings are resized within these (metres).
constexpr float kTownBuildingLowest = 2.0f, kTownBuildingHighest = 120.0f;
// These two hold for both the width and the depth.
constexpr float kTownBuildingNarrowest = 3.0f, kTownBuildingWidest = 150.0f;

// The remainder keeps the sign of the sum, so the result lies between -2 pi and 2 pi and may be
// negative: 0.5 turned by -1 gives -0.5.
float turnedHeading(const float heading, const float angle) { return std::fmod(heading + angle, kTwoPi); }
// The same turn kept in 0..2 pi, as the multi-selection turns.
float turnedHeadingWrapped(const float heading, const float angle) {
    // The added full turn lifts a small negative sum above zero before the remainder is taken: 0.5
    // turned by -1 gives about 5.78.
    return std::fmod(heading + angle + kTwoPi, kTwoPi);
}

// half is half of the side, so the square is twice that wide. The centre's y is a map z.
WorldRect squareAround(const glm::vec2 centre, const float half) {
    return {centre.x - half, centre.y - half, centre.x + half, centre.y + half};
}

// What a structure's edit may have touched: its diagonal and 10 m round it.
WorldRect structureRebuildBox(const BuildingDef& def, const glm::vec2 at) {
    // The whole diagonal is taken as the half side, so the box holds the structure at whatever
    // heading it stands: a size of 30 by 40 gives 50 + 10 = 60 m to each side.
    return squareAround(at, std::sqrt(def.Size.x * def.Size.x + def.Size.y * def.Size.y) + 10.0f);
}

// Starts from a default box and widens it point by point, so a list without points gives that
// default box back.
WorldRect boundsOf(const std::vector<MapPoint>& points, const float grow) {
    WorldRect box;
    for (const MapPoint& p : points) {
        box.minX = std::min(box.minX, p.x - grow);
        box.minZ = std::min(box.minZ, p.z - grow);
        box.maxX = std::max(box.maxX, p.x + grow);
        box.maxZ = std::max(box.maxZ, p.z + grow);
    }
    return box;
}

// A moved town building keeps the look it had: the number its look is drawn
// from is taken from where it stood, once.
void keepTownBuildingLook(TownBuilding& building) {
    // Zero means that no look has been fixed yet. Once it is set, later moves leave it alone.
    if (building.style != 0) return;
    // The position is counted in quarter metres, and the unsigned products may wrap without harm.
    const uint32_t p = static_cast<uint32_t>(truncateToInt(4.0f * building.x)) * 73856093u;
    const uint32_t q = static_cast<uint32_t>(truncateToInt(4.0f * building.z)) * 19349663u;
    // Equal products, as at the map's origin, would cancel to 0 and read as no look at all, so
    // they give 1 instead.
    building.style = static_cast<int32_t>(p == q ? 1u : (p ^ q));
}

// The lots standing at the building go with it.
void moveTownBuilding(Game& game, const size_t index, const glm::vec2 target) {
    // The look and the lots are both worked out from where the building stands now, so they are
    // dealt with before its position changes.
    TownBuilding& building = game.world->townBuildings[index];
    keepTownBuildingLook(building);
    game.moveLotOverrides({building.x, building.z}, target);
    building.x = target.x;
    building.z = target.y;
}

bool holdsTownBuilding(const std::vector<Pick>& picks) {
    return std::any_of(picks.begin(), picks.end(), [](const Pick& member) { return member.kind == PickKind::TownBuilding; });
}

// Moves the points by an offset, not to a place; callers pass the target less the shape's present
// position.
void movePoints(std::vector<MapPoint>& points, const glm::vec2 by) {
    for (MapPoint& p : points) {
        p.x += by.x;
        p.z += by.y;
    }
}

// Turned by angle and scaled by scale about the centre, held margin inside the map.
void turnAndScalePoints(std::vector<MapPoint>& points, const glm::vec2 centre, const float angle, const float scale,
                        const Terrain& terrain, const float margin) {
    // A positive angle turns the x axis towards z: with a quarter turn, a point 1 m along x from
    // the centre ends 1 m along z.
    const float c = std::cos(angle), s = std::sin(angle);
    for (MapPoint& p : points) {
        // Both offsets are read before the point is overwritten. The clamp below holds each point
        // by itself, so a shape turned over the map's edge changes its form there.
        const float u = (p.x - centre.x) * scale, v = (p.z - centre.y) * scale;
        const glm::vec2 held = terrain.clampToMap(centre.x + u * c - v * s, centre.y + u * s + v * c, margin);
        p = {held.x, held.y};
    }
}

// The previous pose follows every editor move, so nothing is drawn sliding there.
void syncPrevious(Registry& registry, const Entity e) {
    // An entity without a previous pose is left as it is.
    const Transform& t = registry.get<Transform>(e);
    if (PrevTransform* prev = registry.tryGet<PrevTransform>(e)) *prev = {t.x, t.y, t.z, t.yaw};
}

// An index outside the list, such as -1, gives an empty tag. The sign is tested first because the
// cast would turn a negative index into a huge one.
std::string tagNameOf(const MatchWorld& world, const int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < world.tagNames.size() ? world.tagNames[static_cast<size_t>(index)]
                                                                            : std::string();
}

// The seat a map line gives to make the entity again: a hostile line stays hostile.
int32_t mapLineOwner(const Registry& registry, const Entity e) {
    // Three outcomes: -1 for a hostile map line whatever the owner says, otherwise the owner's
    // seat, and seat 0 for an entity without an owner.
    const FromMap* source = registry.tryGet<FromMap>(e);
    if (source != nullptr && source->hostile != 0) return -1;
    const Owner* owner = registry.tryGet<Owner>(e);
    return owner != nullptr ? owner->seat : 0;
}

// The map line of a structure placed from the map, as the map's capture writes
// it, so that making it anew keeps its hit points and power setting.
MapUnit structureLine(const MatchWorld& world, const Entity e) {
    // Hit points this close to the type's own are the type's own.
    constexpr float kOwnHitPoints = 0.5f;
    const Registry&    registry = world.registry;
    const Transform&   t = registry.get<Transform>(e);
    // The entity must have a Building with a type here; transformPicked tests that through
    // buildingDefOf before it asks for the line.
    const BuildingDef& def = *registry.get<Building>(e).def;
    MapUnit line;
    line.player = mapLineOwner(registry, e);
    line.id = def.id;
    line.isUnit = false;
    line.x = t.x;
    line.z = t.z;
    line.heading = t.yaw;
    if (const FromMap* source = registry.tryGet<FromMap>(e)) line.tag = tagNameOf(world, source->tag);
    // This and the power setting are told by the mere presence of the component.
    line.immobile = registry.allOf<Immobile>(e);
    // The line gets the maximum and not the present hit points, and just when it differs from the
    // type's: with 1000 for the type, 1000.3 is left out and 1200 is written.
    if (const Health* health = registry.tryGet<Health>(e))
        if (std::fabs(health->maxHp - def.MaxHealth) > kOwnHitPoints) line.hp = health->maxHp;
    line.nopower = registry.allOf<SelfPowered>(e);
    return line;
}

// Gives null both for an entity without a Building and for one whose type is unset, so callers
// need a single test.
const BuildingDef* buildingDefOf(const Registry& registry, const Entity e) {
    const Building* building = registry.tryGet<Building>(e);
    return building != nullptr ? building->def : nullptr;
}

// Null for structures and caches, which lets moveEntityTo and settleDroppedEntity ask it of
// whatever was dragged.
const UnitDef* unitDefOf(const Registry& registry, const Entity e) {
    const Unit* unit = registry.tryGet<Unit>(e);
    return unit != nullptr ? unit->def : nullptr;
}

// A dragged structure, cache or unit at the target, standing on the surface.
void moveEntityTo(MatchWorld& world, const Entity e, const glm::vec2 target) {
    Transform& t = world.registry.get<Transform>(e);
    // The surface at the target, read before the position is written. For ships and aircraft the
    // line below raises it to the sea where the ground lies lower.
    float      y = world.terrain.heightAt(target.x, target.y);
    if (const UnitDef* def = unitDefOf(world.registry, e); def != nullptr && (def->Naval || def->Air))
        y = std::max(y, kSeaSurface);
    t.x = target.x;
    t.y = y;
    t.z = target.y;
    // Comes last, since it copies the pose just written.
    syncPrevious(world.registry, e);
}

// Takes back one stamp, using the entity's present position and heading. It must therefore run
// before the entity is moved, turned or destroyed, and once per stamp, or the grid's counts no
// longer match what stands there.
void clearStructureFootprint(MatchWorld& world, const Entity e) {
    const BuildingDef* def = buildingDefOf(world.registry, e);
    if (def == nullptr) return;
    const Transform& t = world.registry.get<Transform>(e);
    world.navGrid.stampFootprint(*def, {t.x, t.z}, t.yaw, -1);
}

// These kinds are found by their entity. The others are found by an index into one of the world's
// lists.
bool isEntityPick(const Pick& pick) {
    return pick.kind == PickKind::Structure || pick.kind == PickKind::SupplyCache || pick.kind == PickKind::Unit;
}

// Every 2 m sample of a footprint of half size half lies on a free cell or off the grid.
bool footprintSamplesFree(const NavGrid& grid, const glm::vec2 centre, const glm::vec2 half) {
    // Samples start 1 m inside the edge and lie 2 m apart: a half size of 4 m is tested at -3, -1,
    // 1 and 3.
    for (float dz = 1.0f - half.y; dz < half.y; dz += 2.0f) {
        for (float dx = 1.0f - half.x; dx < half.x; dx += 2.0f) {
            // Rounding down keeps a place just off the low edge at cell -1, which inGrid refuses;
            // a plain cast would move it into cell 0.
            const int32_t col = static_cast<int32_t>(std::floor((centre.x + dx) / grid.cellSize));
            const int32_t row = static_cast<int32_t>(std::floor((centre.y + dz) / grid.cellSize));
            if (!grid.inGrid(col, row)) continue;
            // Cells are stored row by row, so in a grid 100 wide column 5 of row 2 is cell 205.
            const size_t cell = static_cast<size_t>(row) * static_cast<size_t>(grid.width) + static_cast<size_t>(col);
            if (cell < grid.occupancy.size() && grid.occupancy[cell] > 0) return false;
        }
    }
    return true;
}

// The position of item in a tool list, or otherwise when the list lacks it; duplicatePick passes
// the present choice there, so that it stays.
template <class T>
size_t indexInList(const std::vector<const T*>& list, const T* item, const size_t otherwise) {
    const auto found = std::find(list.begin(), list.end(), item);
    return found != list.end() ? static_cast<size_t>(found - list.begin()) : otherwise;
}

// A dropped structure, cache or unit settled where it was let go (or back at
// origin when it may not stand there); grows box by the ground it touched.
void settleDroppedEntity(Game& game, const Pick& pick, const glm::vec2 origin, WorldRect& box) {
    // Expects that a structure's footprint left the grid when its drag began, as dragPick and
    // dragPicked see to. Otherwise the structure could find its own stamp in the way.
    MatchWorld& world = *game.world;
    Registry&   registry = world.registry;
    Transform&  t = registry.get<Transform>(pick.entity);
    if (pick.kind == PickKind::Structure) {
        const BuildingDef* def = buildingDefOf(registry, pick.entity);
        if (def == nullptr) return;
        // The place is snapped before it is tested, so the test is made on the ground the
        // structure will really occupy.
        glm::vec2 at = world.snapStructurePosition(*def, {t.x, t.z}, 0.0f);
        if (!world.navGrid.isFootprintFree(*def, at, t.yaw)) {
            showEditorToast(game, "Something is already there");
            // The way back is not tested: the structure stood there before the drag.
            at = world.snapStructurePosition(*def, origin, 0.0f);
        } else if (!def->Shore) {
            // Ground is levelled just for an accepted place away from the shore. The mean height
            // under the footprint becomes the level, and the box reaches 1 m beyond it.
            const glm::vec2 half = footprintHalfExtents(*def, t.yaw);
            const float     level = meanHeightOverBox(world.terrain, at, half);
            game.levelGroundBox(at, half + glm::vec2(1.0f), 4.0f, level, level, {1.0f, 0.0f});
        }
        t.x = at.x;
        t.z = at.y;
        // The height is read after the levelling, so the structure stands on the new ground and
        // not on the old.
        t.y = def->Shore ? kSeaSurface : world.terrain.heightAt(at.x, at.y);
        syncPrevious(registry, pick.entity);
        // Balances the stamp taken back when the drag began. It is needed at the new place and
        // back at the origin alike.
        world.navGrid.stampFootprint(*def, at, t.yaw, +1);
        box.add(structureRebuildBox(*def, at));
    } else if (pick.kind == PickKind::SupplyCache) {
        world.terrain.flattenDisc(t.x, t.z, 7.0f, 6.0f);
        // The box is wider than the flattened disc, so the rebuild covers the disc's surroundings
        // too. Units change no ground and leave the box as it was.
        box.add(squareAround({t.x, t.z}, 20.0f));
    } else if (pick.kind == PickKind::Unit) {
        const UnitDef* def = unitDefOf(registry, pick.entity);
        Immobile*      hold = registry.tryGet<Immobile>(pick.entity);
        glm::vec2      at(t.x, t.z);
        // Immobile units, aircraft and units without a type may stand anywhere. The others need a
        // cell that is open to their way of moving.
        if (def != nullptr && hold == nullptr && !def->Air &&
            world.navGrid.isBlocked(world.navGrid.cellOf(at), def->moveClass())) {
            showEditorToast(game, "It can't stand there");
            at = origin;
        }
        t.x = at.x;
        t.z = at.y;
        t.y = def != nullptr && def->Naval ? kSeaSurface : world.terrain.heightAt(at.x, at.y);
        syncPrevious(registry, pick.entity);
        // An immobile unit is kept at the pose stored in its hold, so the hold has to take over
        // the new place.
        if (hold != nullptr) {
            hold->x = t.x;
            hold->y = t.y;
            hold->z = t.z;
        }
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Turn, lift and scale
//-----------------------------------------------------------------------------

void Game::transformPicked(const float turn, const float lift, const float scale) {
    // turn is added to the heading in radians, lift is added in metres and scale is a factor, so
    // 0, 0 and 1 change nothing. Each kind uses the values that make sense for it.
    if (!pickValid(editor.pick)) return;
    MatchWorld&  w = *world;
    Registry&    registry = w.registry;
    // A copy, because editor.pick is replaced when a structure is made anew.
    const Pick   pick = editor.pick;
    const size_t i = static_cast<size_t>(pick.index);
    // A lift on its own leaves outlines, lines and fields as they are, and then no undo step is
    // taken.
    const bool   reshapes = turn != 0.0f || scale != 1.0f;
    switch (pick.kind) {
        case PickKind::Prop: {
            pushUndo();
            MapObject& prop = w.decorProps[i];
            prop.yaw = turnedHeading(prop.yaw, turn);
            // Limits apply to the result and not to the step: a prop at scale 4 enlarged by 1.5
            // stops at 5.
            prop.lift = std::clamp(prop.lift + lift, -10.0f, 30.0f);
            prop.scale = std::clamp(prop.scale * scale, 0.2f, 5.0f);
            rebuildScenery();
            return;
        }
        case PickKind::Structure: {
            // The refusals come before pushUndo, so a turn that is not carried out leaves no empty
            // undo step.
            if (turn == 0.0f) {
                showEditorToast(*this, "Buildings can be turned and moved, not raised or resized");
                return;
            }
            const BuildingDef* def = buildingDefOf(registry, pick.entity);
            if (def == nullptr) return;
            pushUndo();
            Transform& t = registry.get<Transform>(pick.entity);
            // A civilian building is turned in place. Its stamp is taken back with the old heading
            // and set again with the new one, since the footprint depends on it.
            if (registry.allOf<Civilian>(pick.entity)) {
                w.navGrid.stampFootprint(*def, {t.x, t.z}, t.yaw, -1);
                t.yaw = turnedHeading(t.yaw, turn);
                w.navGrid.stampFootprint(*def, {t.x, t.z}, t.yaw, +1);
                syncPrevious(registry, pick.entity);
                return;
            }
            // A structure from the map is turned by making it again from its map line. The line
            // and the footprint both need the old entity, so they are dealt with before it is
            // destroyed.
            MapUnit line = structureLine(w, pick.entity);
            line.heading = turnedHeading(t.yaw, turn);
            clearStructureFootprint(w, pick.entity);
            registry.destroy(pick.entity);
            const Entity made = w.spawnMapObjects(line);
            // The old entity is gone, so the pick moves to the new one, or is emptied when nothing
            // could be made.
            editor.pick = made != kNullEntity ? Pick{PickKind::Structure, 0, made} : Pick{};
            return;
        }
        case PickKind::TownZone: {
            // A town zone is a circle: turning and lifting do nothing to it.
            if (scale == 1.0f) return;
            pushUndo();
            Town& town = w.towns[i];
            town.radius = std::clamp(town.radius * scale, 15.0f, 200.0f);
            return;
        }
        case PickKind::Farm:
        case PickKind::LotArea:
        case PickKind::Boundary:
        case PickKind::PowerLine: {
            if (!reshapes) return;
            pushUndo();
            // Taken once before a point moves, so the whole shape turns about the same place.
            const glm::vec2 centre = pickPosition(pick);
            if (pick.kind == PickKind::Farm) {
                // The kinds differ in margin and in what is rebuilt: a farm calls for the wider
                // rebuild, lot areas and boundaries for the town meshes, power lines for the road
                // meshes.
                turnAndScalePoints(w.farms[i].outline, centre, turn, scale, w.terrain, 4.0f);
                rebuildAfterEdit(true, nullptr);
            } else if (pick.kind == PickKind::LotArea) {
                turnAndScalePoints(w.areas[i].points, centre, turn, scale, w.terrain, 2.0f);
                buildTownMeshes(-1, -1);
            } else if (pick.kind == PickKind::Boundary) {
                turnAndScalePoints(w.boundaries[i].points, centre, turn, scale, w.terrain, 1.0f);
                buildTownMeshes(-1, -1);
            } else {
                turnAndScalePoints(w.powerLines[i].points, centre, turn, scale, w.terrain, 1.0f);
                buildRoadMeshes();
            }
            return;
        }
        case PickKind::Field: {
            if (!reshapes) return;
            pushUndo();
            MapField& field = w.fields[i];
            // Turning and scaling keep the field's centre. Each half side is limited by itself, so
            // a long narrow field may change its proportions at the limits.
            field.setBox({field.x, field.z}, std::clamp(field.halfLength * scale, 3.0f, 400.0f),
                         std::clamp(field.halfWidth * scale, 3.0f, 400.0f), field.angle + turn);
            // The tracks along the field's sides are switched off once it has been reshaped;
            // dragPick does the same when it moves one.
            field.trackOneSide = false;
            field.trackOtherSide = false;
            buildFarmland();
            return;
        }
        case PickKind::TownBuilding: {
            // The order matters: the buildings are baked first, then the undo step is taken, and
            // only then is the building fetched by its index, so no reference is held across the
            // baking.
            bakeTownBuildings(true);
            pushUndo();
            TownBuilding& building = w.townBuildings[i];
            building.yaw += turn;
            // Lift changes the height of the eaves here, while scale changes the width and depth:
            // eaves of 6 m lifted by -5 stop at 2 m.
            building.eaves = std::clamp(building.eaves + lift, kTownBuildingLowest, kTownBuildingHighest);
            building.width = std::clamp(building.width * scale, kTownBuildingNarrowest, kTownBuildingWidest);
            building.depth = std::clamp(building.depth * scale, kTownBuildingNarrowest, kTownBuildingWidest);
            relayTownBuildings();
            return;
        }
        case PickKind::Unit: {
            // A unit can only be turned; lift and scale are passed over without a toast.
            if (turn == 0.0f) return;
            pushUndo();
            Transform& t = registry.get<Transform>(pick.entity);
            t.yaw = turnedHeading(t.yaw, turn);
            syncPrevious(registry, pick.entity);
            // An immobile unit is held at its pose: the hold turns with it.
            if (Immobile* hold = registry.tryGet<Immobile>(pick.entity)) hold->yaw = t.yaw;
            return;
        }
        // Reached by roads, starts, stations and supply caches.
        default: showEditorToast(*this, "That can only be moved or deleted"); return;
    }
}

// Turns the members of the multi-selection, each about its own centre; the single pick is turned
// by transformPicked.
void Game::turnPick(const float angle) {
    if (world == nullptr) return;
    Registry& registry = world->registry;
    bool      turnable = false, townBuildings = false;
    // The first pass only looks, so that a selection with nothing to turn ends in a toast before
    // the baking and the undo step.
    for (const Pick& member : editor.picks) {
        if (!pickValid(member)) continue;
        townBuildings = townBuildings || member.kind == PickKind::TownBuilding;
        // One member that can turn is enough. Structures and caches beside it are passed over by
        // the second loop.
        turnable = turnable || member.kind == PickKind::Prop || member.kind == PickKind::Unit || townBuildings;
    }
    if (!turnable) {
        showEditorToast(*this, "Structures and caches turn one at a time");
        return;
    }
    if (townBuildings) bakeTownBuildings(true);
    pushUndo();
    bool propTurned = false;
    for (const Pick& member : editor.picks) {
        if (!pickValid(member)) continue;
        if (member.kind == PickKind::Prop) {
            MapObject& prop = world->decorProps[static_cast<size_t>(member.index)];
            // The wrapped turn keeps headings in 0..2 pi however often the selection is turned.
            prop.yaw = turnedHeadingWrapped(prop.yaw, angle);
            propTurned = true;
        } else if (member.kind == PickKind::TownBuilding) {
            world->townBuildings[static_cast<size_t>(member.index)].yaw += angle;
        } else if (member.kind == PickKind::Unit) {
            Transform& t = registry.get<Transform>(member.entity);
            t.yaw = turnedHeadingWrapped(t.yaw, angle);
            syncPrevious(registry, member.entity);
            // The hold takes the same heading, as an immobile unit is kept at the pose stored
            // there.
            if (Immobile* hold = registry.tryGet<Immobile>(member.entity)) hold->yaw = t.yaw;
        }
    }
    // The rebuilds wait until the loop is done, so they run once for the whole selection.
    if (propTurned) rebuildScenery();
    if (townBuildings) relayTownBuildings();
}

//-----------------------------------------------------------------------------
// [SECTION] Box selection
//-----------------------------------------------------------------------------

void Game::boxSelect(const glm::vec2 from, const glm::vec2 to, const bool add) {
    if (world == nullptr) return;
    // The drag may go in any direction: from (10, 2) to (4, 8) gives the corners (4, 2) and (10,
    // 8).
    const glm::vec2 low = glm::min(from, to), high = glm::max(from, to);
    // Things exactly on the box's edge are inside it.
    const auto inside = [&](const float x, const float z) {
        return x >= low.x && x <= high.x && z >= low.y && z <= high.y;
    };
    std::vector<Pick> list;
    if (add) {
        list = editor.picks;
        // The single pick is held apart from the list, so it has to be brought in when a box is
        // added to it.
        if (pickValid(editor.pick) && editor.pick.groupable()) list.push_back(editor.pick);
    }
    // Keeps the list free of duplicates, so a second box over the same things adds nothing.
    const auto append = [&](const Pick& pick) {
        if (std::find(list.begin(), list.end(), pick) == list.end()) list.push_back(pick);
    };
    MatchWorld& w = *world;
    for (size_t i = 0; i < w.decorProps.size(); ++i) {
        const MapObject& prop = w.decorProps[i];
        // Road tiles count as part of the road and are left out, just as removePropsInCircle
        // leaves them standing.
        if (inside(prop.x, prop.z) && !w.isRoadTileProp(prop)) append({PickKind::Prop, i, kNullEntity});
    }
    Registry& registry = w.registry;
    // Units that did not come from the map are not gathered, as the view asks for FromMap.
    registry.view<Transform, Unit, FromMap>().each([&](const Entity e, const Transform& t, const Unit&, const FromMap&) {
        if (inside(t.x, t.z)) append({PickKind::Unit, 0, e});
    });
    registry.view<Transform, Building>().each([&](const Entity e, const Transform& t, const Building&) {
        // A structure must be civilian or from the map to be gathered.
        if (!registry.anyOf<Civilian, FromMap>(e)) return;
        if (inside(t.x, t.z)) append({PickKind::Structure, 0, e});
    });
    registry.view<Transform, SupplyPile>().each([&](const Entity e, const Transform& t, const SupplyPile&) {
        if (inside(t.x, t.z)) append({PickKind::SupplyCache, 0, e});
    });
    // Laid-out buildings would move with the next relay: only fixed ones are gathered.
    if (w.townBuildingsListed)
        for (size_t i = 0; i < w.townBuildings.size(); ++i)
            if (inside(w.townBuildings[i].x, w.townBuildings[i].z)) append({PickKind::TownBuilding, i, kNullEntity});

    // One thing is held in editor.pick and several in editor.picks, never both after this. A box
    // with nothing in it that is not added to earlier picks clears the selection.
    editor.pick = Pick{};
    editor.picks = std::move(list);
    if (editor.picks.size() == 1) {
        editor.pick = editor.picks.front();
        editor.picks.clear();
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Delete
//-----------------------------------------------------------------------------

void Game::deletePicked() {
    if (world == nullptr) return;
    // Picks may have outlived what they point to. Stale ones go first, so the indices and entities
    // used below exist.
    std::erase_if(editor.picks, [&](const Pick& member) { return !pickValid(member); });
    if (editor.picks.empty()) return;
    // The selection is emptied before the deletion, as its indices and entities are about to lose
    // their meaning. The loop works on this copy.
    const std::vector<Pick> members = std::move(editor.picks);
    editor.picks.clear();
    editor.pick = Pick{};
    if (holdsTownBuilding(members)) bakeTownBuildings(true);
    pushUndo();

    MatchWorld&         w = *world;
    Registry&           registry = w.registry;
    // Props and town buildings are gathered by index and erased after the loop. Erasing at once
    // would shift the indices of members still to come.
    std::vector<size_t> props, townBuildings;
    WorldRect           box;
    size_t              removed = 0;
    for (const Pick& member : members) {
        switch (member.kind) {
            case PickKind::Prop: props.push_back(static_cast<size_t>(member.index)); break;
            case PickKind::TownBuilding: townBuildings.push_back(static_cast<size_t>(member.index)); break;
            case PickKind::Structure: {
                if (const BuildingDef* def = buildingDefOf(registry, member.entity)) {
                    const Transform& t = registry.get<Transform>(member.entity);
                    // The box and the footprint are read from the structure's Transform, so both
                    // come before the entity is destroyed.
                    box.add(structureRebuildBox(*def, {t.x, t.z}));
                    clearStructureFootprint(w, member.entity);
                }
                registry.destroy(member.entity);
                break;
            }
            // Takes the member for a unit or cache. It relies on the multi-selection holding just
            // the kinds that boxSelect gathers.
            default: registry.destroy(member.entity); break;
        }
        ++removed;
    }
    std::sort(props.begin(), props.end());
    // The same index twice would erase a neighbour as well.
    props.erase(std::unique(props.begin(), props.end()), props.end());
    // From the highest index down, so the lower ones stay right: of 2 and 5, 5 goes first and 2
    // still points at its prop.
    for (auto at = props.rbegin(); at != props.rend(); ++at)
        w.decorProps.erase(w.decorProps.begin() + static_cast<std::ptrdiff_t>(*at));
    if (!props.empty()) rebuildScenery();
    // Sorted, freed of duplicates and erased from the end, for the same reasons as the props.
    std::sort(townBuildings.begin(), townBuildings.end());
    townBuildings.erase(std::unique(townBuildings.begin(), townBuildings.end()), townBuildings.end());
    for (auto at = townBuildings.rbegin(); at != townBuildings.rend(); ++at)
        w.townBuildings.erase(w.townBuildings.begin() + static_cast<std::ptrdiff_t>(*at));
    if (!townBuildings.empty()) relayTownBuildings();
    // The box stays empty unless a structure went, and then the ground needs no rebuild.
    if (!box.empty()) rebuildAfterEdit(true, &box);
    showEditorToast(*this, "Removed " + std::to_string(removed));
}

void Game::deletePick() {
    if (!pickValid(editor.pick)) return;
    // Copied before the editor's pick is cleared; the rest of the method works from the copy.
    const Pick pick = editor.pick;
    editor.pick = Pick{};
    MatchWorld&  w = *world;
    Registry&    registry = w.registry;
    const size_t i = static_cast<size_t>(pick.index);
    // Turns the pick's index into an iterator of whichever list is passed. pickValid has checked
    // the index above.
    const auto   at = [i](auto& list) { return list.begin() + static_cast<std::ptrdiff_t>(i); };
    switch (pick.kind) {
        case PickKind::Prop:
            pushUndo();
            w.decorProps.erase(at(w.decorProps));
            rebuildScenery();
            return;
        case PickKind::Structure: {
            pushUndo();
            const BuildingDef* def = buildingDefOf(registry, pick.entity);
            // A copy and not a reference, since the box is worked out after the entity has been
            // destroyed.
            const Transform    t = registry.get<Transform>(pick.entity);
            clearStructureFootprint(w, pick.entity);
            registry.destroy(pick.entity);
            if (def == nullptr) return;
            const WorldRect box = structureRebuildBox(*def, {t.x, t.z});
            rebuildAfterEdit(true, &box);
            return;
        }
        case PickKind::Start: {
            const int32_t count = w.seatsInPlay();
            // Refused before the undo step, so that two starts remain and the history stays as it
            // was.
            if (count <= 2) {
                showEditorToast(*this, "A map needs at least two starts");
                return;
            }
            pushUndo();
            // Later starts move down one place and the count is lowered: without start 1 of four,
            // starts 2 and 3 become 1 and 2. The seats behind the deleted one are renumbered by
            // this.
            for (size_t s = i; s + 1 < static_cast<size_t>(count); ++s) w.starts[s] = w.starts[s + 1];
            w.playerCount = count - 1;
            // Keeps the chosen start within the shorter row.
            editor.chosenStart = std::min(editor.chosenStart, w.playerCount - 1);
            return;
        }
        case PickKind::TownZone:
            pushUndo();
            w.eraseTown(i);
            return;
        case PickKind::Road: {
            pushUndo();
            // The track and the box are taken from the road while it is still in the list.
            w.terrain.clearRoadTrack(w.roads[i]);
            const WorldRect box = boundsOf(w.roads[i].points, 30.0f);
            w.roads.erase(at(w.roads));
            // The list's size matches no road as the one to skip, so the neighbours in the box are
            // all carved again where the deleted track ran.
            recarveRoadsInBox(box, w.roads.size());
            rebuildAfterEdit(true, &box);
            return;
        }
        case PickKind::Farm: {
            pushUndo();
            const WorldRect box = boundsOf(w.farms[i].outline, 10.0f);
            w.farms.erase(at(w.farms));
            rebuildAfterEdit(true, &box);
            return;
        }
        case PickKind::Field:
            pushUndo();
            w.fields.erase(at(w.fields));
            buildFarmland();
            return;
        case PickKind::TownBuilding:
            // Baked before the undo step, as in transformPicked; the building is erased by index
            // after both.
            bakeTownBuildings(true);
            pushUndo();
            w.townBuildings.erase(at(w.townBuildings));
            relayTownBuildings();
            return;
        case PickKind::LotArea:
            pushUndo();
            w.areas.erase(at(w.areas));
            buildTownMeshes(-1, -1);
            return;
        case PickKind::Boundary:
            pushUndo();
            w.boundaries.erase(at(w.boundaries));
            buildTownMeshes(-1, -1);
            return;
        case PickKind::Station: {
            pushUndo();
            // The stations are edited in a list of their own and then built anew from it. The
            // index is tested against that list, as it is not the one the pick was checked with.
            std::vector<MapStation> stations = listStations();
            if (i < stations.size()) stations.erase(at(stations));
            rebuildStations(stations);
            return;
        }
        case PickKind::PowerLine:
            pushUndo();
            w.powerLines.erase(at(w.powerLines));
            buildRoadMeshes();
            return;
        case PickKind::SupplyCache:
        case PickKind::Unit:
            pushUndo();
            registry.destroy(pick.entity);
            return;
        default: return;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Drag and drop
//-----------------------------------------------------------------------------

void Game::dragPick(const glm::vec2 point) {
    if (!pickValid(editor.pick)) return;
    MatchWorld&  w = *world;
    const Pick   pick = editor.pick;
    const size_t i = static_cast<size_t>(pick.index);
    // The target is worked out from where the drag began and not from the last place, so snapping
    // and clamping do not add up: an origin at 100, pressed at 102 with the cursor now at 107,
    // gives 105 before the snap.
    const glm::vec2 snapped = snapToGrid(editor.pickOrigin + (point - editor.pressPoint));
    const glm::vec2 target = w.terrain.clampToMap(snapped.x, snapped.y, kDragMargin);

    // The opening part runs until the drag has truly begun and is passed over afterwards. It sees
    // to it that one drag makes one undo step.
    if (!editor.undoTakenThisDrag) {
        if (glm::distance(point, editor.pressPoint) < kDragStart) return;
        if (pick.kind == PickKind::TownBuilding) bakeTownBuildings(true);
        // A road is reshaped by its points and not moved whole. The drag is ended before an undo
        // step is taken.
        if (pick.kind == PickKind::Road) {
            showEditorToast(*this, "Drag a road's points (the white rings) to reshape it; Ctrl+click adds one");
            editor.draggingPick = false;
            return;
        }
        pushUndo();
        editor.undoTakenThisDrag = true;
        // The old footprint is taken back once, while the structure still stands there.
        // settleDroppedEntity sets the new one at the drop.
        if (pick.kind == PickKind::Structure) clearStructureFootprint(w, pick.entity);
    }

    switch (pick.kind) {
        case PickKind::Prop:
            w.decorProps[i].x = target.x;
            w.decorProps[i].z = target.y;
            rebuildScenery();
            return;
        // Just the start's place moves here; the ground is levelled when dropPick runs.
        case PickKind::Start: w.starts[i] = target; return;
        case PickKind::TownZone: w.towns[i].centre = target; return;
        case PickKind::Station: w.stations[i].site = target; return;
        // The shape goes by the way still left between its present position and the target, so
        // repeated calls do not overshoot. Its meshes are rebuilt in dropPick.
        case PickKind::Farm: movePoints(w.farms[i].outline, target - pickPosition(pick)); return;
        case PickKind::LotArea: movePoints(w.areas[i].points, target - pickPosition(pick)); return;
        case PickKind::Boundary: movePoints(w.boundaries[i].points, target - pickPosition(pick)); return;
        case PickKind::PowerLine: movePoints(w.powerLines[i].points, target - pickPosition(pick)); return;
        case PickKind::Field: {
            MapField& field = w.fields[i];
            // The field keeps its size and angle and takes a new centre.
            field.setBox({target.x, target.y}, field.halfLength, field.halfWidth, field.angle);
            field.trackOneSide = false;
            field.trackOtherSide = false;
            return;
        }
        case PickKind::TownBuilding: moveTownBuilding(*this, i, target); return;
        case PickKind::Structure:
        case PickKind::SupplyCache:
        case PickKind::Unit: moveEntityTo(w, pick.entity, target); return;
        default: return;
    }
}

void Game::dropPick() {
    // Read before the flags are reset. They are reset even when the pick is no longer valid, so
    // that no drag is left hanging.
    const bool moved = editor.undoTakenThisDrag;
    editor.draggingPick = false;
    editor.undoTakenThisDrag = false;
    // A press without a real move changed nothing, so there is nothing to settle or rebuild.
    if (!moved || !pickValid(editor.pick)) return;
    const Pick   pick = editor.pick;
    const size_t i = static_cast<size_t>(pick.index);
    WorldRect    box;
    switch (pick.kind) {
        case PickKind::Structure:
        case PickKind::SupplyCache:
        case PickKind::Unit: settleDroppedEntity(*this, pick, editor.pickOrigin, box); break;
        case PickKind::Start: {
            const glm::vec2 at = world->starts[i];
            // The levelling changes the ground round the start, which is why the box for the
            // rebuild is a generous 90 m to each side.
            levelStartBase(at);
            box = squareAround(at, 90.0f);
            break;
        }
        // This and the next cases do the rebuilding that was put off during the drag, where it
        // would have run on every move.
        case PickKind::Farm: rebuildAfterEdit(true, nullptr); break;
        case PickKind::Field: buildFarmland(); break;
        case PickKind::TownBuilding: relayTownBuildings(); break;
        case PickKind::LotArea:
        case PickKind::Boundary: buildTownMeshes(-1, -1); break;
        case PickKind::Station: {
            rebuildStations(listStations());
            // Set again after the rebuild of the stations, so the dropped one stays picked. The
            // index is tested below because the list has been made anew.
            editor.pick = pick;
            if (i < world->stations.size() && world->stations[i].line < 0)
                showEditorToast(*this, "No railway within reach there: it stays a plain town until one is");
            break;
        }
        case PickKind::PowerLine: buildRoadMeshes(); break;
        default: break;
    }
    // Filled by the entity and start cases; the other kinds have already done their own rebuild.
    if (!box.empty()) rebuildAfterEdit(true, &box);
}

void Game::dragPicked(const glm::vec2 point) {
    if (world == nullptr) return;
    MatchWorld&     w = *world;
    const glm::vec2 offset = point - editor.pressPoint;
    // Members and drag origins belong together by position, so the order of the picks must not
    // change during a drag. A member without an origin is not moved.
    const size_t    count = std::min(editor.picks.size(), editor.dragOrigins.size());
    const auto      movable = [&](const Pick& member) { return pickValid(member); };

    if (!editor.undoTakenThisDrag) {
        if (glm::length(offset) < kDragStart) return;
        // When no member is valid any more the drag ends here, before an undo step is taken.
        if (std::none_of(editor.picks.begin(), editor.picks.begin() + static_cast<std::ptrdiff_t>(count), movable)) {
            editor.draggingPicks = false;
            return;
        }
        if (holdsTownBuilding(editor.picks)) bakeTownBuildings(true);
        pushUndo();
        editor.undoTakenThisDrag = true;
        // The footprints of all dragged structures leave the grid together before the first one
        // moves, so that at the drop no member is blocked by the old place of another.
        for (size_t m = 0; m < count; ++m)
            if (editor.picks[m].kind == PickKind::Structure && movable(editor.picks[m]))
                clearStructureFootprint(w, editor.picks[m].entity);
    }

    bool propMoved = false;
    for (size_t m = 0; m < count; ++m) {
        const Pick& member = editor.picks[m];
        if (!movable(member)) continue;
        // The same offset for each member keeps their arrangement; unlike in dragPick, nothing
        // snaps to the grid. At the map's edge members are held one by one and may close up.
        const glm::vec2 moved = editor.dragOrigins[m] + offset;
        const glm::vec2 target = w.terrain.clampToMap(moved.x, moved.y, kDragMargin);
        if (member.kind == PickKind::Prop) {
            MapObject& prop = w.decorProps[static_cast<size_t>(member.index)];
            prop.x = target.x;
            prop.z = target.y;
            propMoved = true;
        } else if (member.kind == PickKind::TownBuilding) {
            moveTownBuilding(*this, static_cast<size_t>(member.index), target);
        } else if (isEntityPick(member)) {
            moveEntityTo(w, member.entity, target);
        }
    }
    if (propMoved) rebuildScenery();
}

void Game::dropPicked() {
    // Read before the reset, as in dropPick.
    const bool moved = editor.undoTakenThisDrag;
    editor.draggingPicks = false;
    editor.undoTakenThisDrag = false;
    if (!moved || world == nullptr) return;
    // Every member settles where it was let go, each with its own drag origin:
    // structures are levelled and stand in the navigation grid again.
    WorldRect    box;
    const size_t count = std::min(editor.picks.size(), editor.dragOrigins.size());
    // Members settle in list order and each structure stamps the grid before the next is tested.
    // Of two that snap onto the same ground, the later one goes back to its origin.
    for (size_t m = 0; m < count; ++m) {
        const Pick& member = editor.picks[m];
        if (isEntityPick(member) && pickValid(member)) settleDroppedEntity(*this, member, editor.dragOrigins[m], box);
    }
    editor.pick = Pick{};
    // One relay for the dragged town buildings together, after the entities have settled.
    if (holdsTownBuilding(editor.picks)) relayTownBuildings();
    if (!box.empty()) rebuildAfterEdit(true, &box);
}

//-----------------------------------------------------------------------------
// [SECTION] Duplicate
//-----------------------------------------------------------------------------

void Game::duplicatePick() {
    if (!pickValid(editor.pick)) return;
    const Pick pick = editor.pick;
    if (pick.kind != PickKind::Unit && pick.kind != PickKind::Structure) return;
    MatchWorld& w = *world;
    Registry&   registry = w.registry;
    const bool  civilian = registry.allOf<Civilian>(pick.entity);
    // What is neither civilian nor from the map is not copied, in keeping with what boxSelect
    // gathers among units and structures.
    if (!civilian && !registry.allOf<FromMap>(pick.entity)) return;
    // The result is not taken here: indexInList reads the lists from editor.toolLists further
    // down.
    placingToolLists(editor, w.rules);

    // A copy, since making the new entity may move the stored components.
    const Transform  t = registry.get<Transform>(pick.entity);
    const glm::vec2  position(t.x, t.z);
    const float      h = t.yaw;
    // A unit vector across the heading: (1, 0) at heading 0 and (0, -1) after a quarter turn.
    const glm::vec2  side(std::cos(h), -std::sin(h));
    // Nearer places come first and the two sides alternate, up to three steps away on either side.
    const float      sides[] = {1.0f, -1.0f, 2.0f, -2.0f, 3.0f, -3.0f};
    const int32_t    owner = mapLineOwner(registry, pick.entity);
    const FromMap*   source = registry.tryGet<FromMap>(pick.entity);
    const std::string tag = source != nullptr ? tagNameOf(w, source->tag) : std::string();
    // The two remainders bring whatever heading into 0..2 pi: -1 becomes about 5.28. The copy
    // itself keeps the unchanged heading h.
    const float      placeHeading = std::fmod(std::fmod(h, kTwoPi) + kTwoPi, kTwoPi);

    if (pick.kind == PickKind::Unit) {
        const UnitDef* def = unitDefOf(registry, pick.entity);
        if (def == nullptr) return;
        const bool  immobile = registry.allOf<Immobile>(pick.entity);
        // Leaves 2 m between the two: a unit 3 m wide is copied 5 m away, and one narrower than 2
        // m is treated as 2 m wide.
        const float spacing = std::max(2.0f, def->Width) + 2.0f;
        // Aircraft fit anywhere. An immobile unit need not be able to drive there, so just a ship
        // is tested, for ground below the sea's surface. The others need an open cell.
        const auto  fits = [&](const glm::vec2 p) {
            if (def->Air) return true;
            if (immobile) return !def->Naval || w.terrain.heightAt(p.x, p.y) < kSeaSurface;
            return !w.navGrid.isBlocked(w.navGrid.cellOf(p), def->moveClass());
        };
        const float* found = std::find_if(std::begin(sides), std::end(sides),
                                          [&](const float k) { return fits(position + k * spacing * side); });
        if (found == std::end(sides)) {
            showEditorToast(*this, "No room beside it for a copy");
            return;
        }
        const glm::vec2 at = position + *found * spacing * side;
        // Taken once a place is found, so a refused copy leaves no undo step.
        pushUndo();
        MapUnit line;
        line.player = owner;
        line.id = def->id;
        line.isUnit = true;
        line.x = at.x;
        line.z = at.y;
        line.heading = h;
        line.immobile = immobile;
        line.tag = tag;
        const Entity copy = w.spawnMapObjects(line);
        if (copy == kNullEntity) return;
        // The copy becomes the pick and the Unit tool takes over its type, owner, tag and heading,
        // ready to place more of the same.
        editor.pick = {PickKind::Unit, 0, copy};
        editor.tool = EditorTool::Unit;
        editor.chosenOwner = registry.get<Owner>(copy).seat;
        editor.placeTag = tag;
        editor.placeHeading = placeHeading;
        editor.placeImmobile = immobile;
        editor.chosenItem = indexInList(editor.toolLists.units, def, editor.chosenItem);
        return;
    }

    const BuildingDef* def = buildingDefOf(registry, pick.entity);
    if (def == nullptr) return;
    const glm::vec2 size = footprintSizeAtHeading(*def, h);
    // The copy is set off along side, so the footprint's extent in that direction counts: near
    // heading 0 that is x, and a footprint of 20 by 10 m gives a step of 22 m.
    const float     spacing = (std::fabs(std::cos(h)) > std::fabs(std::sin(h)) ? size.x : size.y) + 2.0f;
    glm::vec2       at(0.0f);
    const float*    found = std::find_if(std::begin(sides), std::end(sides), [&](const float k) {
        // Kept outside the lambda: the search stops at the first place that fits, so at then holds
        // that snapped place and can be used below as it is.
        at = w.snapStructurePosition(*def, position + k * spacing * side, 0.0f);
        return footprintSamplesFree(w.navGrid, at, size * 0.5f);
    });
    if (found == std::end(sides)) {
        showEditorToast(*this, "No room beside it for a copy");
        return;
    }
    pushUndo();
    Entity copy = kNullEntity;
    // A civilian building has no map line and is placed directly; an owned structure goes through
    // one, like those of the map.
    if (civilian) {
        copy = w.placeCivilianBuilding(*def, at, h);
    } else {
        MapUnit line;
        line.player = owner;
        line.id = def->id;
        line.isUnit = false;
        line.x = at.x;
        line.z = at.y;
        line.heading = h;
        line.tag = tag;
        copy = w.spawnMapObjects(line);
    }
    if (copy == kNullEntity) return;
    editor.pick = {PickKind::Structure, 0, copy};
    editor.tool = EditorTool::Building;
    editor.placeHeading = placeHeading;
    if (civilian) {
        // Civilian buildings belong to no seat, and the tool's tag is left as it was.
        editor.chosenOwner = -1;
        editor.chosenItem = indexInList(editor.toolLists.civilianBuildings, def, editor.chosenItem);
    } else {
        editor.chosenOwner = registry.get<Owner>(copy).seat;
        editor.placeTag = tag;
        editor.chosenItem = indexInList(editor.toolLists.ownedStructures, def, editor.chosenItem);
    }
    // The box is laid round where the copy really stands, read from its own Transform.
    const Transform& placed = registry.get<Transform>(copy);
    const WorldRect  box = structureRebuildBox(*def, {placed.x, placed.z});
    rebuildAfterEdit(true, &box);
}

}  // namespace bkn
