/*
 * Follows graphics settings from a machine's readings to the numbers a frame is drawn with.
 * Renderer, vendor and memory go through classifyGpu, the resulting facts pick a preset, and that
 * preset fills those of the five graphics values that the player's file did not name. The file
 * text has to be read into the settings record first, because that record is all that tells
 * detection what the player set. Later tests check the preset table by itself and the last step,
 * where the record and any forced values become renderer values.
 */
#include "frontend/graphics_presets.h"
#include "frontend/user_settings.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

// Readings give memory in kilobytes, so a size in megabytes is multiplied by this. The largest
// used here, 16384 * 1024 = 16777216, fits well within int32_t.
constexpr int32_t kMb = 1024;  // kilobytes

// The five preset values of a settings record, for whole comparisons.
struct Five {
    bool    highDetail;
    // In percent; 75 is drawn at a scale of 0.75.
    int32_t renderScale;
    // Samples per pixel, with 0 for off.
    int32_t antialiasing;
    // A level from 0, which gives a shadow map size of 0, up to 3, which gives 4096.
    int32_t shadows;
    bool    grassOn;

    // The defaulted comparison takes in a new field by itself, but fiveOf and the output operator
    // have to be extended by hand.
    bool operator==(const Five&) const = default;
};

// The values are matched to the fields by position, so this list must keep the order of Five. Two
// swapped integers would still compile.
Five fiveOf(const UserSettings& s) { return {s.highDetail, s.renderScale, s.antialiasing, s.shadows, s.grassOn}; }

// GoogleTest prints a Five with this when a comparison fails; without it the message would show
// only raw bytes.
std::ostream& operator<<(std::ostream& out, const Five& f) {
    return out << f.highDetail << " " << f.renderScale << " " << f.antialiasing << " " << f.shadows << " "
               << f.grassOn;
}

// Fixes the order in which the facts count. Software gives Lowest and integrated gives Low
// whatever the memory; only for the remaining cards does the amount of memory choose between
// Medium and High.
TEST(GpuDetection, ClassifiesByRendererAndVendorAndPicksAPreset) {
    struct Case {
        const char* renderer;
        const char* vendor;
        // A reading of 0 does not count as little memory: the RTX 3080 with 0 gets High, not
        // Medium.
        int32_t     memoryKb;
        bool        integrated;
        bool        software;
        int32_t     preset;
    };
    // The boundary lies at 3000 MB. 3000 * 1024 = 3072000 KB gives High, while 2999 * 1024 + 1023
    // = 3071999 KB is one kilobyte short, rounds down to 2999 MB and gives Medium. The vendor
    // alone does not settle a card: Intel's Arc and AMD's RX and Pro cards are not integrated,
    // though UHD and plain Radeon Graphics are.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa", 0, false, true, kPresetLowest},
        {"softpipe", "Mesa", 0, false, true, kPresetLowest},
        {"Microsoft Basic Render Driver", "Microsoft", 0, false, true, kPresetLowest},
        {"GDI Generic", "Microsoft Corporation", 0, false, true, kPresetLowest},
        {"Intel(R) UHD Graphics 630", "Intel", 0, true, false, kPresetLow},
        {"Intel(R) Arc(TM) A770 Graphics", "Intel", 16384 * kMb, false, false, kPresetHigh},
        {"Mesa Intel(R) Arc B580", "Intel", 12288 * kMb, false, false, kPresetHigh},
        {"AMD Radeon(TM) Graphics", "ATI Technologies Inc.", 512 * kMb, true, false, kPresetLow},
        {"AMD Radeon RX 6600", "ATI Technologies Inc.", 8192 * kMb, false, false, kPresetHigh},
        {"AMD Radeon Pro W6600", "ATI Technologies Inc.", 8192 * kMb, false, false, kPresetHigh},
        {"Adreno (TM) 690", "Qualcomm", 0, true, false, kPresetLow},
        {"NVIDIA GeForce GTX 1050/PCIe/SSE2", "NVIDIA Corporation", 2048 * kMb, false, false, kPresetMedium},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", "NVIDIA Corporation", 3000 * kMb, false, false, kPresetHigh},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", "NVIDIA Corporation", 2999 * kMb + 1023, false, false, kPresetMedium},
        {"NVIDIA GeForce RTX 3080", "NVIDIA Corporation", 0, false, false, kPresetHigh},
        // Without a renderer name the vendor still counts.
        {"", "Intel Open Source Technology Center", 0, true, false, kPresetLow},
        {"", "", 0, false, false, kPresetHigh},
    };
    for (const Case& c : cases) {
        const GpuFacts facts = classifyGpu({.renderer = c.renderer, .vendor = c.vendor, .memoryKb = c.memoryKb});
        EXPECT_EQ(facts.gpuIntegrated, c.integrated) << c.renderer << " / " << c.vendor;
        EXPECT_EQ(facts.gpuSoftware, c.software) << c.renderer;
        // Integer division, so a started megabyte is dropped.
        EXPECT_EQ(facts.gpuMemoryMb, c.memoryKb / 1024) << c.renderer;
        EXPECT_EQ(presetIndexForGpu(facts), c.preset) << c.renderer << " " << c.memoryKb;
    }
}

