// The radar panel: the map rectangle it fits, and what it queues over the
// ground picture for the local player (caches, buildings, towns, units,
// pings, mission marks and flares, the camera's outline), and the blips of
// tagged things.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "defs/mission_def.h"
#include "drawn_world.h"
#include "render/team_colours.h"
#include "sim/air_picture.h"

namespace bkn {
namespace {

// One queued quad: its bounds, colour and the middles of its two short ends
// (a line's end points).
struct RadarQuad {
    glm::vec2 lo{0.0f}, hi{0.0f};
    glm::vec4 colour{0.0f};
    glm::vec2 from{0.0f}, to{0.0f};
};

// Cuts the active overlay layer into groups of six vertices, one per quad, and keeps them in queue
// order. The tests index the result (quads[0], lines[2]), so they depend on the order in which
// drawRadar queues its shapes.
std::vector<RadarQuad> radarQuads(const Game& game) {
    const std::vector<OverlayVertex>& v = game.renderer.overlayLayers[game.renderer.overlayLayer].vertices;
    std::vector<RadarQuad>            quads;
    // The condition i + 6 <= size leaves a group of fewer than six vertices unread, so v[i + 5]
    // below stays in range. An empty layer gives an empty result.
    for (size_t i = 0; i + 6 <= v.size(); i += 6) {
        // Both bounds start at the first vertex; starting at zero would drag the box to the
        // screen's corner. The colour is read from that vertex alone, taking the quad as having
        // one colour.
        RadarQuad q{.lo = {v[i].x, v[i].y}, .hi = {v[i].x, v[i].y}, .colour = {v[i].r, v[i].g, v[i].b, v[i].a}};
        for (size_t k = i; k < i + 6; ++k) {
            q.lo = glm::min(q.lo, glm::vec2(v[k].x, v[k].y));
            q.hi = glm::max(q.hi, glm::vec2(v[k].x, v[k].y));
        }
        // A line's quad is a - n, b - n, b + n, a - n, b + n, a + n.
        q.from = (glm::vec2(v[i].x, v[i].y) + glm::vec2(v[i + 5].x, v[i + 5].y)) * 0.5f;
        // Averaging cancels n: for a line from (0, 0) to (10, 0) with n = (0, 1), vertices 0 and 5
        // are (0, -1) and (0, 1), giving from = (0, 0), and vertices 1 and 2 are (10, -1) and (10,
        // 1), giving to = (10, 0).
        q.to = (glm::vec2(v[i + 1].x, v[i + 1].y) + glm::vec2(v[i + 2].x, v[i + 2].y)) * 0.5f;
        quads.push_back(q);
    }
    return quads;
}

// Compares the channels one by one, with a tolerance for computed colours such as a fade of 1 - 10
// / 30. Alpha counts too, which tells a flare's marker at alpha 1 from its ring at 0.6.
bool radarSameColour(glm::vec4 a, glm::vec4 b) { return glm::all(glm::lessThan(glm::abs(a - b), glm::vec4(1e-4f))); }

std::vector<RadarQuad> radarQuadsOf(const Game& game, glm::vec4 colour) {
    std::vector<RadarQuad> found;
    for (const RadarQuad& q : radarQuads(game))
        if (radarSameColour(q.colour, colour)) found.push_back(q);
    return found;
}

// Some quad of the colour spans exactly lo..hi.
bool radarHasRect(const Game& game, glm::vec2 lo, glm::vec2 hi, glm::vec4 colour) {
    for (const RadarQuad& q : radarQuadsOf(game, colour))
        if (glm::distance(q.lo, lo) < 1e-3f && glm::distance(q.hi, hi) < 1e-3f) return true;
    return false;
}

const glm::vec4 kRadarTestMarker{1.0f, 0.3f, 0.2f, 1.0f};
// The camera's outline; its alpha of 0.85 keeps it apart from the opaque white of a selected unit.
const glm::vec4 kRadarTestOutline{1.0f, 1.0f, 1.0f, 0.85f};

// A flat map of cellsX x cellsZ 2 m cells with everything seen, seats 0 and 2
// on one side and seat 1 on the other, seat 0 the local player's, on a
// 1600 x 900 screen.
struct RadarWorld {
    Rules       data;
    Game        game;
    // Units and buildings refer to these by address, as in Building{.def = &r.house}, so they have
    // to stay in place while the entities are drawn.
    UnitDef     tank, helicopter, ship;
    BuildingDef depot, house;

