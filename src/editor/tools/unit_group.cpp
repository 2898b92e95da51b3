// The Unit group tool: many units laid at once, and edited together.
//
// Index
// [SECTION] Layout
// [SECTION] Placing and removing
// [SECTION] Picked units

#include "editor/tools/unit_group.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "base/numbers.h"
#include "data/model_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "editor/tools/picks.h"
#include "editor/tools/status_line_local.h"
#include "game/game.h"
#include "sim/match_world.h"

namespace bkn {

namespace {

// A drag across a large map at close spacing would ask for millions of places.
constexpr size_t kGroupMostSlots = 500;
// Shorter drags are clicks: a block round the cursor.
constexpr float kGroupBlockDrag = 4.0f;
// Shorter Ctrl drags pick the one unit under the cursor.
constexpr float kGroupPickDrag = 2.0f;
// Compared with the terrain height: ground lower than this counts as under water, both for ships
// placed regardless of depth and for hulls raised to the surface.
constexpr float kGroupSeaLevel = -1.2f;
// Neighbours may stand this much closer than their radii add up to.
constexpr float kGroupCrowding = 0.8f;
// Places laid at exactly that distance still fit after the rounding of their positions.
constexpr float kGroupCrowdingSlack = 0.001f;
// Slots keep clear of the map's edges by this much.
constexpr float kGroupEdgeMargin = 2.0f;
// At looseness 1: moved by up to 0.3 spacing each way, turned by up to 0.4 rad each way.
constexpr float kGroupLooseShift = 0.6f;
constexpr float kGroupLooseTurn  = 0.8f;

// Scrambles the bits of a number so that neighbouring inputs give unrelated results. It keeps no
// state: the same input gives the same output, so a layout worked out twice from the same settings
// comes out alike.
uint32_t groupHash(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352du;
    v ^= v >> 15;
    v *= 0x846ca68bu;
    v ^= v >> 16;
    return v;
}

// 0..1 from the hash's low 24 bits.
float groupHashUnit(const uint32_t v) { return static_cast<float>(groupHash(v) & 0xFFFFFFu) / 16777216.0f; }

// Into [0, 2 pi); a tiny negative angle would round up to 2 pi itself.
float groupWrapHeading(const float h) {
    // fmod keeps the sign of its argument, hence the turn added for negative angles: -0.5 becomes
    // about 5.78, and 7 becomes about 0.72.
    float wrapped = std::fmod(h, kTwoPi);
    if (wrapped < 0.0f) wrapped += kTwoPi;
    return wrapped < kTwoPi ? wrapped : 0.0f;
}

// A place of the group before its type and looseness: where, and its row from the front.
struct GroupPlace {
    // The second component is the world z, as with the other flat vectors in these functions.
    glm::vec2 at{0.0f};
    // Row 0 is the front. unitGroupLayout picks the unit type by this number when types go by row.
    int64_t   row = 0;
};

// The places of a click, a filled box or a front line, at most kGroupMostSlots of
// them; heading is the group's, turned for a front line.
std::vector<GroupPlace> groupPlaces(const EditorState& st, const glm::vec2 a, const glm::vec2 b, float& heading) {
    // The lower bound also protects the divisions by the spacing further down.
    const float     e = std::max(1.0f, st.groupSpacing);
    const float     h = heading;
    // Heading 0 looks along +z with +x to its right; a quarter turn on, at half pi, it looks along
    // +x.
    const glm::vec2 facing{std::sin(h), std::cos(h)};
    const glm::vec2 right{std::cos(h), -std::sin(h)};
    const int64_t   rows = std::max(1, st.groupRows);
    std::vector<GroupPlace> points;
    // Asked in the condition of every loop below, so a huge drag stops as soon as the cap is
    // reached instead of running through all its places.
    const auto full = [&] { return points.size() >= kGroupMostSlots; };
    const float length = glm::length(b - a);

    // A click lays a block centred on the release point and turned to the heading. Four columns at
    // spacing 5 stand at -7.5, -2.5, 2.5 and 7.5 across. Three rows have back values of -5, 0 and
    // 5, and since back is subtracted along the facing, row 0 stands foremost.
    if (length < kGroupBlockDrag) {
        const int64_t columns = std::max(1, st.groupColumns);
        for (int64_t i = 0; i < rows && !full(); ++i)
            for (int64_t j = 0; j < columns && !full(); ++j) {
                const float across = (static_cast<float>(j) - static_cast<float>(columns - 1) * 0.5f) * e;
                const float back   = (static_cast<float>(i) - static_cast<float>(rows - 1) * 0.5f) * e;
                points.push_back({b + across * right - back * facing, i});
            }
        return points;
    }

    if (st.groupDragLays == 1) {
        const glm::vec2 low = glm::min(a, b);
        const glm::vec2 size = glm::abs(b - a);
        // Counts the whole spacings that fit, then centres the grid in what is left. A side of 23
        // at spacing 5 has 4 steps and so 5 places; the remaining 3 is halved, and the first place
        // lies 1.5 inside the edge.
        const double    stepsX = std::trunc(static_cast<double>(size.x) / e);
        const double    stepsZ = std::trunc(static_cast<double>(size.y) / e);
        const int64_t   countX = static_cast<int64_t>(stepsX) + 1;
        const int64_t   countZ = static_cast<int64_t>(stepsZ) + 1;
        const float     firstX = low.x + static_cast<float>((size.x - stepsX * e) * 0.5);
        const float     firstZ = low.y + static_cast<float>((size.y - stepsZ * e) * 0.5);
        // The grid stays aligned with the map, so its rows run along whichever axis is nearer to
        // the heading.
        const bool      byZ = std::fabs(std::cos(h)) >= std::fabs(std::sin(h));
        for (int64_t zi = 0; zi < countZ && !full(); ++zi)
            for (int64_t xi = 0; xi < countX && !full(); ++xi) {
                int64_t row = 0;
                // Rows are numbered from the side the group faces. Facing +z, the line with the
                // greatest z is row 0; facing -z, the line with the least z is.
                if (byZ) row = std::cos(h) > 0.0f ? countZ - 1 - zi : zi;
                else row = std::sin(h) > 0.0f ? countX - 1 - xi : xi;
                points.push_back({{firstX + static_cast<float>(xi) * e, firstZ + static_cast<float>(zi) * e}, row});
            }
        return points;
    }

    // A front line faces across the drag, to the side nearer the Facing.
    const glm::vec2 along = (b - a) / length;
    // One of the two directions square to the drag; it is flipped when it points away from the
    // Facing. The drag is at least kGroupBlockDrag long here, so the division by its length above
    // is sound.
    glm::vec2       ahead{-along.y, along.x};
    if (glm::dot(ahead, facing) < 0.0f) ahead = -ahead;
    // Writes the new heading back to the caller, so that the units face the way the line does. The
    // block and the box leave the heading as given.
    heading = groupWrapHeading(std::atan2(ahead.x, ahead.y));
    // The same centring as in the box: the remainder of the drag is split between both ends of the
    // line.
    const double  steps  = std::trunc(static_cast<double>(length) / e);
    const int64_t count  = static_cast<int64_t>(steps) + 1;
    const float   offset = static_cast<float>((length - steps * e) * 0.5);
    // Filled from the front line backwards, so when the cap is reached it is the rear rows that
    // are cut short.
    for (int64_t i = 0; i < rows && !full(); ++i)
        for (int64_t j = 0; j < count && !full(); ++j)
            points.push_back({a + (offset + static_cast<float>(j) * e) * along - static_cast<float>(i) * e * ahead, i});
    return points;
}

// The entities placed from the map that are units.
std::vector<Entity> groupPlacedUnits(const Registry& registry) {
    // Returned as a list of its own, so callers can destroy or pick entities without altering a
    // view they are walking.
    std::vector<Entity> units;
    registry.view<Transform, Unit, FromMap>().each(
        [&](const Entity e, const Transform&, const Unit&, const FromMap&) { units.push_back(e); });
    return units;
}

// The validity test comes first, so a destroyed entity is not asked for its components.
bool groupStillPlaced(const Registry& registry, const Entity e) {
    return registry.valid(e) && registry.allOf<Transform, Unit, FromMap>(e);
}

// Picked entities can be removed by other means than this tool, so the functions that change or
// delete the picks call this before they use them.
void groupDropGone(const Registry& registry, std::vector<Entity>& picked) {
    std::erase_if(picked, [&](const Entity e) { return !groupStillPlaced(registry, e); });
}

// Every model a unit type is drawn with: its own and its factions' ones.
std::vector<const ModelDef*> groupUnitModels(const Rules& rules) {
    // A model shared by several types appears more than once; the list is merely searched, so that
    // does no harm.
    std::vector<const ModelDef*> models;
    for (const UnitDef& def : rules.units) {
        if (!rules.units.loaded(def)) continue;
        if (def.Model != nullptr) models.push_back(def.Model);
        for (const FactionModelRef& ref : def.FactionModel)
            if (ref.model != nullptr) models.push_back(ref.model);
    }
    return models;
}

}  // namespace

// The corners may come in any order, so a drag in any direction works. Points on the edge count as
// inside.
bool pointInBox(const glm::vec2 p, const glm::vec2 a, const glm::vec2 b) {
    const glm::vec2 low = glm::min(a, b), high = glm::max(a, b);
    return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y;
}

//-----------------------------------------------------------------------------
// [SECTION] Layout
//-----------------------------------------------------------------------------

std::vector<UnitGroupSlot> Game::unitGroupLayout(const glm::vec2 a, const glm::vec2 b) const {
    // Works out the group without changing anything. Slots with no room are returned too, with
    // fits set to false, so the caller can count them. An empty result means that there is no
    // world or no unit type to choose from.
    const EditorState&                 st = editor;
    const std::vector<const UnitDef*>& list = st.toolLists.units;
    if (world == nullptr || list.empty()) return {};

    std::vector<const UnitDef*> types;
    // The ticks may be fewer than the list's entries; the loop stops at the shorter, and types
    // without a tick are left out.
    for (size_t i = 0; i < list.size() && i < st.groupTicked.size(); ++i)
        if (st.groupTicked[i]) types.push_back(list[i]);
    // With nothing ticked, the single chosen type is used, its index wrapped to the list. The list
    // of types is therefore not empty when the slots divide by its size.
    if (types.empty()) types.push_back(list[st.chosenItem % list.size()]);

    // Passed by reference to groupPlaces, which turns it for a front line, so the slots must use
    // this value and not placeHeading.
    float                         heading = groupWrapHeading(st.placeHeading);
    const std::vector<GroupPlace> points  = groupPlaces(st, a, b, heading);

    const MatchWorld& w       = *world;
    const Terrain&    terrain = w.terrain;
    const NavGrid&    nav     = w.navGrid;
    const float       mapX    = static_cast<float>(terrain.width) * terrain.cellSize;
    const float       mapZ    = static_cast<float>(terrain.depth) * terrain.cellSize;
    const float       e       = std::max(1.0f, st.groupSpacing);
    const float       loose   = std::clamp(st.groupLoose, 0.0f, 1.0f);

    // Everything a new unit keeps its distance from: the units on the map, then the slots that fit.
    struct Taken {
        glm::vec2 at;
        float     radius;
    };
    std::vector<Taken> taken;
    // Every unit on the map takes room, whether it was placed from the map or not. A unit without
    // a definition counts as a point.
    w.registry.view<Transform, Unit>().each([&](const Entity, const Transform& t, const Unit& unit) {
        taken.push_back({{t.x, t.z}, unit.def != nullptr ? unit.def->Radius : 0.0f});
    });

    std::vector<UnitGroupSlot> slots;
    slots.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // With two types ticked and rows of three, groupTypes 1 gives A B A, B A B slot by slot;
        // otherwise the first row is all A and the second all B.
        const size_t   pick = st.groupTypes == 1 ? i : static_cast<size_t>(points[i].row);
        const UnitDef& type = *types[pick % types.size()];

        UnitGroupSlot slot{.type = &type, .x = points[i].at.x, .z = points[i].at.y, .heading = heading};
        if (loose > 0.0f) {
            // The seed joins the slot's index with the number of groups placed so far. The same
            // group thus scatters the same way each time it is worked out, and the next group
            // differs. The stride between indices leaves room for the three seeds s, s + 1 and s +
            // 2.
            const uint32_t s = static_cast<uint32_t>(i) * 40503u - static_cast<uint32_t>(st.groupNumber) * 1640531535u;
            // At spacing 6 and looseness 0.5 the factor is 0.6 * 6 * 0.5 = 1.8, so the slot moves
            // by at most 0.9 either way.
            slot.x += kGroupLooseShift * e * loose * (groupHashUnit(s) - 0.5f);
            slot.z += kGroupLooseShift * e * loose * (groupHashUnit(s + 1u) - 0.5f);
            const float turn = (groupHashUnit(s + 2u) - 0.5f) * kGroupLooseTurn * loose;
            // The added full turn keeps the sum positive, since the turn is at most 0.4 either
            // way, and fmod then needs no correction for sign.
            slot.heading = std::fmod(heading + turn + kTwoPi, kTwoPi);
        }
        const glm::vec2 at{slot.x, slot.z};

        // All the tests use the position after the loosening, because that is where the unit would
        // stand.
        bool fits = at.x > kGroupEdgeMargin && at.x < mapX - kGroupEdgeMargin && at.y > kGroupEdgeMargin &&
                    at.y < mapZ - kGroupEdgeMargin;
        // Aircraft skip the ground tests but still keep clear of the map edge and of other units.
        if (fits && !type.Air) {
            const NavCell cell = nav.cellOf(at);
            MoveClass     moveClass = type.moveClass();
            // With the depth ignored, a deep-draught ship is tested as an ordinary one. An
            // occupied cell rules a slot out in any case; a blocked one may still take a ship if
            // the ground lies below sea level.
            if (moveClass == MoveDeepShip && st.ignoreWaterDepth) moveClass = MoveShip;
            if (nav.isCellOccupied(cell)) fits = false;
            else if (nav.isBlocked(cell, moveClass))
                fits = type.Naval && st.ignoreWaterDepth && terrain.heightAt(at.x, at.y) < kGroupSeaLevel;
        }
        for (size_t k = 0; fits && k < taken.size(); ++k) {
            // Radii of 3 and 2 give 0.8 * 5 - 0.001 = 3.999, so two such units exactly 4 apart
            // both fit.
            const float closest = kGroupCrowding * (taken[k].radius + type.Radius) - kGroupCrowdingSlack;
            if (glm::distance(at, taken[k].at) < closest) fits = false;
        }
        // A slot that failed takes no room, so later slots may use the space. Where two slots
        // collide, the earlier one wins.
        if (fits) taken.push_back({at, type.Radius});
        slot.fits = fits;
        slots.push_back(slot);
    }
    return slots;
}

