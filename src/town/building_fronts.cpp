// Building fronts and civic details.
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] Plinth skirts and fascia
// [SECTION] Doors, steps, porches and canopies
// [SECTION] Bay window
// [SECTION] Balconies
// [SECTION] Fronts in order
// [SECTION] Civic details

#include "town/building_fronts.h"

#include "base/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Helpers
// ---------------------------------------------------------------------------

namespace {

// A wall is at most 500 m long, 167 bays; the cap only keeps a broken record's loops short.
constexpr int32_t kMaxFrontBays = 256;
// Eaves reach at most 500 m and a storey is at least 2.4 m: 209 balcony levels.
constexpr int32_t kMaxBalconyLevels = 256;
// Steps only bridge drops under 1.3 m, at most 8 of 0.18 m.
constexpr int32_t kMaxEntranceSteps = 8;

// Decides on plinth skirts, entrance steps, porches and the door made up for a front without one.
// Civic buildings pass on any lot. Fascia bands, balconies and the canopy of a single wide door do
// not ask it.
bool frontFurnished(const PlotDef& plot, CivicKind kind) {
    return kind != kCivicOrdinary || plot.lot == LotGarden || plot.lot == LotTerrace || plot.lot == LotCourtyard;
}

// A negative index means no facade, and one past the list is treated the same, so callers need
// only test for null. The pointer leads into the settings' own list and must not outlive it.
const FacadeDef* frontFacade(const TownSettings& settings, int32_t facade) {
    if (facade < 0 || size_t(facade) >= settings.facades.size()) return nullptr;
    return &settings.facades[size_t(facade)];
}

// A vertical quad from a to b (local x z, left to right seen from the side it
// faces) between two heights; v runs from vBottom at y0 to vTop at y1.
void frontQuad(TownMeshBuilder& builder, glm::vec2 a, glm::vec2 b, float y0, float y1, float u0, float u1,
               float vBottom, float vTop, const TownMaterial& material) {
    // The corners run from bottom left to top right and back, so swapping a and b turns the quad
    // to face the other way.
    const std::array<glm::vec3, 4> corners = {glm::vec3(a.x, y0, a.y), glm::vec3(b.x, y0, b.y),
                                              glm::vec3(b.x, y1, b.y), glm::vec3(a.x, y1, a.y)};
    const std::array<glm::vec2, 4> uvs = {glm::vec2(u0, vBottom), glm::vec2(u1, vBottom), glm::vec2(u1, vTop),
                                          glm::vec2(u0, vTop)};
    builder.addPolygon(corners, uvs, material);
}

// A horizontal polygon at height y facing up or down, uvs x / 12 and z / 6.
template <size_t N>
void frontFlat(TownMeshBuilder& builder, const std::array<glm::vec2, N>& outline, float y, float facing,
               const TownMaterial& material) {
    // The outline is given in x and z. The caller states whether the polygon faces up or down
    // instead of encoding it in the order of the points.
    std::array<glm::vec3, N> corners;
    std::array<glm::vec2, N> uvs;
    for (size_t i = 0; i < N; ++i) {
        corners[i] = {outline[i].x, y, outline[i].y};
        uvs[i] = {outline[i].x / 12.0f, outline[i].y / 6.0f};
    }
    builder.addPolygonFacing({0.0f, facing, 0.0f}, corners, uvs, material);
}

// The u and v of a cell of the sign sheet, 6 columns by 3 rows.
struct FrontSignUv {
    // In these cells v grows down the sheet, so vBottom is the larger value.
    float u0, u1, vBottom, vTop;
};
FrontSignUv frontSignCell(int32_t column, float vBottom, float vTop) {
    // Column 2 covers u from 2/6 to 3/6. Only columns 0 to 5 lie on the sheet.
    const float u0 = float(column) / 6.0f;
    return {u0, u0 + 1.0f / 6.0f, vBottom, vTop};
}

}  // namespace

// Rounds the wall's full width to whole 3 m bays: W = 5 gives 3.33 and so 3, W = 0.5 gives 0 and
// is raised to 1. Callers divide by the result, so it must never be 0.
int32_t frontBays(float halfWidth) { return std::clamp(roundToInt(2.0f * halfWidth / 3.0f), 1, kMaxFrontBays); }