    explicit RadarWorld(int32_t cellsX = 64, int32_t cellsZ = 64) {
        helicopter.Air = true;
        ship.Naval = true;
        depot.Size = {10.0f, 6.0f};
        house.Size = {8.0f, 8.0f};
        test::layDrawnWorld(game, data, 64);
        MatchWorld& w = *game.world;
        // The default size is what layDrawnWorld has laid. Another shape needs a new terrain and a
        // fog of the same extent, which is given in metres: 32 cells become 2 x 32 = 64.
        if (cellsX != 64 || cellsZ != 64) {
            w.terrain.build({.widthCells = cellsX, .depthCells = cellsZ, .flat = true});
            w.fog.reset({2.0f * static_cast<float>(cellsX), 2.0f * static_cast<float>(cellsZ)}, false);
        }
        w.playerCount = 3;
        w.seats[0].team = 0;
        w.seats[1].team = 1;
        w.seats[2].team = 0;
        // Called after the three teams are written. The ally's ping and seat 2's coverage discs
        // further down rely on seats 0 and 2 sharing a team.
        w.updateAlliances();
        game.localSeat = 0;
        game.input.pixelWidth = game.camera.viewportWidth = 1600;
        game.input.pixelHeight = game.camera.viewportHeight = 900;
        // Has to match viewProj: a test that sets another view must compute the inverse again, as
        // the camera outline test does.
        game.camera.invViewProj = glm::inverse(game.camera.viewProj);
    }

