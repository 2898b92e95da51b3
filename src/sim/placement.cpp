// Whether a structure may stand at a point and rotation, and why not: one
// test for commands, scripts, computer players and the placement ghosts,
// stopping at the first failure; and the choice of a rotation that fits.
//
// [SECTION] Messages
// [SECTION] The test
// [SECTION] Rotations

#include "sim/match_world.h"

#include "data/rules.h"
#include "defs/mission_def.h"
#include "sim/footprint.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Messages
// ---------------------------------------------------------------------------

constexpr const char* kSuperweaponsOff  = "Superweapons are off in this match";
constexpr const char* kNearEdge         = "Too near the edge of the map";
constexpr const char* kOnBridge         = "Not on a bridge";
constexpr const char* kBuiltThere       = "Something is built there";
constexpr const char* kNeedsLand        = "Needs some land: put it on a shoreline";
constexpr const char* kNeedsWater       = "Needs more water: put it on a shoreline";
constexpr const char* kNeedsClearGround = "Needs clear, level ground";
constexpr const char* kTooUneven        = "The ground is too uneven";
constexpr const char* kBankTooHigh      = "The bank is too high above the water";
constexpr const char* kNearCache        = "Too close to a supply cache";
constexpr const char* kNearStructure    = "Too close to another structure";
constexpr const char* kBlocksDoor       = "That would block a door";
constexpr const char* kDoorNeedsRoom    = "Its door needs room in front";
constexpr const char* kShallowMouth     = "The water off the mouth is too shallow or narrow for big ships";
constexpr const char* kBoatsNeedWater   = "Boats need open water off the mouth";
constexpr const char* kKeepDoorClear    = "Keep the door clear";
constexpr const char* kNotScouted       = "You haven't scouted there";
constexpr const char* kNearEnemyBase    = "Too close to an enemy base";
constexpr const char* kTooFarFromBase   = "Too far from your base";

// Footprints keep this far from the map's edge (metres).
constexpr float kEdgeMargin = 6.0f;
// Supply caches keep this far from a footprint (metres).
constexpr float kCacheClearance = 4.0f;
// Shore structures: at least this share of land and of water, and a bank no higher.
constexpr float kShoreMinLand  = 0.2f;
constexpr float kShoreMinWater = 0.4f;
constexpr float kShoreMaxBank  = 4.8f;
// Structures that tolerate more than this unevenness may stand on rough ground.
constexpr float kRoughGroundUneven = 3.0f;
// The door's strip is tested this far either side of its middle (metres).
constexpr float kDoorHalfWidth = 2.0f;

// Always returns false, so a test can end with `return fail(...)`. Either pointer may be null when
// the caller doesn't want that answer. Both are written only here, so after a passing test they
// still hold whatever the caller put in them. The texts are string literals and need no freeing.
bool fail(const char** message, int32_t* code, const char* text, int32_t reason) {
    if (message) *message = text;
    if (code) *code = reason;
    return false;
}

// Gives the row-major index of the cell under a world point, and leaves `index` untouched when it
// returns false. The bounds are compared as floats before any cast, and the negated form also
// turns NaN away, so no value outside the grid reaches the integer conversion.
bool inGridCell(const NavGrid& grid, glm::vec2 p, size_t& index) {
    const float col = std::floor(p.x / grid.cellSize), row = std::floor(p.y / grid.cellSize);
    if (!(col >= 0.0f && row >= 0.0f && col < static_cast<float>(grid.width) && row < static_cast<float>(grid.depth)))
        return false;
    index = static_cast<size_t>(row) * static_cast<size_t>(grid.width) + static_cast<size_t>(col);
    return true;
}

// How far from its centre a structure's footprint grown by the gap, or its
// door apron, can reach along a world axis at any yaw: a cheap bound that
// lets the spacing test skip structures far away without changing its answer.
float reachOf(const BuildingDef& def, const GameRulesSettings& game) {
    const float halfSum = (std::fabs(def.Size.x) + std::fabs(def.Size.y)) / 2.0f;  // bounds hx + hz at any yaw
    // With Size 10 by 6, ApronDepth 8 and BuildingGap 2, halfSum is 8, across is max(4, 4.8) =
    // 4.8, and the reach is 8 + 8 + 4.8 + 4 = 24.8 m. An estimate that is too large only costs
    // time; one that is too small would let an overlap through.
    const float across  = std::max(4.0f, 0.6f * halfSum);
    return halfSum + std::fabs(game.ApronDepth) + across + 2.0f * std::fabs(game.BuildingGap);
}

}  // namespace

