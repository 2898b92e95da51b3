// Fog of war: grid reset, the fog update and its point queries.
//
// [SECTION] Grids and queries
// [SECTION] Update

#include "sim/visibility_grids.h"

#include "base/numbers.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "sim/components.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Grids and queries
// ---------------------------------------------------------------------------

void VisibilityGrids::reset(glm::vec2 extent, bool fogOn) {
    // Rounding up keeps a partly covered edge cell: a map 1001 m wide gives 250.25, so 251
    // columns. An extent of zero or less gives no cells, which the point queries and revealDisc
    // test for.
    width   = std::max(0, roundToInt(std::ceil(extent.x / kFogCellSize)));
    height  = std::max(0, roundToInt(std::ceil(extent.y / kFogCellSize)));
    enabled = fogOn;
    const size_t  cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    // With fog off, update() never touches the grids, so this fill of 1 is what lets the point
    // queries answer yes without looking at enabled.
    const uint8_t fill  = fogOn ? 0 : 1;
    for (auto& g : visibleNow) g.assign(cells, fill);
    for (auto& g : explored) g.assign(cells, fill);
}

// Also gives -1 when the teamOf entry itself lies outside 0..7, so a caller that has ruled out a
// negative result may index the grids or shift a bit by it.
int32_t VisibilityGrids::teamOfSeat(int32_t seat) const {
    if (seat < 0 || seat > 7) return -1;
    const int32_t team = teamOf[static_cast<size_t>(seat)];
    return team >= 0 && team <= 7 ? team : -1;
}

// Needs at least one column and one row, so callers test width and height first. Points off the
// map take the nearest edge cell: with 250 columns, x = 1003 gives column 250, clamped to 249.
size_t VisibilityGrids::clampedCell(glm::vec2 point) const {
    const int32_t col = std::clamp(truncateToInt(point.x / kFogCellSize), 0, width - 1);
    const int32_t row = std::clamp(truncateToInt(point.y / kFogCellSize), 0, height - 1);
    return static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(width);
}

bool VisibilityGrids::isVisibleAt(int32_t seat, glm::vec2 point) const {
    const int32_t team = teamOfSeat(seat);
    if (team < 0 || width <= 0 || height <= 0) return false;
    return visibleNow[static_cast<size_t>(team)][clampedCell(point)] != 0;
}

bool VisibilityGrids::isExploredAt(int32_t seat, glm::vec2 point) const {
    const int32_t team = teamOfSeat(seat);
    if (team < 0 || width <= 0 || height <= 0) return false;
    return explored[static_cast<size_t>(team)][clampedCell(point)] != 0;
}

// Takes cell indices as they are, without the clamping that points get, so column and row must lie
// inside the grid.
int32_t VisibilityGrids::cellState(int32_t seat, int32_t column, int32_t row) const {
    const int32_t team = teamOfSeat(seat);
    if (team < 0) return 0;
    const size_t i = static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(width);
    if (visibleNow[static_cast<size_t>(team)][i]) return 2;
    return explored[static_cast<size_t>(team)][i] ? 1 : 0;
}

// Decides only whether a submerged unit is detected; anything without Submerged passes. Whether
// the ground there is in sight is a separate question, joined to this one in entitySeenByPlayer.
bool VisibilityGrids::isEntityVisibleTo(const Registry& registry, int32_t seat, Entity e) const {
    if (!enabled) return true;
    const Submerged* sub = registry.tryGet<Submerged>(e);
    if (!sub) return true;
    const int32_t team = teamOfSeat(seat);
    return team >= 0 && (sub->seenBy & (1u << team)) != 0;
}

bool entitySeenByPlayer(const VisibilityGrids& grids, const Registry& registry, int32_t seat, Entity e,
                        glm::vec2 point) {
    return grids.isVisibleAt(seat, point) && grids.isEntityVisibleTo(registry, seat, e);
}

