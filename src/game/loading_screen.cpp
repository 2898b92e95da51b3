// The loading screen: the map's name, facts and preview, the step's caption
// and the progress bar, over a dark striped background or the map's picture.
//
// Index of this file:
// [SECTION] Layout and texts
// [SECTION] Loading picture
// [SECTION] Drawing

#include "game/loading_screen.h"

#include "base/numbers.h"
#include "defs/map_def.h"
#include "frontend/widget_kit.h"
#include "game/game.h"
#include "game/map_preview.h"
#include "render/font.h"
#include "render/texture_loading.h"

#include <algorithm>
#include <cstdio>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Layout and texts
// ---------------------------------------------------------------------------

LoadingLayout loadingLayout(int32_t width, int32_t height) {
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    LoadingLayout layout;
    layout.margin = std::max(0.07f * W, 90.0f);
    // 250 px of the height stay for the header, the caption and the bar.
    layout.panel = std::min(0.42f * W, H - 250.0f);
    layout.panelX = W - layout.margin - layout.panel;
    layout.panelY = (H - layout.panel) / 2.0f + 10.0f;
    // 60 px between the text column and the panel; 260 px of text at the least.
    layout.textWidth = std::max(layout.panelX - layout.margin - 60.0f, 260.0f);
    layout.barWidth = std::min(620.0f, layout.textWidth);
    return layout;
}

int32_t loadingPercent(float progress) { return roundToInt(std::clamp(progress, 0.0f, 1.0f) * 100.0f); }

float loadingTitleSize(const std::string& title, float limit) {
    float size = 7.0f;
    while (size > 3.0f && spacedTextWidth(title, size, size) > limit) size -= 0.25f;
    return size;
}

std::string loadingFactsLine(const MapDef& map) {
    const bool square = map.depthCells <= 0 || map.depthCells == map.widthCells;
    return toUpperUtf8(mapSizeText(map)) + (square ? " SQUARE" : "") + "  .  " + std::to_string(map.players) +
           " START POSITIONS";
}

// ---------------------------------------------------------------------------
// [SECTION] Loading picture
// ---------------------------------------------------------------------------