//-----------------------------------------------------------------------------
// [SECTION] Placing and removing
//-----------------------------------------------------------------------------

bool Game::hostileOwnerChosen() const {
    // The hostile seat can be chosen only while the map leaves at least one seat free.
    return world != nullptr && editor.chosenOwner == kHostileSeat && world->seatsInPlay() < kSeatCount;
}

size_t Game::placeUnitGroup(const glm::vec2 a, const glm::vec2 b) {
    if (world == nullptr) return 0;
    EditorState& st = editor;
    MatchWorld&  w  = *world;
    // A negative owner passes this test as well; such a group is placed as scenery props instead
    // of units.
    if (!(st.chosenOwner < w.seatsInPlay() || hostileOwnerChosen())) {
        showEditorToast(*this, "That start isn't on the map: add it with the Start tool first");
        return 0;
    }
    const bool owned = st.chosenOwner >= 0;
    const std::vector<UnitGroupSlot> slots = unitGroupLayout(a, b);
    // A prop is stored by its model's id, so without an owner a type that has no model cannot be
    // placed.
    const auto placeable = [&](const UnitGroupSlot& slot) {
        return slot.fits && (owned || slot.type->Model != nullptr);
    };
    // Decided before pushUndo, so a click that places nothing adds no undo step and leaves the
    // redo list alone.
    if (std::none_of(slots.begin(), slots.end(), placeable)) {
        showEditorToast(*this, slots.empty() ? "Pick a unit type first" : "None of them could stand there");
        return 0;
    }

    pushUndo();
    // The picks are emptied here and refilled with the units spawned below, so the new group can
    // be edited together at once.
    st.groupPicked.clear();
    st.pick = Pick{};
    size_t placed = 0;
    bool   propsAdded = false;
    for (const UnitGroupSlot& slot : slots) {
        if (!placeable(slot)) continue;
        const UnitDef& type = *slot.type;
        if (owned) {
            // A ship let into water too shallow for it could not move from there.
            const bool stranded = type.Naval && st.ignoreWaterDepth &&
                                  w.navGrid.isBlocked(w.navGrid.cellOf({slot.x, slot.z}), type.moveClass());
            const MapUnit line{.player   = st.chosenOwner,
                               .id       = type.id,
                               .isUnit   = true,
                               .x        = slot.x,
                               .z        = slot.z,
                               .heading  = slot.heading,
                               .tag      = st.placeTag,
                               .immobile = st.placeImmobile || stranded};
            const Entity e = w.spawnMapObjects(line);
            // A spawn that fails is not counted as placed and ends up among the skipped in the
            // message.
            if (e == kNullEntity) continue;
            st.groupPicked.push_back(e);
        } else {
            // A hull on water sits at sea level.
            const float surface = w.terrain.heightAt(slot.x, slot.z);
            // The prop's lift is measured from the ground: over ground at -5 the hull is raised by
            // 3.8 to stand at -1.2. On higher ground the lift is 0.
            const float lift = type.Naval && surface < kGroupSeaLevel ? kGroupSeaLevel - surface : 0.0f;
            w.decorProps.push_back({.id    = type.Model->id,
                                    .x     = slot.x,
                                    .z     = slot.z,
                                    .yaw   = slot.heading,
                                    .pitch = 0.0f,
                                    .lift  = lift,
                                    .scale = 1.0f});
            propsAdded = true;
        }
        ++placed;
    }
    // Done once after the loop, however many props were added.
    if (propsAdded) rebuildScenery();
    // Changes the seed of the looseness, so the next group is scattered differently.
    ++st.groupNumber;

    std::string message = "Placed " + std::to_string(placed);
    if (placed < slots.size()) message += ", " + std::to_string(slots.size() - placed) + " skipped (no room there)";
    showEditorSuccess(*this, message);
    return placed;
}