bool MatchWorld::superweaponsAllowedFor(int32_t seat) const {
    // The match-wide switch wins over the mission: when it is off, no Player line can turn
    // superweapons back on. Seats outside the mission's player list, negative ones included, fall
    // through to true.
    if (!superweaponsAllowed) return false;
    // A mission's Player line may forbid them to its seat.
    const MissionDef* mission = missionRuntime.mission;
    if (mission != nullptr && seat >= 0 && static_cast<size_t>(seat) < mission->players.size())
        return mission->players[static_cast<size_t>(seat)].superweapons;
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] The test
// ---------------------------------------------------------------------------

bool MatchWorld::checkPlacement(int32_t seat, const BuildingDef& def, glm::vec2 point, int32_t rotation,
                                bool skipTerritory, const char** message, int32_t* code) {
    // Every comparison with NaN is false: a non-finite point would pass every
    // test below and reach integer casts, so it is off the map from the start.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return fail(message, code, kNearEdge, PlaceOffLimits);

    if (def.Superweapon && !superweaponsAllowedFor(seat)) return fail(message, code, kSuperweaponsOff, PlaceOffLimits);

    const float        yaw    = rotationToYaw(def, rotation);
    const FootprintBox box(def, point, yaw, 0.0f);
    const glm::vec2    ext    = footprintHalfExtents(def, yaw);
    const glm::vec2    half   = footprintSizeAtHeading(def, yaw) * 0.5f;
    const glm::vec2    facing = sinCosSnapped(yaw);
    const GameRulesSettings& game = rules.game;

    const float mapX = static_cast<float>(terrain.width) * terrain.cellSize;
    const float mapZ = static_cast<float>(terrain.depth) * terrain.cellSize;
    // `ext` is measured from the centre, so the footprint's edge is what must keep the margin:
    // with ext.x of 5 m, point.x may be 11 but not 10.9.
    if (point.x - ext.x < kEdgeMargin || point.y - ext.y < kEdgeMargin || point.x + ext.x > mapX - kEdgeMargin ||
        point.y + ext.y > mapZ - kEdgeMargin)
        return fail(message, code, kNearEdge, PlaceOffLimits);

    // ---- the cells under the footprint
    const NavCell first = navGrid.cellOf(point - ext + glm::vec2(0.01f));
    // Both corners are drawn in by a centimetre so that an edge lying exactly on a cell line
    // doesn't take in the next cell. With 2 m cells, a footprint from 10 to 20 covers columns 5 to
    // 9, not 5 to 10.
    const NavCell last  = navGrid.cellOf(point + ext - glm::vec2(0.01f));
    // Rough ground drops the blockedAt test below and refuses just occupied or wet cells; the
    // height spread is still held against Uneven.
    const bool    rough = def.Uneven > kRoughGroundUneven;
    int32_t       total = 0, land = 0;
    // The starting values make an empty set pass: with no land cell the bank stays far below its
    // limit, and with no height sampled highest - lowest is hugely negative.
    float         bank = -1e30f, highest = -1e30f, lowest = 1e30f;
    for (int32_t row = first.row; row <= last.row; ++row) {
        for (int32_t col = first.col; col <= last.col; ++col) {
            const glm::vec2 p = navGrid.cellCentre({col, row});
            // The cell range spans the turned box's bounding rectangle, so cells in its corners
            // whose centre lies outside the box are passed over. An unturned box fills the
            // rectangle and needs no such test.
            if (box.rotated) {
                const glm::vec2 out = box.outsideDistance(p);
                if (out.x > 0.0f || out.y > 0.0f) continue;
            }
            if (terrain.isOnDeck(p.x, p.y)) return fail(message, code, kOnBridge, PlaceOccupied);
            const bool   inside = navGrid.inGrid(col, row);
            // The index 0 for a cell off the grid is only a filler; each array read below is
            // guarded by `inside`, and any new one must be too.
            const size_t i      = inside ? static_cast<size_t>(row) * static_cast<size_t>(navGrid.width) + col : 0;
            if (def.Shore) {
                if (inside && navGrid.occupancy[i] > 0) return fail(message, code, kBuiltThere, PlaceOccupied);
                ++total;
                // A cell off the grid counts as land here, and its height counts toward the bank
                // like that of any other dry cell.
                if (!inside || navGrid.waterDepthClass[i] == 0) {
                    ++land;
                    bank = std::max(bank, terrain.heightAt(p.x, p.y));
                }
                // Shore structures leave the loop body here, so neither the blocked-ground test
                // nor the Uneven limit applies to them; the land and water shares and the bank
                // height take their place.
                continue;
            }
            if (rough) {
                if (inside && (navGrid.occupancy[i] > 0 || navGrid.waterDepthClass[i] != 0))
                    return fail(message, code, kNeedsClearGround, PlaceGround);
            } else if (!inside || navGrid.blockedAt(p, MoveGround)) {
                return fail(message, code, kNeedsClearGround, PlaceGround);
            }
            const float h = terrain.heightAt(p.x, p.y);
            highest       = std::max(highest, h);
            lowest        = std::min(lowest, h);
        }
    }
    if (def.Shore) {
        // Of 20 cells at least 4 must be land and 8 water: 3 land cells fail the first test, while
        // 13 leave only 7 of water and fail the second.
        const float t = static_cast<float>(total), l = static_cast<float>(land);
        if (l < kShoreMinLand * t) return fail(message, code, kNeedsLand, PlaceShoreMix);
        if (t - l < kShoreMinWater * t) return fail(message, code, kNeedsWater, PlaceShoreMix);
        if (bank > kShoreMaxBank) return fail(message, code, kBankTooHigh, PlaceBank);
    } else if (highest - lowest > def.Uneven) {
        return fail(message, code, kTooUneven, PlaceUneven);
    }

    // ---- supply caches and other structures
    const bool nearCache = registry.view<Transform, SupplyPile>().findIf([&](Entity, Transform& t, SupplyPile&) {
        const glm::vec2 local = box.localAbsOffset({t.x, t.z});
        // The gap is taken separately along the box's two axes, and both must be short for the
        // cache to be too close. With hx of 5, a cache centre 8.9 m along that axis can block, one
        // at 9 m cannot.
        return local.x - box.hx < kCacheClearance && local.y - box.hz < kCacheClearance;
    });
    if (nearCache) return fail(message, code, kNearCache, PlaceSupplyCache);

    const OrientedBox newBox   = orientedBoxOf(def, point, yaw);
    const OrientedBox newApron = orientedBoxOf(doorApronRect(game.ApronDepth, point, half, facing));
    const char*       spacing  = nullptr;
    const float       newReach = reachOf(def, game);
    // The result of findIf is dropped because `spacing` carries both the verdict and its reason.
    registry.view<Transform, Building>().findIf([&](Entity, Transform& t, Building& b) {
        if (!b.def) return false;
        // Too far apart for any box or apron of the two to meet: skip the turning.
        const float reach = newReach + reachOf(*b.def, game);
        if (std::fabs(t.x - point.x) > reach || std::fabs(t.z - point.y) > reach) return false;
        const OrientedBox other = orientedBoxOf(*b.def, {t.x, t.z}, t.yaw);
        // BuildingGap applies between the two footprints only. Doors are tested with no gap, each
        // apron against the other footprint; two aprons may overlap one another. Footprint overlap
        // comes first, so it is the reason given when a door is blocked as well.
        if (boxesOverlap(newBox, other, game.BuildingGap)) spacing = kNearStructure;
        else if (b.def->hasDoor &&
                 boxesOverlap(newBox,
                              orientedBoxOf(doorApronRect(game.ApronDepth, {t.x, t.z},
                                                          footprintSizeAtHeading(*b.def, t.yaw) * 0.5f,
                                                          sinCosSnapped(t.yaw))),
                              0.0f))
            spacing = kBlocksDoor;
        else if (def.hasDoor && boxesOverlap(newApron, other, 0.0f))
            spacing = kDoorNeedsRoom;
        return spacing != nullptr;
    });
    if (spacing) return fail(message, code, spacing, PlaceSpacing);

    // ---- the ground in front of the door
    if (def.hasDoor) {
        // ShoreDeep is asked before Shore, so a definition with both gets the deep-ship class. The
        // text below is chosen in the same order and must stay in step with this one.
        const MoveClass moveClass = def.ShoreDeep ? MoveDeepShip : def.Shore ? MoveShip : MoveGround;
        const char* text      = def.ShoreDeep ? kShallowMouth : def.Shore ? kBoatsNeedWater : kKeepDoorClear;
        const float g         = navGrid.cellSize;
        // Half the apron's depth, since u runs from -depth to +depth about the apron's centre.
        const float depth     = game.ApronDepth / 2.0f;
        const glm::vec2 along(facing.x, facing.y), across(facing.y, -facing.x);
        const glm::vec2 centre = newApron.centre;
        // Steps counted in whole cells so that float sums cannot drop the far end.
        const int32_t   uSteps = static_cast<int32_t>(std::floor(2.0f * depth / g + 0.0001f));
        // With 2 m cells and an ApronDepth of 8, uSteps is 4 and vSteps 2: u takes -4, -2, 0, 2, 4
        // and v takes -2, 0, 2, which makes 15 points. The small addend saves a quotient that
        // rounding left just under a whole number.
        const int32_t   vSteps = static_cast<int32_t>(std::floor(2.0f * kDoorHalfWidth / g + 0.0001f));
        for (int32_t iu = 0; iu <= uSteps; ++iu) {
            const float u = -depth + static_cast<float>(iu) * g;
            for (int32_t iv = 0; iv <= vSteps; ++iv) {
                const float v = -kDoorHalfWidth + static_cast<float>(iv) * g;
                if (navGrid.blockedAt(centre + u * along + v * across, moveClass))
                    return fail(message, code, text, PlaceDoorGround);
            }
        }
    }

    // Everything above concerns the ground and its neighbours and holds for every caller; only
    // exploration and distance to bases are waived here.
    if (skipTerritory) return true;

    // ---- territory
    if (def.NewBase) {
        // A NewBase definition is judged by exploration and enemy distance alone, and returns
        // before the test for a base of the seat's own.
        if (!fog.isExploredAt(seat, point)) return fail(message, code, kNotScouted, PlaceTerritory);
        const bool enemyNear = registry.view<Transform, Building, Owner>().findIf(
            [&](Entity, Transform& t, Building& b, Owner& o) {
                // The range check on `seat` must come before seenBy is indexed with it on the next
                // line.
                if (seat < 0 || seat >= kSeatCount || o.seat < 0 || o.seat == seat || !areEnemies(seat, o.seat))
                    return false;
                // Buildings the seat has not seen are ignored, so the answer can be yes although
                // an unseen enemy building stands within NewBaseGap.
                if (!b.seenBy[static_cast<size_t>(seat)] || !b.def || b.def->Civilian) return false;
                const float dx = t.x - point.x, dz = t.z - point.y;
                return std::sqrt(dx * dx + dz * dz) < game.NewBaseGap;
            });
        if (enemyNear) return fail(message, code, kNearEnemyBase, PlaceTerritory);
        return true;
    }
    // Shore and FreeTurn structures measure from their own edge to the other building's centre,
    // the rest from centre to centre. With a BuildRadius of 30 and hx of 5, a building 34 m away
    // along that axis is 29 m off by the first measure and passes, but fails by the second.
    const bool edgeDistance = def.Shore || def.FreeTurn;
    const bool nearBase = registry.view<Transform, Building, Owner>().findIf([&](Entity, Transform& t, Building&, Owner& o) {
        if (o.seat != seat) return false;
        float distance = 0.0f;
        if (edgeDistance) {
            const glm::vec2 out = box.outsideDistance({t.x, t.z});
            distance            = std::sqrt(out.x * out.x + out.y * out.y);
        } else {
            const float dx = t.x - point.x, dz = t.z - point.y;
            distance       = std::sqrt(dx * dx + dz * dz);
        }
        return distance <= game.BuildRadius;
    });
    if (nearBase) return true;
    // A second chance for definitions that may stand by supplies instead of a base. An emptied
    // pile no longer counts.
    if (def.BuildNearSupplies) {
        const bool nearSupplies = registry.view<Transform, SupplyPile>().findIf([&](Entity, Transform& t, SupplyPile& s) {
            const float dx = t.x - point.x, dz = t.z - point.y;
            return s.amount > 0 && std::sqrt(dx * dx + dz * dz) <= game.SupplyReach;
        });
        if (nearSupplies) return true;
    }
    return fail(message, code, kTooFarFromBase, PlaceTerritory);
}