namespace {

// The texture of the wanted picture, made when the wanted path changes; a file
// that does not load is not tried again until the path changes.
void updateLoadingPicture(Game& game, const std::string& wanted) {
    if (wanted == game.loadingPicture.path) return;
    deleteTexture(game.loadingPicture.texture);
    game.loadingPicture.texture = 0;
    game.loadingPicture.path = wanted;
    if (wanted.empty()) return;
    RgbaImage image;
    std::string error;
    if (!decodeImage(wanted, image, error)) return;
    game.loadingPicture.texture = game.renderer.createTexture(image.pixels.data(), image.width, image.height);
    game.loadingPicture.width = static_cast<float>(image.width);
    game.loadingPicture.height = static_cast<float>(image.height);
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Drawing
// ---------------------------------------------------------------------------

void Game::drawLoadingScreen(const MapDef* map, float progress, const std::string& caption) {
    namespace palette = menu_palette;
    const float W = static_cast<float>(input.pixelWidth), H = static_cast<float>(input.pixelHeight);
    const bool inEditor = options.editorHost;

    const float background[4] = {0.03f, 0.035f, 0.03f, 1.0f};
    renderer.fillRect({0.0f, 0.0f}, {W, H}, background);

    updateLoadingPicture(*this, map != nullptr ? map->picture : std::string());
    if (loadingPicture.texture != 0) {
        const float pw = loadingPicture.width, ph = loadingPicture.height;
        const float s = std::max(W / pw, H / ph);  // the picture covers the window
        const glm::vec2 at((W - pw * s) / 2.0f, (H - ph * s) / 2.0f);
        const float tint[4] = {0.55f, 0.55f, 0.55f, 1.0f};
        renderer.drawImage(loadingPicture.texture, at, at + glm::vec2(pw * s, ph * s), tint, {0.0f, 0.0f}, {1.0f, 1.0f});
        const float veil[4] = {0.02f, 0.025f, 0.02f, 0.55f};
        renderer.fillRect({0.0f, 0.0f}, {0.6f * W, H}, veil);
    }

    for (int32_t i = 0; i < 32; ++i) {
        const float t = static_cast<float>(i) / 32.0f;
        const float warm[4] = {0.95f, 0.70f, 0.25f, 0.025f * t * t};
        renderer.fillRect({t * W, 0.0f}, {(t + 1.0f / 32.0f) * W, H}, warm);
    }
    const float scanLine[4] = {0.0f, 0.0f, 0.0f, 0.18f};
    for (float y = 0.0f; y < H; y += 3.0f) renderer.fillRect({0.0f, y}, {W, y + 1.0f}, scanLine);
    drawCornerMarks({22.0f, 22.0f}, {W - 22.0f, H - 22.0f}, 46.0f, accentAt(0.55f));
    drawScreenHeader(inEditor ? "Map editor" : "Deployment", 0.0f);

    const LoadingLayout layout = loadingLayout(input.pixelWidth, input.pixelHeight);
    const float X = layout.margin;
    const float top = 0.22f * H;
    const char* kicker = inEditor ? "OPENING" : map != nullptr ? "DEPLOYING TO" : "PREPARING";
    drawSpacedText(renderer, {X, top}, kicker, 1.7f, 5.0f, palette::kAccent);

    const std::string title = map != nullptr ? toUpperUtf8(map->name) : "QUILLMOOR";
    const float titleSize = loadingTitleSize(title, layout.textWidth);
    drawSpacedText(renderer, {X - 3.0f, top + 36.0f}, title, titleSize, titleSize, palette::kAccent);
    const float ruleY = top + 36.0f + 7.0f * titleSize + 24.0f;
    renderer.fillRect({X, ruleY}, {X + 70.0f, ruleY + 3.0f}, &palette::kAccent.r);

    if (map != nullptr) {
        drawSpacedText(renderer, {X, ruleY + 30.0f}, loadingFactsLine(*map), 1.5f, 2.6f, palette::kText);
        const std::vector<std::string> lines = wrapText(map->description, 1.9f, layout.barWidth);
        constexpr size_t kDescriptionLines = 6;
        for (size_t i = 0; i < std::min(lines.size(), kDescriptionLines); ++i)
            renderer.drawText({X, ruleY + 64.0f + 23.3f * static_cast<float>(i)}, lines[i].c_str(), 1.9f,
                              &palette::kMutedText.r);
        // The seats' colours for a match of this machine's set-up; in the editor, in a
        // multiplayer game and behind the menu the markers are uncoloured.
        const bool ownSetUp = session == nullptr && !menuBackdrop && !inEditor;
        const std::vector<glm::vec4> startColours = ownSetUp ? seatColours(map) : std::vector<glm::vec4>();
        drawMapPreviewPanel(map, {layout.panelX, layout.panelY},
                            {layout.panelX + layout.panel, layout.panelY + layout.panel}, startColours, true);
    }

    drawSpacedText(renderer, {X, H - 180.0f}, toUpperUtf8(caption), 1.5f, 2.6f, palette::kText);

    const float p = std::clamp(progress, 0.0f, 1.0f);
    const float barY = H - 150.0f;
    const float barWidth = layout.barWidth;
    char percent[16];
    std::snprintf(percent, sizeof percent, "%d%%", loadingPercent(progress));
    renderer.drawText({X + barWidth - textWidth(percent, 1.8f), barY - 32.0f}, percent, 1.8f, &palette::kAccent.r);
    const float track[4] = {1.0f, 1.0f, 1.0f, 0.1f};
    renderer.fillRect({X, barY}, {X + barWidth, barY + 4.0f}, track);
    renderer.fillRect({X, barY}, {X + barWidth * p, barY + 4.0f}, &palette::kAccent.r);
    const glm::vec4 tick = accentAt(0.35f);
    for (int32_t i = 1; i <= 9; ++i) {
        const float x = X + static_cast<float>(i) * barWidth / 10.0f;
        renderer.fillRect({x, barY + 8.0f}, {x + 1.0f, barY + 14.0f}, &tick.r);
    }
    drawSitrep(X, H - 54.0f);
}

}  // namespace bkn
