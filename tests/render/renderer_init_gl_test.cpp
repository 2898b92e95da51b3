// The renderer's programs, shared objects and release on a real context.

#include "gl_fixture.h"

#include "render/renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace bkn::renderer_init_gl_test {

using test::GlTest;

// The pointer to member names a program without tying it to one renderer, so a single table serves
// the fresh renderer that each test makes.
struct NamedProgram {
    const char*          name;
    ShaderProgram Renderer::*member;
};

// The programs of init in build order.
const NamedProgram kPrograms[] = {
    {"lit", &Renderer::litProgram},
    {"overlay", &Renderer::overlayProgram},
    {"minimap", &Renderer::minimapProgram},
    {"terrain", &Renderer::terrainProgram},
    {"terrain (tessellated)", &Renderer::terrainTessProgram},
    {"shadow", &Renderer::shadowProgram},
    {"grass", &Renderer::grassProgram},
    {"water", &Renderer::waterProgram},
    {"sky", &Renderer::skyProgram},
    {"outer", &Renderer::outerProgram},
    {"precipitation", &Renderer::precipitationProgram},
    {"ssao", &Renderer::ssaoProgram},
    {"ssao blur", &Renderer::ssaoBlurProgram},
    {"taa", &Renderer::taaProgram},
    {"present", &Renderer::presentProgram},
    {"bloom bright", &Renderer::bloomBrightProgram},
    {"bloom blur", &Renderer::bloomBlurProgram},
};

using RendererInit = GlTest;

TEST_F(RendererInit, BuildsEveryProgramAndCompressesTexturesWhereTheDriverCan) {
    Renderer renderer;
    ASSERT_TRUE(renderer.init());
    for (const NamedProgram& p : kPrograms) EXPECT_NE((renderer.*p.member).program, 0u) << p.name;
    // Mesa offers BPTC, so textures are block-compressed without a line.
    ASSERT_TRUE(SDL_GL_ExtensionSupported("GL_ARB_texture_compression_bptc"));
    // These texts must be absent from the log: a fallback to uncompressed textures, a shader
    // failure or flat terrain would each leave a line even where init still returns true.
    EXPECT_FALSE(logged("Model textures: uncompressed (RGBA8)"));
    EXPECT_FALSE(logged("Shader "));
    EXPECT_FALSE(logged("Tessellated terrain unavailable"));
    EXPECT_TRUE(renderer.textureCompression);
    EXPECT_NE(renderer.emptyVao, 0u);
    EXPECT_NE(renderer.cloudNoise, 0u);
    EXPECT_NE(renderer.whiteTexture, 0u);
    // A box has 6 faces of 2 triangles, and 3 indices a triangle makes 36. The cylinder and the
    // ring take 240 indices each, which is 80 triangles.
    EXPECT_EQ(renderer.boxMesh.indexCount, 36);
    EXPECT_EQ(renderer.cylinderMesh.indexCount, 240);
    EXPECT_EQ(renderer.ringMesh.indexCount, 240);
    renderer.releaseWorld();
}

TEST_F(RendererInit, WithoutThePatchEntryPointBuildsTheOtherSixteenQuietly) {
    // The GL entry point is a plain function pointer, so setting it to null stands for a context
    // without tessellation.
    const auto patch = glPatchParameteri;
    glPatchParameteri = nullptr;
    Renderer renderer;
    const bool ok = renderer.init();
    // The pointer goes back before any assertion. A failing ASSERT_TRUE returns from the test at
    // once and would leave it null for the tests that run after it.
    glPatchParameteri = patch;
    ASSERT_TRUE(ok);
    for (const NamedProgram& p : kPrograms) {
        const bool tessellated = std::string(p.name) == "terrain (tessellated)";
        // Both directions are checked: the tessellated terrain must have no program, and the other
        // sixteen must each have one.
        EXPECT_EQ((renderer.*p.member).program != 0u, !tessellated) << p.name;
    }
    EXPECT_FALSE(logged("Tessellated"));
    renderer.releaseWorld();
}

TEST_F(RendererInit, ABrokenTessellatedStageFallsBackToTheFlatTerrain) {
    Renderer renderer;
    // The text is replaced before init, because init compiles from shaderTexts. Only the control
    // stage is broken, so the flat terrain's own stages still build.
    renderer.shaderTexts.terrainTessControl = "#version 400 core\nthis is not glsl\n";
    ASSERT_TRUE(renderer.init());
    // A failed tessellated program is not fatal: init returns true, the handle stays 0 and the log
    // holds both the stage error and the fallback.
    EXPECT_EQ(renderer.terrainTessProgram.program, 0u);
    EXPECT_NE(renderer.terrainProgram.program, 0u);
    EXPECT_TRUE(logged("Shader 'terrain (tessellated)' tessellation control stage failed:\n"));
    EXPECT_TRUE(logged("Tessellated terrain unavailable; drawing it flat"));
    renderer.releaseWorld();
    EXPECT_TRUE(test::liveObjects().empty());
}

