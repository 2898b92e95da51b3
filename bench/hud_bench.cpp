// The match HUD's command bar and superweapon panel at 1920 x 1080 on one
// core, beside a plain loop queueing the same rectangles and texts from a list
// made once; under an X server also the unit and structure portraits, per picture.
//
//   taskset -c 2 build/bench/bkn_hud_bench [frames] [data folder]
//   taskset -c 2 tests/with_xvfb.sh build/bench/bkn_hud_bench
//
// The HUD frame: 16 grid buttons asked for, 10 kinds of unit queued, 4
// superweapon rows, 200 units selected, the orders panel open and the help
// shown. The loop replays one such frame: its quads other than text glyphs
// through Renderer::fillRect and drawImage, its texts through drawText. What is
// left of the HUD's time beyond it is its layout, its text measuring and
// fitting and its reads of the world.
//
// Goals: the HUD within 1.5 times the loop and under 0.5 ms a frame; a
// portrait under 50 ms on the software rasteriser.

#include "benches.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "game/game.h"
#include "render/font.h"
#include "render/gl_api.h"
#include "sim/match_world.h"

namespace hud_bench {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int     kBatches = 7;          // the fastest batch counts
constexpr double  kGoalRatio = 1.5;      // HUD / loop
constexpr double  kGoalHudUs = 500.0;    // per frame
constexpr double  kGoalPortraitMs = 50.0;

// The build tab with the most structures and units, each made open to every
// faction so that one seat's palette shows them all.
const bkn::BuildTabDef* busiestTab(bkn::Rules& data) {
    const bkn::BuildTabDef* best = nullptr;
    size_t                  most = 0;
    for (const bkn::BuildTabDef& tab : data.buildTabs) {
        size_t count = 0;
        for (const bkn::BuildingDef& b : data.buildings) count += b.SidebarTab == &tab ? 1 : 0;
        for (const bkn::UnitDef& u : data.units) count += u.SidebarTab == &tab ? 1 : 0;
        if (count > most) {
            most = count;
            best = &tab;
        }
    }
    for (bkn::BuildingDef& b : data.buildings)
        if (b.SidebarTab == best) b.Faction.clear();
    for (bkn::UnitDef& u : data.units)
        if (u.SidebarTab == best) u.Faction.clear();
    return best;
}

// A flat 256 m world with seat 0's base: a factory with ten kinds of unit
// queued, four superweapon sites at various charges and 200 selected units.
void stageHud(bkn::Game& game) {
    const bkn::Rules& data = bkn::rules();
    game.world = std::make_unique<bkn::MatchWorld>(data);
    bkn::MatchWorld& world = *game.world;
    world.fogEnabled = false;
    world.terrain.build({.widthCells = 128, .depthCells = 128, .flat = true});
    world.navGrid.build(world.terrain, {});
    world.fog.reset({256.0f, 256.0f}, false);
    world.playerCount = 2;
    game.localSeat = 0;
    game.input.pixelWidth = kWidth;
    game.input.pixelHeight = kHeight;
    game.input.mouseX = 700.0f;  // over the palette's grid
    game.input.mouseY = 1000.0f;

    const bkn::BuildTabDef* tab = busiestTab(bkn::rules());
    world.seats[0].faction = data.factions.begin() != data.factions.end() ? &*data.factions.begin() : nullptr;
    world.seats[0].money = 123456;
    world.seats[0].powerMade = 200;
    world.seats[0].powerUsed = 150;
    game.currentBuildTab = tab;

    const bkn::BuildingDef* factory = nullptr;
    const bkn::BuildingDef* silo = nullptr;
    for (const bkn::BuildingDef& b : data.buildings) {
        if (factory == nullptr && b.producesUnits) factory = &b;
        if (silo == nullptr && b.Superweapon != nullptr) silo = &b;
    }
    if (factory != nullptr) {
        const bkn::Entity e = world.createStructure(0, *factory, {40.0f, 40.0f}, true, 0);
        auto& queue = world.registry.get<bkn::ProductionQueue>(e).queue;
        for (const bkn::UnitDef& u : data.units)
            if (queue.size() < 10) queue.push_back(&u);
    }
    if (silo != nullptr)
        for (int32_t i = 0; i < 4; ++i) {
            const bkn::Entity e = world.createStructure(0, *silo, {80.0f + 30.0f * float(i), 200.0f}, true, 0);
            world.registry.get<bkn::SuperCharge>(e).charge = 100.0f * float(i);
        }
    const bkn::UnitDef* soldier = data.units.begin() != data.units.end() ? &*data.units.begin() : nullptr;
    if (soldier != nullptr)
        for (int32_t i = 0; i < 200; ++i) {
            const bkn::Entity e =
                world.createUnit(*soldier, 0, {100.0f + 3.0f * float(i % 20), 100.0f + 3.0f * float(i / 20)}, 0.0f);
            world.registry.emplace<bkn::Selected>(e);
        }
    game.hud.ordersPanelOpen = true;
    game.hud.ordersPanelSlide = 1.0f;
    game.hud.helpShown = true;
    game.hud.framesPerSecond = 60.0f;
}

void clearOverlay(bkn::Renderer& renderer) {
    for (bkn::OverlayLayer& layer : renderer.overlayLayers) {
        layer.vertices.clear();
        layer.runs.clear();
    }
    renderer.overlayLayer = 1;
}

// One queued quad as the loop queues it again.
struct QueuedQuad {
    int32_t   layer = 1;
    glm::vec2 lo{0.0f}, hi{0.0f};
    float     colour[4] = {};
    uint32_t  texture = 0;  // an image's, else 0
    glm::vec2 st0{0.0f}, st1{0.0f};
};

// The queued quads but the font's glyphs, which the texts queue again.
std::vector<QueuedQuad> captureQuads(const bkn::Renderer& renderer) {
    std::vector<QueuedQuad> quads;
    for (int32_t layer = 0; layer < 2; ++layer) {
        const bkn::OverlayLayer& l = renderer.overlayLayers[layer];
        size_t run = 0;
        uint32_t texture = 0;
        for (size_t i = 0; i + 6 <= l.vertices.size(); i += 6) {
            while (run < l.runs.size() && l.runs[run].first <= i) texture = l.runs[run++].texture;
            const bkn::OverlayVertex& a = l.vertices[i];
            if (a.u >= 0.0f && a.u < 1.5f) continue;  // a glyph: u and v inside the font atlas
            QueuedQuad q;
            q.layer = layer;
            q.lo = q.hi = {a.x, a.y};
            for (size_t k = i; k < i + 6; ++k) {
                q.lo = glm::min(q.lo, glm::vec2(l.vertices[k].x, l.vertices[k].y));
                q.hi = glm::max(q.hi, glm::vec2(l.vertices[k].x, l.vertices[k].y));
            }
            q.colour[0] = a.r, q.colour[1] = a.g, q.colour[2] = a.b, q.colour[3] = a.a;
            if (a.u >= 1.5f) {  // an image
                q.texture = texture;
                q.st0 = {l.vertices[i].u - 2.0f, l.vertices[i].v - 2.0f};
                q.st1 = {l.vertices[i + 2].u - 2.0f, l.vertices[i + 2].v - 2.0f};
            }
            quads.push_back(q);
        }
    }
    return quads;
}

// Microseconds per frame of the fastest batch of frames.
template <class Frame>
double fastestUsPerFrame(int frames, Frame&& frame) {
    const double ms = bkn::bench::fastestMs(kBatches, [&](int) {
        for (int i = 0; i < frames; ++i) frame();
    });
    return 1000.0 * ms / frames;
}

void benchHud(int frames) {
    bkn::Game game;
    stageHud(game);
    // Glyphs queued as a window with the font queues them, one quad each; nothing here draws with GL.
    if (bkn::loadFont().usable) game.renderer.fontTexture = 1;
    const std::vector<bkn::PaletteEntry> palette = game.layoutBuildPalette();
    const auto hudFrame = [&] {
        clearOverlay(game.renderer);
        game.drawCommandBar();
        game.drawSuperweaponPanel();
    };
    std::vector<bkn::OverlayText> texts;
    game.renderer.textLog = &texts;
    hudFrame();
    game.renderer.textLog = nullptr;
    const std::vector<QueuedQuad> quads = captureQuads(game.renderer);
    const auto   queuedVertices = [&] {
        return game.renderer.overlayLayers[0].vertices.size() + game.renderer.overlayLayers[1].vertices.size();
    };
    const size_t vertices = queuedVertices();

    const auto loopFrame = [&] {
        bkn::Renderer& r = game.renderer;
        clearOverlay(r);
        for (const QueuedQuad& q : quads) {
            r.overlayLayer = q.layer;
            if (q.texture != 0)
                r.drawImage(q.texture, q.lo, q.hi, q.colour, q.st0, q.st1);
            else
                r.fillRect(q.lo, q.hi, q.colour);
        }
        for (const bkn::OverlayText& t : texts) {
            r.overlayLayer = t.layer;
            r.drawText(t.position, t.text.c_str(), t.size, t.colour);
        }
        r.overlayLayer = 1;
    };
    loopFrame();
    const size_t replayed = queuedVertices();

    size_t grid = 0, rows = 0;
    for (const bkn::PaletteEntry& e : palette) {
        grid += e.tab == nullptr && !e.productionRow ? 1 : 0;
        rows += e.productionRow ? 1 : 0;
    }
    std::printf("HUD frame, %d x %d, one core: %zu grid buttons and %zu production rows laid out, %zu superweapon "
                "rows, %zu quads and %zu texts (%zu vertices, %zu replayed)\n",
                kWidth, kHeight, grid, rows, game.superweaponRows().size(), quads.size(), texts.size(), vertices,
                replayed);

    // Interleaved, so that a busy moment of the machine falls on both alike.
    double hudUs = 1e30, loopUs = 1e30;
    for (int round = 0; round < 3; ++round) {
        hudUs = std::min(hudUs, fastestUsPerFrame(frames, hudFrame));
        loopUs = std::min(loopUs, fastestUsPerFrame(frames, loopFrame));
    }
    const double ratio = hudUs / std::max(loopUs, 1e-9);
    std::printf("  drawCommandBar + drawSuperweaponPanel %9.1f us/frame\n", hudUs);
    std::printf("  plain loop of the same quads and texts %8.1f us/frame\n", loopUs);
    std::printf("  ratio %.2f, goal %.1f: %s; under %.0f us: %s\n", ratio, kGoalRatio,
                bkn::bench::goalText(ratio <= kGoalRatio), kGoalHudUs, bkn::bench::goalText(hudUs < kGoalHudUs));
    game.renderer.fontTexture = 0;  // never made, so never released
}

void benchPortraits() {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        std::printf("Portraits: no display (run under tests/with_xvfb.sh)\n");
        return;
    }
    bkn::Game game;
    if (!game.window.open("HUD bench", 640, 360) || !game.renderer.init()) {
        std::printf("Portraits: no window or renderer\n");
        return;
    }
    stageHud(game);
    std::printf("Portraits on %s\n", reinterpret_cast<const char*>(bkn::glGetString(GL_RENDERER)));
    const bkn::Rules& data = bkn::rules();
    double   bestMs = 1e30;
    int32_t  rendered = 0;
    for (int run = 0; run < 3; ++run) {
        game.dropPictureCache();
        // Asking for a picture that has none yet puts it on the request list.
        for (const bkn::BuildingDef& b : data.buildings) game.defPortraitTexture(&b, nullptr);
        for (const bkn::UnitDef& u : data.units) game.defPortraitTexture(nullptr, &u);
        const auto start = std::chrono::steady_clock::now();
        game.renderPortraits();  // its pictures are read back, so the drawing is done when it returns
        const double ms = bkn::bench::msSince(start);
        rendered = 0;
        for (const bkn::BuildingDef& b : data.buildings) rendered += game.defPortraitTexture(&b, nullptr) != 0;
        for (const bkn::UnitDef& u : data.units) rendered += game.defPortraitTexture(nullptr, &u) != 0;
        if (rendered > 0) bestMs = std::min(bestMs, ms / rendered);
    }
    if (rendered == 0) {
        std::printf("  no portrait rendered: the pictures come with the build palette\n");
        return;
    }
    std::printf("  renderPortraits %8.2f ms per portrait (%d pictures), goal under %.0f ms: %s\n", bestMs, rendered,
                kGoalPortraitMs, bkn::bench::goalText(bestMs < kGoalPortraitMs));
}

}  // namespace hud_bench

int hud_bench::run(int argc, char** argv) {
    int         frames = 2000;
    std::string folder = BKN_DATA_DIR;
    for (int i = 1; i < argc; ++i) {
        if (std::atoi(argv[i]) > 0)
            frames = std::atoi(argv[i]);
        else
            folder = argv[i];
    }
    std::string error;
    if (!bkn::Rules::loadAll(bkn::rules(), folder, error)) {
        std::fprintf(stderr, "data: %s\n", error.c_str());
        return 1;
    }
    bkn::bench::pinToCores(1);
    std::printf("HUD bench; load %s\n", bkn::bench::loadAverageText().c_str());
    benchHud(frames);
    benchPortraits();
    return 0;
}
