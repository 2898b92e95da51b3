// The renderer's construction-time objects: the programs in their build order,
// the shared GL objects, and their release.
//
// Index
//   [SECTION] Program building
//   [SECTION] Init
//   [SECTION] Release

#include "render/renderer.h"

#include "base/stage_marks.h"
#include "render/ground_textures_procedural.h"
#include "render/primitive_meshes.h"
#include "render/program_cache.h"

#include <SDL3/SDL_log.h>
#include <SDL3/SDL_video.h>

#include <cstdlib>
#include <future>
#include <string>
#include <vector>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Program building
//-----------------------------------------------------------------------------

namespace {

// The chunks go right after a text's first line (the version line), the
// atmosphere first; versionLine, when given, replaces that first line.
std::string withChunks(const char* source, const char* first, const char* second, const char* versionLine = nullptr) {
    // For "A\nB" the split is 2: out starts as "A\n", takes each chunk with a newline after it,
    // and ends with "B". With a versionLine the "A\n" is dropped and that line stands in its
    // place. The source must not be null, as a string is built from it.
    const std::string text = source;
    const size_t lineEnd = text.find('\n');
    const size_t split = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
    std::string out = versionLine != nullptr ? std::string(versionLine) + "\n" : text.substr(0, split);
    // The comma keeps both appends under the one condition, so a null chunk adds nothing, not even
    // an empty line.
    if (first != nullptr) out += first, out += "\n";
    if (second != nullptr) out += second, out += "\n";
    out += text.substr(split);
    return out;
}

// Gives SDL's lookup the plain pointer result that openProgramCache wants from its getter.
void* sdlAddress(const char* name) { return reinterpret_cast<void*>(SDL_GL_GetProcAddress(name)); }

void uploadMesh(GpuMesh& mesh, const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices) {
    mesh.upload(vertices.data(), vertices.size(), indices.data(), indices.size());
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Init
//-----------------------------------------------------------------------------

bool Renderer::init() {
    // The cloud noise is CPU work of its own: another core makes it while the programs compile.
    std::future<GroundImage> cloudPicture = std::async(std::launch::async, makeCloudNoise, 256);
    markStage("Shader programs");
    // Every program built here, the sprites' too, may come from the cache.
    const ProgramCache programCache = openProgramCache(programCacheFolder, sdlAddress);
    // Holds a pointer to programCache, so it is declared after it and destroyed before it. It has
    // to last to the end of init, because buildSpritePrograms is the last call that builds
    // programs.
    const ScopedProgramCache cacheInForce(programCache);
    // Textures are block-compressed unless the user turned it off or the driver lacks BPTC.
    textureCompression = std::getenv("BKN_NOTEXCOMPRESS") == nullptr &&
                         SDL_GL_ExtensionSupported("GL_ARB_texture_compression_bptc");
    if (!textureCompression) SDL_Log("Model textures: uncompressed (RGBA8)");

    const ShaderTexts& t = shaderTexts;
    const std::string litFragment = withChunks(t.litFragment, t.atmosphereChunk, t.pointLightsChunk);
    // A required program that fails ends init at once. On such a return the previous cache comes
    // back into force, and the future made by std::async waits in its destructor until the cloud
    // noise is finished.
    if (!compileProgram(litProgram, t.litVertex, litFragment.c_str(), "lit")) return false;
    if (!compileProgram(overlayProgram, t.overlayVertex, t.overlayFragment, "overlay")) return false;
    if (!compileProgram(minimapProgram, t.minimapVertex, t.minimapFragment, "minimap")) return false;
    const std::string terrainFragment = withChunks(t.terrainFragment, t.atmosphereChunk, t.pointLightsChunk);
    // The vertices of the baked ground's variant carry the clouds' shadow.
    const std::string terrainVertex = withChunks(t.terrainVertex, t.atmosphereChunk, nullptr);
    if (!compileProgram(terrainProgram, terrainVertex.c_str(), terrainFragment.c_str(), "terrain")) return false;
    // Nothing compiles here: the variants get the very texts of the full program, so the two
    // differ only by their define lines, and each is built when get first asks for it.
    terrainVariants.setSources(terrainVertex, terrainFragment, "terrain");

    // Tessellation needs the patch entry point and a 4.0 context or the extension.
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    // The tessellated terrain is optional. The flat program above is already built, so a failure
    // in this block is logged and does not end init.
    if (glTessellationSupported(major, SDL_GL_ExtensionSupported("GL_ARB_tessellation_shader"))) {
        // The fragment text is the flat terrain's own, but its version line is replaced so that it
        // is compiled as GLSL 4.00, where tessellation became core.
        const std::string tessFragment =
            withChunks(t.terrainFragment, t.atmosphereChunk, t.pointLightsChunk, "#version 400 core");
        if (!compileProgram(terrainTessProgram, t.terrainTessVertex, t.terrainTessControl, t.terrainTessEvaluation,
                            tessFragment.c_str(), "terrain (tessellated)")) {
            SDL_Log("Tessellated terrain unavailable; drawing it flat");
        } else {
            // Set only after the full program has compiled. Left without texts,
            // ProgramVariants::get would return whatever full program it is given.
            terrainTessVariants.setSources(t.terrainTessVertex, tessFragment, "terrain (tessellated)",
                                           t.terrainTessControl, t.terrainTessEvaluation);
        }
    }

    if (!compileProgram(shadowProgram, t.shadowVertex, t.shadowFragment, "shadow")) return false;
    const std::string grassFragment = withChunks(t.grassFragment, t.atmosphereChunk, t.pointLightsChunk);
    if (!compileProgram(grassProgram, t.grassVertex, grassFragment.c_str(), "grass")) return false;
    grassVariants.setSources(t.grassVertex, grassFragment, "grass");
    // The null leaves out the point lights' chunk: water, sky, outer and precipitation take the
    // atmosphere alone.
    const std::string waterFragment = withChunks(t.waterFragment, t.atmosphereChunk, nullptr);
    if (!compileProgram(waterProgram, t.waterVertex, waterFragment.c_str(), "water")) return false;
    waterVariants.setSources(t.waterVertex, waterFragment, "water");
    const std::string skyFragment = withChunks(t.skyFragment, t.atmosphereChunk, nullptr);
    if (!compileProgram(skyProgram, t.skyVertex, skyFragment.c_str(), "sky")) return false;
    skyVariants.setSources(t.skyVertex, skyFragment, "sky");
    // Shares the sky's vertex stage, but its fragment text goes in as it stands, with no chunk
    // added.
    if (!compileProgram(skyStretchProgram, t.skyVertex, t.skyStretchFragment, "sky stretch")) return false;
    const std::string outerFragment = withChunks(t.outerFragment, t.atmosphereChunk, nullptr);
    if (!compileProgram(outerProgram, t.outerVertex, outerFragment.c_str(), "outer")) return false;
    outerVariants.setSources(t.outerVertex, outerFragment, "outer");
    const std::string precipitationFragment = withChunks(t.precipitationFragment, t.atmosphereChunk, nullptr);
    if (!compileProgram(precipitationProgram, t.precipitationVertex, precipitationFragment.c_str(), "precipitation")) {
        return false;
    }
    // From here on the programs share one vertex text and differ only in their fragment stage.
    if (!compileProgram(ssaoProgram, t.fullScreenVertex, t.ssaoFragment, "ssao")) return false;
    if (!compileProgram(ssaoBlurProgram, t.fullScreenVertex, t.ssaoBlurFragment, "ssao blur")) return false;
    if (!compileProgram(taaProgram, t.fullScreenVertex, t.taaFragment, "taa")) return false;
    if (!compileProgram(presentProgram, t.fullScreenVertex, t.presentFragment, "present")) return false;
    if (!compileProgram(sharpenProgram, t.fullScreenVertex, t.sharpenFragment, "sharpen")) return false;
    if (!compileProgram(upscaleProgram, t.fullScreenVertex, t.upscaleFragment, "upscale")) return false;
    if (!compileProgram(bloomBrightProgram, t.fullScreenVertex, t.bloomBrightFragment, "bloom bright")) return false;
    if (!compileProgram(bloomBlurProgram, t.fullScreenVertex, t.bloomBlurFragment, "bloom blur")) return false;

    markStage("Renderer objects");
    // A core profile refuses to draw with no vertex array bound, even when the shader reads no
    // attributes.
    glGenVertexArrays(1, &emptyVao);

    // Waits for the worker if it is still busy. The worker only makes pixels; the GL calls stay on
    // this thread, where the context is current.
    const GroundImage noise = cloudPicture.get();
    glGenTextures(1, &cloudNoise);
    glBindTexture(GL_TEXTURE_2D, cloudNoise);
    // This is context state, not the texture's: it stays at 1 for later uploads until something
    // sets it again. The four-byte texels here would also fit the default of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, noise.size, noise.size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 noise.pixels.data());
    // Must follow the upload, since the smaller levels are made from level 0. The mipmapped filter
    // below needs the full chain, which for a side of 256 is nine levels, 256 down to 1.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Repeating lets coordinates beyond 0..1 tile the noise.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    makeGrassTuft();
    makeShadowMaps();
    makeSeaQuad();

    // Every channel samples as 1.0, which leaves a product unchanged, so it can stand in where a
    // real texture such as the occlusion is absent.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Everything visible until a match gives its fog; a white minimap until a map gives its picture.
    setFogOfWarTexture({255}, 1, 1);
    setMinimapTerrainTexture({255, 255, 255, 255}, 1, 1);

    glGenVertexArrays(1, &minimapVao);
    // The vertex array records the attribute setup that follows, so it is bound first.
    glBindVertexArray(minimapVao);
    glGenBuffers(1, &minimapBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, minimapBuffer);
    // Four vertices of 16 bytes make the 64. The null pointer only reserves the storage, so the
    // corners have to be written before a draw.
    glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STREAM_DRAW);  // four vertices of position and uv
    glEnableVertexAttribArray(0);
    // Takes its source from the buffer bound to GL_ARRAY_BUFFER at this moment. Each vertex has
    // two floats of position at byte 0 and two of uv at byte 8, hence the stride of 16.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
    // Unbound so that later attribute or index buffer calls do not alter the minimap's setup.
    glBindVertexArray(0);

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    buildBoxMesh(vertices, indices);
    uploadMesh(boxMesh, vertices, indices);
    // The builders append, so both lists are emptied between meshes; otherwise the cylinder's
    // upload would carry the box as well.
    vertices.clear(), indices.clear();
    // 20 segments make each side facet span 18 degrees.
    buildCylinderMesh(vertices, indices, 20);
    uploadMesh(cylinderMesh, vertices, indices);
    vertices.clear(), indices.clear();
    buildWedgeMesh(vertices, indices);
    uploadMesh(wedgeMesh, vertices, indices);
    vertices.clear(), indices.clear();
    // A thin band, 0.12 wide inside a radius of 1, in 40 steps of 9 degrees.
    buildRingMesh(vertices, indices, 0.88f, 1.0f, 40);
    uploadMesh(ringMesh, vertices, indices);

    makeOverlayObjects();
    createFontTexture();
    // A window without samples leaves the multisampling to our own target.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint samples = 0;
    // GL_SAMPLES answers for the framebuffer bound for drawing, so the window's framebuffer 0 has
    // to be bound first.
    glGetIntegerv(GL_SAMPLES, &samples);
    windowSamples = samples;
    markStage("Sprite programs");
    buildSpritePrograms();  // the sprites are drawn without their programs when this fails
    return true;
}

void Renderer::setEasterEgg(const glm::vec3& position, const glm::vec3& normal) {
    eggPos = position;
    eggNormal = normal;
}

//-----------------------------------------------------------------------------
// [SECTION] Release
//-----------------------------------------------------------------------------

void Renderer::releaseWorld() {
    // A program still current is only flagged by its delete and stays alive.
    glUseProgram(0);
    timers.release();
    boxMesh.release();
    cylinderMesh.release();
    wedgeMesh.release();
    ringMesh.release();
    litProgram.release();
    overlayProgram.release();
    minimapProgram.release();
    if (minimapVao != 0) glDeleteVertexArrays(1, &minimapVao);
    if (minimapBuffer != 0) glDeleteBuffers(1, &minimapBuffer);
    // A zero name means no object, so the guards above skip the deletes if this runs again.
    minimapVao = minimapBuffer = 0;

    // Emptying the model cache: the frame's and the kept instance lists, the
    // models with their meshes and embedded textures, then every texture loaded by name.
    for (InstanceMap& map : meshInstances) map.clear();
    staticInstances.clear();
    shadowInstances.clear();
    pendingInstances.clear();
    // Each model is released by hand while the map can still reach it; clear then drops the
    // entries.
    for (auto& [path, model] : models) model->release();
    models.clear();
    // The count moves on with each emptying, so a number noted earlier no longer matches and shows
    // that the models of that time are gone.
    ++modelGeneration;
    for (auto& [name, texture] : texturesByName) deleteTexture(texture);
    texturesByName.clear();

    terrainProgram.release();
    // Only the compiled variants go. Their stage texts are kept by ProgramVariants::release, so a
    // later get with traits would compile again; init replaces the texts when it sets them anew.
    for (ProgramVariants* v : {&terrainVariants, &terrainTessVariants, &grassVariants, &waterVariants, &skyVariants,
                               &outerVariants})
        v->release();
    waterProgram.release();
    shadowProgram.release();
    grassProgram.release();
    skyProgram.release();
    skyStretchProgram.release();
    outerProgram.release();
    precipitationProgram.release();
    releaseOutsideMask();
    if (emptyVao != 0) glDeleteVertexArrays(1, &emptyVao);
    emptyVao = 0;
    releaseSsaoTargets();
    ssaoProgram.release();
    ssaoBlurProgram.release();
    releaseAaTargets();
    releaseOffscreenTarget();
    taaProgram.release();
    bloomBrightProgram.release();
    bloomBlurProgram.release();
    presentProgram.release();
    sharpenProgram.release();
    upscaleProgram.release();
    deleteTexture(cloudNoise);
    // Cleared at once so that the member does not keep the name of a deleted texture, which GL may
    // give to another one.
    cloudNoise = 0;
    releaseSpriteObjects();
    releaseGrassObjects();
    releaseShadowMaps();
    releaseWaterObjects();
    terrainTessProgram.release();
    releaseWorldTextures();
    deleteTexture(whiteTexture);
    // Zeroed for the same reason as cloudNoise.
    whiteTexture = 0;
    releaseFontTexture();
    releaseOverlayObjects();
}

}  // namespace bkn