// Tries the middle of each bay and returns the one farthest from its nearest door, or nothing when
// no bay fits on the wall and clears the doors.
std::optional<float> bayWindowCentre(float W, std::span<const float> doors) {
    const int32_t        bays = frontBays(W);
    // How far each nominal 3 m bay is widened or narrowed to fill the wall. W = 5 has 3 bays and a
    // stretch of 1.11, which puts the centres at -3.33, 0 and 3.33.
    const float          stretch = 2.0f * W / (3.0f * float(bays));
    std::optional<float> best;
    // Serves as the minimum as well as the best so far: a bay must be more than 2.2 m from every
    // door to be taken at all.
    float                bestClearance = 2.2f;
    for (int32_t i = 0; i < bays; ++i) {
        const float c = (1.5f + 3.0f * float(i)) * stretch - W;
        // The window's top plate reaches 1.28 m to each side, so this keeps it 7 cm or more short
        // of the wall's corners.
        if (std::fabs(c) > W - 1.35f) continue;
        // Without doors the first bay that fits wins, which is the leftmost.
        if (doors.empty()) return c;
        float clearance = std::numeric_limits<float>::infinity();
        for (const float door : doors) clearance = std::min(clearance, std::fabs(c - door));
        // The strict comparison keeps the earlier bay on a tie: with one door at 0 and centres at
        // -3.33, 0 and 3.33, the left bay is chosen.
        if (clearance > bestClearance) {
            bestClearance = clearance;
            best = c;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// [SECTION] Plinth skirts and fascia
// ---------------------------------------------------------------------------

namespace {

// Where the ground falls away the walls stand on a skirt up to 0.45 m above
// the highest ground along them; none where it would reach the ground storey's top.
void buildPlinthSkirts(TownBuildContext& context, const BuildingParts& parts) {
    TownMeshBuilder&   builder = *context.builder;
    const TownKitDef&  kit = *context.kit;
    // Without a concrete texture the skirt uses the plain version of the upper facade, darkened to
    // 70 % so that it still reads as a base.
    const TownMaterial material = kit.Concrete >= 0
                                      ? TownMaterial{kit.Concrete, glm::vec3(0.62f)}
                                      : TownMaterial{plainFacade(*context.settings, parts.look.upper),
                                                     parts.look.wallColour * 0.7f};
    const float        G = parts.storeys.ground;
    for (int32_t s = 0; s < 4; ++s) {
        glm::vec2 a, b;
        wallCorners(WallSide(s), context.W, context.D, a, b);
        const float P = context.highestGroundAlong(a, b) + 0.45f;
        // Leaves at least 0.3 m between the skirt and the ground storey's top. With G = 3 the
        // skirt may rise to 2.7, so ground up to 2.25 m gets one. The negated form also skips the
        // wall when P is NaN.
        if (!(P <= G - 0.3f)) continue;
        const glm::vec2 along = glm::normalize(b - a);
        // A quarter turn of the wall's direction. For a front running along +x it gives +z, away
        // from the house, so it relies on the corners coming in that order.
        const glm::vec2 out(-along.y, along.x);
        // Moves the skirt 5 cm out and lengthens it by 5 cm at both ends, so that the skirts of
        // two adjoining walls meet at the corner.
        const glm::vec2 s0 = a + out * 0.05f - along * 0.05f;
        const glm::vec2 s1 = b + out * 0.05f + along * 0.05f;
        const float     u1 = glm::length(s1 - s0) / 12.0f;
        // The skirt always starts at y = 0, whatever the ground does, and its texture is measured
        // down from the top edge, 6 m to a repeat.
        frontQuad(builder, s0, s1, 0.0f, P, 0.0f, u1, P / 6.0f, 0.0f, material);

        // The flag stays on the builder for everything added afterwards, so each block that sets
        // it must clear it again.
        builder.detail = true;
        // The ledge closes the 5 cm gap between the skirt's top edge and the wall, which would
        // otherwise be open from above.
        const glm::vec2                w0 = a - along * 0.05f, w1 = b + along * 0.05f;
        const std::array<glm::vec3, 4> ledge = {glm::vec3(s0.x, P, s0.y), glm::vec3(w0.x, P, w0.y),
                                                glm::vec3(w1.x, P, w1.y), glm::vec3(s1.x, P, s1.y)};
        const std::array<glm::vec2, 4> uvs = {glm::vec2(0.0f, 0.0f), glm::vec2(0.0f, 0.01f), glm::vec2(u1, 0.01f),
                                              glm::vec2(u1, 0.0f)};
        builder.addPolygonFacing({0.0f, 1.0f, 0.0f}, ledge, uvs, material);
        builder.detail = false;
    }
}

// The shop-sign band of a ground facade that has one, 0.14 m proud of the front.
void buildFasciaBand(TownBuildContext& context, const BuildingParts& parts) {
    const FacadeDef* ground = frontFacade(*context.settings, parts.look.ground);
    // An upper limit that is not above the lower one means the facade has no sign band.
    if (ground == nullptr || !(ground->Fascia.y > ground->Fascia.x)) return;
    TownMeshBuilder& builder = *context.builder;
    const float      W = context.W, D = context.D, L = parts.storeys.scale, F = parts.storeys.raisedFloor();
    // The band's limits are heights above the raised floor at normal storey size, so they grow
    // with the storey scale as the wall's own texture does.
    const float      y0 = F + L * ground->Fascia.x, y1 = F + L * ground->Fascia.y;
    // Each bay is 3 m of a 12 m texture, so 3 bays end at u = 0.75 whatever the real width, which
    // keeps the band in step with the wall's bays.
    const float      uEnd = 3.0f * float(frontBays(W)) / 12.0f;
    builder.addWallBand({-W, D + 0.14f}, {W, D + 0.14f}, y0, y1, 0.0f, uEnd, F, L,
                        {parts.look.ground, parts.look.groundColour});
    builder.detail = true;
    // Only the ends, top and underside: the band just added is the front face, and the back lies
    // against the wall.
    builder.addBox({-W, y0, D}, {W, y1, D + 0.14f}, {context.kit->Trim, parts.look.trim * 0.6f},
                   kFacePlusX | kFaceMinusX | kFaceTop | kFaceBottom);
    builder.detail = false;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Doors, steps, porches and canopies
// ---------------------------------------------------------------------------

namespace {

// For pieces standing on the front, whose back face at z = D is hidden by the wall. The next mask
// does the same for the back wall, where the hidden face is the +z one.
constexpr uint32_t kAllButWall = kFacePlusX | kFaceMinusX | kFacePlusZ | kFaceTop | kFaceBottom;
constexpr uint32_t kAllButBackWall = kFacePlusX | kFaceMinusX | kFaceMinusZ | kFaceTop | kFaceBottom;

// Steps down from a floor between 0.2 and 1.3 m above the ground in front of the door.
void buildEntranceSteps(TownBuildContext& context, float x, float floorLevel, float halfWidth) {
    const float g = context.groundAt(x, context.D + 0.6f);
    const float drop = floorLevel - g;
    // Smaller drops need no step, and larger ones get none.
    if (!(drop > 0.2f && drop < 1.3f)) return;
    TownMeshBuilder&   builder = *context.builder;
    const TownMaterial concrete{context.kit->Concrete, glm::vec3(0.7f)};
    const float        D = context.D;
    builder.detail = true;
    float y = floorLevel;
    // Each pass adds a lower box that reaches 0.3 m farther out, all starting at the wall, so the
    // stair is a nest of boxes. A floor at 1.0 over ground at 0.5 gives tops at 1.0, 0.82 and 0.64
    // with depths of 0.3, 0.6 and 0.9; 0.46 is below the ground and ends the loop.
    for (int32_t step = 0; step < kMaxEntranceSteps && y > g; ++step, y -= 0.18f)
        builder.addBox({x - halfWidth, g - 0.3f, D}, {x + halfWidth, y, D + 0.3f + 0.3f * (floorLevel - y) / 0.18f},
                       concrete, kFacePlusX | kFaceMinusX | kFacePlusZ | kFaceTop);
    builder.detail = false;
}

// Builds a flat roof of half width s over the door at x, with two posts at its outer edge. Police
// stations also get their sign above it.
void buildEntranceCanopy(TownBuildContext& context, const BuildingParts& parts, float x, float s) {
    TownMeshBuilder&  builder = *context.builder;
    const TownKitDef& kit = *context.kit;
    const float       D = context.D, L = parts.storeys.scale, F = parts.storeys.raisedFloor();
    const float       r = parts.kind == kCivicHospital ? 4.0f : 2.2f;  // a hospital's reaches over the ambulances
    const float       y = F + 2.7f * L;
    builder.addBox({x - s, y, D}, {x + s, y + 0.3f, D + r}, {kit.Trim, glm::vec3(0.85f)}, kAllButWall);

    builder.detail = true;
    // Each post finds the ground at its own foot and goes 0.2 m into it, so on sloping ground the
    // two differ in length. Their tops are hidden by the canopy and left out.
    for (const float px : {x - s + 0.15f, x + s - 0.15f})
        builder.addBox({px - 0.1f, context.groundAt(px, D + r - 0.2f) - 0.2f, D + r - 0.35f},
                       {px + 0.1f, y, D + r - 0.15f}, {kit.Trim, glm::vec3(0.8f)},
                       kFacePlusX | kFaceMinusX | kFacePlusZ | kFaceMinusZ);
    builder.detail = false;

    if (parts.kind == kCivicPoliceStation && kit.Signs >= 0) {
        const int32_t row = kit.PoliceSign.row;
        // The bottom row's sign is cut tighter.
        const FrontSignUv cell = row == 2 ? frontSignCell(kit.PoliceSign.column, (2.0f * float(row) + 1.4f) / 6.0f,
                                                (2.0f * float(row) + 0.6f) / 6.0f)
                                     : frontSignCell(kit.PoliceSign.column, (2.0f * float(row) + 2.0f) / 6.0f,
                                                2.0f * float(row) / 6.0f);
        // The canopy is 0.3 m thick, so the sign starts 0.1 m above its top. It stands 5 cm off
        // the wall to keep the two surfaces from coinciding.
        frontQuad(builder, {x - 1.2f, D + 0.05f}, {x + 1.2f, D + 0.05f}, y + 0.4f, y + 1.2f, cell.u0, cell.u1,
                  cell.vBottom, cell.vTop, {kit.Signs, glm::vec3(1.0f)});
    }
}

void buildPorch(TownBuildContext& context, const BuildingParts& parts, float x, uint32_t& state) {
    TownMeshBuilder&   builder = *context.builder;
    const TownMaterial trim{context.kit->Trim, parts.look.trim};
    const float        D = context.D;
    const float        h = parts.storeys.raisedFloor() + 2.45f * parts.storeys.scale;
    builder.detail = true;
    // Takes one number from the shared sequence on either outcome: half the porches are a flat
    // slab, the other half a small gabled roof.
    if (nextDraw(state) < 0.5f) {
        builder.addBox({x - 0.85f, h, D}, {x + 0.85f, h + 0.14f, D + 0.9f}, trim, kAllButWall);
    } else {
        const TownMaterial roof{parts.look.roof, parts.look.roofColour};
        // The length of the slope, about 1.10 m for 0.95 m across and 0.55 m up, at 6 m to a
        // repeat, so the roof texture is not squashed.
        const float        slant = std::sqrt(0.95f * 0.95f + 0.55f * 0.55f) / 6.0f;
        const std::array<glm::vec2, 4> uvs = {glm::vec2(0.0f, 0.0f), glm::vec2(1.0f / 12.0f, 0.0f),
                                              glm::vec2(1.0f / 12.0f, slant), glm::vec2(0.0f, slant)};
        for (const float side : {-1.0f, 1.0f}) {
            const float                    eave = x + side * 0.95f;
            const std::array<glm::vec3, 4> slope = {glm::vec3(eave, h, D), glm::vec3(eave, h, D + 1.0f),
                                                    glm::vec3(x, h + 0.55f, D + 1.0f), glm::vec3(x, h + 0.55f, D)};
            // The direction is the slope's own normal: 0.55 across and 0.95 up is perpendicular to
            // a fall of 0.55 over 0.95.
            builder.addPolygonFacing({side * 0.55f, 0.95f, 0.0f}, slope, uvs, roof);
        }
        // The gable is set 5 cm behind the front edge of the roof and its tip ends 6 cm below the
        // ridge, so it stays under the slopes.
        const float                    z = D + 0.95f;
        const std::array<glm::vec3, 3> gable = {glm::vec3(x - 0.85f, h, z), glm::vec3(x + 0.85f, h, z),
                                                glm::vec3(x, h + 0.49f, z)};
        const std::array<glm::vec2, 3> gableUvs = {glm::vec2(0.0f, 0.49f / 6.0f), glm::vec2(1.7f / 12.0f, 0.49f / 6.0f),
                                                   glm::vec2(0.85f / 12.0f, 0.0f)};
        builder.addPolygonFacing({0.0f, 0.0f, 1.0f}, gable, gableUvs, trim);
    }
    builder.detail = false;
}

// The doors of the front with their steps, canopies and porches; returns the door positions.
std::vector<float> buildDoors(TownBuildContext& context, const BuildingParts& parts, uint32_t& state) {
    const TownSettings& settings = *context.settings;
    const PlotDef&      plot = *context.plot;
    const float         W = context.W, D = context.D;
    const bool          furnished = frontFurnished(plot, parts.kind);
    const FacadeDef*    groundFacade = frontFacade(settings, parts.look.ground);

    std::vector<float> doors;
    float              floorLevel = parts.storeys.raisedFloor();
    // With a ground facade the doors sit where its texture shows them. Without one the list stays
    // empty and the floor becomes the highest ground along the front, but not below 0.
    if (parts.look.ground >= 0) doors = doorPositions(settings, parts.look.ground, W);
    else floorLevel = std::max(0.0f, context.highestGroundAlong({-W, D}, {W, D}));
    // One door per 12 m of texture: a shop front or a garage, wide and covered.
    const bool singleWide = groundFacade != nullptr && groundFacade->Doors.size() == 1;
    // A furnished front needs an entrance, so a door at the centre is assumed. It gets steps like
    // the others and also keeps the bay window away from the middle.
    if (furnished && doors.empty()) doors.push_back(0.0f);

    // Picks the door nearest the centre, the earlier one on a tie. An empty list leaves 0, which
    // goes unused because the loop below does not run.
    size_t main = 0;
    for (size_t i = 1; i < doors.size(); ++i)
        if (std::fabs(doors[i]) < std::fabs(doors[main])) main = i;
    const bool mainCanopy =
        parts.kind == kCivicSchool || parts.kind == kCivicHospital || parts.kind == kCivicPoliceStation;

    for (size_t i = 0; i < doors.size(); ++i) {
        const float x = doors[i];
        // The steps are 4 m wide in front of a single wide door and 1.4 m otherwise.
        if (furnished) buildEntranceSteps(context, x, floorLevel, singleWide ? 2.0f : 0.7f);
        // The order of this chain matters for the random sequence: a number is drawn only for an
        // ordinary furnished door without a canopy. Drawing earlier would shift every later choice
        // made from state, such as the bay window.
        if (singleWide) buildEntranceCanopy(context, parts, x, 2.4f);
        else if (i == main && mainCanopy) buildEntranceCanopy(context, parts, x, 1.8f);
        else if (furnished && parts.kind == kCivicOrdinary && nextDraw(state) < plot.Porches)
            buildPorch(context, parts, x, state);
    }
    return doors;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Bay window
// ---------------------------------------------------------------------------

void TownBuildContext::buildBayWindow(float c, bool twoStoreys, float F, float G, const TownMaterial& ground,
                                      const TownMaterial& upper, const TownMaterial& roof, glm::vec3 trimTint) {
    TownMeshBuilder& b = *builder;
    // Two storeys end 0.3 m below the eaves; a single one ends 2.75 m, scaled, above the raised
    // floor, and so may finish above or below the ground storey's top.
    const float      h = twoStoreys ? E - 0.3f : F + 2.75f * L;
    // Makes the walls and roof of the bay count as main geometry, whatever the flag was before.
    b.detail = false;

    // The faces carry on the wall's texture from where the bay stands on it.
    const float stretch = 2.0f * W / (3.0f * float(frontBays(W)));
    // Undoes the stretch to find the bay's place on the texture. With W = 5 and c = -3.33 the
    // distance from the left end is 1.67 m, or 1.5 m unstretched, so m = 0.125.
    const float m = (c + W) / stretch / 12.0f;
    // The plan is 2.4 m wide at the wall and 1.5 m at the front, 0.75 m out, listed from left to
    // right so that the three faces look outwards.
    const std::array<glm::vec2, 4> plan = {glm::vec2(c - 1.2f, D), glm::vec2(c - 0.75f, D + 0.75f),
                                           glm::vec2(c + 0.75f, D + 0.75f), glm::vec2(c + 1.2f, D)};
    for (size_t i = 0; i < 3; ++i) {
        const float length = glm::length(plan[i + 1] - plan[i]);
        // All three faces are centred on the same spot of the texture and show as much of it as
        // they are wide: the 1.5 m front takes 0.0625 to each side of m.
        const float u0 = m - length / 24.0f, u1 = m + length / 24.0f;
        // The wall changes material at the ground storey's top. The lower band stops at h if the
        // bay is lower than that, and the upper band is then left out.
        b.addWallBand(plan[i], plan[i + 1], 0.0f, std::min(G, h), u0, u1, F, L, ground);
        if (h > G) b.addWallBand(plan[i], plan[i + 1], G, h, u0, u1, G, L, upper);
    }

    const TownMaterial             trim{kit->Trim, trimTint};
    // The plate overhangs the faces by about 8 cm.
    const std::array<glm::vec2, 4> outline = {glm::vec2(c - 1.28f, D), glm::vec2(c - 0.798f, D + 0.83f),
                                              glm::vec2(c + 0.798f, D + 0.83f), glm::vec2(c + 1.28f, D)};
    frontFlat(b, outline, h, 1.0f, trim);

    if (twoStoreys) {
        // The flat roof lies 0.18 m above the plate, and the trim strips below close the gap
        // around its three open edges.
        const float top = h + 0.18f;
        frontFlat(b, outline, top, 1.0f, {settings->flatRoof, glm::vec3(0.55f, 0.57f, 0.6f)});
        for (size_t i = 0; i < 3; ++i) {
            const float u1 = glm::length(outline[i + 1] - outline[i]) / 12.0f;
            frontQuad(b, outline[i], outline[i + 1], h, top, 0.0f, u1, 0.03f, 0.0f, trim);
        }
        return;
    }

    // A hipped lean-to from the plate up to a ridge against the wall.
    const float                    ridge = h + 0.55f;
    // Length of the front slope, 0.83 m out and 0.55 m up, which makes about 1.0 m, at 6 m to a
    // repeat.
    const float                    slant = std::sqrt(0.83f * 0.83f + 0.55f * 0.55f) / 6.0f;
    const std::array<glm::vec3, 4> front = {glm::vec3(outline[1].x, h, outline[1].y),
                                            glm::vec3(outline[2].x, h, outline[2].y), glm::vec3(c + 0.75f, ridge, D),
                                            glm::vec3(c - 0.75f, ridge, D)};
    const std::array<glm::vec2, 4> frontUvs = {glm::vec2(-0.798f / 12.0f, 0.0f), glm::vec2(0.798f / 12.0f, 0.0f),
                                               glm::vec2(0.75f / 12.0f, slant), glm::vec2(-0.75f / 12.0f, slant)};
    b.addPolygonFacing({0.0f, 1.0f, 1.0f}, front, frontUvs, roof);
    // Two mirrored triangles close the ends, each between the plate's wall corner, its front
    // corner and the near end of the ridge.
    for (const float side : {-1.0f, 1.0f}) {
        const glm::vec2                wall = outline[side < 0.0f ? 0 : 3];
        const glm::vec2                corner = outline[side < 0.0f ? 1 : 2];
        const std::array<glm::vec3, 3> hip = {glm::vec3(wall.x, h, wall.y), glm::vec3(corner.x, h, corner.y),
                                              glm::vec3(c + side * 0.75f, ridge, D)};
        const std::array<glm::vec2, 3> hipUvs = {glm::vec2(0.0f, 0.0f), glm::vec2(0.83f / 12.0f, 0.0f),
                                                 glm::vec2(0.0f, slant)};
        // The horizontal part is perpendicular to the plate's slanted edge, which runs 0.482 m
        // across while coming 0.83 m out.
        b.addPolygonFacing({side * 0.83f, 1.0f, 0.482f}, hip, hipUvs, roof);
    }
}

namespace {

// A bay window on an ordinary house with a garden or a terrace, away from its doors.
void buildBayWindowFront(TownBuildContext& context, const BuildingParts& parts, uint32_t& state) {
    const PlotDef&      plot = *context.plot;
    const BuildingLook& look = parts.look;
    if (parts.kind != kCivicOrdinary || (plot.lot != LotGarden && plot.lot != LotTerrace)) return;
    // These tests come before any draw, so a house that cannot have a bay window takes nothing
    // from the random sequence.
    if (!(context.building->roof > 0.0f) || look.ground < 0 || look.upper < 0 || !(plot.Bays.x > 0.0f)) return;
    if (!(nextDraw(state) < plot.Bays.x)) return;
    // Looked up after the draw, so a house that wins a bay window but has no room for it has still
    // used one number.
    const std::optional<float> centre = bayWindowCentre(context.W, parts.doors);
    if (!centre) return;
    const float G = parts.storeys.ground;
    bool        twoStoreys = false;
    // Needs 2.3 m of wall above the ground storey, which leaves at least 2 m of upper face since
    // the bay stops 0.3 m below the eaves. The second number is drawn only then.
    if (context.E - G >= 2.3f) twoStoreys = nextDraw(state) < plot.Bays.y;
    context.buildBayWindow(*centre, twoStoreys, parts.storeys.raisedFloor(), G, {look.ground, look.groundColour},
                           {look.upper, look.wallColour}, {look.roof, look.roofColour}, look.trim);
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Balconies
// ---------------------------------------------------------------------------

namespace {

// Balconies where the upper facade's texture has them, on the front and the
// back, one per storey from the ground storey's top.
void buildBalconies(TownBuildContext& context, const BuildingParts& parts) {
    const TownSettings& settings = *context.settings;
    const FacadeDef*    upper = frontFacade(settings, parts.look.upper);
    const float         W = context.W, D = context.D, E = context.E;
    const float         G = parts.storeys.ground, L = parts.storeys.scale;
    // Lists no balconies when less than about a metre of wall rises above the ground storey, the
    // same margin as the level loop below.
    if (upper == nullptr || upper->Balconies.empty() || !(E > G + 1.0f)) return;
    TownMeshBuilder&   builder = *context.builder;
    const TownMaterial material{plainFacade(settings, parts.look.upper), parts.look.wallColour * 0.95f};
    // The wall's length in texture metres, a multiple of 3: W = 5 gives 9, and the stretch of 1.11
    // turns that back into the real 10 m.
    const float        B = 3.0f * float(frontBays(W));
    const float        stretch = 2.0f * W / B;
    // The first pass builds the front, the second the back, with the same x positions on both.
    for (int32_t j = 0; j < 2; ++j)
        for (int32_t repeat = 0; 12.0f * float(repeat) < B; ++repeat) {
            const float a = 12.0f * float(repeat);
            for (const float e : upper->Balconies) {
                // Skips a balcony whose right end would pass the end of the wall. On 9 m of
                // texture one centred at 4.5 reaches 5.85 and is kept, while one at 10.5 is
                // dropped.
                if (!(a + e + 1.35f <= B)) continue;
                // From texture metres to local x: 4.5 on a wall with W = 5 becomes 5 - 5 = 0, the
                // middle.
                const float c = (a + e) * stretch - W;
                const float x0 = c - 1.35f * stretch, x1 = c + 1.35f * stretch;
                float       y = G;
                // Stops when 1 m of wall or less is left above the floor. With E = 9, G = 3 and L
                // = 1 there are balconies at 3 and 6, and none at 9.
                for (int32_t level = 0; level < kMaxBalconyLevels && E > y + 1.0f; ++level, y += 3.0f * L) {
                    if (j == 0) {
                        // The slab's top is level with the storey's floor, and the second box is
                        // the 1.05 m high front parapet standing on its outer 12 cm.
                        builder.addBox({x0, y - 0.16f, D}, {x1, y, D + 1.15f}, material, kAllButWall);
                        builder.addBox({x0, y, D + 1.03f}, {x1, y + 1.05f, D + 1.15f}, material, kAllButWall);
                    } else {
                        builder.addBox({x0, y - 0.16f, -D - 1.15f}, {x1, y, -D}, material, kAllButBackWall);
                        builder.addBox({x0, y, -D - 1.15f}, {x1, y + 1.05f, -D - 1.03f}, material, kAllButBackWall);
                    }
                }
            }
        }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Fronts in order
// ---------------------------------------------------------------------------

void buildFronts(TownBuildContext& context, BuildingParts& parts, uint32_t& state) {
    // The skirts use no random numbers, so whether they are built has no effect on the choices
    // that follow.
    if (frontFurnished(*context.plot, parts.kind)) buildPlinthSkirts(context, parts);
    buildFasciaBand(context, parts);
    // Must run before the bay window, which reads parts.doors to keep clear of them. Both draw
    // from state, doors first, so swapping them would also change what a given seed produces.
    parts.doors = buildDoors(context, parts, state);
    buildBayWindowFront(context, parts, state);
    buildBalconies(context, parts);
}

// ---------------------------------------------------------------------------
// [SECTION] Civic details
// ---------------------------------------------------------------------------

void buildCivicDetails(TownBuildContext& context, const BuildingParts& parts) {
    TownMeshBuilder&  builder = *context.builder;
    const TownKitDef& kit = *context.kit;
    const float       W = context.W, D = context.D, E = context.E;
    const glm::vec3   white(1.0f);

    if (parts.kind == kCivicHospital && kit.Signs >= 0) {
        // The sheet's first cell: the hospital cross, on the front and both ends.
        const TownMaterial sign{kit.Signs, white};
        // The first column and row: u from 0 to 1/6, v from 1/3 at the bottom to 0 at the top.
        const FrontSignUv       cell = frontSignCell(0, 1.0f / 3.0f, 0.0f);
        const float        y0 = E - 2.6f, y1 = E - 0.6f;
        frontQuad(builder, {-1.0f, D + 0.04f}, {1.0f, D + 0.04f}, y0, y1, cell.u0, cell.u1, cell.vBottom, cell.vTop,
                  sign);
        // The ends run through z in opposite directions, -1 to 1 on the left and 1 to -1 on the
        // right, so that each faces outwards and its picture is not mirrored.
        frontQuad(builder, {-(W + 0.04f), -1.0f}, {-(W + 0.04f), 1.0f}, y0, y1, cell.u0, cell.u1, cell.vBottom,
                  cell.vTop, sign);
        frontQuad(builder, {W + 0.04f, 1.0f}, {W + 0.04f, -1.0f}, y0, y1, cell.u0, cell.u1, cell.vBottom, cell.vTop,
                  sign);
    }

    if (parts.kind == kCivicFireStation) {
        // The hose tower stands in the back right corner, 6 m over the eaves.
        const int32_t facade = kit.Wall >= 0 ? kit.Wall : plainFacade(*context.settings, parts.look.upper);
        // The tower is 3 m square and set 0.2 m inside the two outer walls, so its faces do not
        // coincide with theirs. It starts at y = 0 and passes up through the building.
        builder.addBox({W - 3.2f, 0.0f, 0.2f - D}, {W - 0.2f, E + 6.0f, 3.2f - D}, {facade, white},
                       kFacePlusX | kFaceMinusX | kFacePlusZ | kFaceMinusZ | kFaceTop);
        // The cap overhangs by 0.15 m on each side, so its underside can be seen and all faces are
        // built.
        builder.addBox({W - 3.35f, E + 6.0f, 0.05f - D}, {W - 0.05f, E + 6.3f, 3.35f - D},
                       {kit.Concrete, glm::vec3(0.7f)}, kAllFaces);
        if (kit.Signs >= 0) {
            const float   L = parts.storeys.scale;
            const float   y0 = parts.storeys.raisedFloor() + 3.05f * L;
            const int32_t row = kit.FireSign.row;
            const float   rowTop = 2.0f * float(row) / 6.0f;
            const TownMaterial sign{kit.Signs, white};
            if (row == 2) {
                // Row 2 gives v from 0.9 up to 0.77 on a board of fixed size, 3 m by 1.2 m.
                const FrontSignUv cell = frontSignCell(kit.FireSign.column, (2.0f * float(row) + 1.4f) / 6.0f,
                                             (2.0f * float(row) + 0.6f) / 6.0f);
                frontQuad(builder, {-1.5f, D + 0.05f}, {1.5f, D + 0.05f}, y0, y0 + 1.2f, cell.u0, cell.u1,
                          cell.vBottom, cell.vTop, sign);
            } else {
                // The upper rows hold long name boards: only their middle strip is used.
                const FrontSignUv cell = frontSignCell(kit.FireSign.column, rowTop + 0.20666668f, rowTop + 0.12666667f);
                // The board scales with the front, 1.2 W wide, which is 6 m for W = 5, but keeps a
                // height of 0.6 m. The strip it shows is 0.08 of the sheet high, out of a row of
                // 0.33.
                frontQuad(builder, {-0.6f * W, D + 0.05f}, {0.6f * W, D + 0.05f}, y0, y0 + 0.6f, cell.u0, cell.u1,
                          cell.vBottom, cell.vTop, sign);
            }
        }
    }
}

}  // namespace bkn
