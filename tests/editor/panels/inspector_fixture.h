#pragma once
// The Inspector over a small data set: a tank, an owned depot and a civilian
// house, two props, two plots, two crops and two power line kinds.

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "data/rules.h"
#include "editor/tools/editor_fixture.h"
#include "panel_frame.h"
#include "sim/match_world.h"

namespace bkn {

class InspectorPanel : public PanelFrameTest {
protected:
    void writeData(const test::EditorData& d) override {
        d.dir.write("data/models.ini", "[Model HQ]\n[Model Tree]\n[Model CivRock]\n[Model Pole]\n[Model Depot]\n[Model House]\n[Model Tank]\n");
        d.dir.write("data/buildings.ini",
                    "[Building HQ]\n"
                    "[Building Depot]\nSize = 8 4\nMaxHealth = 1000\n"
                    "[Building House]\nSize = 6 4\nCivilian = yes\n");
        d.dir.write("data/units.ini", "[Unit Tank]\nName = Tank\nRadius = 2\n");
        d.dir.write("data/zoning.ini",
                    "[Zone Residential]\nCode = 1\n"
                    "[Plot House]\nZone = Residential\nWidth = 8 12\nDepth = 8 10\nHeight = 5 7\nRoof = 2 4\n"
                    "Colors = #ffffff #ff0000 #00ff00\nRoofColors = #000000 #333333\n"
                    "[Plot ShopFront]\nZone = Residential\nColors = #ffffff\n"
                    "[Zoning]\nFrontage = Country Street\n");
        d.dir.write("data/wildlife.ini", "[Field Wheat]\nColor = 200 180 40\n[Field SugarBeet]\nColor = 90 140 60\n");
        d.dir.write("data/prefabs.ini",
                    "[PowerLine WoodPole]\nName = Wooden poles\nModel = Pole\n"
                    "[PowerLine Lattice]\nName = Lattice pylons\nModel = Pole\n");
    }

    Game&     game() { return app->game; }
    Registry& registry() { return world().registry; }

    // ---- things to pick
    Entity unit(glm::vec2 at, int32_t seat = 0) {
        MapUnit line;
        line.player = seat;
        line.id = "Tank";
        line.x = at.x;
        line.z = at.y;
        return world().spawnMapObjects(line);
    }
    Entity structure(glm::vec2 at, float heading = 0.0f) {
        MapUnit line;
        line.id = "Depot";
        line.isUnit = false;
        line.x = at.x;
        line.z = at.y;
        line.heading = heading;
        return world().spawnMapObjects(line);
    }
    Entity house(glm::vec2 at, float heading) {
        return world().placeCivilianBuilding(*rules().findBuilding("House"), at, heading);
    }
    Entity cache(glm::vec2 at) {
        editor().tool = EditorTool::SupplyCache;
        game().placeWithTool(at, false);
        Entity found = kNullEntity;
        registry().view<SupplyPile>().each([&](const Entity e, const SupplyPile&) { found = e; });
        return found;
    }
    size_t prop(glm::vec2 at, const char* id = "Tree") {
        world().decorProps.push_back({.id = id, .x = at.x, .z = at.y});
        return world().decorProps.size() - 1;
    }
    // A baked town building of the first plot.
    size_t townBuilding(glm::vec2 at) {
        editor().chosenPlot = 0;
        game().editTownBuilding(at, false);
        return world().townBuildings.size() - 1;
    }

    // Undo and redo let go of the pick and make the map's entities again: the last one holding T.
    template <class T>
    Entity lastWith() {
        Entity found = kNullEntity;
        registry().view<T>().each([&](const Entity e, const T&) { found = e; });
        return found;
    }

    // Save, run, Ctrl+Z, save: the first folder byte for byte; Ctrl+Y the second.
    ::testing::AssertionResult undoes(const std::function<void()>& operate) {
        return test::undoRestoresBytes(game(), scratch.path(), operate);
    }
    size_t undos() { return editor().undoList.size(); }

    // Ctrl+click turns a slider or drag field into a text field; then Ctrl+A, the text and Enter.
    void typeIntoSlider(const char* label, const char* text) { typeIntoSlider(itemId(label), text); }
    void typeIntoSlider(ImGuiID field, const char* text) {
        ImGuiIO& io = ImGui::GetIO();
        io.AddKeyEvent(ImGuiMod_Ctrl, true);
        const bool clicked = clickIn(panelWindow()->Rect(), field);
        io.AddKeyEvent(ImGuiMod_Ctrl, false);
        ASSERT_TRUE(clicked) << text;
        frame();
        replaceTextAndEnter(text);
    }

    test::TempDir scratch;
};

}  // namespace bkn