// The last word appears only for software or integrated graphics; the line of any other card ends
// after the memory. A memory of 0 is printed as 0 MB, and the version in the first case leaves no
// trace in the line.
TEST(GpuDetection, SummaryLine) {
    struct Case {
        GpuReadings readings;
        const char* expected;
    };
    const Case cases[] = {
        {{.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)", .vendor = "Mesa", .version = "4.5 (Core Profile)"},
         "GPU: llvmpipe (LLVM 15.0.6, 256 bits) (Mesa), 0 MB, software"},
        {{.renderer = "Intel(R) UHD Graphics 630", .vendor = "Intel", .memoryKb = 1536 * kMb},
         "GPU: Intel(R) UHD Graphics 630 (Intel), 1536 MB, integrated"},
        {{.renderer = "AMD Radeon RX 6600", .vendor = "AMD", .memoryKb = 8192 * kMb},
         "GPU: AMD Radeon RX 6600 (AMD), 8192 MB"},
    };
    for (const Case& c : cases) EXPECT_EQ(gpuSummary(classifyGpu(c.readings)), c.expected);
}

// detectGpuFrom both classifies the readings and changes the settings it is given. A RenderScale
// line in the file decides: with one, all five values stay as they were read; without one, the
// preset supplies what the file did not name.
TEST(GpuDetection, ChoosesAPresetOnlyWhenTheGraphicsAreNotSettled) {
    struct Case {
        const char* file;  // nullptr: no settings file
        const char* renderer;
        int32_t     memoryKb;
        Five        expected;
    };
    // On the UHD 630, a file with Graphics = high and Grass = yes takes 75, 0 and 1 from Low and
    // keeps both switches on, giving {true, 75, 0, 1, true}. RenderScale = 30 is raised to 50 by
    // the reader, and the other four values stay at the defaults even though the renderer is
    // software.
    const Case cases[] = {
        {nullptr, "llvmpipe (LLVM 15.0.6, 256 bits)", 0, {false, 50, 0, 0, false}},
        {nullptr, "Intel(R) UHD Graphics 630", 0, {false, 75, 0, 1, false}},
        {nullptr, "NVIDIA GeForce GTX 1050", 2048 * kMb, {false, 100, 2, 2, true}},
        {nullptr, "NVIDIA GeForce RTX 3080", 10240 * kMb, {true, 100, 4, 3, true}},
        // A file with RenderScale settled the graphics: nothing is chosen.
        {"RenderScale = 30", "llvmpipe (LLVM 15.0.6, 256 bits)", 0, {true, 50, 4, 3, true}},
        {"RenderScale = 100\nGraphics = low", "Intel(R) UHD Graphics 630", 0, {false, 100, 4, 3, true}},
        // A file without it keeps the player's detail and grass switches.
        {"Graphics = high\nGrass = yes", "Intel(R) UHD Graphics 630", 0, {true, 75, 0, 1, true}},
        {"Graphics = low\nGrass = no", "NVIDIA GeForce RTX 3080", 0, {false, 100, 4, 3, false}},
    };
    for (const Case& c : cases) {
        UserSettings s;
        std::vector<std::string> problems;
        // This has to run before detection, which needs to find the named values in s. Without a
        // file s keeps its defaults.
        if (c.file) readSettingsText(std::string("[Settings]\n") + c.file + "\n", "settings.ini", s, problems);
        // With an empty vendor the renderer name alone has to identify the card.
        const GpuFacts facts = detectGpuFrom({.renderer = c.renderer, .vendor = "", .memoryKb = c.memoryKb}, s);
        EXPECT_EQ(facts.gpuRenderer, c.renderer);
        EXPECT_EQ(fiveOf(s), c.expected) << (c.file ? c.file : "no file") << " / " << c.renderer;
        // True by either route: the reader sets it for a file with RenderScale, detection sets it
        // otherwise.
        EXPECT_TRUE(s.graphicsChosen);
    }
}