// ---------------------------------------------------------------------------
// [SECTION] Rotations
// ---------------------------------------------------------------------------

int32_t MatchWorld::chooseRotation(int32_t seat, const BuildingDef& def, glm::vec2 point, bool skipTerritory,
                                   const char** message) {
    if (def.FreeTurn) {
        // Only this first try passes `message`, so the reason reported is the one for rotation 0.
        // It stays written even if a later angle fits; callers should read it only when the result
        // is -1.
        if (checkPlacement(seat, def, point, 0, skipTerritory, message)) return 0;
        // For FreeTurn definitions the rotation is in degrees, while the Shore branch below passes
        // a quarter-turn number from 0 to 3. The first angle that fits is taken, so the order of
        // the list is the order of preference.
        for (const int32_t degrees : {90, 45, 135, 22, 68, 112, 158})
            if (checkPlacement(seat, def, point, degrees, skipTerritory)) return degrees;
        return -1;
    }
    if (!def.Shore) return checkPlacement(seat, def, point, 0, skipTerritory, message) ? 0 : -1;

    // When no quarter fits, the message comes from the failure with the highest reason code, the
    // earlier quarter winning a tie. The numeric order of the codes therefore matters here.
    int32_t best = -1, bestWater = -1, highestCode = -1;
    for (int32_t quarter = 0; quarter < 4; ++quarter) {
        const float     yaw     = rotationToYaw(def, quarter);
        const glm::vec2 snapped = snapStructurePosition(def, point, yaw);
        // A quarter counts only if the point already lies where snapping for that yaw would put
        // it, compared exactly. Callers must pass a snapped point; if all four quarters are
        // skipped the result is -1 and `message` is left as it was.
        if (snapped.x != point.x || snapped.y != point.y) continue;
        const char* text   = nullptr;
        int32_t     reason = -1;
        if (!checkPlacement(seat, def, point, quarter, skipTerritory, &text, &reason)) {
            if (reason > highestCode) {
                highestCode = reason;
                if (message) *message = text;
            }
            continue;
        }
        // Prefer the facing with the most water in front of the mouth.
        const glm::vec2 f    = sinCosSnapped(yaw);
        const glm::vec2 half = footprintSizeAtHeading(def, yaw) * 0.5f;
        // The footprint's full length along the facing, measured from the centre, so sampling runs
        // half a length beyond the front edge. With 10 m from centre to front, deep is 20 and
        // `along` takes 2, 6, 10, 14 and 18; with seven points across each, the count can reach
        // 35.
        const float     deep = 2.0f * (std::fabs(f.x) * half.x + std::fabs(f.y) * half.y);
        int32_t         water = 0;
        for (float along = 2.0f; along < deep; along += 4.0f) {
            for (int32_t k = -3; k <= 3; ++k) {
                const float     side = 4.0f * static_cast<float>(k);
                const glm::vec2 p    = point + along * f + side * glm::vec2(f.y, -f.x);
                size_t          i    = 0;
                // Points off the grid add nothing, so a mouth facing the map's edge scores lower
                // than one facing the same water inside it.
                if (inGridCell(navGrid, p, i) && navGrid.waterDepthClass[i] != 0) ++water;
            }
        }
        // The strict comparison keeps the lower quarter on a tie, which makes the choice
        // repeatable. A valid facing with no water sampled can still be chosen.
        if (best < 0 || water > bestWater) {
            best      = quarter;
            bestWater = water;
        }
    }
    return best;
}

bool MatchWorld::canPlaceAt(int32_t seat, const BuildingDef& def, glm::vec2 point, bool skipTerritory) {
    // Tries rotations until the choice is settled, so for a FreeTurn definition a refusal costs
    // eight full placement tests.
    return chooseRotation(seat, def, point, skipTerritory) >= 0;
}

}  // namespace bkn
