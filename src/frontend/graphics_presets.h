#pragma once
// Graphics presets, the GPU classification that picks one at start-up, and
// the values handed to the renderer each frame.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bkn {

struct UserSettings;

struct GraphicsPreset {
    const char* name         = "";
    bool        highDetail   = true;
    int32_t     renderScale  = 100;  // percent
    int32_t     antialiasing = 4;    // multisamples
    int32_t     shadows      = 3;    // level 0..3
    bool        grassOn      = true;
};

constexpr int32_t kPresetLowest = 0;
constexpr int32_t kPresetLow    = 1;
constexpr int32_t kPresetMedium = 2;
constexpr int32_t kPresetHigh   = 3;

// The other screens refer to presets by their index here.
inline constexpr std::array<GraphicsPreset, 4> graphicsPresets = {{
    {.name = "Lowest", .highDetail = false, .renderScale = 50, .antialiasing = 0, .shadows = 0, .grassOn = false},
    {.name = "Low", .highDetail = false, .renderScale = 75, .antialiasing = 0, .shadows = 1, .grassOn = false},
    {.name = "Medium", .highDetail = false, .renderScale = 100, .antialiasing = 2, .shadows = 2, .grassOn = true},
    {.name = "High", .highDetail = true, .renderScale = 100, .antialiasing = 4, .shadows = 3, .grassOn = true},
}};

// Shadow-map texels a side per shadow level; 0 turns shadows off.
inline constexpr std::array<int32_t, 4> shadowMapSizes = {0, 1024, 2048, 4096};

// What the OpenGL driver says of itself; strings empty when it gives none.
struct GpuReadings {
    std::string renderer{};   // GL_RENDERER
    std::string vendor{};     // GL_VENDOR
    std::string version{};    // GL_VERSION
    int32_t     memoryKb = 0; // dedicated video memory; 0 when the driver has no way to tell
};

// The GPU facts the game keeps after start-up.
struct GpuFacts {
    std::string gpuRenderer{};
    std::string gpuVendor{};
    std::string glVersion{};
    int32_t     gpuMemoryMb   = 0;  // 0: unknown
    bool        gpuIntegrated = false;
    bool        gpuSoftware   = false;
};

// The graphics values one frame hands to the renderer.
struct RendererGraphics {
    bool    highDetail      = true;
    bool    temporalAA      = false;
    float   resolutionScale = 1.0f;  // 0.5..1
    int32_t samples         = 4;     // 0, 2 or 4
    int32_t shadowMapSize   = 4096;
    bool    grassOn         = true;
};

GpuFacts classifyGpu(const GpuReadings& readings);
// The preset that suits the GPU: Lowest for software, Low for integrated,
// Medium below 3000 MB, else High.
int32_t  presetIndexForGpu(const GpuFacts& facts);
// "GPU: <renderer> (<vendor>), <n> MB[, integrated][, software]"
std::string gpuSummary(const GpuFacts& facts);

// Classifies the GPU, logs it and, unless the player settled the graphics,
// applies its preset (keeping the preset values a read file named).
GpuFacts detectGpuFrom(const GpuReadings& readings, UserSettings& settings);
// The preset part of detectGpuFrom, without a word: the index applied, or -1
// when the player settled the graphics.
int32_t  applyPresetForGpu(const GpuFacts& facts, UserSettings& settings);

// The preset of this name in any letter case, else -1.
int32_t presetIndexNamed(std::string_view name);
// The preset whose five values all equal the settings', else -1.
int32_t currentPresetIndex(const UserSettings& settings);
// Copies a preset's five values (index held to 0..3) into the settings.
void    applyPreset(UserSettings& settings, int32_t index);

// The ground's anisotropic filtering: 16 with detail, none without, and none on a
// software renderer whatever the preset (one High frame took hours there with it).
float groundAnisotropyFor(bool highDetail, bool softwareRenderer);
// The status line's word when a preset draws slowly on this GPU: for High on a
// software renderer; empty otherwise.
std::string slowPresetNote(bool softwareRenderer, int32_t presetIndex);

// BKN_GRAPHICS: exactly "low" keeps the detail switch off.
bool             graphicsForcedLow(const char* environmentValue);
// A named preset (any letter case) stands in for the settings' values this frame.
RendererGraphics rendererGraphicsFor(const UserSettings& settings, std::string_view forcedPresetName,
                                     bool forcedLow);

}  // namespace bkn
