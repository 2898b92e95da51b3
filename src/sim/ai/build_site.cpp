// Where a computer seat builds: site search, placement orders, rally points,
// depots by fresh supplies and the harbour checks.
//
// [SECTION] Site search
// [SECTION] Rally points
// [SECTION] Depots by supplies
// [SECTION] Harbours

#include "sim/ai/economy_planner_local.h"

#include "data/rules.h"
#include "sim/match_world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace bkn {

namespace {

constexpr float    kSiteStep          = 4.0f;   // metres between candidate offsets
constexpr float    kReachSnap         = 4.0f;   // metres: the door point must lie by passable ground
constexpr float    kDoorBeyond        = 2.5f;   // metres past the footprint's far side along z
constexpr float    kPileNearDepot     = 50.0f;  // a pile this close to a depot is its supply
constexpr float    kPileNearEnemy     = 60.0f;
// A seat that is not short of supplies expands only to piles of at least this amount; one running
// low takes any from kWorthwhilePile up.
constexpr int32_t  kRichPile          = 5000;
constexpr int32_t  kWorthwhilePile    = 1000;
constexpr uint64_t kHarbourCheckEvery = 9000;   // five minutes

// The first and last k of offsets -outer + 4k (k in 0..last) whose coordinate
// centre + offset lies within 0..size; false when none does.
bool offsetRange(double centre, double outer, double size, int64_t last, int64_t& first, int64_t& final) {
    // Solves 0 <= centre - outer + 4k <= size for k. With centre 10, outer 30, size 200 and last
    // 15, lo is 5 and hi is 55, so k runs from 5 to 15 and the first coordinate is 0.
    const double lo = std::ceil((-centre + outer) / kSiteStep);
    const double hi = std::floor((size - centre + outer) / kSiteStep);
    const double a  = std::max(lo, 0.0), b = std::min(hi, static_cast<double>(last));
    // Written as a negation so that NaN is turned away along with an empty range, before the casts
    // to integer.
    if (!(a <= b)) return false;
    first = static_cast<int64_t>(a);
    final = static_cast<int64_t>(b);
    return true;
}

// Some cell of the square of half side `radius` round the point passes the test.
template <class Test>
bool anyCellWithin(const NavGrid& grid, glm::vec2 point, double radius, Test&& test) {
    // The cap keeps a huge radius within reasonable bounds before it is narrowed to float and
    // turned into cells.
    const float   r     = static_cast<float>(std::min(radius, 1e7));
    const NavCell first = grid.cellOf(point - glm::vec2(r));
    const NavCell last  = grid.cellOf(point + glm::vec2(r));
    // Both end cells are included. The square covers more than the circle of the same radius, so a
    // failed search is a firm no, while a hit only says that a site is possible.
    for (int32_t row = first.row; row <= last.row; ++row)
        for (int32_t col = first.col; col <= last.col; ++col)
            if (test(NavCell{col, row})) return true;
    return false;
}

// A shore structure needs water under part of its footprint, and one with a
// door water its boats can use before the door: a search with neither in reach
// of any candidate can find no site.
bool shoreSiteMayExist(const MatchWorld& world, const BuildingDef& def, glm::vec2 centre, double outer) {
    const NavGrid& grid = world.navGrid;
    if (grid.waterDepthClass.size() != static_cast<size_t>(grid.width) * static_cast<size_t>(grid.depth))
        return true;  // nothing known: the search decides
    // Half the diagonal, the farthest a footprint reaches from its centre in any rotation: a 6 by
    // 8 structure gives 5. Two cells of margin are added for rounding to the grid.
    const double footprint = 0.5 * std::hypot(static_cast<double>(def.Size.x), static_cast<double>(def.Size.y));
    const double margin    = 2.0 * static_cast<double>(grid.cellSize);
    const bool   water     = anyCellWithin(grid, centre, outer + footprint + margin, [&](NavCell c) {
        return grid.waterDepthClass[static_cast<size_t>(c.row) * static_cast<size_t>(grid.width) +
                                    static_cast<size_t>(c.col)] != 0;
    });
    // No water in reach rules the site out; with water and no door there is nothing more to ask.
    if (!water || !def.hasDoor) return water;
    // A deep-water structure must have deep water before its door, since the shallower class would
    // let through shores its ships cannot use.
    const MoveClass mouth = def.ShoreDeep ? MoveDeepShip : MoveShip;
    // The door's water may lie beyond the footprint, so this search reaches farther than the first
    // by the apron depth and 4 m.
    const double    apron = outer + footprint + static_cast<double>(world.rules.game.ApronDepth) + 4.0 + margin;
    return anyCellWithin(grid, centre, apron, [&](NavCell c) { return !grid.isBlocked(c, mouth); });
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Site search
// ---------------------------------------------------------------------------

std::optional<glm::vec2> findBuildSite(AiContext& context, const BuildingDef& def, glm::vec2 centre,
                                       float innerRadius, float outerRadius, std::optional<glm::vec2> preferred,
                                       std::optional<glm::vec2> reach, const std::optional<SiteRect>& reserved) {
    MatchWorld& world = context.world;
    // Counts each call, including those refused just below for a bad radius or centre.
    if (ComputerPlayer* player = world.findAiState(context.seat)) ++player->economy.siteSearches;
    // A negative, NaN or infinite radius names no grid to walk.
    if (!(outerRadius >= 0.0f) || !std::isfinite(outerRadius)) return std::nullopt;
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return std::nullopt;

    const double  outer = outerRadius;
    // Index of the last offset, from -outer up in steps of 4 m. A radius of 30 gives floor(60 / 4)
    // = 15, so 16 offsets per axis from -30 to 30.
    const int64_t last  = static_cast<int64_t>(std::floor(2.0 * outer / kSiteStep));
    // Points off the map fail the placement test anyway: only the part over the map is walked.
    const double  mapX  = static_cast<double>(world.terrain.width) * world.terrain.cellSize;
    const double  mapZ  = static_cast<double>(world.terrain.depth) * world.terrain.cellSize;
    // Inclusive index ranges. The y of centre is the world's z, hence its pairing with the map's
    // depth and the rows.
    int64_t firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    if (!offsetRange(centre.x, outer, mapX, last, firstCol, lastCol) ||
        !offsetRange(centre.y, outer, mapZ, last, firstRow, lastRow))
        return std::nullopt;

    // A cheap look at the water first, since a shore structure far inland would otherwise fail the
    // placement test at every candidate.
    if (def.Shore && !shoreSiteMayExist(world, def, centre, outer)) return std::nullopt;

    // The nearest acceptable candidate, the earliest in row order among equally
    // near ones: candidates are tried nearest first and the first that passes
    // wins, so that the placement and reach tests run for few of them.
    const glm::vec2 goal       = preferred.value_or(centre);
    const bool      goalIsReal = std::isfinite(goal.x) && std::isfinite(goal.y);
    struct Candidate {
        glm::vec2 site;
        float     distance;
    };
    std::vector<Candidate> candidates;
    for (int64_t row = firstRow; row <= lastRow; ++row) {
        const double dz = -outer + kSiteStep * static_cast<double>(row);
        for (int64_t col = firstCol; col <= lastCol; ++col) {
            const double dx     = -outer + kSiteStep * static_cast<double>(col);
            const double length = std::sqrt(dx * dx + dz * dz);
            // Keeps the ring between the two radii, measured before snapping. The negated test
            // also drops every candidate when innerRadius is NaN.
            if (!(length >= innerRadius) || length > outer) continue;
            const glm::vec2 point(centre.x + static_cast<float>(dx), centre.y + static_cast<float>(dz));
            // Snapping can shift the point, so the distance to the goal is taken from the snapped
            // site, where the structure would really stand.
            const glm::vec2 site = world.snapStructurePosition(def, point, 0.0f);
            // Without a real goal no candidate is nearer than another: row order decides.
            const float distance = goalIsReal ? distanceBetween(site, goal) : 0.0f;
            // A NaN distance would break the ordering the sort depends on, so it is stored as 0.
            candidates.push_back({site, std::isnan(distance) ? 0.0f : distance});
        }
    }
    // Has to be the stable sort: candidates were added row by row, and equal distances must keep
    // that order for the result to be repeatable.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });

    for (const Candidate& candidate : candidates) {
        const glm::vec2 site = candidate.site;
        // Rectangles overlap only if they do so on both axes. For a structure 10 m wide and a
        // reserved half extent of 8, centres 13 m apart along x merely touch, and the site is
        // allowed.
        if (reserved) {
            const glm::vec2 off = site - reserved->centre;
            if (std::fabs(off.x) < def.Size.x * 0.5f + reserved->halfExtent.x &&
                std::fabs(off.y) < def.Size.y * 0.5f + reserved->halfExtent.y)
                continue;
        }
        // A negative result means no rotation fits here. This comes before the path test, so the
        // grid is changed only for sites that could be built on.
        if (world.chooseRotation(context.seat, def, site, false) < 0) continue;
        if (reach) {
            // The door side must stay reachable with the structure standing there.
            const glm::vec2 door(site.x, site.y + def.Size.y * 0.5f + kDoorBeyond);
            // The footprint is put on the real navigation grid for the length of one query and
            // then taken off. The two calls must stay paired, with no exit between them, or the
            // grid would keep blocking ground where nothing stands.
            world.navGrid.addOccupancyRect(site, def.Size, 1);
            const bool reachable = world.navGrid.canReach(*reach, door, kReachSnap, MoveGround);
            world.navGrid.addOccupancyRect(site, def.Size, -1);
            // A site that walls off its own door is dropped, and the next nearest candidate gets
            // its turn.
            if (!reachable) continue;
        }
        return site;
    }
    return std::nullopt;
}

// Finds a site and queues the placement. False means no site was found and nothing was queued;
// true means only that the order was queued. The budget is not touched, so charging for it is up
// to the caller.
bool placeBuilding(AiContext& context, const BuildingDef& def, glm::vec2 centre, float innerRadius,
                   float outerRadius, std::optional<glm::vec2> preferred, std::optional<glm::vec2> reach,
                   const std::optional<SiteRect>& reserved) {
    const std::optional<glm::vec2> site =
        findBuildSite(context, def, centre, innerRadius, outerRadius, preferred, reach, reserved);
    if (!site) return false;
    Command command;
    command.kind     = CommandKind::PlaceBuilding;
    command.seat     = context.seat;
    command.point    = *site;
    // The command keeps a pointer to the definition, so def must outlive the queue; a temporary
    // copy would not do.
    command.building = &def;
    context.world.pendingCommands.push_back(std::move(command));
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Rally points
// ---------------------------------------------------------------------------

void setRallyPoints(AiContext& context, glm::vec2 basePoint) {
    MatchWorld&        world = context.world;
    const AISettings&  ai    = world.rules.ai;
    // Looked up so that the faction's starting structure can be left out below, along with the
    // supply depots.
    const BuildingDef* hq    = world.rules.startBuildingFor(factionOfSeat(world, context.seat));

    std::vector<Entity> factories;
    world.registry.view<Building, ProductionQueue, Owner>().each(
        [&](Entity e, const Building& building, const ProductionQueue&, const Owner& owner) {
            // Factories that already have a rally point are passed over, so repeated calls only
            // deal with new ones.
            if (owner.seat != context.seat || building.def == nullptr || world.registry.allOf<Rally>(e)) return;
            if (building.def == hq || building.def->SupplyDepot) return;
            factories.push_back(e);
        });
    if (factories.empty()) return;

    // Without a valid enemy the base point stands in, which leaves just the small nudge and so a
    // diagonal direction.
    const glm::vec2 enemyStart = seatInRange(context.enemy) ? world.starts[static_cast<size_t>(context.enemy)] : basePoint;
    // The small nudge gives a direction even when the base stands on the enemy start.
    glm::vec2   toward = enemyStart - basePoint + glm::vec2(0.01f);
    const float length = std::sqrt(toward.x * toward.x + toward.y * toward.y);
    // Scaled to length 1 so that StagingDistance is in metres. From (100, 100) to an enemy at
    // (400, 500) the direction is (0.6, 0.8), and a distance of 50 gives (130, 140).
    toward             = length > 0.0f ? toward / length : glm::vec2(0.0f);
    const glm::vec2 staging = world.navGrid.nearestPassable(basePoint + ai.StagingDistance * toward, MoveGround);

    Command command;
    // The rally point goes out as a Move command with the factories as its units, one command for
    // all of them.
    command.kind  = CommandKind::Move;
    command.seat  = context.seat;
    command.units = std::move(factories);
    command.point = staging;
    world.pendingCommands.push_back(std::move(command));
}

// ---------------------------------------------------------------------------
// [SECTION] Depots by supplies
// ---------------------------------------------------------------------------

bool expandToSupplies(EconomyPlanner&, AiContext& context, int64_t& budget, bool factoryOwned, bool mayExpand) {
    // Decides whether to build a depot by a fresh pile. True means one was ordered or the budget
    // is being saved for it; false means there is nothing to do and the money is left alone. There
    // are two motives: supplies by the present depots running low, or a rich pile near the start
    // while power allows.
    MatchWorld&       world   = context.world;
    const Rules&      rules   = world.rules;
    const FactionDef* faction = factionOfSeat(world, context.seat);
    if (!seatInRange(context.seat)) return false;

    const BuildingDef* depotDef = nullptr;
    // There is no break, so the last definition that fits is the one used.
    for (const BuildingDef& def : rules.buildings)
        if (rules.buildings.loaded(def) && def.SupplyDepot && def.BuildNearSupplies && availableTo(def, faction))
            depotDef = &def;
    if (depotDef == nullptr) return false;

    std::vector<glm::vec2> depots;
    int32_t                finished = 0;
    world.registry.view<Transform, Building, Owner>().each(
        [&](Entity e, const Transform& t, const Building& building, const Owner& owner) {
            if (owner.seat != context.seat || building.def == nullptr || !building.def->SupplyDepot) return;
            // Depots still being built are listed as well, so a pile with one on the way is not
            // claimed twice; only finished ones of the chosen type count towards expanding out of
            // strength.
            depots.push_back({t.x, t.z});
            if (building.def == depotDef && !world.registry.allOf<Construction>(e)) ++finished;
        });
    const auto nearDepot = [&](glm::vec2 point) {
        return std::any_of(depots.begin(), depots.end(),
                           [&](glm::vec2 depot) { return distanceBetween(point, depot) <= kPileNearDepot; });
    };

    struct Pile {
        glm::vec2 point;
        int32_t   amount;
    };
    std::vector<Pile> piles;
    int64_t           nearSupplies = 0;
    world.registry.view<Transform, SupplyPile>().each([&](Entity, const Transform& t, const SupplyPile& pile) {
        piles.push_back({{t.x, t.z}, pile.amount});
        // A pile is added once, however many depots lie within 50 m of it.
        if (nearDepot({t.x, t.z})) nearSupplies += pile.amount;
    });

    const AISettings& ai  = rules.ai;
    // The persona scales the threshold: ExpandBelow 8000 with expand 1.5 gives 12000, so a seat
    // with 9000 left nearby counts as low. Without a factory this motive does not apply.
    const bool        low = factoryOwned &&
                     static_cast<double>(ai.ExpandBelow) * context.persona.expand > static_cast<double>(nearSupplies);
    // The balance as it would be with the new depot standing, compared with the margin below.
    const int64_t power   = static_cast<int64_t>(depotDef->Power) + powerBalance(context);
    // A reach of zero switches the second motive off; it needs permission, a finished depot and
    // enough power.
    const float   reach   = mayExpand && finished > 0 && power >= powerMarginFor(context) ? ai.ExpandNear : 0.0f;
    if (!low && reach == 0.0f) return false;

    const glm::vec2 start  = world.starts[static_cast<size_t>(context.seat)];
    // Distance is scored from the first depot found, or from the start position when there is
    // none.
    const glm::vec2 anchor = depots.empty() ? start : depots.front();
    const std::array<uint8_t, 8> groups = world.alliances();
    const uint8_t                ownGroup = groups[static_cast<size_t>(context.seat)];
    const auto enemyNear = [&](glm::vec2 point) {
        return world.registry.view<Transform, Building, Owner>().findIf(
            [&](Entity, const Transform& t, const Building& building, const Owner& owner) {
                // An owner outside the seat range has no alliance group and is treated as another
                // side, which also spares the array an invalid index.
                const bool otherGroup = !seatInRange(owner.seat) || groups[static_cast<size_t>(owner.seat)] != ownGroup;
                // Only structures this seat has seen keep it away from a pile.
                return otherGroup && building.seenBy[static_cast<size_t>(context.seat)] != 0 &&
                       distanceBetween({t.x, t.z}, point) <= kPileNearEnemy;
            });
    };

    const Pile* chosen    = nullptr;
    double      bestScore = 0.0;
    for (const Pile& pile : piles) {
        if (pile.amount < kWorthwhilePile) continue;
        // A low seat takes a pile at any distance; otherwise it must hold at least 5000 and lie
        // within reach of the start.
        if (!low && (pile.amount < kRichPile || !(distanceBetween(pile.point, start) <= reach))) continue;
        if (nearDepot(pile.point) || enemyNear(pile.point)) continue;
        // Each metre from the anchor costs 40 units of supply. A pile of 10000 at 100 m scores
        // 6000 and loses to one of 8000 at 30 m, which scores 6800.
        const double score = static_cast<double>(pile.amount) - 40.0 * distanceBetween(pile.point, anchor);
        if (chosen == nullptr || score > bestScore) {
            chosen    = &pile;
            bestScore = score;
        }
    }
    if (chosen == nullptr) return false;
    if (budget < depotDef->Cost) {
        // Emptying the budget leaves nothing for later spending that draws on it, so the money can
        // build up to the depot's cost.
        budget = 0;  // saving for it
        return true;
    }
    // The pile is both the centre of the search and the point the door must connect to, so a depot
    // is not put where harvesters cannot get from one to the other.
    if (!placeBuilding(context, *depotDef, chosen->point, 10.0f, rules.game.SupplyReach, std::nullopt, chosen->point,
                       std::nullopt))
        return false;
    // Charged only once the placement is queued; a failed search leaves the budget whole.
    budget -= depotDef->Cost;
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Harbours
// ---------------------------------------------------------------------------

int32_t harbourReachesEnemy(AiContext& context, BuildingRole role, MoveClass moveClass) {
    // Answers 1 or 0 by a dry run: finds where the harbour would go, works out the water before
    // its mouth and asks whether ships of this class can get from there to the water nearest the
    // enemy start. Nothing is placed. Missing seats, no matching structure or no site all give 0.
    MatchWorld& world = context.world;
    if (!seatInRange(context.seat) || !seatInRange(context.enemy)) return 0;
    const BuildingDef* def =
        cheapestBuildingOfRole(world.rules, factionOfSeat(world, context.seat), static_cast<int32_t>(role));
    if (def == nullptr) return 0;
    const glm::vec2 start = world.starts[static_cast<size_t>(context.seat)];
    // The outer radius grows with the structure: a 20 by 30 one is sought from 10 to 82 m round
    // the start.
    const std::optional<glm::vec2> site = findBuildSite(context, *def, start, 10.0f,
                                                        std::max(def->Size.x, def->Size.y) + 52.0f, std::nullopt,
                                                        std::nullopt, std::nullopt);
    if (!site) return 0;
    const int32_t   turns  = std::max(0, world.chooseRotation(context.seat, *def, *site, false));
    // Rotation comes in quarter turns, each of 90 degrees in radians. Turn 0 faces (0, 1), along
    // +z, and turn 1 faces (1, 0).
    const float     angle  = static_cast<float>(turns) * 1.5707964f;
    const glm::vec2 facing(std::sin(angle), std::cos(angle));
    // Picks the side that runs along the facing. Comparing with 0.5 copes with the sine and cosine
    // of a rounded angle not being exactly 0 or 1. At turn 1 a 20 by 30 structure uses 20, putting
    // the mouth 10 + 8 = 18 m from its centre.
    const float     side   = std::fabs(facing.x) > 0.5f ? def->Size.x : def->Size.y;
    const glm::vec2 mouth  = *site + facing * (side * 0.5f + 8.0f);

    const glm::vec2 enemyStart = world.starts[static_cast<size_t>(context.enemy)];
    const glm::vec2 enemyWater = world.navGrid.nearestPassable(enemyStart, moveClass);
    // If the nearest water is 250 m or more from the enemy start, ships there would be of little
    // use, so the answer is no. The negation turns NaN away too.
    if (!(distanceBetween(enemyStart, enemyWater) < 250.0f)) return 0;
    const glm::vec2 mouthWater = world.navGrid.nearestPassable(mouth, moveClass);
    // Both ends were moved to passable cells of the same class, so the query compares water with
    // water, with 10 m of tolerance at the goal.
    return world.navGrid.canReach(mouthWater, enemyWater, 10.0f, moveClass) ? 1 : 0;
}

// Refreshes the two cached answers at most once every 9000 ticks, since each may cost a full site
// search and a path query. Between refreshes the fields keep their last values.
void EconomyPlanner::checkHarbours(AiContext& context) {
    const MatchWorld& world = context.world;
    if (world.tickCount < nextHarbourCheck) return;
    // Set before the work, so the wait also applies when the map turns out to have no water.
    nextHarbourCheck = world.tickCount + kHarbourCheckEvery;
    // On a map without a cell open to ships both answers are 0, and neither search is run.
    if (world.navGrid.classGrid(MoveShip).passableCount == 0) {
        dockyardReachesEnemy = 0;
        shipyardReachesEnemy = 0;
        return;
    }
    dockyardReachesEnemy = harbourReachesEnemy(context, BuildingRole::Dockyard, MoveShip);
    // The same question for the deep-water class, which may give a different answer from the
    // dockyard's on the same map.
    shipyardReachesEnemy = harbourReachesEnemy(context, BuildingRole::Shipyard, MoveDeepShip);
}

}  // namespace bkn