    Registry& registry() { return game.world->registry; }
    glm::vec2 radarAt(float x, float z) const {
        glm::vec2 p;
        game.radarPoint(p, {x, z});
        return p;
    }
    // Pixels per metre: the map rectangle's width over the map's width in metres, on the default
    // map 190 s / 128, about 1.48 s. One figure serves both axes because the rectangle keeps the
    // map's shape. The terrain's width must not be 0 here.
    float metrePixels() const {
        glm::vec2 low, high;
        game.radarMapMin(low);
        game.radarMapMax(high);
        return (high.x - low.x) / (2.0f * static_cast<float>(game.world->terrain.width));
    }
    // The fog on, the left half of the map explored by seat 0's side, nothing in sight.
    void fogLeftHalfExplored() {
        // Fits the default map, as the fog is reset to 128 x 128 m: x = 30 then lies in the
        // explored half, x = 90 and x = 100 outside it.
        MatchWorld& w = *game.world;
        w.fogEnabled = true;
        w.fog.reset({128.0f, 128.0f}, true);
        std::vector<uint8_t>& explored = w.fog.explored[static_cast<size_t>(w.fog.teamOfSeat(0))];
        for (int32_t row = 0; row < w.fog.height; ++row)
            for (int32_t col = 0; col < w.fog.width / 2; ++col)
                explored[static_cast<size_t>(col + row * w.fog.width)] = 1;
    }
    void draw() {
        // Leaves just this draw's quads in the layer, so that exact counts, such as the four edges
        // of a town, hold whatever was queued before.
        game.renderer.overlayLayers[game.renderer.overlayLayer].vertices.clear();
        game.drawRadar();
    }
};

//-----------------------------------------------------------------------------
// Map rectangle
//-----------------------------------------------------------------------------

TEST(HudRadarMap, PictureFillsTheInnerSquareKeepingTheMapsShapeCentred) {
    struct Case {
        const char* name;
        int32_t     cellsX, cellsZ;
        glm::vec2   low, high;  // in units of s from the inner square's top-left corner
    };
    // The longer side fills 190 and the shorter one is scaled and centred: 64 x 32 cells give a
    // height of 190 x 32 / 64 = 95, which leaves (190 - 95) / 2 = 47.5 above and below, hence 47.5
    // to 142.5.
    const Case cases[] = {
        {"square", 64, 64, {0.0f, 0.0f}, {190.0f, 190.0f}},
        {"twice as wide as deep", 64, 32, {0.0f, 47.5f}, {190.0f, 142.5f}},
        {"twice as deep as wide", 32, 64, {47.5f, 0.0f}, {142.5f, 190.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadarWorld      r(c.cellsX, c.cellsZ);
        const float     s = r.game.hudScale();
        const glm::vec2 inner(10.0f * s, 900.0f - 200.0f * s);
        glm::vec2       low, high;
        r.game.radarMapMin(low);
        r.game.radarMapMax(high);
        EXPECT_NEAR(glm::distance(low, inner + c.low * s), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::distance(high, inner + c.high * s), 0.0f, 1e-3f);
        const glm::vec2 size(2.0f * static_cast<float>(c.cellsX), 2.0f * static_cast<float>(c.cellsZ));
        // World (0, 0) is the rectangle's top-left corner and the map's far corner its
        // bottom-right, so radar y grows with world z.
        EXPECT_NEAR(glm::distance(r.radarAt(0.0f, 0.0f), low), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::distance(r.radarAt(size.x, size.y), high), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::distance(r.radarAt(size.x * 0.25f, size.y * 0.5f),
                                  glm::vec2(low.x + (high.x - low.x) * 0.25f, (low.y + high.y) * 0.5f)),
                    0.0f, 1e-3f);
        // The renderer is asked for the ground picture over the same rectangle, framed one pixel out.
        r.draw();
        EXPECT_TRUE(r.game.renderer.minimapWanted);
        EXPECT_FLOAT_EQ(r.game.renderer.minimapRect[0], low.x);
        EXPECT_FLOAT_EQ(r.game.renderer.minimapRect[1], low.y);
        EXPECT_FLOAT_EQ(r.game.renderer.minimapRect[2], high.x);
        EXPECT_FLOAT_EQ(r.game.renderer.minimapRect[3], high.y);
        // Checks the frame's top edge: a strip from one pixel left of and above low to one pixel
        // right of high.x, ending at low.y, where the picture starts.
        EXPECT_TRUE(radarHasRect(r.game, low - glm::vec2(1.0f), low + glm::vec2(high.x - low.x + 1.0f, -0.0f),
                                 hudAmber(0.35f)));
    }
}

// A width or depth of 0 leaves no shape to keep and nothing to divide by, so the whole inner
// square is expected, and finite coordinates for what is drawn in it.
TEST(HudRadarMap, GroundWithoutExtentTakesTheInnerSquareAndQueuesNoNaN) {
    struct Case {
        const char* name;
        int32_t     width, depth;  // cells
    };
    const Case cases[] = {{"no columns", 0, 64}, {"no rows", 64, 0}, {"nothing", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadarWorld r;
        r.game.world->terrain.width = c.width;
        r.game.world->terrain.depth = c.depth;
        const float s = r.game.hudScale();
        glm::vec2   low, high;
        r.game.radarMapMin(low);
        r.game.radarMapMax(high);
        EXPECT_EQ(low, glm::vec2(10.0f * s, 900.0f - 200.0f * s));
        EXPECT_EQ(high, glm::vec2(200.0f * s, 900.0f - 10.0f * s));
        // The unit and the ping have map positions to turn into pixels, the step in which a zero
        // extent could produce NaN or infinity.
        test::placeUnit(*r.game.world, r.tank, 0, {30.0f, 1.0f, 30.0f}, 0.0f);
        r.game.world->pings.push_back(Ping{0, {30.0f, 30.0f}, 0, 0});
        r.draw();
        const std::vector<RadarQuad> quads = radarQuads(r.game);
        EXPECT_FALSE(quads.empty());
        // A sum with a NaN or an infinity in it isn't finite, so one check covers the four bounds.
        for (const RadarQuad& q : quads) EXPECT_TRUE(std::isfinite(q.lo.x + q.lo.y + q.hi.x + q.hi.y));
    }
}

//-----------------------------------------------------------------------------
// Towns, fog and units
//-----------------------------------------------------------------------------

TEST(HudRadarTowns, ContestedTownsBlinkOthersShowTheirOwner) {
    struct Case {
        const char* name;
        bool        contested;
        int32_t     owner;
        double      clock;
        glm::vec4   colour;
    };
    const glm::vec4 free(0.8f, 0.8f, 0.75f, 0.8f), blink(1.0f, 0.75f, 0.2f, 1.0f);
    const glm::vec4 team = teamColour(1);
    // The clocks sample the blink: on at 0.1 s, off at 0.45 and 0.5 s, on again at 0.85 s. While
    // it is off, a contested town has the colour it would have uncontested: free for owner -1,
    // else its owner's, brightened by 1.3.
    const Case      cases[] = {
        {"free", false, -1, 0.1, free},
        {"contested, first half of the beat", true, -1, 0.1, blink},
        {"contested, second half of the beat", true, -1, 0.5, free},
        {"contested, the next beat", true, -1, 0.85, blink},
        {"held by seat 1", false, 1, 0.1, glm::vec4(glm::vec3(team) * 1.3f, team.a)},
        {"held by seat 1 and contested, off the beat", true, 1, 0.45, glm::vec4(glm::vec3(team) * 1.3f, team.a)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadarWorld r;
        Town       town;
        town.centre = {64.0f, 64.0f};
        town.radius = 10.0f;
        town.owner = c.owner;
        town.contested = c.contested;
        r.game.world->towns.push_back(town);
        r.game.elapsed = c.clock;
        r.draw();
        const glm::vec2 at = r.radarAt(64.0f, 64.0f);
        // The half side is the town's radius in pixels, at least 4. Here 10 m at about 1.48 s
        // pixels per metre makes some 14.8 s.
        const float     half = std::max(4.0f, r.metrePixels() * 10.0f);
        // An outline: four one-pixel edges of the square.
        const std::vector<RadarQuad> edges = radarQuadsOf(r.game, c.colour);
        ASSERT_EQ(edges.size(), 4u);
        // An inverted box: the first edge replaces both corners, and after the last one lo and hi
        // enclose the whole outline.
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const RadarQuad& q : edges) lo = glm::min(lo, q.lo), hi = glm::max(hi, q.hi);
        EXPECT_NEAR(glm::distance(lo, at - half), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::distance(hi, at + half), 0.0f, 1e-3f);
    }
}

TEST(HudRadarFog, ExploredCachesAndHousesStayEnemyStructuresNeedSight) {
    struct Case {
        const char* name;
        int32_t     kind;  // 0 supply cache, 1 civilian building, 2 enemy structure seen before, 3 own structure
        float       x;     // the left half is explored
        int32_t     amount;
        bool        revealAll;
        bool        shown;
    };
    // Explored ground is enough for caches and houses, while an enemy structure on the same ground
    // stays hidden until revealAll. The seat's own structure needs neither, and a cache with
    // nothing left is dropped though its ground is explored.
    const Case cases[] = {
        {"cache, explored", 0, 30.0f, 100, false, true},
        {"cache, explored, empty", 0, 30.0f, 0, false, false},
        {"cache, never explored", 0, 100.0f, 100, false, false},
        {"cache, never explored, all revealed", 0, 100.0f, 100, true, true},
        {"house, explored", 1, 30.0f, 0, false, true},
        {"house, never explored", 1, 100.0f, 0, false, false},
        {"enemy structure seen before, explored", 2, 30.0f, 0, false, false},
        {"enemy structure, all revealed", 2, 30.0f, 0, true, true},
        {"own structure, never explored", 3, 100.0f, 0, false, true},
    };
    const glm::vec4 cache(0.9f, 0.75f, 0.3f, 1.0f), house(0.55f, 0.53f, 0.48f, 0.9f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadarWorld r;
        r.fogLeftHalfExplored();
        r.game.revealAll = c.revealAll;
        Registry&    reg = r.registry();
        const Entity e = reg.create();
        reg.emplace<Transform>(e, Transform{c.x, 1.0f, 64.0f, 0.0f});
        // Colour and half size start as a cache's, a square of 5 pixels at whatever map scale. The
        // other kinds replace both, with half their size in metres times metrePixels.
        glm::vec4 colour = cache;
        glm::vec2 half(2.5f);
        if (c.kind == 0) {
            reg.emplace<SupplyPile>(e, SupplyPile{c.amount, 100});
        } else if (c.kind == 1) {
            reg.emplace<Building>(e, Building{.def = &r.house});
            reg.emplace<Civilian>(e);
            colour = house;
            half = glm::vec2(4.0f * r.metrePixels());
        } else {
            const int32_t seat = c.kind == 2 ? 1 : 0;
            Building      b{.def = &r.depot};
            // Every entry is set, so when the enemy structure stays hidden it is for want of sight
            // and not because it was never seen.
            b.seenBy.fill(1);
            reg.emplace<Building>(e, b);
            reg.emplace<Owner>(e, Owner{seat});
            const glm::vec4 team = teamColour(seat);
            colour = glm::vec4(glm::vec3(team) * 1.2f, team.a);
            half = glm::vec2(5.0f, 3.0f) * r.metrePixels();
        }
        r.draw();
        const glm::vec2 at = r.radarAt(c.x, 64.0f);
        EXPECT_EQ(radarHasRect(r.game, at - half, at + half, colour), c.shown);
        // The check above looks at the expected place; this one makes sure a hidden thing isn't
        // queued in its colour anywhere else.
        EXPECT_EQ(radarQuadsOf(r.game, colour).empty(), !c.shown);
    }
}

TEST(HudRadarUnits, AirAndSeaCoverageShowsEnemiesInTheFogSelectedOnesWhite) {
    struct Case {
        const char* name;
        int32_t     localSeat;
        bool        coverage;  // the world has an air picture covering the unit for seat 0's side
        bool        naval;     // a ship in sea coverage, else a helicopter in air coverage
        bool        selected;
        bool        shown;
    };
    // The unit stands at x = 90, outside the explored half and out of sight, so it takes coverage
    // to show it. With localSeat -1 there is no side to ask for, and it stays hidden although the
    // discs exist.
    const Case cases[] = {
        {"helicopter under air coverage", 0, true, false, false, true},
        {"selected helicopter under air coverage", 0, true, false, true, true},
        {"ship under sea coverage", 0, true, true, false, true},
        {"no air picture yet", 0, false, false, false, false},
        {"no local seat: coverage not asked", -1, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadarWorld r;
        r.fogLeftHalfExplored();
        r.game.localSeat = c.localSeat;
        Registry& reg = r.registry();
        if (c.coverage) {
            // The air picture lives in the registry's context. The case without coverage doesn't
            // create it, so the radar has to draw without one.
            AirPicture& air = reg.ctx().emplace<AirPicture>();
            // Seat 2 shares seat 0's side: its discs count for seat 0.
            air.airDiscs.push_back({90.0f, 90.0f, 30.0f, 2});
            air.seaDiscs.push_back({90.0f, 90.0f, 30.0f, 2});
        }
        const Entity e = test::placeUnit(*r.game.world, c.naval ? r.ship : r.helicopter, 1, {90.0f, 1.0f, 90.0f}, 0.0f);
        if (c.selected) reg.emplace<Selected>(e);
        r.draw();
        // The team colour lightened by a quarter: a channel at 0 becomes 0.25, one at 1 stays 0.25
        // + 0.75 = 1. Selection replaces it with plain white.
        const glm::vec4 colour = c.selected ? glm::vec4(1.0f) : glm::vec4(0.25f) + 0.75f * teamColour(1);
        const glm::vec2 at = r.radarAt(90.0f, 90.0f);
        EXPECT_EQ(radarHasRect(r.game, at - 1.5f, at + 1.5f, colour), c.shown);
    }
}

//-----------------------------------------------------------------------------
// Pings
//-----------------------------------------------------------------------------

TEST(HudRadarPings, OwnSidesPingsFadeOverThirtySecondsInTheirKindsColour) {
    struct Case {
        const char* name;
        int32_t     seat, kind;
        uint64_t    ageTicks;
        bool        spectating, revealAll;
        bool        shown;
        glm::vec3   rgb;
        float       alpha;
        float       reach;  // the diamond's half diagonal, pixels
    };
    const glm::vec3 attack(1.0f, 0.38f, 0.28f), help(0.35f, 0.65f, 1.0f), onMyWay(0.5f, 0.95f, 0.45f);
    // 300 ticks are 10 s, so alpha is 1 - 10 / 30 = 0.67; at 900 ticks it reaches 0, yet the ping
    // is still queued. The ping 3 ticks old swells to 4 x |sin 0.5| + 5 = 6.9 pixels, while at 10
    // s the reach is 5 again. Enemy pings need spectating or revealAll.
    const Case      cases[] = {
        {"own attack, new", 0, 0, 0, false, false, true, attack, 1.0f, 5.0f},
        {"ally's help, 10 s", 2, 1, 300, false, false, true, help, 1.0f - 10.0f / 30.0f, 5.0f},
        {"own on my way, 0.1 s", 0, 2, 3, false, false, true, onMyWay, 1.0f - 0.1f / 30.0f,
         4.0f * std::abs(std::sin(0.5f)) + 5.0f},
        {"own, 30 s: gone to nothing", 0, 0, 900, false, false, true, attack, 0.0f, 5.0f},
        {"enemy's", 1, 0, 0, false, false, false, attack, 1.0f, 5.0f},
        {"enemy's, watching", 1, 0, 0, true, false, true, attack, 1.0f, 5.0f},
        {"enemy's, all revealed", 1, 1, 0, false, true, true, help, 1.0f, 5.0f},
        // Kinds outside the three are coloured as the nearest one.
        {"kind 7", 0, 7, 0, false, false, true, onMyWay, 1.0f, 5.0f},
        {"kind -3", 0, -3, 0, false, false, true, attack, 1.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadarWorld r;
        r.game.spectating = c.spectating;
        r.game.revealAll = c.revealAll;
        // Ticks are unsigned, so the count is set well above the largest age: 5000 - 900 = 4100,
        // where a count of 0 would wrap round.
        r.game.world->tickCount = 5000;
        r.game.world->pings.push_back(Ping{c.seat, {40.0f, 80.0f}, c.kind, 5000 - c.ageTicks});
        r.draw();
        const glm::vec4              colour(c.rgb, c.alpha);
        const glm::vec2              at = r.radarAt(40.0f, 80.0f);
        const std::vector<RadarQuad> quads = radarQuadsOf(r.game, colour);
        if (!c.shown) {
            EXPECT_TRUE(quads.empty());
            continue;
        }
        // The centre square and the four sides of the diamond.
        ASSERT_EQ(quads.size(), 5u);
        EXPECT_TRUE(radarHasRect(r.game, at - 1.5f, at + 1.5f, colour));
        // The diamond is queued before the centre square, so index 0 is its first side, from the
        // right corner to the bottom one, as y grows downwards.
        EXPECT_NEAR(glm::distance(quads[0].from, at + glm::vec2(c.reach, 0.0f)), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::distance(quads[0].to, at + glm::vec2(0.0f, c.reach)), 0.0f, 1e-3f);
    }
}

//-----------------------------------------------------------------------------
// Mission marks and flares
//-----------------------------------------------------------------------------

TEST(HudRadarMission, FlaresRingTheirAreaAtLeastFourPixelsOutAndUnknownAreasShowNothing) {
    struct Case {
        const char* name;
        int32_t     area;
        bool        shown;
        float       radius;  // metres of the area
    };
    // The mission below has two areas, so 2 is the first index past the end. A flare with such an
    // index queues neither circle nor ring.
    const Case cases[] = {
        {"radius 0", 0, true, 0.0f},
        {"radius 20 m", 1, true, 20.0f},
        {"past the mission's areas", 2, false, 0.0f},
        {"a negative index", -1, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadarWorld r;
        MissionDef mission;
        for (const float radius : {0.0f, 20.0f}) {
            MissionArea area;
            area.centreX = area.centreZ = 64.0f;
            area.radius = radius;
            mission.areas.push_back(area);
        }
        // The world keeps the address of this local mission, which must still exist when draw
        // runs.
        r.game.world->missionRuntime.mission = &mission;
        r.game.world->missionRuntime.flares.push_back(AreaFlare{c.area, "here"});
        r.game.elapsed = 0.5;
        r.draw();
        const std::vector<RadarQuad> marker = radarQuadsOf(r.game, kRadarTestMarker);
        if (!c.shown) {
            EXPECT_TRUE(marker.empty());
            EXPECT_TRUE(radarQuadsOf(r.game, {1.0f, 0.3f, 0.2f, 0.6f}).empty());
            continue;
        }
        // Sixteen sides of the circle, then the centre square.
        ASSERT_EQ(marker.size(), 17u);
        const glm::vec2 at = r.radarAt(64.0f, 64.0f);
        // The area's radius in pixels with a floor of 4: radius 0 gives 4, and 20 m about 29.7 s.
        const float     e = std::max(4.0f, c.radius * r.metrePixels());
        for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(glm::distance(marker[i].from, at), e, 1e-3f) << i;
        // The centre square pulses with the clock: at 0.5 s its half side is 1.5 x |sin 1.5| + 2,
        // about 3.5 pixels.
        const float half = 1.5f * std::abs(std::sin(1.5f)) + 2.0f;
        EXPECT_TRUE(radarHasRect(r.game, at - half, at + half, kRadarTestMarker));
        // At 0.5 s the widening ring is 0.4 of its way out, at alpha 0.6.
        const std::vector<RadarQuad> ring = radarQuadsOf(r.game, {1.0f, 0.3f, 0.2f, 0.6f});
        ASSERT_EQ(ring.size(), 20u);
        // The ring starts 4 pixels outside the circle and has 14 to travel: for radius 0 that is
        // 5.6 + 4 + 4 = 13.6 pixels.
        EXPECT_NEAR(glm::distance(ring[0].from, at), 0.4f * 14.0f + e + 4.0f, 1e-3f);
    }
}

TEST(HudRadarMission, TaggedBlipsSizeStructuresUnitsAndTheRestLeavingTheDeadOut) {
    RadarWorld r;
    Registry&  reg = r.registry();
    UnitDef    big;
    big.Radius = 4.0f;
    struct Case {
        const char*        name;
        int32_t            tag;
        const UnitDef*     unit;
        const BuildingDef* building;
        float              hp;  // below 0: no Health
        float              size;  // 0: left out
    };
    // A structure is sized by its longer side, 0.75 x 10 + 4 = 11.5, and a unit by 1.5 times its
    // radius with a floor of 4, so Radius 4 gives 6. Zero health counts as dead, whereas an entity
    // with no Health at all counts as living.
    const Case cases[] = {
        {"structure 10 x 6", 3, nullptr, &r.depot, 500.0f, 0.75f * 10.0f + 4.0f},
        {"small unit", 3, &r.tank, nullptr, 100.0f, 4.0f},  // 1.5 x 2 is below 4
        {"large unit", 3, &big, nullptr, -1.0f, 6.0f},
        {"neither", 3, nullptr, nullptr, -1.0f, 6.0f},
        {"dead unit", 3, &r.tank, nullptr, 0.0f, 0.0f},
        {"another tag", 4, &r.tank, nullptr, 100.0f, 0.0f},
    };
    std::vector<RadarBlip> expected;
    // Moves 10 m with each case, so a blip's position tells which case it came from.
    float                  x = 10.0f;
    for (const Case& c : cases) {
        const Entity e = reg.create();
        reg.emplace<Transform>(e, Transform{x, 1.0f, 20.0f, 0.0f});
        reg.emplace<ScriptTag>(e, ScriptTag{c.tag});
        if (c.unit != nullptr) reg.emplace<Unit>(e, Unit{.def = c.unit});
        if (c.building != nullptr) reg.emplace<Building>(e, Building{.def = c.building});
        if (c.hp >= 0.0f) reg.emplace<Health>(e, Health{c.hp, 100.0f});
        if (c.size > 0.0f) expected.push_back({.position = {x, 20.0f}, .size = c.size});
        x += 10.0f;
    }
    // Registry order: the walk runs from the last made to the first.
    std::reverse(expected.begin(), expected.end());
    const std::vector<RadarBlip> blips = r.game.taggedBlips(3);
    ASSERT_EQ(blips.size(), expected.size());
    for (size_t i = 0; i < blips.size(); ++i) {
        EXPECT_EQ(blips[i].position, expected[i].position) << i;
        EXPECT_FLOAT_EQ(blips[i].size, expected[i].size) << i;
    }

    // On the radar, while a mission runs, each living tagged thing gets a square of four lines.
    MissionDef mission;
    r.game.world->missionRuntime.mission = &mission;
    r.game.world->missionRuntime.marks.push_back(TagMark{3, "Target"});
    r.game.elapsed = 0.0;
    r.draw();
    const std::vector<RadarQuad> marker = radarQuadsOf(r.game, kRadarTestMarker);
    ASSERT_EQ(marker.size(), 4 * expected.size());
    const glm::vec2 first = r.radarAt(expected[0].position.x, expected[0].position.y);
    // The first blip is the last living thing made, the one that is neither structure nor unit, at
    // (40, 20). Its first line is the top edge of a square 10 pixels wide.
    EXPECT_NEAR(glm::distance(marker[0].from, first + glm::vec2(-5.0f, -5.0f)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(marker[0].to, first + glm::vec2(5.0f, -5.0f)), 0.0f, 1e-3f);
}

//-----------------------------------------------------------------------------
// Camera outline
//-----------------------------------------------------------------------------

TEST(HudRadarCamera, CornersAboveTheHorizonLie2000MetresOutClampedToTheMap) {
    RadarWorld r;
    Camera&    camera = r.game.camera;
    // From 20 m up at the south part of the map, looking north a little above level:
    // the upper corners see sky, the lower ones the ground inside the map.
    camera.eye = {64.0f, 20.0f, 20.0f};
    // The aspect is that of the 1600 x 900 screen. A rise of 0.05 over 1 tilts the view up by
    // about 2.9 degrees, against half a field of view of 25, so it reaches both above and below
    // the horizon.
    camera.viewProj = glm::perspective(glm::radians(50.0f), 16.0f / 9.0f, 1.0f, 3000.0f) *
                      glm::lookAt(camera.eye, camera.eye + glm::vec3(0.0f, 0.05f, 1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    camera.invViewProj = glm::inverse(camera.viewProj);
    r.draw();
    glm::vec2 low, high;
    r.game.radarMapMin(low);
    r.game.radarMapMax(high);
    const std::vector<RadarQuad> lines = radarQuadsOf(r.game, kRadarTestOutline);
    // The outline runs top-left, top-right, bottom-right, bottom-left: lines[0] joins the upper
    // corners and lines[2] the lower ones, ending at the bottom-left.
    ASSERT_EQ(lines.size(), 4u);
    // Screen left is world east here: the top-left corner goes far north-east, the top-right far north-west.
    EXPECT_NEAR(glm::distance(lines[0].from, high), 0.0f, 1e-3f);
    // 2000 m is far past the 128 m map, so both upper corners are clamped to its edge at the
    // greatest z.
    EXPECT_NEAR(glm::distance(lines[0].to, glm::vec2(low.x, high.y)), 0.0f, 1e-3f);
    // The lower corners meet the ground 2 m up inside the map.
    const float top = r.game.hudBarTop();
    for (const glm::vec2 corner : {lines[2].from, lines[2].to}) {
        EXPECT_GT(corner.x, low.x);
        EXPECT_LT(corner.x, high.x);
        EXPECT_GT(corner.y, low.y);
        EXPECT_LT(corner.y, high.y);
    }
    // The view's lower edge is the top of the HUD bar, not the bottom of the screen, so the
    // bottom-left corner is pixel (0, top).
    const Ray       ray = camera.screenRay(0.0f, top);
    // Solves origin.y + t x direction.y = 2 for t. The ray starts above 2 m and points down, so
    // both parts of the quotient are negative and t is positive.
    const glm::vec3 ground = ray.origin + ray.direction * ((2.0f - ray.origin.y) / ray.direction.y);
    EXPECT_NEAR(glm::distance(lines[2].to, r.radarAt(ground.x, ground.z)), 0.0f, 1e-2f);
}

}  // namespace
}  // namespace bkn