// Only the preset values a file names are the player's; every other one comes
// from the preset chosen for the machine, never from the defaults (High's).
TEST(GpuDetection, ASettingsFileKeepsOnlyThePresetValuesItNames) {
    // One name for each outcome: Lowest, Low and High. No vendor or memory is passed along, so the
    // name alone has to lead there.
    constexpr const char* kSoftware = "llvmpipe (LLVM 15.0.6, 256 bits)";
    constexpr const char* kIntegrated = "Intel(R) UHD Graphics 630";
    constexpr const char* kLarge = "NVIDIA GeForce RTX 3080";
    struct Case {
        const char* file;  // nullptr: no settings file
        const char* renderer;
        Five        expected;
        int32_t     applied;  // the preset detection applied, or -1
    };
    // The expected five are the preset's values with the named ones put back. Shadows = medium on
    // the integrated chip turns Low's {false, 75, 0, 1, false} into {false, 75, 0, 2, false}, and
    // Low still counts as applied. A section without keys gives the same result as no file.
    const Case cases[] = {
        {nullptr, kSoftware, {false, 50, 0, 0, false}, kPresetLowest},
        {"[Settings]\n", kSoftware, {false, 50, 0, 0, false}, kPresetLowest},
        {"[Settings]\n", kIntegrated, {false, 75, 0, 1, false}, kPresetLow},
        {"[Settings]\nVolume = 0.5\n", kSoftware, {false, 50, 0, 0, false}, kPresetLowest},
        {"[Settings]\nVolume = 0.5\n", kIntegrated, {false, 75, 0, 1, false}, kPresetLow},
        {"[Settings]\nVolume = 0.5\n", kLarge, {true, 100, 4, 3, true}, kPresetHigh},
        {"[Settings]\nGraphics = high\n", kSoftware, {true, 50, 0, 0, false}, kPresetLowest},
        {"[Settings]\nGraphics = low\n", kLarge, {false, 100, 4, 3, true}, kPresetHigh},
        {"[Settings]\nGrass = yes\n", kSoftware, {false, 50, 0, 0, true}, kPresetLowest},
        {"[Settings]\nShadows = medium\n", kIntegrated, {false, 75, 0, 2, false}, kPresetLow},
        {"[Settings]\nAntialiasing = 2x\n", kSoftware, {false, 50, 2, 0, false}, kPresetLowest},
        // Every key: the file settled the graphics, and no preset is applied.
        {"[Settings]\nVolume = 0.5\nGraphics = high\nGrass = yes\nRenderScale = 100\nAntialiasing = 4x\n"
         "Shadows = high\n",
         kSoftware, {true, 100, 4, 3, true}, -1},
        {"[Settings]\nVolume = 0.5\nGraphics = low\nGrass = no\nRenderScale = 75\nAntialiasing = off\n"
         "Shadows = low\n",
         kLarge, {false, 75, 0, 1, false}, -1},
    };
    for (const Case& c : cases) {
        UserSettings s;
        std::vector<std::string> problems;
        if (c.file) readSettingsText(c.file, "settings.ini", s, problems);
        // A line dropped as unreadable would otherwise pass for a value the file never named.
        EXPECT_TRUE(problems.empty());
        // In the last two cases the file names all five values, so applying a preset would change
        // none of them. Only the returned -1 shows that none was applied.
        const int32_t applied = applyPresetForGpu(classifyGpu({.renderer = c.renderer}), s);
        const char* name = c.file ? c.file : "no file";
        EXPECT_EQ(fiveOf(s), c.expected) << name << " / " << c.renderer;
        EXPECT_EQ(applied, c.applied) << name << " / " << c.renderer;
        EXPECT_TRUE(s.graphicsChosen);
    }
}

