// The hint beside the pointer of what a click would do: bring a bridge down,
// wire or rebuild it, heal or repair, and in sell mode sell or cancel.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "drawn_world.h"
#include "hud_bar_queue.h"
#include "render/font.h"
#include "sim/bridges.h"

namespace bkn::work_hints_test {

using test::hudHasBox;
using test::hudHasText;
using test::hudQueued;

// Checks the box and text that drawWorkHint and drawSellHint queue beside the pointer. A case
// builds a HintWorld, puts units, a structure or a bridge in it, sets the mode flags, calls the
// draw function once and looks through the queued HUD items. The pointer stays at the screen's
// middle unless a case moves it, and the ground point found there is where structures and bridges
// are placed. A hint must match in text, place and colours; where none is due, the HUD queue must
// be empty.
struct HintStyle {
    glm::vec4 border;
    glm::vec4 text;
};
// For the prompt shown when units that cannot build are to shoot a bridge down.
const HintStyle kDemolition{{0.6f, 0.35f, 0.3f, 1.0f}, {1.0f, 0.75f, 0.6f, 1.0f}};
// Covers healing and repair, and also what builders are told about bridges, including that one
// can't be brought down.
const HintStyle kWork{{0.35f, 0.6f, 0.35f, 1.0f}, {0.6f, 1.0f, 0.6f, 1.0f}};
const HintStyle kSell{{0.75f, 0.6f, 0.25f, 1.0f}, {0.55f, 0.95f, 0.45f, 1.0f}};
const glm::vec4 kHintFill{0.1f, 0.11f, 0.1f, 0.94f};

// A 128 m flat world 1 m high of two seats on two teams, seat 0 the local
// player's; the fog off; a 1600 x 900 screen looking at the middle, the
// pointer on the ground at the screen's middle, where a structure of the
// local player's may stand and a bridge may cross.
struct HintWorld {
    Rules       data;
    Game        game;
    UnitDef     tank, rifleman, engineer;
    BuildingDef depot, garage, hospital;
    // A point on the map, so its y is the world's z.
    glm::vec2   ground{0.0f};  // under the pointer

    HintWorld() {
        rifleman.Infantry = true;
        engineer.Infantry = true;
        engineer.Builder = true;
        // The base of the sell hints' amounts: 1000 for a cancel, half of it for a whole
        // structure.
        depot.Cost = 1000;
        garage.Repairs = RepairsVehicles;
        hospital.Repairs = RepairsInfantry;
        test::layDrawnWorld(game, data);
        test::seatDrawnWorld(game, {0, 1});
        game.input.mouseX = 800.0f;
        game.input.mouseY = 450.0f;
        // Needs the world laid and the pointer set first, since structures and bridges are placed
        // at its result. EXPECT is used because gtest's ASSERT cannot return from a constructor.
        EXPECT_TRUE(game.groundUnderCursor(ground.x, ground.y));
    }

    Registry& registry() { return game.world->registry; }

