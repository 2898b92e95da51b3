// The render debug panel: GPU pass times and the render feature switches.
//
// Index
//   [SECTION] Panel lines
//   [SECTION] Panel

#include <cstdio>

#include "game/debug_views.h"
#include "game/game.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Panel lines
//-----------------------------------------------------------------------------

namespace {

constexpr glm::vec4 kRenderPanelTitle(1.0f, 0.85f, 0.4f, 1.0f);
constexpr glm::vec4 kRenderPanelPass(0.85f, 0.85f, 0.85f, 1.0f);
constexpr glm::vec4 kRenderPanelOn(0.6f, 1.0f, 0.6f, 1.0f);
constexpr glm::vec4 kRenderPanelOff(1.0f, 0.45f, 0.4f, 1.0f);
constexpr glm::vec4 kRenderPanelHint(0.8f, 0.8f, 0.8f, 1.0f);
// Two columns, features on the left and passes on the right, one line every 22 pixels under the titles.
constexpr float kRenderPanelLeft = 20.0f;
constexpr float kRenderPanelRight = 470.0f;
constexpr float kRenderPanelTop = 120.0f;
constexpr float kRenderPanelStep = 22.0f;

// The digit or Shift+digit that flips a feature: 1..9 then 0, then Shift+1..Shift+5.
void renderPanelKeyLabel(char (&label)[16], const int32_t feature) {
    if (feature < 10) std::snprintf(label, sizeof(label), "%d", (feature + 1) % 10);
    else std::snprintf(label, sizeof(label), "Shift+%d", feature - 9);
}

}  // namespace

std::vector<RenderPanelLine> renderPanelLines(const float (&passMs)[kGpuPassCount], const uint32_t featureOff,
                                              const float cameraDistance) {
    std::vector<RenderPanelLine> lines;
    lines.reserve(kGpuPassCount + kRenderFeatureCount + 3);
    const auto row = [](const int32_t i) { return kRenderPanelTop + kRenderPanelStep * static_cast<float>(i + 1); };

    // Fixed buffers as the panel always had them; snprintf cuts what does not fit.
    char passText[96];
    float total = 0.0f;
    for (const float ms : passMs) total += ms;
    std::snprintf(passText, sizeof(passText), "GPU %.2f ms", static_cast<double>(total));
    lines.push_back({passText, {kRenderPanelRight, kRenderPanelTop}, 1.6f, kRenderPanelTitle});
    for (int32_t i = 0; i < kGpuPassCount; ++i) {
        std::snprintf(passText, sizeof(passText), "%6.2f  %s", static_cast<double>(passMs[i]),
                      gpuPassName(static_cast<uint32_t>(i)));
        lines.push_back({passText, {kRenderPanelRight, row(i)}, 1.5f, kRenderPanelPass});
    }

    char text[128];
    std::snprintf(text, sizeof(text), "RENDER DEBUG (F12)   camera %.0f m", static_cast<double>(cameraDistance));
    lines.push_back({text, {kRenderPanelLeft, kRenderPanelTop}, 1.6f, kRenderPanelTitle});
    for (int32_t j = 0; j < kRenderFeatureCount; ++j) {
        const bool off = (featureOff & (1u << j)) != 0;
        char key[16];
        renderPanelKeyLabel(key, j);
        std::snprintf(text, sizeof(text), "%-8s %-3s %s", key, off ? "off" : "ON",
                      renderFeatureName(static_cast<uint32_t>(j)));
        lines.push_back({text, {kRenderPanelLeft, row(j)}, 1.5f, off ? kRenderPanelOff : kRenderPanelOn});
    }
    lines.push_back({"Number keys switch a part (control groups paused)", {kRenderPanelLeft, 478.0f}, 1.3f,
                     kRenderPanelHint});
    return lines;
}

//-----------------------------------------------------------------------------
// [SECTION] Panel
//-----------------------------------------------------------------------------

void Game::drawRenderDebug() {
    if (!showRenderPanel) return;
    const glm::vec4 fill(0.0f, 0.0f, 0.0f, 0.7f);
    const glm::vec4 border(0.4f, 0.4f, 0.4f, 0.9f);
    renderer.drawBox({10.0f, 110.0f}, {700.0f, 520.0f}, &fill.r, &border.r);
    for (const RenderPanelLine& line : renderPanelLines(renderer.timers.passMs, renderer.featureOff, camera.distance))
        renderer.drawText(line.position, line.text.c_str(), line.size, &line.colour.r);
}

}  // namespace bkn