void VisibilityGrids::revealDisc(int32_t seat, glm::vec2 centre, float radius) {
    const int32_t team = teamOfSeat(seat);
    if (team < 0 || width <= 0 || height <= 0) return;
    // Half the side of the box of cells to test, rounded up so that no reachable cell is left out:
    // a radius of 10 m gives 3 cells each way. The sums below are done in 64 bits so that a large
    // radius cannot overflow them.
    const int64_t b   = truncateToInt(std::ceil(radius / kFogCellSize));
    const int64_t cx  = truncateToInt(centre.x / kFogCellSize);
    const int64_t cz  = truncateToInt(centre.y / kFogCellSize);
    const int64_t r0  = std::max<int64_t>(cz - b, 0), r1 = std::min<int64_t>(cz + b, height - 1);
    const int64_t c0  = std::max<int64_t>(cx - b, 0), c1 = std::min<int64_t>(cx + b, width - 1);
    auto&         now  = visibleNow[static_cast<size_t>(team)];
    auto&         ever = explored[static_cast<size_t>(team)];
    // The distance to a cell centre only falls and then rises along a row (each rounding
    // step keeps the order), so the cells within reach are one run: trim both ends to it.
    for (int64_t row = r0; row <= r1; ++row) {
        // A cell counts when its centre is within the radius. For a disc of 4 m at (10, 10), row 2
        // keeps columns 1 to 3, while row 1 keeps only column 2, since its neighbours are about
        // 5.7 m away.
        const float dz      = (static_cast<float>(row) + 0.5f) * kFogCellSize - centre.y;
        const auto  reaches = [&](int64_t col) {
            const float dx = (static_cast<float>(col) + 0.5f) * kFogCellSize - centre.x;
            return std::sqrt(dx * dx + dz * dz) <= radius;
        };
        int64_t first = c0, last = c1;
        while (first <= last && !reaches(first)) ++first;
        while (last > first && !reaches(last)) --last;
        // Happens when the row has no cell in reach or the disc lies wholly beside the map.
        if (first > last) continue;
        // Cells of a row are adjacent in memory, so one fill per grid does. Writing both grids
        // together keeps every cell seen now also explored.
        const size_t at = static_cast<size_t>(first + row * width), count = static_cast<size_t>(last - first + 1);
        std::fill_n(now.begin() + static_cast<std::ptrdiff_t>(at), count, uint8_t(1));
        std::fill_n(ever.begin() + static_cast<std::ptrdiff_t>(at), count, uint8_t(1));
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Update
// ---------------------------------------------------------------------------

void VisibilityGrids::update(Registry& registry) {
    if (!enabled) {
        registry.view<Building>().each([](Entity, Building& b) { b.seenBy.fill(1); });
        return;
    }
    // Only the current view is wiped; explored is left to grow, which is what makes it a memory.
    for (auto& g : visibleNow) std::fill(g.begin(), g.end(), uint8_t(0));

    registry.view<Transform, Owner, Unit>().each([&](Entity, Transform& t, Owner& o, Unit& u) {
        if (o.seat >= 0 && u.def) revealDisc(o.seat, {t.x, t.z}, u.def->Sight);
    });
    registry.view<Transform, Owner, Building>().each([&](Entity, Transform& t, Owner& o, Building& b) {
        if (o.seat >= 0 && b.def) revealDisc(o.seat, {t.x, t.z}, b.def->Sight);
    });
    // Mission discs must be drawn again on each update because the wipe above removed them. They
    // last as long as they stay in the list.
    for (const FogReveal& r : reveals)
        if (r.seat >= 0 && r.seat <= 7) revealDisc(r.seat, {r.x, r.z}, r.radius);

    auto sonars = registry.view<Transform, Owner, Unit>();
    registry.view<Transform, Owner, Unit, Submerged>().each(
        [&](Entity, Transform& t, Owner& o, Unit& u, Submerged& sub) {
            // An exposed submarine is shown to all eight teams, one bit each, whatever the sonars
            // find.
            if (sub.exposure > 0.0f) {
                sub.seenBy = 255;
                return;
            }
            // A submarine of no seat starts seen by nobody.
            const int32_t own = teamOfSeat(o.seat);
            // Detection starts afresh each time, so a team that lost sonar contact loses the
            // submarine at the next update. The owner's team always keeps its bit.
            sub.seenBy        = own >= 0 ? static_cast<uint8_t>(1u << own) : uint8_t(0);
            // Noise scales the reach of every sonar: a sonar of 100 m finds a submarine of noise
            // 0.5 within 50 m.
            const float noise = u.def ? u.def->Noise : 1.0f;
            sonars.each([&](Entity, Transform& dt, Owner& dOwner, Unit& du) {
                const int32_t team = teamOfSeat(dOwner.seat);
                // Without the test for a positive range, a unit with no sonar would still detect a
                // submarine at distance zero.
                if (team < 0 || !du.def || !(du.def->Sonar > 0.0f)) return;
                const float dx = dt.x - t.x, dz = dt.z - t.z;
                if (std::sqrt(dx * dx + dz * dz) <= du.def->Sonar * noise) sub.seenBy |= static_cast<uint8_t>(1u << team);
            });
        });

    // Sonar needs no grid, so this test comes only now, ahead of clampedCell, which does.
    if (width <= 0 || height <= 0) return;
    // Must follow all the reveals, as it reads the finished view. Here seenBy is indexed by seat,
    // not by team bit, and is only ever set, so a structure once seen stays known. Only the cell
    // under its position counts.
    registry.view<Transform, Building>().each([&](Entity, Transform& t, Building& b) {
        const size_t cell = clampedCell({t.x, t.z});
        for (int32_t p = 0; p < 8; ++p) {
            const int32_t team = teamOfSeat(p);
            if (team >= 0 && visibleNow[static_cast<size_t>(team)][cell]) b.seenBy[static_cast<size_t>(p)] = 1;
        }
    });
}

}  // namespace bkn