size_t Game::removeUnitsInBox(const glm::vec2 a, const glm::vec2 b) {
    if (world == nullptr) return 0;
    MatchWorld& w = *world;

    std::vector<Entity> units;
    // Walks a separate list of entities; what lies in the box is gathered here and destroyed
    // further down, after the undo snapshot.
    for (const Entity e : groupPlacedUnits(w.registry)) {
        const Transform& t = w.registry.get<Transform>(e);
        if (pointInBox({t.x, t.z}, a, b)) units.push_back(e);
    }
    const std::vector<const ModelDef*> models = groupUnitModels(w.rules);
    // Props that use a unit's model count as units here, which covers the groups placed without an
    // owner. Other scenery in the box stays.
    const auto unitProp = [&](const MapObject& prop) {
        if (!pointInBox({prop.x, prop.z}, a, b)) return false;
        const ModelDef* model = w.rules.findModel(prop.id);
        return model != nullptr && std::find(models.begin(), models.end(), model) != models.end();
    };
    // Counted before anything is removed, so that an empty box ends with a message and no undo
    // step.
    const size_t props = static_cast<size_t>(std::count_if(w.decorProps.begin(), w.decorProps.end(), unitProp));
    if (units.empty() && props == 0) {
        showEditorToast(*this, "No placed units there");
        return 0;
    }

    pushUndo();
    for (const Entity e : units) w.registry.destroy(e);
    if (props > 0) {
        std::erase_if(w.decorProps, unitProp);
        rebuildScenery();
    }
    editor.pick = Pick{};
    // Lets go of picks that were just destroyed; picked units outside the box stay picked.
    groupDropGone(w.registry, editor.groupPicked);
    showEditorToast(*this, "Removed " + std::to_string(units.size() + props));
    return units.size() + props;
}