TEST_F(RendererInit, ABrokenProgramStopsInitWhereItStandsAndIsFreedByRelease) {
    // Each case breaks one text and gives the place of its program in build order. That index
    // splits the table into programs already built and programs never reached.
    struct Broken {
        const char* program;
        const char* stageLine;
        size_t index;  // in kPrograms
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*breakIt)(ShaderTexts&);
    };
    // The cases take the first, a middle and the last program. With grass at index 6, the six from
    // lit to shadow must exist, while grass and the ten after it must be 0.
    const Broken cases[] = {
        {"lit", "Shader 'lit' fragment stage failed:\n", 0,
         [](ShaderTexts& t) { t.litFragment = "#version 330 core\nvoid main() { undefined(); }\n"; }},
        {"grass", "Shader 'grass' vertex stage failed:\n", 6,
         [](ShaderTexts& t) { t.grassVertex = "#version 330 core\nvoid main() { gl_Position = nope; }\n"; }},
        {"bloom blur", "Shader 'bloom blur' fragment stage failed:\n", 16,
         [](ShaderTexts& t) { t.bloomBlurFragment = "#version 330 core\nout vec4 o; void main() { o = 1; }\n"; }},
    };
    for (const Broken& c : cases) {
        // The log is shared by the cases, so it is emptied first. Otherwise a line from an earlier
        // case could satisfy the search.
        test::logLines().clear();
        Renderer renderer;
        c.breakIt(renderer.shaderTexts);
        EXPECT_FALSE(renderer.init()) << c.program;
        ASSERT_TRUE(logged(c.stageLine)) << c.program;
        // The driver's own text follows the stage line.
        for (const std::string& line : test::logLines()) {
            // rfind with position 0 can match only at the start, which makes it a prefix test. The
            // line must be longer than the prefix, so an error logged without the driver's message
            // fails here.
            if (line.rfind(c.stageLine, 0) == 0) {
                EXPECT_GT(line.size(), std::string(c.stageLine).size()) << c.program;
            }
        }
        for (size_t i = 0; i < std::size(kPrograms); ++i) {
            EXPECT_EQ((renderer.*kPrograms[i].member).program != 0u, i < c.index) << c.program << ": " << kPrograms[i].name;
        }
        // The empty vertex array is still 0, which shows that init returned at the broken program
        // instead of carrying on to the shared objects.
        EXPECT_EQ(renderer.emptyVao, 0u);
        renderer.releaseWorld();
        // Release has to cope with a half-built renderer, where some handles are real and the rest
        // are 0.
        EXPECT_TRUE(test::liveObjects().empty()) << c.program;
    }
}

TEST_F(RendererInit, ReleaseLeavesNoLiveGlObject) {
    Renderer renderer;
    ASSERT_TRUE(renderer.init());
    // A few frames through the renderer's own targets, with timing on.
    renderer.timers.enabled = true;
    renderer.taaAllowed = true;
    renderer.msaaSamples = 2;
    for (int frame = 0; frame < 3; ++frame) {
        renderer.beginFrame(test::kGlWidth, test::kGlHeight, glm::mat4(1.0f), glm::vec3(0.0f));
        // One default instance is queued anew in each frame, so that drawWorld has something to
        // draw.
        renderer.primitiveInstances[0][0].push_back(MeshInstance{});
        renderer.drawWorld();
        renderer.endFrame();
    }
    EXPECT_NE(renderer.msaaFramebuffer, 0u);
    EXPECT_TRUE(renderer.timers.created);
    EXPECT_NE(renderer.textureByName(test::writePng("release.png", 2, 2, 4)), 0u);
    // The paving and field textures a map hands over go with the rest.
    renderer.setPavingTexture(std::vector<uint8_t>(2 * 2 * 4, 7), 2, 2);
    // The field ids take four bytes a texel and the cover one, so a 2 by 2 field needs 16 and 4
    // bytes.
    renderer.setFieldTextures(std::vector<uint8_t>(2 * 2 * 4, 1), std::vector<uint8_t>(2 * 2, 9), 2, 4.0f);
    EXPECT_NE(renderer.world.pave, 0u);
    EXPECT_NE(renderer.world.fieldIds, 0u);
    EXPECT_NE(renderer.world.fieldCover, 0u);
    // A floor on the number of objects made keeps the empty ledger below from passing merely
    // because little was created.
    EXPECT_GT(test::createdCount(), 40);
    // This is a copy, not a reference. The release empties the live ledger, and the names are
    // needed afterwards to ask the driver about them.
    const auto made = test::liveObjects();
    renderer.releaseWorld();
    EXPECT_TRUE(test::liveObjects().empty()) << test::liveObjects().size() << " objects left";
    // The driver agrees: none of the names is an object any more.
    auto isTexture = reinterpret_cast<PFNGLISTEXTUREPROC>(SDL_GL_GetProcAddress("glIsTexture"));
    auto isBuffer = reinterpret_cast<PFNGLISBUFFERPROC>(SDL_GL_GetProcAddress("glIsBuffer"));
    auto isProgram = reinterpret_cast<PFNGLISPROGRAMPROC>(SDL_GL_GetProcAddress("glIsProgram"));
    ASSERT_TRUE(isTexture && isBuffer && isProgram);
    // The key pairs the kind of object with its GL name. Names are unique only within a kind, so
    // the kind picks the query; kinds without a case here are covered by the ledger check alone.
    for (const auto& [key, one] : made) {
        const uint32_t name = key.second;
        switch (key.first) {
            case test::GlKind::Texture: EXPECT_FALSE(isTexture(name)); break;
            case test::GlKind::Buffer: EXPECT_FALSE(isBuffer(name)); break;
            case test::GlKind::Program: EXPECT_FALSE(isProgram(name)); break;
            default: break;
        }
    }
    // Release must also set the handles back to 0, since a stale name could later refer to a new
    // object.
    for (const NamedProgram& p : kPrograms) EXPECT_EQ((renderer.*p.member).program, 0u) << p.name;
    EXPECT_EQ(renderer.whiteTexture, 0u);
    EXPECT_EQ(renderer.msaaFramebuffer, 0u);
    EXPECT_FALSE(renderer.timers.created);
}

}  // namespace bkn::renderer_init_gl_test
