// The superweapon panel: the list of known superweapons, the local player's
// rows with their charge bars, arming a launch with a click, and the strike
// rings under the pointer while one is armed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "drawn_world.h"
#include "hud_bar_queue.h"

namespace bkn {
namespace {

using test::HudBarWorld;

// Text colours the list is checked against: gold for seat 0, whose superweapons the cases call
// own, and red for another seat's. The test picks between them by seat alone, so a spotted enemy's
// row differs from an own one in colour and not in wording.
const glm::vec4 kOwnText(0.95f, 0.85f, 0.5f, 1.0f);
const glm::vec4 kOtherText(1.0f, 0.45f, 0.4f, 1.0f);

// Each case builds a fresh world with one silo, draws the panel once and searches the queued
// vertices for the expected text and its backing. An own finished superweapon is listed without
// being spotted; an enemy's needs either its seen mark or the whole map revealed.
TEST(HudSuperweaponList, KnownOnesWithTheTimeLeftOrReady) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        int32_t     seat;
        // These reach the world by three routes: spotted becomes the building's seenBy entry for
        // seat 0, revealed becomes game.revealAll, and building is handed to the helper that
        // places the silo.
        bool        spotted, revealed, building;
        // Both in seconds. The text shows chargeTime - charge rounded up, so a weapon still
        // charging does not read 0:00: 300 - 299.5 leaves 0.5 and reads 0:01, 300 - 298.9 leaves
        // 1.1 and reads 0:02. A charge that is not a number counts as no charge at all and reads
        // the full 5:00.
        float       chargeTime, charge;
        const char* text;  // null: not listed
    };
    const Case cases[] = {
        {"own, just begun", 0, false, false, false, 300.0f, 0.0f, "Strike  5:00"},
        {"own, half a second left", 0, false, false, false, 300.0f, 299.5f, "Strike  0:01"},
        {"own, 1.1 s left", 0, false, false, false, 300.0f, 298.9f, "Strike  0:02"},
        {"own, 61 s left", 0, false, false, false, 300.0f, 239.0f, "Strike  1:01"},
        {"own, charged", 0, false, false, false, 300.0f, 300.0f, "Strike  READY"},
        {"own, charged past its time", 0, false, false, false, 300.0f, 450.0f, "Strike  READY"},
        {"own, no charge time", 0, false, false, false, 0.0f, 0.0f, "Strike  READY"},
        {"own, a charge time below 0", 0, false, false, false, -5.0f, 0.0f, "Strike  READY"},
        {"own, a charge that is no number", 0, false, false, false, 300.0f, nan, "Strike  5:00"},
        {"own, still being built", 0, false, false, true, 300.0f, 0.0f, nullptr},
        {"an enemy's, unseen", 1, false, false, false, 300.0f, 0.0f, nullptr},
        {"an enemy's, spotted", 1, true, false, false, 300.0f, 0.0f, "Strike  5:00"},
        {"an enemy's, all revealed", 1, false, true, false, 300.0f, 0.0f, "Strike  5:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudBarWorld    w;
        SuperweaponDef strike;
        strike.Name = "Strike";
        strike.ChargeTime = c.chargeTime;
        BuildingDef silo;
        // The definition is linked by address, so strike has to stay alive until the panel has
        // been drawn.
        silo.Superweapon = &strike;
        const Entity e = w.superweapon(silo, c.seat, c.charge, c.building);
        w.registry().get<Building>(e).seenBy[0] = c.spotted ? 1 : 0;
        w.game.revealAll = c.revealed;
        w.game.drawSuperweaponPanel();
        const Game& g = w.game;
        // Catches the NaN charge leaking into a vertex position or colour, which a text comparison
        // alone could miss.
        EXPECT_TRUE(test::hudAllFinite(g));
        if (c.text == nullptr) {
            // A superweapon that is not listed must leave nothing behind, not even an empty
            // backing box, so the whole queue is checked and not just the text.
            EXPECT_TRUE(test::hudQueued(g).empty());
            continue;
        }
        const glm::vec4 colour = c.seat == 0 ? kOwnText : kOtherText;
        EXPECT_TRUE(test::hudHasText(g, {12.0f, 12.0f}, c.text, 1.8f, colour));
        // The two points are opposite corners, not a corner and a size. The text starts at x 12
        // and the box at x 8, so a right edge at the text's width + 16 leaves 4 pixels free on
        // both sides.
        EXPECT_TRUE(test::hudHasRect(g, {8.0f, 8.0f}, {textWidth(c.text, 1.8f) + 16.0f, 30.6f},
                                     {0.0f, 0.0f, 0.0f, 0.5f}));
    }
}

// Two own rows with an unseen enemy silo created between them. The second row has to land at y 36,
// which is 12 + 24; a gap left for the hidden one would push it further down.
TEST(HudSuperweaponList, RowsStepDownByTwentyFour) {
    HudBarWorld    w;
    SuperweaponDef strike;
    // ChargeTime keeps its default here, and the expected texts rely on that being 300 seconds: a
    // charge of 0 reads 5:00 and a charge of 300 reads READY.
    strike.Name = "Strike";
    BuildingDef silo;
    silo.Superweapon = &strike;
    const Entity charging = w.superweapon(silo, 0, 0.0f);
    w.superweapon(silo, 1, 0.0f);  // unseen: no row of its own
    w.superweapon(silo, 0, 300.0f);
    w.game.drawSuperweaponPanel();
    // In the registry's order.
    std::vector<std::string> texts;
    // A view need not run in the order of creation, so the expected order is read from the
    // registry instead of being written down. The entity kept in charging tells which of the two
    // texts belongs to which row.
    w.registry().view<Building, Owner, SuperCharge>().each([&](Entity e, const Building&, const Owner& owner,
                                                               const SuperCharge&) {
        if (owner.seat == 0) texts.push_back(e == charging ? "Strike  5:00" : "Strike  READY");
    });
    // Stops the test before texts[0] and texts[1] are read from a list that is too short.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(test::hudHasText(w.game, {12.0f, 12.0f}, texts[0], 1.8f, kOwnText));
    EXPECT_TRUE(test::hudHasText(w.game, {12.0f, 36.0f}, texts[1], 1.8f, kOwnText));
    // A rectangle is queued as two triangles, six vertices, so two backings give 12 vertices of
    // this colour. An 18 would mean that the unseen silo got a backing too.
    EXPECT_EQ(test::hudCountColour(w.game, {0.0f, 0.0f, 0.0f, 0.5f}), 2 * 6);
}

// Asks superweaponRows for the row's rectangle, draws the panel, and expects each drawn part at an
// offset from that rectangle. This ties the area that takes the pointer to the picture the player
// sees.
TEST(HudSuperweaponRows, FillBorderChargeBarAndText) {
    const glm::vec4 charging(0.03f, 0.035f, 0.03f, 0.92f), ready(0.45f, 0.12f, 0.08f, 0.95f);
    const glm::vec4 readyHovered(0.57f, 0.17f, 0.11f, 0.95f);
    const glm::vec4 chargingBar(0.95f, 0.7f, 0.25f, 1.0f), readyBar(1.0f, 0.4f, 0.2f, 1.0f);
    const glm::vec4 white = hud_palette::kTextWhite, readyText(1.0f, 0.9f, 0.8f, 1.0f);
    struct Case {
        const char* name;
        float       chargeTime, charge;
        // Hovering brightens the fill of a ready row only; a charging row looks the same with or
        // without the pointer. Arming leaves the ready fill alone and changes the border and the
        // text.
        bool        hovered, armed;
        glm::vec4   fill, border;
        // The filled part of the charge bar, charge / chargeTime held to at most 1: 150 / 300
        // gives 0.5, and 900 / 300 would give 3 but stays at 1. A charge time of 0 or less counts
        // as full, which also avoids dividing by it.
        float       share;
        glm::vec4   bar;
        const char* text;
        glm::vec4   textColour;
    };
    const Case cases[] = {
        {"half charged", 300.0f, 150.0f, false, false, charging, hudAmber(0.35f), 0.5f, chargingBar, "Strike  2:30",
         white},
        {"half charged, hovered", 300.0f, 150.0f, true, false, charging, hudAmber(0.35f), 0.5f, chargingBar,
         "Strike  2:30", white},
        {"ready", 300.0f, 300.0f, false, false, ready, hudAmber(0.8f), 1.0f, readyBar, "LAUNCH Strike", readyText},
        {"ready, hovered", 300.0f, 300.0f, true, false, readyHovered, hudAmber(0.8f), 1.0f, readyBar, "LAUNCH Strike",
         readyText},
        {"ready and armed", 300.0f, 300.0f, false, true, ready, {1.0f, 0.6f, 0.2f, 1.0f}, 1.0f, readyBar,
         "Strike: pick a target", readyText},
        {"charged past its time", 300.0f, 900.0f, false, false, ready, hudAmber(0.8f), 1.0f, readyBar,
         "LAUNCH Strike", readyText},
        {"no charge time: full and ready", 0.0f, 0.0f, false, false, ready, hudAmber(0.8f), 1.0f, readyBar,
         "LAUNCH Strike", readyText},
        {"a charge time below 0: full and ready", -30.0f, 0.0f, false, false, ready, hudAmber(0.8f), 1.0f, readyBar,
         "LAUNCH Strike", readyText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudBarWorld    w;
        SuperweaponDef strike;
        strike.Name = "Strike";
        strike.ChargeTime = c.chargeTime;
        BuildingDef silo;
        silo.Superweapon = &strike;
        const Entity e = w.superweapon(silo, 0, c.charge);
        if (c.armed) w.game.aimedSuperweapon = e;
        // 1920 x 1080: the row spans (1604.64, 855.36) to (1911.36, 892.08); s 1.08.
        const std::vector<SuperweaponRow> rows = w.game.superweaponRows();
        ASSERT_EQ(rows.size(), 1u);
        const glm::vec2 lo(rows[0].left, rows[0].top), hi(rows[0].right, rows[0].bottom);
        // The middle of the row, (1758, 873.72) at this screen size. The pointer has to be moved
        // before the draw, since the hover fill is chosen while drawing.
        if (c.hovered) w.pointAt((lo + hi) * 0.5f);
        w.game.drawSuperweaponPanel();
        const Game& g = w.game;
        // The HUD scale on this screen. Offsets inside the row are multiplied by it, while the one
        // pixel border inset is not.
        constexpr float s = 1.08f;
        EXPECT_TRUE(test::hudAllFinite(g));
        EXPECT_TRUE(test::hudHasBox(g, lo, hi, c.fill, c.border));
        // The bar lies inside the border, so its full length is the row's width less 2. Half
        // charged, that is 304.72 * 0.5 = 152.36, from x 1605.64 to 1758, in the lowest 4.32
        // pixels above the border.
        EXPECT_TRUE(test::hudHasRect(g, {lo.x + 1.0f, hi.y - 4.0f * s},
                                     {lo.x + 1.0f + (hi.x - lo.x - 2.0f) * c.share, hi.y - 1.0f}, c.bar));
        EXPECT_TRUE(test::hudHasText(g, {lo.x + 10.0f * s, (lo.y + hi.y - 10.5f * s) / 2.0f - s}, c.text, 1.5f * s,
                                     c.textColour));
    }
}

// Two own silos give two rows, and one draw call handles the click. Arming is all or nothing: the
// aimed entity, the placing and sell modes and the click sound must change together or all stay as
// they were.
TEST(HudSuperweaponRows, AClickOnAReadyRowArmsItsLaunchOverTheMatchOnly) {
    enum Pointer { OnTheRow, OnTheOtherRow, Elsewhere };
    struct Case {
        const char* name;
        bool        charged;
        Pointer     pointer;
        bool        pressed;
        // 0 is the match itself; the cases use 4 for the pause menu and 1 for the main menu, and
        // under both the row must ignore the click.
        int32_t     screen;
        bool        armed;  // the row's entity armed, placing and sell mode cleared, one click heard
    };
    const Case cases[] = {
        {"a ready row clicked while placing", true, OnTheRow, true, 0, true},
        {"a charging row clicked", false, OnTheRow, true, 0, false},
        {"a ready row only hovered", true, OnTheRow, false, 0, false},
        {"a click elsewhere", true, Elsewhere, true, 0, false},
        {"another ready row clicked: it takes over", true, OnTheOtherRow, true, 0, true},
        // The pause menu is drawn over the row: its click is the menu's.
        {"a ready row clicked under the pause menu", true, OnTheRow, true, 4, false},
        {"a ready row clicked under the main menu", true, OnTheRow, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudBarWorld    w;
        SoundDef       click;
        w.data.audio.Click = &click;
        int32_t clicks = 0;
        // Counts the sound requests and fails on any that is not the click, that has a position in
        // the world, or that is not at full volume.
        w.game.audio.requestProbe = [&](const SoundDef* sound, const glm::vec3* at, float volume) {
            EXPECT_EQ(sound, &click);
            EXPECT_EQ(at, nullptr);
            EXPECT_EQ(volume, 1.0f);
            ++clicks;
        };
        SuperweaponDef strike;
        strike.Name = "Strike";
        BuildingDef silo, depot;
        silo.Superweapon = &strike;
        // A charge of 10 is far short of the default 300 seconds, so the row is still charging.
        // The other silo is always ready, so that it can take over.
        const Entity row = w.superweapon(silo, 0, c.charged ? 300.0f : 10.0f);
        const Entity other = w.superweapon(silo, 0, 300.0f);
        const std::vector<SuperweaponRow> rows = w.game.superweaponRows();
        ASSERT_EQ(rows.size(), 2u);
        const Entity          wanted = c.pointer == OnTheOtherRow ? other : row;
        // The order of the rows is not assumed: the wanted row is found by its entity. The
        // fallback to rows[1] is a guess until the next assertion confirms it.
        const SuperweaponRow& target = rows[0].entity == wanted ? rows[0] : rows[1];
        ASSERT_EQ(target.entity, wanted);
        if (c.pointer != Elsewhere)
            w.pointAt({(target.left + target.right) / 2.0f, (target.top + target.bottom) / 2.0f});
        else
            w.pointAt({900.0f, 500.0f});
        // Arms the first row beforehand, so the click on the other has to replace an armed launch
        // instead of starting from none.
        if (c.pointer == OnTheOtherRow) w.game.aimedSuperweapon = row;
        w.game.input.mousePressed[1] = c.pressed ? 1 : 0;
        w.game.screen = c.screen;
        // Placing and sell mode are both switched on in each case, otherwise a click that fails to
        // clear them would look the same as one that does.
        w.game.placing = &depot;
        w.game.sellMode = true;
        w.game.drawSuperweaponPanel();

        // What the aimed entity must still be if the click arms nothing: null, unless the case
        // armed a row beforehand.
        const Entity before = c.pointer == OnTheOtherRow ? row : kNullEntity;
        EXPECT_EQ(w.game.aimedSuperweapon, c.armed ? target.entity : before);
        EXPECT_EQ(w.game.placing, c.armed ? nullptr : &depot);
        EXPECT_EQ(w.game.sellMode, !c.armed);
        EXPECT_EQ(clicks, c.armed ? 1 : 0);
    }
}

//-----------------------------------------------------------------------------
// The strike rings and the placement ghost under the pointer
//-----------------------------------------------------------------------------

// The flat 128 m world seen by a 1600 x 900 screen, seat 0's silo armed.
struct AimWorld {
    Rules          data;
    Game           game;
    SuperweaponDef strike;
    BuildingDef    silo;
    Entity         armed = kNullEntity;

    AimWorld() {
        strike.Radius = 20.0f;
        strike.Spread = 6.0f;
        // Holds the address of this object's own member, so an AimWorld must not be copied or
        // moved: the copy's silo would still point at the old strike.
        silo.Superweapon = &strike;
        test::layDrawnWorld(game, data);
        game.localSeat = 0;
        // The input and the camera must agree on the screen size, or a pointer position in pixels
        // would be turned into a ray for a different view.
        game.input.pixelWidth = game.camera.viewportWidth = 1600;
        game.input.pixelHeight = game.camera.viewportHeight = 900;
        // Finding the ground under the pointer goes from the screen back to the world and needs
        // this inverse. It has to be worked out again whenever viewProj changes.
        game.camera.invViewProj = glm::inverse(game.camera.viewProj);
        armed = test::placeStructure(*game.world, silo, 0, {64.0f, 1.0f, 64.0f}, 4.0f);
        game.world->registry.emplace<SuperCharge>(armed, SuperCharge{300.0f, 0});
        game.aimedSuperweapon = armed;
    }
};

// Draws the aim once per case and reads the ring instances handed to the renderer. An armed entity
// is not enough for rings: it must still exist, still have a superweapon, and the pointer must be
// off the HUD.
TEST(HudSuperweaponAim, TwoRingsOnTheGroundUnlessThePointerIsOnTheHud) {
    enum Change { Nothing, OverTheBar, Gone, NotASuperweapon };
    struct Case {
        const char* name;
        Change      change;
        bool        rings;
    };
    const Case cases[] = {
        {"armed, the pointer on the ground", Nothing, true},
        {"the pointer on the bar", OverTheBar, false},
        {"the armed structure is gone", Gone, false},
        {"the armed structure has no superweapon", NotASuperweapon, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AimWorld a;
        // The outer ring's opacity pulses with a sine of the time. At time 0 the sine is 0, which
        // pins the opacity to 0.6.
        a.game.elapsed = 0.0;
        a.game.input.mouseX = 800.0f;
        a.game.input.mouseY = c.change == OverTheBar ? 850.0f : 450.0f;
        // The aimed entity is left set on purpose, so the draw meets a handle whose structure no
        // longer exists.
        if (c.change == Gone) a.game.world->registry.destroy(a.armed);
        // The placed structure refers to the silo definition, so clearing the field after placing
        // still takes effect.
        if (c.change == NotASuperweapon) a.silo.Superweapon = nullptr;
        a.game.drawSuperweaponAim();
        const std::vector<MeshInstance>& rings = a.game.renderer.ringInstances;
        if (!c.rings) {
            EXPECT_TRUE(rings.empty());
            continue;
        }
        ASSERT_EQ(rings.size(), 2u);
        float x = 0.0f, z = 0.0f;
        // The centre comes from the game's own ground lookup, so the test checks that the rings
        // follow the pointer without repeating the projection.
        ASSERT_TRUE(a.game.groundUnderCursor(x, z));
        const float scales[2] = {26.0f, 10.0f};  // Radius + Spread, Radius / 2
        const glm::vec4 colours[2] = {{1.0f, 0.25f, 0.15f, 0.6f}, {1.0f, 0.6f, 0.2f, 0.9f}};  // sin 0: 0.6
        for (size_t i = 0; i < 2; ++i) {
            const MeshInstance& ring = rings[i];
            // The matrix is stored column by column: 0, 5 and 10 are the scale on each axis and 12
            // to 14 the position. With the radius 20 and spread 6 the outer ring is 26 and the
            // inner 20 / 2 = 10, outer first.
            EXPECT_EQ(ring.model[0], scales[i]);
            EXPECT_EQ(ring.model[5], scales[i]);
            EXPECT_EQ(ring.model[10], scales[i]);
            EXPECT_EQ(ring.model[1], 0.0f);
            EXPECT_NEAR(ring.model[12], x, 1e-4f);
            EXPECT_NEAR(ring.model[13], 1.4f, 1e-5f);  // 0.4 m over the 1 m ground
            EXPECT_NEAR(ring.model[14], z, 1e-4f);
            for (int32_t k = 0; k < 4; ++k) EXPECT_NEAR(ring.color[k], colours[i][k], 1e-6f) << i << k;
        }
    }
}

// The HUD hides the ghost only while the ghost follows the pointer. With a fixed point the
// pointer's place no longer matters, so the ghost shows even though the mouse is over the bar.
TEST(HudSuperweaponAim, ThePlacementGhostSkipsAPointerOnTheHud) {
    struct Case {
        const char* name;
        glm::vec2   pointer;
        bool        fixed;
        bool        shown;
    };
    const Case cases[] = {
        {"on the ground", {800.0f, 450.0f}, false, true},
        {"on the bar", {800.0f, 850.0f}, false, false},
        {"on the radar square above the bar", {40.0f, 720.0f}, false, false},
        {"on the bar, a fixed point", {800.0f, 850.0f}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AimWorld    a;
        BuildingDef depot;
        depot.Size = {8.0f, 6.0f};
        depot.NewBase = true;
        // AimWorld starts with the silo armed; clearing it leaves placement as the one mode under
        // test.
        a.game.aimedSuperweapon = kNullEntity;
        a.game.placing = &depot;
        a.game.placeFixed = c.fixed;
        // Set in each case but used only when placeFixed is on, so the case on the bar also shows
        // that a leftover point is ignored.
        a.game.placeFixedPoint = {41.0f, 41.0f};
        a.game.input.mouseX = c.pointer.x;
        a.game.input.mouseY = c.pointer.y;
        a.game.updatePlacementGhost();
        EXPECT_EQ(a.game.ghostShown, c.shown);
    }
}

}  // namespace
}  // namespace bkn