//-----------------------------------------------------------------------------
// [SECTION] Picked units
//-----------------------------------------------------------------------------

void Game::pickUnitsInBox(const glm::vec2 a, const glm::vec2 b, const bool add) {
    if (world == nullptr) return;
    const Registry&      registry = world->registry;
    std::vector<Entity>& picked   = editor.groupPicked;
    const std::vector<Entity> units = groupPlacedUnits(registry);

    // A short drag is a click at its release point b; a longer one picks every placed unit in the
    // box.
    if (distance2d(a, b) < kGroupPickDrag) {
        Entity nearest = kNullEntity;
        float  best    = 0.0f;
        for (const Entity e : units) {
            const Transform& t = registry.get<Transform>(e);
            const UnitDef*   def = registry.get<Unit>(e).def;
            const float      d = distance2d(b, {t.x, t.z});
            // Small units get a minimum reach so they are easy to hit: a radius of 0.8 gives 2.0,
            // a radius of 4 gives 4.5. Among units within reach the nearest one is taken.
            const float      reach = std::max(1.5f, def != nullptr ? def->Radius : 0.0f) + 0.5f;
            if (d < reach && (nearest == kNullEntity || d < best)) {
                nearest = e;
                best = d;
            }
        }
        // A click toggles against what was picked before it, so that Ctrl+click
        // on a picked unit lets it go whether or not the others stay.
        const bool wasPicked = std::find(picked.begin(), picked.end(), nearest) != picked.end();
        // wasPicked has to be read before this clears the list. A plain click on empty ground ends
        // here with nothing picked.
        if (!add) picked.clear();
        if (nearest != kNullEntity) {
            if (wasPicked) std::erase(picked, nearest);
            else picked.push_back(nearest);
        }
    } else {
        if (!add) picked.clear();
        for (const Entity e : units) {
            const Transform& t = registry.get<Transform>(e);
            // When adding, a unit may already be in the list; the search keeps it from being
            // entered twice.
            if (pointInBox({t.x, t.z}, a, b) && std::find(picked.begin(), picked.end(), e) == picked.end())
                picked.push_back(e);
        }
    }
    editor.pick = Pick{};
}

