// The selection panel: the title naming what is selected, the one status
// figure of the selection, and the tab queued on the bar's top edge.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "drawn_world.h"
#include "render/font.h"

namespace bkn {
namespace {

// A flat world with the definitions the panel names; seat 0 the local player's.
struct SelectionWorld {
    Rules       data;
    Game        game;
    WeaponDef   cannon;
    UnitDef     tank, truck, transport, carrier, jet, gunboat;
    BuildingDef hospital, workshop, airfield;

    SelectionWorld() {
        cannon.Name = "Cannon";
        tank.Name = "T-72";
        truck.Name = "Supply Truck";
        transport.Name = "Landing Craft";
        transport.Capacity = 8;
        // Both capacities add up: 8 + 2 = 10 places per craft, so two of them show 20 in the cases
        // below.
        transport.VehicleCapacity = 2;
        carrier.Name = "Carrier";
        carrier.Capacity = 8;
        // Two jet slots and a capacity of 8 on one unit, so that jets and cargo compete for the
        // one status figure.
        carrier.JetSlot = {{0.0f, 0.0f}, {4.0f, 0.0f}};
        jet.Name = "Harrier";
        jet.Jet = jet.Air = true;
        jet.Ammo = 4;
        gunboat.Name = "Gunboat";
        gunboat.primaryWeapon = &cannon;
        // Full magazine of each weapon: 6 for the first and none for the rest, which the tests
        // match with -1 in the turret's magazine.
        gunboat.magazines = {6, 0, 0, 0};
        hospital.Name = "Field Hospital";
        hospital.Repairs = RepairsInfantry;
        hospital.RepairSlots = 4;
        workshop.Name = "Workshop";
        workshop.Repairs = RepairsVehicles;
        workshop.RepairSlots = 4;
        airfield.Name = "Airfield";
        airfield.JetSlot = {{0.0f, 0.0f}, {8.0f, 0.0f}, {16.0f, 0.0f}, {24.0f, 0.0f}};
        test::layDrawnWorld(game, data);
        game.localSeat = 0;
        game.input.pixelWidth = game.camera.viewportWidth = 1600;
        game.input.pixelHeight = game.camera.viewportHeight = 900;
    }