    // A unit of the seat well away from the pointer.
    Entity unit(const UnitDef& def, int32_t seat, bool selected) {
        const Entity e = test::placeUnit(*game.world, def, seat, {20.0f, 1.0f, 100.0f}, 0.0f);
        // Added here so that the entity agrees with its definition; an engineer from this helper
        // carries both the flag and the component.
        if (def.Builder) registry().emplace<Builder>(e);
        if (selected) registry().emplace<Selected>(e);
        return e;
    }
    // A structure of the seat standing under the pointer.
    Entity structure(const BuildingDef& def, int32_t seat, float hp, float maxHp, bool building = false) {
        const Entity e = test::placeStructure(*game.world, def, seat, {ground.x, 1.0f, ground.y}, 4.0f);
        // The two values are behind the repair percentage and the refund: 40 of 100 reads as 40%
        // or as a refund of $200.
        registry().emplace<Health>(e, Health{hp, maxHp});
        // The component's presence marks the structure as unfinished, which turns a sale into a
        // cancel.
        if (building) registry().emplace<Construction>(e, Construction{});
        return e;
    }
    // A bridge whose deck crosses the ground under the pointer, east to west.
    Bridge& bridge() {
        BridgeState& state = registry().ctx().emplace<BridgeState>();
        Bridge       b;
        // Three points along x make a deck 40 m long and 3 m up; the half width of 3 m makes it 6
        // m across in z.
        b.deck = {{ground.x - 20.0f, 3.0f, ground.y}, {ground.x, 3.0f, ground.y}, {ground.x + 20.0f, 3.0f, ground.y}};
        b.halfWidth = 3.0f;
        b.hitPoints = b.maxHitPoints = 1000.0f;
        state.bridges = {b};
        // Refers into the state's own list so that a test can change the bridge in place. It holds
        // until the list changes, so call this once per world.
        return state.bridges[0];
    }
};

// The text starts 7 m right of and 5 below the box's corner, in pixels, and the box ends 7 past
// the text. With the pointer at 800, 450 the corner is at 826, 470 and the text at 833, 475. The
// width must be measured at the same 1.5 scale as the text is drawn.
void expectHint(const Game& game, const std::string& text, const HintStyle& style) {
    const glm::vec2 m(game.input.mouseX, game.input.mouseY);
    const float     tw = textWidth(text.c_str(), 1.5f);
    EXPECT_TRUE(hudHasBox(game, {m.x + 26.0f, m.y + 20.0f}, {m.x + 40.0f + tw, m.y + 42.0f}, kHintFill, style.border));
    EXPECT_TRUE(hudHasText(game, {m.x + 33.0f, m.y + 25.0f}, text, 1.5f, style.text));
}

//-----------------------------------------------------------------------------
// Bridges
//-----------------------------------------------------------------------------

TEST(WorkHintBridge, ThePromptToShootABridgeDownOnlyWithoutBuilders) {
    struct Case {
        const char* name;
        bool        builder, flag, overBridge, prompt;
    };
    // The prompt hangs on the flag and the selection, not on what lies under the pointer: it is
    // the same off a bridge and over one.
    const Case cases[] = {
        {"non-builders and the flag, off any bridge", false, true, false, true},
        {"non-builders and the flag, over a bridge", false, true, true, true},
        {"non-builders without the flag", false, false, true, false},
        {"a builder and the flag, off any bridge", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = std::make_unique<HintWorld>();
        w->unit(w->tank, 0, true);
        // The tank stays selected beside the engineer, so this is a mixed selection: one builder
        // is enough to stop the prompt.
        if (c.builder) w->unit(w->engineer, 0, true);
        if (c.overBridge) w->bridge();
        w->game.hud.bridgeDemolition = c.flag;
        w->game.drawWorkHint();
        if (c.prompt)
            expectHint(w->game, "Click a bridge to shoot it down  (Esc: no)", kDemolition);
        else
            EXPECT_TRUE(hudQueued(w->game).empty());
    }
}

// A fallen bridge offers rebuilding whether or not the flag is set; the flag matters while the
// bridge stands.
TEST(WorkHintBridge, BuildersRebuildAFallenBridgeAndWireAStandingOneWhenAsked) {
    struct Case {
        const char* name;
        bool        down, indestructible, flag;
        float       progress;
        const char* hint;  // null: none
    };
    // Progress is cut to whole percent, so 0.379 reads 37%, and at exactly zero no figure is
    // shown. An unbreakable bridge gets a refusal in place of the offer to wire it.
    const Case cases[] = {
        {"fallen, no work yet", true, false, false, 0.0f, "+ Rebuild the bridge"},
        {"fallen, 37.9 % rebuilt", true, false, false, 0.379f, "+ Rebuild the bridge  37%"},
        {"fallen, the flag set", true, false, true, 0.5f, "+ Rebuild the bridge  50%"},
        {"fallen, done", true, false, false, 1.0f, "+ Rebuild the bridge  100%"},
        {"standing, the flag set", false, false, true, 0.0f, "Wire the bridge to blow"},
        {"standing and unbreakable, the flag set", false, true, true, 0.0f, "This bridge can't be brought down"},
        {"standing, no flag", false, false, false, 0.0f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = std::make_unique<HintWorld>();
        w->unit(w->engineer, 0, true);
        // Must be a reference: changes to a copy would not reach the world that is drawn.
        Bridge& bridge = w->bridge();
        bridge.down = c.down;
        bridge.indestructible = c.indestructible;
        bridge.workProgress = c.progress;
        w->game.hud.bridgeDemolition = c.flag;
        w->game.drawWorkHint();
        if (c.hint != nullptr)
            expectHint(w->game, c.hint, kWork);
        else
            EXPECT_TRUE(hudQueued(w->game).empty());
    }
}

// Bridge and damaged depot lie under the same pointer. The bridge has nothing to offer here, so
// the hint has to fall through to the depot's 40 of 100.
TEST(WorkHintBridge, AStandingBridgeWithoutTheFlagLeavesTheServiceHint) {
    HintWorld w;
    w.unit(w.engineer, 0, true);
    w.bridge();
    w.structure(w.depot, 0, 40.0f, 100.0f);
    w.game.drawWorkHint();
    expectHint(w.game, "+ Repair  40%", kWork);

    // No bridges at all, a builder pointing at open ground: nothing.
    HintWorld open;
    open.unit(open.engineer, 0, true);
    open.game.drawWorkHint();
    EXPECT_TRUE(hudQueued(open.game).empty());
}

//-----------------------------------------------------------------------------
// Healing and repair
//-----------------------------------------------------------------------------

TEST(WorkHintService, RepairWithBuildersShowsThePresentHealthElseRepairOrHealHere) {
    enum Kind { Depot, Garage, Hospital };
    struct Case {
        const char* name;
        Kind        kind;
        float       hp;
        bool        engineer, tank, rifleman;
        const char* hint;  // null: none
    };
    // Repair by builders comes first but needs damage. Failing that, a building that serves one of
    // the selected kinds says so, whatever its own health: the whole garage with a builder and a
    // tank reads "+ Repair here". A depot serves nobody, so whole or without builders it gives no
    // hint.
    const Case cases[] = {
        {"40 of 100 with builders", Depot, 40.0f, true, false, false, "+ Repair  40%"},
        {"99.9 of 100 with builders: truncated", Depot, 99.9f, true, false, false, "+ Repair  99%"},
        {"a damaged garage serving a tank, no builder", Garage, 40.0f, false, true, false, "+ Repair here"},
        {"a whole garage serving a tank", Garage, 100.0f, false, true, false, "+ Repair here"},
        {"a whole garage with a builder as well", Garage, 100.0f, true, true, false, "+ Repair here"},
        {"a hospital serving a rifleman", Hospital, 100.0f, false, false, true, "+ Heal here"},
        {"a depot serving nobody, no builder", Depot, 40.0f, false, true, false, nullptr},
        {"a whole depot with builders", Depot, 100.0f, true, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto               w = std::make_unique<HintWorld>();
        const BuildingDef& def = c.kind == Depot ? w->depot : c.kind == Garage ? w->garage : w->hospital;
        w->structure(def, 0, c.hp, 100.0f);
        if (c.engineer) w->unit(w->engineer, 0, true);
        if (c.tank) w->unit(w->tank, 0, true);
        if (c.rifleman) w->unit(w->rifleman, 0, true);
        w->game.drawWorkHint();
        if (c.hint != nullptr)
            expectHint(w->game, c.hint, kWork);
        else
            EXPECT_TRUE(hudQueued(w->game).empty());
    }
}

// The common set-up, a depot at 40 of 100 with an engineer selected, would give "+ Repair  40%".
// Each case changes one condition, and that must be enough to remove the hint.
TEST(WorkHintService, NothingWhileAnotherModeHoldsThePointerOrNothingIsSelected) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas must not capture anything.
        void (*mode)(HintWorld&);
    };
    // Static so that a lambda without captures can take its address.
    static const BuildingDef kPlaced;
    const Case cases[] = {
        {"sell mode", [](HintWorld& w) { w.game.sellMode = true; }},
        {"placing a structure", [](HintWorld& w) { w.game.placing = &kPlaced; }},
        {"dragging a selection box", [](HintWorld& w) { w.game.dragBoxActive = true; }},
        {"a superweapon awaiting its target", [](HintWorld& w) { w.game.aimedSuperweapon = w.registry().create(); }},
        {"the editor's panels hold the mouse",
         [](HintWorld& w) {
             w.game.options.editorHost = true;
             w.game.editor.uiHasMouse = true;
         }},
        {"nothing selected", [](HintWorld& w) { w.registry().clearComponents<Selected>(); }},
        {"a seen enemy under the pointer",
         [](HintWorld& w) {
             // Stands on the depot's own spot with a body 6 m in radius, so that the pointer meets
             // the enemy there. The fog is off, so it counts as seen.
             const Entity enemy = test::placeUnit(*w.game.world, w.tank, 1, {w.ground.x, 1.0f, w.ground.y}, 0.0f);
             w.registry().get<Body>(enemy) = Body{6.0f, 4.0f};
         }},
        {"no world", [](HintWorld& w) { w.game.world.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = std::make_unique<HintWorld>();
        w->structure(w->depot, 0, 40.0f, 100.0f);
        w->unit(w->engineer, 0, true);
        // Comes after the set-up so that it can undo parts of it. The last case drops the world,
        // so the registry must not be touched from here on.
        c.mode(*w);
        w->game.drawWorkHint();
        EXPECT_TRUE(hudQueued(w->game).empty());
    }
}

//-----------------------------------------------------------------------------
// Sell mode
//-----------------------------------------------------------------------------

TEST(SellHint, CancelWhileBuildingForTheFullCostElseSellForTheRefund) {
    struct Case {
        const char* name;
        bool        building;
        float       hp;
        const char* hint;
    };
    // A cancel returns the full 1000 however low the health. A sale returns half the cost times
    // the share of health: 1000 x 0.5 x 0.4 = 200.
    const Case cases[] = {
        {"under construction", true, 10.0f, "Cancel  +$1000"},
        {"finished, whole", false, 100.0f, "Sell  +$500"},
        {"finished, at 40 %", false, 40.0f, "Sell  +$200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HintWorld    w;
        const Entity e = w.structure(w.depot, 0, c.hp, 100.0f, c.building);
        w.game.sellMode = true;
        w.game.drawSellHint();
        ASSERT_GE(w.game.world->sellValue(0, e), 0);
        expectHint(w.game, c.hint, kSell);
    }
}

TEST(SellHint, NothingOutsideSellModeWhileWatchingOrWhereNothingOwnIsSellable) {
    struct Case {
        const char* name;
        void (*mode)(HintWorld&);
    };
    // Without the change each case makes, the whole depot would read "Sell  +$500". The cases that
    // alter the structure take the first entity with a Building component, so they rely on the
    // depot being first in that view.
    const Case cases[] = {
        {"sell mode off", [](HintWorld& w) { w.game.sellMode = false; }},
        {"watching", [](HintWorld& w) { w.game.spectating = true; }},
        {"a replay", [](HintWorld& w) { w.game.replayPlayback = true; }},
        {"the menu backdrop", [](HintWorld& w) { w.game.menuBackdrop = true; }},
        {"the editor's panels hold the mouse",
         [](HintWorld& w) {
             w.game.options.editorHost = true;
             w.game.editor.uiHasMouse = true;
         }},
        {"the enemy's structure",
         [](HintWorld& w) { w.registry().get<Owner>(w.registry().view<Building>().entities()[0]).seat = 1; }},
        {"a thing that is no structure",
         [](HintWorld& w) { w.registry().remove<Building>(w.registry().view<Building>().entities()[0]); }},
        {"nothing under the pointer",
         [](HintWorld& w) {
             // The pointer moves but the depot stays at the ground point found for the screen's
             // middle.
             w.game.input.mouseX = 100.0f;
             w.game.input.mouseY = 100.0f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = std::make_unique<HintWorld>();
        w->structure(w->depot, 0, 100.0f, 100.0f);
        // Set before the case's own change, which in the first case switches it off again.
        w->game.sellMode = true;
        c.mode(*w);
        w->game.drawSellHint();
        EXPECT_TRUE(hudQueued(w->game).empty());
    }
    // The selection's hint keeps out of sell mode's way.
    HintWorld w;
    w.structure(w.depot, 0, 40.0f, 100.0f);
    w.unit(w.engineer, 0, true);
    w.game.sellMode = true;
    // Both are called, as they would share one place on the screen: just the sell hint may come
    // out.
    w.game.drawWorkHint();
    w.game.drawSellHint();
    expectHint(w.game, "Sell  +$200", kSell);
    // The place is the pointer's 800, 450 plus the text offset of 33, 25 that expectHint uses.
    EXPECT_FALSE(hudHasText(w.game, {833.0f, 475.0f}, "+ Repair  40%", 1.5f, kWork.text));
}

}  // namespace bkn::work_hints_test