// Each argument can leave its property alone: an owner outside the seats in play, an immobile
// value other than 0 or 1, and an absent tag or facing change nothing. A tag that is present but
// empty removes the tag.
void Game::changePickedUnits(const int32_t owner, const int32_t immobile, const std::optional<std::string>& tag,
                             const std::optional<float> facing) {
    if (world == nullptr) return;
    MatchWorld& w = *world;
    Registry&   registry = w.registry;
    // Stale picks go first, so that a list with no living units left returns before an undo step
    // is made.
    groupDropGone(registry, editor.groupPicked);
    if (editor.groupPicked.empty()) return;
    pushUndo();

    int32_t tagIndex = -1;
    if (tag && !tag->empty()) {
        const auto found = std::find(w.tagNames.begin(), w.tagNames.end(), *tag);
        // For a new name the search ends at the list's end, so the index equals the old size,
        // which is just where push_back then puts the name. With two names known, a third gets
        // index 2.
        tagIndex = static_cast<int32_t>(found - w.tagNames.begin());
        if (found == w.tagNames.end()) w.tagNames.push_back(*tag);
    }
    const bool ownerGiven = owner >= 0 && owner < w.seatsInPlay();

    for (const Entity e : editor.groupPicked) {
        if (ownerGiven) {
            registry.emplaceOrReplace<Owner>(e, owner);
            // A unit of a hostile line now plays for a seat: it would be saved hostile again otherwise.
            registry.get<FromMap>(e).hostile = 0;
        }
        if (facing) {
            registry.get<Transform>(e).yaw = *facing;
            // The yaw is held in up to three components, and all are set together so that none
            // keeps the old heading.
            if (PrevTransform* prev = registry.tryGet<PrevTransform>(e)) prev->yaw = *facing;
            if (Immobile* held = registry.tryGet<Immobile>(e)) held->yaw = *facing;
        }
        // Comes after the facing, so a unit that is newly held is held at its new yaw. One already
        // held keeps its stored position.
        if (immobile == 1 && !registry.allOf<Immobile>(e)) {
            const Transform t = registry.get<Transform>(e);
            registry.emplace<Immobile>(e, t.x, t.y, t.z, t.yaw);
        }
        if (immobile == 0) registry.remove<Immobile>(e);
        // Writes -1 for an empty tag, which leaves the unit without one.
        if (tag) registry.get<FromMap>(e).tag = tagIndex;
    }
}

void Game::deletePickedUnits() {
    if (world == nullptr) return;
    Registry& registry = world->registry;
    // Removes entities that are already gone, so the loop below destroys living ones and the count
    // in the message is right.
    groupDropGone(registry, editor.groupPicked);
    if (editor.groupPicked.empty()) return;
    pushUndo();
    for (const Entity e : editor.groupPicked) registry.destroy(e);
    // The count is read before the list is cleared on the next line.
    showEditorToast(*this, "Removed " + std::to_string(editor.groupPicked.size()));
    editor.groupPicked.clear();
    editor.pick = Pick{};
}

}  // namespace bkn
