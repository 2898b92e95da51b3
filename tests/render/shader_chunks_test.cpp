// The GLSL chunks: joining, where they go in the program texts, and that the
// tree writes each chunk's code once.

#include "render/shader_chunks.h"
#include "render/shader_sources.h"
#include "render/shaders_2d.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace bkn {
namespace {

// The name is used in failure messages, and for the chunks also to pick out the two that one test
// skips.
struct NamedText {
    const char* name;
    const char* text;
};

const NamedText kChunks[] = {
    {"grid", kGridChunk},
    {"height map", kHeightMapChunk},
    {"ground looks", kGroundLooksChunk},
    {"fields and wear", kFieldAndWearChunk},
    {"aerial", kAerialChunk},
    {"outskirts", kOutskirtsChunk},
    {"hash", kHashChunk},
    {"terrain attributes", kTerrainAttributesChunk},
    {"terrain varyings", kTerrainVaryingsChunk},
    {"linear colour", kLinearColourChunk},
    {"strip corner", kStripCornerChunk},
    {"shock instance", kShockInstanceChunk},
    {"shock lens", kShockLensChunk},
    {"screen", kScreenChunk},
    {"full screen", kFullScreenChunk},
    {"world from depth", kWorldFromDepthChunk},
    {"atmosphere", kAtmosphereChunk},
    {"point lights", kPointLightsChunk},
};

// Every program text as the renderer is given it, before the atmosphere goes in.
const NamedText kPrograms[] = {
    {"full screen", kFullScreenVertexSource},
    {"lit vertex", kLitVertexSource},
    {"lit fragment", kLitFragmentSource},
    {"minimap vertex", kMinimapVertexSource},
    {"minimap fragment", kMinimapFragmentSource},
    {"taa", kTaaFragmentSource},
    {"present", kPresentFragmentSource},
    {"bloom bright", kBloomBrightFragmentSource},
    {"bloom blur", kBloomBlurFragmentSource},
    {"terrain vertex", kTerrainVertexSource},
    {"terrain fragment", kTerrainFragmentSource},
    {"terrain tessellated vertex", kTerrainTessVertexSource},
    {"terrain tessellation control", kTerrainTessControlSource},
    {"terrain tessellation evaluation", kTerrainTessEvaluationSource},
    {"shadow vertex", kShadowVertexSource},
    {"shadow fragment", kShadowFragmentSource},
    {"grass vertex", kGrassVertexSource},
    {"grass fragment", kGrassFragmentSource},
    {"water vertex", kWaterVertexSource},
    {"water fragment", kWaterFragmentSource},
    {"sky vertex", kSkyVertexSource},
    {"sky fragment", kSkyFragmentSource},
    {"outer vertex", kOuterVertexSource},
    {"outer fragment", kOuterFragmentSource},
    {"precipitation vertex", kPrecipitationVertexSource},
    {"precipitation fragment", kPrecipitationFragmentSource},
    {"ssao", kSsaoFragmentSource},
    {"ssao blur", kSsaoBlurFragmentSource},
    {"overlay vertex", kOverlayVertexSource},
    {"overlay fragment", kOverlayFragmentSource},
    {"sprite vertex", kSpriteVertexSource},
    {"sprite fragment", kSpriteFragmentSource},
    {"decal vertex", kDecalVertexSource},
    {"decal fragment", kDecalFragmentSource},
    {"shockwave vertex", kShockwaveVertexSource},
    {"shockwave fragment", kShockwaveFragmentSource},
    {"shockdome vertex", kShockdomeVertexSource},
    {"shockdome fragment", kShockdomeFragmentSource},
};

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". An empty part would match at every position, so a chunk must not be empty.
size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Only spaces and tabs are cut, and only at the ends. For two spaces, "a b" and a tab, the first
// kept index is 2 and the last is 4, giving a length of 3. A blank line returns early, because
// there is no last character to measure from.
std::string trimmed(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

TEST(ShaderChunks, JoiningPutsThePiecesEndToEndWithOneTerminator) {
    // Declaring the results constexpr makes the join run at compile time, so a joinGlsl that could
    // not be evaluated there would fail the build.
    constexpr auto none = joinGlsl("");
    constexpr auto one = joinGlsl("#version 330 core\n");
    constexpr auto three = joinGlsl("#version 330 core\n", "\nfloat a;\n", "", "\nvoid main() {}\n");
    struct Case {
        const char* joined;
        size_t      size;
        std::string expected;
    };
    const Case cases[] = {
        {none.data(), none.size(), ""},
        {one.data(), one.size(), "#version 330 core\n"},
        {three.data(), three.size(), "#version 330 core\n\nfloat a;\n\nvoid main() {}\n"},
    };
    for (const Case& c : cases) {
        // Building a string from the pointer stops at the first terminator. A terminator left
        // between two pieces would therefore cut the text short and fail the comparison.
        EXPECT_EQ(std::string(c.joined), c.expected);
        // The array counts its terminator: the version line alone has 18 characters and gives a
        // size of 19, and the empty join gives 1.
        EXPECT_EQ(c.size, c.expected.size() + 1);
    }
}

TEST(ShaderChunks, EveryProgramStartsWithItsOnlyVersionLineAndHoldsAChunkOnceAtMost) {
    for (const NamedText& program : kPrograms) {
        const std::string text = program.text;
        // GLSL allows nothing but blanks and comments before the version directive, and this test
        // is stricter: it must be the very first text. A second directive, perhaps carried in by a
        // chunk, is caught by the count.
        EXPECT_EQ(text.rfind("#version ", 0), 0u) << program.name;
        EXPECT_EQ(countOf(text, "#version"), 1u) << program.name;
        EXPECT_EQ(countOf(text, "#include"), 0u) << program.name;
        for (const NamedText& chunk : kChunks)
            EXPECT_LE(countOf(text, chunk.text), 1u) << program.name << " holds the " << chunk.name << " chunk twice";
    }
}

TEST(ShaderChunks, EachJoinedChunkServesTwoProgramsAtLeast) {
    for (const NamedText& chunk : kChunks) {
        const std::string name = chunk.name;
        // The renderer splices these two into its programs as it builds them.
        if (name == "atmosphere" || name == "point lights") continue;
        size_t users = 0;
        // This adds up occurrences, not programs. The two agree because the test above allows a
        // chunk once at most in each program.
        for (const NamedText& program : kPrograms) users += countOf(program.text, chunk.text);
        EXPECT_GE(users, 2u) << chunk.name;
    }
}

// A chunk's code stands once in the renderer's sources: a program that wants it
// joins the chunk. Each two lines of code in a row are looked for, and a line of
// code between declarations as it is.
TEST(ShaderChunks, EachChunksCodeIsWrittenOnceInTheTree) {
    // The iterator does not enter subfolders, so only the .cpp and .h files directly in src/render
    // are searched.
    const std::filesystem::path folder = test::sourceDir() + "/src/render";
    std::vector<std::string> sources;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".cpp" || extension == ".h") sources.push_back(test::fileBytes(entry.path().string()));
    }
    ASSERT_GT(sources.size(), 10u);
    // Tells whether a line is distinctive enough to search for. Declarations, directives, closing
    // braces, returns and comments may well recur in unrelated shaders, and so may anything under
    // 12 characters once trimmed, so they are left out.
    const auto code = [](const std::string& line) {
        const std::string text = trimmed(line);
        const char* const words[] = {"uniform ", "in ", "out ", "flat ", "layout(", "#", "}", "return ", "//"};
        for (const char* word : words)
            if (text.rfind(word, 0) == 0) return false;
        return text.size() >= 12;
    };
    // Repeats within one source count as well as repeats across sources, so a copy pasted lower
    // down in the same file is found too.
    const auto timesInTree = [&](const std::string& part) {
        size_t found = 0;
        for (const std::string& source : sources) found += countOf(source, part);
        return found;
    };
    for (const NamedText& chunk : kChunks) {
        std::vector<std::string> lines;
        const std::string text = chunk.text;
        // Splits the chunk at its newlines. Without a last newline find gives npos, which min
        // brings down to the text's size. For "a\nb" the starts are 0 and 2, then 4, which ends
        // the loop.
        for (size_t start = 0; start < text.size();) {
            const size_t end = std::min(text.find('\n', start), text.size());
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!code(lines[i])) continue;
            // A line after another code line was already searched for as the second half of the
            // previous pair, so it needs no search of its own. For code lines A, B and C in a row,
            // the searches are A with B, then B with C.
            const bool before = i > 0 && code(lines[i - 1]);
            const bool after = i + 1 < lines.size() && code(lines[i + 1]);
            if (after) {
                // The untrimmed lines are joined, so the indentation must match as well.
                const std::string run = lines[i] + "\n" + lines[i + 1];
                // The count must be exactly 1: 0 would mean that the chunk's own definition was
                // not found, and 2 or more that its code was copied.
                EXPECT_EQ(timesInTree(run), 1u) << "the " << chunk.name << " chunk's lines\n" << run;
            } else if (!before) {
                // Reached only by a code line with no code line on either side, which is then
                // searched for alone.
                EXPECT_EQ(timesInTree(lines[i]), 1u) << "the " << chunk.name << " chunk's line\n" << lines[i];
            }
        }
    }
}

}  // namespace
}  // namespace bkn
