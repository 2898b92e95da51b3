#pragma once
// A data set for the point tools over the smallest one: a civilian building,
// tanks, ships and an aircraft, props, a road tile, a prefab, an ambience sound
// and two factions; and a Game with a 256 m map open on it.

#include "editor/tools/tools_table.h"
#include "editor_fixture.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bkn::test {

class PointToolData : public EditorData {
public:
    PointToolData() {
        dir.write("data/models.ini",
                  "[Model HQ]\n[Model Barn]\n[Model T72B]\n[Model PBR]\n[Model Burke]\n[Model Mig]\n"
                  "[Model Tree]\n[Model Crate]\n[Model RoadStraight]\n");
        dir.write("data/buildings.ini",
                  "[Building HQ]\n"
                  "[Building Barn]\nCivilian = yes\nSize = 6 6\n"
                  "[Building Jetty]\nModel = HQ\nShore = yes\nSize = 4 4\n");
        dir.write("data/units.ini",
                  "[Unit T72B]\nRadius = 3\nBuiltAt = HQ\n"
                  "[Unit PBR]\nNaval = yes\nRadius = 2\n"
                  "[Unit Burke]\nNaval = yes\nDepthClass = Deep\nRadius = 4\n"
                  "[Unit Mig]\nAir = yes\n");
        dir.write("data/sounds/stream.ogg", "not a real sound");
        dir.write("data/sounds.ini", "[Sound AmbienceStream]\nFile = sounds/stream.ogg\n");
        dir.write("data/prefabs.ini",
                  "[Prefab Camp]\nName = Field camp\nPiece = Crate 0 0\nPiece = Tree 4 0 90\nPiece = Crate 0 6 0 0.5\n"
                  "[Prefab Dump]\nPiece = Crate 0 0\n");
        dir.write("data/factions.ini", "[Faction Blue]\nArmyUnit = T72B\n[Faction Red]\nArmyUnit = T72B\n");
        EXPECT_TRUE(Rules::loadAll(rules(), data, error)) << error;
    }
};

// The index of the entry with this id in a placing list; the list's length when it has none.
template <class Def>
size_t indexOfId(const std::vector<const Def*>& list, std::string_view id) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->id == id) return i;
    return list.size();
}

// Every ground vertex at height(x, z), and the top surface with it.
inline void shapeGround(Terrain& terrain, const std::function<float(float, float)>& height) {
    for (int32_t row = 0; row <= terrain.depth; ++row)
        for (int32_t col = 0; col <= terrain.width; ++col) {
            const size_t i = static_cast<size_t>(terrain.vertexIndex(col, row));
            terrain.heights[i] = height(static_cast<float>(col) * terrain.cellSize,
                                        static_cast<float>(row) * terrain.cellSize);
            if (i < terrain.surfaceHeights.size()) terrain.surfaceHeights[i] = terrain.heights[i];
        }
}

struct PointToolGame {
    PointToolData data;
    EditorGame    game;

    PointToolGame() {
        buildToolLists(rules(), game->editor.toolLists);
        game->editor.listsBuilt = true;
    }
    Game*       operator->() { return game.game.get(); }
    Game&       operator*() { return *game.game; }
    MatchWorld& world() { return *game->world; }
    Terrain&    terrain() { return game->world->terrain; }
    float       groundAt(float x, float z) {
        return terrain().heights[static_cast<size_t>(terrain().vertexIndex(static_cast<int32_t>(x / 2.0f),
                                                                             static_cast<int32_t>(z / 2.0f)))];
    }
    // The tool with the named entry of its list chosen; an empty id leaves the choice alone.
    void choose(EditorTool tool, std::string_view id = {}) {
        EditorState&     st    = game->editor;
        const ToolLists& lists = st.toolLists;
        st.tool                = tool;
        if (id.empty()) return;
        if (tool == EditorTool::Unit) st.chosenItem = indexOfId(lists.units, id);
        if (tool == EditorTool::Prop) st.chosenItem = indexOfId(lists.props, id);
        if (tool == EditorTool::RoadTile) st.chosenItem = indexOfId(lists.roadTiles, id);
        if (tool == EditorTool::Building)
            st.chosenItem = indexOfId(st.chosenOwner < 0 ? lists.civilianBuildings : lists.ownedStructures, id);
    }
    void click(glm::vec2 at) { game->placeWithTool(at, false); }
    void shiftClick(glm::vec2 at) { game->placeWithTool(at, true); }
};

}  // namespace bkn::test
