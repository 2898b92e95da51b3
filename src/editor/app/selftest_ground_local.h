#pragma once
// What the two files of the self-test's ground and map steps share.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "editor/app/selftest.h"

namespace bkn {
struct MapField;
struct RiverDef;
struct Terrain;
}  // namespace bkn

namespace bkn::selftest_ground {

// ---- checks the steps make, apart from the game
// No point's level lies more than 0.1 mm above the one before it.
bool  runsDownhill(const RiverDef& river);
// Largest height difference between a vertex and its mirror across x, every 7th column and row.
float mirrorDifference(const Terrain& terrain);
// Every start has some start (itself too) within 31 m of its mirror across x = width / 2.
bool  startsInPairs(const std::vector<glm::vec2>& starts, float width);
// Every shape point lies in the field's rectangle along its axes (1 cm slack).
bool  shapeInsideBox(const MapField& field);

// One undo, the world refreshed.
void  undo(SelftestRun& run);
float vertexHeight(const SelftestRun& run, int32_t col, int32_t row);
float groundAt(const SelftestRun& run, glm::vec2 p);

// A scratch folder serving as the user folder while it lives: emptied before
// use, the previous user folder put back and the folder removed after.
class UserFolderSwap {
public:
    explicit UserFolderSwap(const std::filesystem::path& folder);
    ~UserFolderSwap();
    UserFolderSwap(const UserFolderSwap&) = delete;
    UserFolderSwap& operator=(const UserFolderSwap&) = delete;

    bool swapped() const { return swapped_; }
    void restore();

private:
    std::string           previous_;
    std::filesystem::path folder_;
    bool                  swapped_ = false;
};

// ---- selftest_map.cpp
// "bake farmland" to "drag one of its points".
void farmlandSteps(SelftestRun& run);
// The box selection of three props; nothing without any prop to place.
void boxSelectionStep(SelftestRun& run);
void startStep(SelftestRun& run);
void prefabsStep(SelftestRun& run);
void stationStep(SelftestRun& run);

}  // namespace bkn::selftest_ground