    Registry& registry() { return game.world->registry; }
    // Units share one spot, which the panel's texts don't depend on. Pass selected = false for a
    // thing that should count towards another's status, such as a jet or a patient, without
    // changing the title.
    Entity unit(const UnitDef& def, bool selected = true) {
        const Entity e = test::placeUnit(*game.world, def, 0, {64.0f, 1.0f, 64.0f}, 0.0f);
        if (selected) registry().emplace<Selected>(e);
        return e;
    }
    Entity structure(const BuildingDef& def) {
        const Entity e = test::placeStructure(*game.world, def, 0, {40.0f, 1.0f, 40.0f}, 4.0f);
        registry().emplace<Selected>(e);
        return e;
    }
    // The patients are unselected tanks even for the hospital that repairs infantry: the count
    // goes by the Patient component naming the structure, not by the kind of unit.
    void patients(Entity structure, int32_t count) {
        for (int32_t i = 0; i < count; ++i) registry().emplace<Patient>(unit(tank, false), Patient{structure, 1});
    }
};

TEST(HudSelectionTexts, TitleAndTheLastFigureThatApplies) {
    struct Case {
        const char*                          name;
        std::function<void(SelectionWorld&)> select;
        bool                                 shown;
        std::string                          title, status;
    };
    // Units of one definition give its name, with a count from two up; mixed definitions give just
    // the number. When several figures could apply, a single one is shown.
    const Case cases[] = {
        {"one tank", [](SelectionWorld& w) { w.unit(w.tank); }, true, "T-72", ""},
        {"three tanks",
         [](SelectionWorld& w) {
             for (int i = 0; i < 3; ++i) w.unit(w.tank);
         },
         true, "3 x T-72", ""},
        {"a tank and a truck",
         [](SelectionWorld& w) {
             w.unit(w.tank);
             w.unit(w.truck);
         },
         true, "2 selected", ""},
        {"a hospital with 3 of 4 in use",
         [](SelectionWorld& w) { w.patients(w.structure(w.hospital), 3); }, true, "Field Hospital", "Treating 3 / 4"},
        {"a workshop with 3 of 4 in use",
         [](SelectionWorld& w) { w.patients(w.structure(w.workshop), 3); }, true, "Workshop", "Repairing 3 / 4"},
        {"two transports with 5 aboard",
         [](SelectionWorld& w) {
             // 3 + 2 items aboard out of 2 x (8 + 2) places. The hint depends on the sum:
             // unloading once something is aboard, boarding while it is 0.
             w.registry().emplace<Cargo>(w.unit(w.transport)).items.resize(3);
             w.registry().emplace<Cargo>(w.unit(w.transport)).items.resize(2);
         },
         true, "2 x Landing Craft", "Aboard 5 / 20  (U unload)"},
        {"two empty transports",
         [](SelectionWorld& w) {
             w.registry().emplace<Cargo>(w.unit(w.transport));
             w.registry().emplace<Cargo>(w.unit(w.transport));
         },
         true, "2 x Landing Craft", "Aboard 0 / 20  (RMB it with infantry or vehicles)"},
        {"a transport that is a jet carrier: the jets win",
         [](SelectionWorld& w) {
             const Entity c = w.unit(w.carrier);
             w.registry().emplace<Cargo>(c).items.resize(1);
             // The jet counts for the carrier through home, though it isn't selected itself; the
             // carrier's slots give the 2.
             w.registry().emplace<Jet>(w.unit(w.jet, false)).home = c;
         },
         true, "Carrier", "Jets 1 / 2"},
        {"a gunboat with an empty magazine",
         [](SelectionWorld& w) { w.registry().emplace<Turret>(w.unit(w.gunboat)).magazine = {0, -1, -1, -1}; }, true,
         "Gunboat", "Cannon 0 / 6  (reloads by its yard)"},
        {"a gunboat with rounds left",
         [](SelectionWorld& w) { w.registry().emplace<Turret>(w.unit(w.gunboat)).magazine = {4, -1, -1, -1}; }, true,
         "Gunboat", "Cannon 4 / 6"},
        {"two gunboats: no magazine",
         [](SelectionWorld& w) {
             // Both magazines are empty, yet no figure appears, because the magazine is shown for
             // a single gunboat.
             w.registry().emplace<Turret>(w.unit(w.gunboat)).magazine = {0, -1, -1, -1};
             w.registry().emplace<Turret>(w.unit(w.gunboat)).magazine = {0, -1, -1, -1};
         },
         true, "2 x Gunboat", ""},
        {"an airfield with 4 slots and one jet away",
         [](SelectionWorld& w) {
             const Entity base = w.structure(w.airfield);
             // Three jets with this home against four slots. They stand at (64, 64) and the
             // airfield at (40, 40), so the count goes by home and not by where a jet is.
             for (int i = 0; i < 3; ++i) w.registry().emplace<Jet>(w.unit(w.jet, false)).home = base;
         },
         true, "Airfield", "Jets 3 / 4"},
        {"a jet short of shots",
         [](SelectionWorld& w) { w.registry().emplace<Jet>(w.unit(w.jet)).stores = 1; }, true, "Harrier",
         "Ammo 1 / 4  (re-arms where it lands)"},
        {"only things without a definition",
         [](SelectionWorld& w) {
             // Selected but neither unit nor building, so there is no name to show and the call
             // returns false, as with nothing selected.
             const Entity e = w.registry().create();
             w.registry().emplace<Transform>(e);
             w.registry().emplace<Selected>(e);
         },
         false, "", ""},
        {"nothing", [](SelectionWorld&) {}, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionWorld w;
        c.select(w);
        // Filled in advance so that the false cases prove something: both strings have to be
        // emptied, not just left alone.
        std::string title = "stale", status = "stale";
        EXPECT_EQ(w.game.selectionPanelTexts(title, status), c.shown);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(status, c.status);
    }
}

TEST(HudSelectionDraw, TabBesideTheRadarSizedToItsTexts) {
    struct Case {
        const char* name;
        bool        withStatus;
    };
    const Case cases[] = {{"title alone", false}, {"title and status", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionWorld w;
        const Entity   boat = w.unit(w.gunboat);
        // Without a Turret there is no magazine to report, so the title stands alone. Two rounds
        // rather than none keep the reload hint out of the text measured below.
        if (c.withStatus) w.registry().emplace<Turret>(boat).magazine = {2, -1, -1, -1};
        std::vector<OverlayVertex>& queued = w.game.renderer.overlayLayers[w.game.renderer.overlayLayer].vertices;
        queued.clear();
        w.game.drawSelectionPanel();

        const float s = w.game.hudScale(), top = w.game.hudBarTop();
        const float x0 = 224.0f * s, y = top - 30.0f * s;
        const float tw = textWidth("Gunboat", 1.6f * s);
        // A status adds its own width and a gap of 18 s; without one the tab shrinks to the title.
        const float sw = c.withStatus ? textWidth("Cannon 2 / 6", 1.35f * s) + 18.0f * s : 0.0f;
        // Two quads of six vertices. The checks by index below would read past the end of a
        // shorter list, so the test stops here instead.
        ASSERT_GE(queued.size(), 12u);
        // The background, then the amber accent along its left edge.
        const auto expectQuad = [&](size_t first, glm::vec2 lo, glm::vec2 hi, glm::vec4 colour) {
            // Starts inside out, so the first vertex sets both corners.
            glm::vec2 qlo(1e9f), qhi(-1e9f);
            for (size_t k = first; k < first + 6; ++k) {
                qlo = glm::min(qlo, glm::vec2(queued[k].x, queued[k].y));
                qhi = glm::max(qhi, glm::vec2(queued[k].x, queued[k].y));
                EXPECT_NEAR(glm::distance(glm::vec4(queued[k].r, queued[k].g, queued[k].b, queued[k].a), colour), 0.0f,
                            1e-5f);
            }
            EXPECT_NEAR(glm::distance(qlo, lo), 0.0f, 1e-3f);
            EXPECT_NEAR(glm::distance(qhi, hi), 0.0f, 1e-3f);
        };
        expectQuad(0, {x0 - 8.0f * s, y - 6.0f * s}, {x0 + tw + sw + 10.0f * s, top}, {0.02f, 0.025f, 0.02f, 0.72f});
        expectQuad(6, {x0 - 8.0f * s, y - 6.0f * s}, {x0 - 5.0f * s, top}, hudAmber());
        // The title in text white from x0; the status in amber from x0 + tw + 18 s.
        float whiteLeft = 1e9f, amberLeft = 1e9f;
        // From vertex 12 on come the letters. The leftmost x of each colour is kept, since it
        // shows where that text begins; a vertex of another colour fails the test.
        for (size_t k = 12; k < queued.size(); ++k) {
            const glm::vec4 colour(queued[k].r, queued[k].g, queued[k].b, queued[k].a);
            if (glm::distance(colour, hud_palette::kTextWhite) < 1e-5f) whiteLeft = std::min(whiteLeft, queued[k].x);
            else if (glm::distance(colour, hudAmber()) < 1e-5f) amberLeft = std::min(amberLeft, queued[k].x);
            else ADD_FAILURE() << "a quad of another colour";
        }
        // A letter's ink may begin a little after the place its text starts, so up to 4 s past x0
        // is accepted, but nothing before it.
        EXPECT_GE(whiteLeft, x0);
        EXPECT_LT(whiteLeft, x0 + 4.0f * s);
        if (c.withStatus) {
            EXPECT_GE(amberLeft, x0 + tw + 18.0f * s);
            EXPECT_LT(amberLeft, x0 + tw + 22.0f * s);
        } else {
            // Still the starting value: no amber vertex came after the accent.
            EXPECT_EQ(amberLeft, 1e9f);
        }
    }
}

TEST(HudSelectionDraw, NothingNamedNothingDrawn) {
    SelectionWorld w;
    const Entity   e = w.registry().create();
    // An entity with Selected and nothing else has no definition to name, so the panel must not
    // queue even its background.
    w.registry().emplace<Selected>(e);
    w.game.renderer.overlayLayers[w.game.renderer.overlayLayer].vertices.clear();
    w.game.drawSelectionPanel();
    EXPECT_TRUE(w.game.renderer.overlayLayers[w.game.renderer.overlayLayer].vertices.empty());
}

}  // namespace
}  // namespace bkn
