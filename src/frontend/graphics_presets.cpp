/*
 * Sorts the GPU by the driver's own strings, picks one of four presets for it and turns the
 * settings into the values a frame is drawn with. detectGpuFrom runs classifyGpu and then
 * applyPresetForGpu, which writes into UserSettings. The settings file has to be read before that,
 * because its graphicsChosen and named marks decide what the preset may overwrite.
 * rendererGraphicsFor works on a copy, so a forced preset never reaches the stored settings.
 */
#include "frontend/graphics_presets.h"

#include "base/ini.h"
#include "frontend/user_settings.h"

#include <SDL3/SDL_log.h>

#include <algorithm>

namespace bkn {

namespace {

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The five values a preset bundles, from a preset or from the settings.
struct PresetValues {
    bool    highDetail;
    int32_t renderScale;
    int32_t antialiasing;
    int32_t shadows;
    bool    grassOn;

    bool operator==(const PresetValues&) const = default;
};

// The order must follow the fields of PresetValues: three of them are int32_t, so a swapped pair
// would still compile.
PresetValues valuesOf(const GraphicsPreset& p) {
    return {p.highDetail, p.renderScale, p.antialiasing, p.shadows, p.grassOn};
}

PresetValues valuesOf(const UserSettings& s) {
    return {s.highDetail, s.renderScale, s.antialiasing, s.shadows, s.grassOn};
}

}  // namespace

GpuFacts classifyGpu(const GpuReadings& readings) {
    GpuFacts facts{.gpuRenderer = readings.renderer, .gpuVendor = readings.vendor, .glVersion = readings.version};
    // Whole megabytes, so anything under 1024 KB becomes 0 and counts as unknown.
    facts.gpuMemoryMb = readings.memoryKb / 1024;
    const std::string r = toLowerAscii(readings.renderer);
    const std::string v = toLowerAscii(readings.vendor);
    facts.gpuSoftware =
        has(r, "llvmpipe") || has(r, "softpipe") || has(r, "basic render") || has(r, "gdi generic");
    const bool intel = has(r, "intel") || has(v, "intel");
    // "ati " with its blank: a bare "ati" is inside too many names.
    const bool amd = has(r, "amd") || has(r, "radeon") || has(v, "ati ") || has(v, "amd");
    // Tells Arc cards from Intel's built-in graphics: "intel(r) arc(tm) a770 graphics" matches,
    // while "intel(r) arc(tm) graphics" has no a or b after the mark and stays integrated.
    const bool arc = has(r, "arc(tm) a") || has(r, "arc(tm) b") || has(r, "arc a") || has(r, "arc b");
    if (intel && !arc) facts.gpuIntegrated = true;
    else if (amd && has(r, "graphics") && !has(r, " rx") && !has(r, "pro")) facts.gpuIntegrated = true;
    else facts.gpuIntegrated = has(r, "adreno");
    return facts;
}

// Software is tested first because classifyGpu sets the two flags independently and both can be
// true.
int32_t presetIndexForGpu(const GpuFacts& facts) {
    if (facts.gpuSoftware) return kPresetLowest;
    if (facts.gpuIntegrated) return kPresetLow;
    // Unknown memory (0) counts as a large GPU.
    if (facts.gpuMemoryMb >= 1 && facts.gpuMemoryMb <= 2999) return kPresetMedium;
    return kPresetHigh;
}

std::string gpuSummary(const GpuFacts& facts) {
    return "GPU: " + facts.gpuRenderer + " (" + facts.gpuVendor + "), " + std::to_string(facts.gpuMemoryMb) +
           " MB" + (facts.gpuIntegrated ? ", integrated" : "") + (facts.gpuSoftware ? ", software" : "");
}

GpuFacts detectGpuFrom(const GpuReadings& readings, UserSettings& settings) {
    const GpuFacts facts = classifyGpu(readings);
    SDL_Log("%s", gpuSummary(facts).c_str());
    const int32_t index = applyPresetForGpu(facts, settings);
    // The check also guards the cast: -1 as a size_t would index far outside the table.
    if (index >= 0) SDL_Log("Graphics: %s for this GPU", graphicsPresets[size_t(index)].name);
    return facts;
}

// Runs at most once per settings object, since it sets graphicsChosen itself. A RenderScale line
// sets that mark too, which is why the render scale is not among the values put back below. With
// only "Shadows = low" in the file, a Medium GPU ends with shadows 1 and Medium's other four
// values.
int32_t applyPresetForGpu(const GpuFacts& facts, UserSettings& settings) {
    if (settings.graphicsChosen) return -1;
    const int32_t index = presetIndexForGpu(facts);
    // What the file named is the player's; the preset sets the rest, never the
    // struct's defaults, which are the High preset's.
    const PresetValues   read = valuesOf(settings);
    const SettingsNamed& named = settings.named;
    applyPreset(settings, index);
    if (named.Graphics) settings.highDetail = read.highDetail;
    if (named.Grass) settings.grassOn = read.grassOn;
    if (named.Antialiasing) settings.antialiasing = read.antialiasing;
    if (named.Shadows) settings.shadows = read.shadows;
    settings.graphicsChosen = true;
    return index;
}

// An empty name matches no preset, so rendererGraphicsFor takes it as nothing forced.
int32_t presetIndexNamed(std::string_view name) {
    const std::string wanted = toLowerAscii(name);
    for (size_t i = 0; i < graphicsPresets.size(); ++i)
        if (toLowerAscii(graphicsPresets[i].name) == wanted) return int32_t(i);
    return -1;
}

// High with the grass switched off gives -1; temporalAA plays no part.
int32_t currentPresetIndex(const UserSettings& settings) {
    for (size_t i = 0; i < graphicsPresets.size(); ++i)
        if (valuesOf(graphicsPresets[i]) == valuesOf(settings)) return int32_t(i);
    return -1;
}

void applyPreset(UserSettings& settings, int32_t index) {
    const GraphicsPreset& p = graphicsPresets[size_t(std::clamp(index, 0, int32_t(graphicsPresets.size()) - 1))];
    settings.highDetail = p.highDetail;
    settings.renderScale = p.renderScale;
    settings.antialiasing = p.antialiasing;
    settings.shadows = p.shadows;
    settings.grassOn = p.grassOn;
}

float groundAnisotropyFor(bool highDetail, bool softwareRenderer) {
    return highDetail && !softwareRenderer ? 16.0f : 1.0f;
}

std::string slowPresetNote(bool softwareRenderer, int32_t presetIndex) {
    if (!softwareRenderer || presetIndex != kPresetHigh) return {};
    return "Graphics: this software renderer draws High slowly; Lowest suits it";
}

bool graphicsForcedLow(const char* environmentValue) {
    // The null test comes first, as a string_view must not be built from a null pointer.
    return environmentValue && std::string_view(environmentValue) == "low";
}

RendererGraphics rendererGraphicsFor(const UserSettings& settings, std::string_view forcedPresetName,
                                     bool forcedLow) {
    PresetValues working = valuesOf(settings);
    if (const int32_t forced = presetIndexNamed(forcedPresetName); forced >= 0)
        working = valuesOf(graphicsPresets[size_t(forced)]);
    RendererGraphics out;
    // Applied after the forced preset, so it wins even over a forced High.
    out.highDetail = working.highDetail && !forcedLow;
    out.temporalAA = settings.temporalAA;
    out.resolutionScale = std::clamp(float(working.renderScale) / 100.0f, 0.5f, 1.0f);
    // Rounds down to a supported count: 3 gives 2, 1 gives 0, 8 gives 4.
    out.samples = working.antialiasing >= 4 ? 4 : working.antialiasing < 2 ? 0 : 2;
    out.shadowMapSize = shadowMapSizes[size_t(std::clamp(working.shadows, 0, 3))];
    out.grassOn = working.grassOn;
    return out;
}

}  // namespace bkn