// A software renderer gets the lowest preset and never filters the ground
// anisotropically, whatever preset or setting draws.
TEST(GpuDetection, ASoftwareRendererGetsTheLowestPresetAndNoAnisotropicFiltering) {
    // The largest size would mean High on a card judged by memory, so the software check has to
    // win over it.
    for (const int32_t memoryKb : {0, 512 * kMb, 16384 * kMb}) {
        const GpuFacts facts = classifyGpu({.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)", .memoryKb = memoryKb});
        EXPECT_EQ(presetIndexForGpu(facts), kPresetLowest) << memoryKb;
    }
    struct Case {
        bool  highDetail;
        bool  software;
        float anisotropy;
    };
    // All four combinations; 16 needs high detail and a renderer that is not software.
    const Case cases[] = {{true, false, 16.0f}, {false, false, 1.0f}, {true, true, 1.0f}, {false, true, 1.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(groundAnisotropyFor(c.highDetail, c.software), c.anisotropy) << c.highDetail << " " << c.software;

    // Every preset, chosen or forced by name, and the detail switch set by hand.
    for (const GraphicsPreset& preset : graphicsPresets) {
        UserSettings s;
        // The name comes from the table itself, since an unknown one would give -1, which
        // applyPreset turns into Lowest.
        applyPreset(s, presetIndexNamed(preset.name));
        EXPECT_EQ(groundAnisotropyFor(rendererGraphicsFor(s, "", false).highDetail, true), 1.0f) << preset.name;
        // The other route to high detail: default settings, with the preset forced by name.
        EXPECT_EQ(groundAnisotropyFor(rendererGraphicsFor(UserSettings{}, preset.name, false).highDetail, true), 1.0f)
            << preset.name;
        // The same settings on a hardware renderer. High detail gets its 16 back, so the 1.0 above
        // comes from the software flag and not from the preset.
        EXPECT_EQ(groundAnisotropyFor(rendererGraphicsFor(s, "", false).highDetail, false),
                  preset.highDetail ? 16.0f : 1.0f)
            << preset.name;
    }
}

// Only a software renderer together with High gets a note. The index -1, for no preset, gives an
// empty one.
TEST(GpuDetection, HighOnASoftwareRendererIsSaidToDrawSlowly) {
    struct Case {
        bool        software;
        int32_t     preset;
        const char* note;
    };
    const char* const slow = "Graphics: this software renderer draws High slowly; Lowest suits it";
    const Case cases[] = {
        {true, kPresetHigh, slow},       {true, kPresetMedium, ""}, {true, kPresetLowest, ""},
        {true, -1, ""},                  {false, kPresetHigh, ""},  {false, kPresetLowest, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(slowPresetNote(c.software, c.preset), c.note) << c.software << " " << c.preset;
}

// Unknown and empty names give -1 instead of falling back to some preset.
TEST(GraphicsPresets, PresetsAreNamedInAnyLetterCase) {
    struct Case {
        const char* name;
        int32_t     index;
    };
    const Case cases[] = {{"Lowest", kPresetLowest}, {"low", kPresetLow}, {"MEDIUM", kPresetMedium},
                          {"hIgh", kPresetHigh},     {"Ultra", -1},       {"", -1}};
    for (const Case& c : cases) EXPECT_EQ(presetIndexNamed(c.name), c.index) << c.name;
}

// Goes the opposite way, from values to preset. One differing value is enough for -1: a scale of
// 67 where Low has 75, or High without grass. Temporal antialiasing belongs to no preset, so Low
// stays Low with it on.
TEST(GraphicsPresets, CurrentPresetMatchesAllFiveValues) {
    struct Case {
        Five    values;
        bool    temporalAA;
        int32_t expected;
    };
    const Case cases[] = {
        {{false, 50, 0, 0, false}, false, kPresetLowest}, {{false, 75, 0, 1, false}, false, kPresetLow},
        {{false, 75, 0, 1, false}, true, kPresetLow},     {{false, 67, 0, 1, false}, false, -1},
        {{false, 100, 2, 2, true}, false, kPresetMedium}, {{true, 100, 4, 3, true}, false, kPresetHigh},
        {{true, 100, 4, 3, false}, false, -1},
    };
    for (const Case& c : cases) {
        UserSettings s;
        // Set field by field and not through applyPreset, so that the preset table is checked
        // against the numbers written here.
        s.highDetail = c.values.highDetail;
        s.renderScale = c.values.renderScale;
        s.antialiasing = c.values.antialiasing;
        s.shadows = c.values.shadows;
        s.grassOn = c.values.grassOn;
        s.temporalAA = c.temporalAA;
        EXPECT_EQ(currentPresetIndex(s), c.expected) << c.values;
    }
}

TEST(GraphicsPresets, ApplyingAPresetHoldsItsIndexAndLeavesTemporalAA) {
    struct Case {
        int32_t index;
        int32_t applied;
    };
    // An index outside the table goes to the nearest end: -5 to Lowest, 9 to High. The plain 1 and
    // 2 also pin the order of the presets.
    const Case cases[] = {{-5, kPresetLowest}, {1, kPresetLow}, {2, kPresetMedium}, {9, kPresetHigh}};
    for (const Case& c : cases) {
        UserSettings s;
        // The default is off, so a preset that reset this switch would be noticed.
        s.temporalAA = true;
        applyPreset(s, c.index);
        EXPECT_EQ(currentPresetIndex(s), c.applied) << c.index;
        EXPECT_TRUE(s.temporalAA);
    }
}

// Stored numbers are brought into range here too, so the renderer does not depend on the settings
// having come through the file reader.
TEST(GraphicsPresets, RendererValuesOfAFrame) {
    struct Case {
        int32_t     renderScale;
        int32_t     antialiasing;
        int32_t     shadows;
        const char* forced;
        // Takes away high detail and nothing else: the last case keeps the scale, samples and
        // shadow map of High.
        bool        forcedLow;
        float       scale;
        int32_t     samples;
        int32_t     shadowMap;
        bool        highDetail;
    };
    // A scale of 20 is raised to 50 percent, hence 0.5. Sample counts go down to the next of 0, 2
    // and 4: 1 gives 0, 3 gives 2, 8 gives 4. Shadow levels are held between 0 and 3, so 7 gives
    // 4096 and -1 gives 0. An unknown forced name leaves the settings in charge.
    const Case cases[] = {
        {20, 4, 3, "", false, 0.5f, 4, 4096, true},
        {100, 4, 3, "", false, 1.0f, 4, 4096, true},
        {75, 3, 2, "", false, 0.75f, 2, 2048, true},
        {75, 8, 1, "", false, 0.75f, 4, 1024, true},
        {75, 1, 0, "", false, 0.75f, 0, 0, true},
        {75, 2, 7, "", false, 0.75f, 2, 4096, true},
        {75, 2, -1, "", false, 0.75f, 2, 0, true},
        // A named preset stands in for the settings this frame, in any letter case.
        {75, 2, 1, "mEDium", false, 1.0f, 2, 2048, false},
        {75, 2, 1, "Ultra", false, 0.75f, 2, 1024, true},
        {100, 4, 3, "High", true, 1.0f, 4, 4096, false},
    };
    for (const Case& c : cases) {
        UserSettings s;
        s.renderScale = c.renderScale;
        s.antialiasing = c.antialiasing;
        s.shadows = c.shadows;
        // On in each case, also where a preset is named, to show that no override reaches it.
        s.temporalAA = true;
        const RendererGraphics g = rendererGraphicsFor(s, c.forced, c.forcedLow);
        EXPECT_EQ(g.resolutionScale, c.scale) << c.renderScale << " " << c.forced;
        EXPECT_EQ(g.samples, c.samples) << c.antialiasing << " " << c.forced;
        EXPECT_EQ(g.shadowMapSize, c.shadowMap) << c.shadows << " " << c.forced;
        EXPECT_EQ(g.highDetail, c.highDetail) << c.forced;
        EXPECT_TRUE(g.temporalAA);
    }
}

// Unlike preset names, this word is compared exactly, so a capital or a trailing space means not
// forced. A null pointer is valid input and forces nothing.
TEST(GraphicsPresets, OnlyTheExactWordLowForcesLowDetail) {
    struct Case {
        const char* value;
        bool        forced;
    };
    const Case cases[] = {{"low", true}, {"Low", false}, {"low ", false}, {"", false}, {nullptr, false}};
    for (const Case& c : cases) EXPECT_EQ(graphicsForcedLow(c.value), c.forced) << (c.value ? c.value : "unset");
}

}  // namespace
}  // namespace bkn
