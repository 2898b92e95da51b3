// The upkeep benchmark's town labels: 200 towns on a 1920 x 1080 screen, and
// beside them the same texts and boxes queued straight, as a floor to compare with.

#include "upkeep_bench.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <glm/trigonometric.hpp>

#include "bench_support.h"
#include "data/rules.h"
#include "game/game.h"
#include "render/font.h"
#include "sim/match_world.h"

namespace bkn::bench {

namespace upkeep_labels {

constexpr int32_t kTownColumns = 20;
constexpr int32_t kTownRows = 10;
constexpr float   kTownSpacing = 20.0f;  // metres between neighbouring towns
constexpr int     kCallsPerRun = 200;
constexpr int     kRuns = 9;
// Any handle but 0: the overlay only asks whether the atlas is there.
constexpr uint32_t kPretendFontTexture = 1;

const char* const kTownNames[] = {"Ashby", "Brill Parva", "Cold Harbour", "Dunmere", "Eastwick on the Marsh",
                                  "Fellgate", "Greyhope", "Hollins Cross"};

// Four seats, 0 and 2 allied; 200 towns in a grid over the middle of a flat
// 512 m map, a quarter each unowned, owned, being taken and contested; the
// camera high over the south edge, every town's label on the screen.
struct TownScreen {
    Rules data;
    Game  game;

    TownScreen() {
        auto world = std::make_unique<MatchWorld>(data);
        world->fogEnabled = false;
        world->terrain.build({.widthCells = 256, .depthCells = 256, .flat = true, .threads = 1});
        world->fog.reset({512.0f, 512.0f}, false);
        world->playerCount = 4;
        world->seats[0].team = 0;
        world->seats[2].team = 0;
        world->updateAlliances();
        for (int32_t row = 0; row < kTownRows; ++row) {
            for (int32_t column = 0; column < kTownColumns; ++column) {
                const int32_t i = row * kTownColumns + column;
                Town          town;
                town.name = kTownNames[i % 8];
                town.centre = {66.0f + kTownSpacing * static_cast<float>(column),
                               210.0f + kTownSpacing * static_cast<float>(row)};
                town.radius = 30.0f;
                town.income = 60 + 15 * (i % 11);
                switch (i % 4) {
                case 1: town.owner = i % 3; break;
                case 2:
                    town.capturer = 1 + i % 3;
                    town.progress = static_cast<float>(i % 10);
                    break;
                case 3:
                    town.capturer = 1;
                    town.contested = true;
                    break;
                default: break;
                }
                world->towns.push_back(town);
            }
        }
        game.world = std::move(world);
        game.localSeat = 0;
        game.input.pixelWidth = game.camera.viewportWidth = 1920;
        game.input.pixelHeight = game.camera.viewportHeight = 1080;
        game.input.mouseX = game.input.mouseY = -100.0f;
        game.camera.eye = {256.0f, 420.0f, 40.0f};
        game.camera.viewProj = glm::perspective(glm::radians(50.0f), 16.0f / 9.0f, 1.0f, 3000.0f) *
                               glm::lookAt(game.camera.eye, glm::vec3(256.0f, 0.0f, 300.0f),
                                           glm::vec3(0.0f, 1.0f, 0.0f));
        game.camera.invViewProj = glm::inverse(game.camera.viewProj);
        // Text queued as a game with a window queues it, from the font's atlas; queueing
        // touches no GL, and without a window the built-in vector font would be timed instead.
        if (loadFont().usable) game.renderer.fontTexture = kPretendFontTexture;
    }
    ~TownScreen() { game.renderer.fontTexture = 0; }
    TownScreen(const TownScreen&) = delete;
    TownScreen& operator=(const TownScreen&) = delete;

    void clearOverlay() {
        for (OverlayLayer& layer : game.renderer.overlayLayers) {
            layer.vertices.clear();
            layer.runs.clear();
        }
    }

    // The texts one call queues; a line on stderr unless every town is labelled.
    std::vector<OverlayText> labelled() {
        std::vector<OverlayText> texts;
        game.renderer.textLog = &texts;
        game.drawTownAndTrainLabels();
        game.renderer.textLog = nullptr;
        clearOverlay();
        if (texts.size() != game.world->towns.size())
            std::fprintf(stderr, "town labels: %zu of %zu towns labelled\n", texts.size(), game.world->towns.size());
        if (game.renderer.fontTexture == 0) std::fprintf(stderr, "town labels: no usable font, the vector font timed\n");
        return texts;
    }
};

}  // namespace upkeep_labels

double townLabelsMilliseconds() {
    upkeep_labels::TownScreen screen;
    screen.labelled();
    return fastestMs(upkeep_labels::kRuns, [&](int) {
               for (int call = 0; call < upkeep_labels::kCallsPerRun; ++call) {
                   screen.game.drawTownAndTrainLabels();
                   screen.clearOverlay();
               }
           }) /
           upkeep_labels::kCallsPerRun;
}

double townLabelsStraightMilliseconds() {
    upkeep_labels::TownScreen screen;
    // The boxes worked out once: only the queueing is timed.
    struct Label {
        OverlayText text;
        glm::vec2   boxMin{0.0f}, boxMax{0.0f};
    };
    std::vector<Label> labels;
    for (OverlayText& text : screen.labelled()) {
        const float w = textWidth(text.text.c_str(), text.size);
        labels.push_back({text, text.position - glm::vec2(6.0f, 3.0f), text.position + glm::vec2(w + 6.0f, 17.7f)});
    }
    const float back[4] = {0.0f, 0.0f, 0.0f, 0.45f};
    Renderer&   renderer = screen.game.renderer;
    return fastestMs(upkeep_labels::kRuns, [&](int) {
               for (int call = 0; call < upkeep_labels::kCallsPerRun; ++call) {
                   for (const Label& label : labels) {
                       renderer.fillRect(label.boxMin, label.boxMax, back);
                       renderer.drawText(label.text.position, label.text.text.c_str(), label.text.size,
                                         label.text.colour);
                   }
                   screen.clearOverlay();
               }
           }) /
           upkeep_labels::kCallsPerRun;
}

}  // namespace bkn::bench
