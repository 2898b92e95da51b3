// The ground's colour map: which parts of it an upload changed, and its bake.
//
// Index
//   [SECTION] Changed texels
//   [SECTION] What the bake reads
//   [SECTION] Bake

#include "render/ground_bake.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/renderer.h"
#include "render/world_gl_local.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Changed texels
//-----------------------------------------------------------------------------

GroundRect unite(const GroundRect& a, const GroundRect& b) {
    // An empty rectangle has to be left out, as taking the min and max with its corners would
    // stretch the result towards them.
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.z0, b.z0), std::max(a.x1, b.x1), std::max(a.z1, b.z1)};
}

// Returns the smallest box of texels that differ from the kept copy, with x1 and y1 one past the
// last, and then keeps the new data. The first upload, a new size or null data counts as a change
// of the whole map.
TexelBox noteChangedTexels(KeptMap& kept, const void* data, size_t texelBytes, int32_t width, int32_t height) {
    // Negative sizes count as zero, since converting them to size_t would give enormous byte
    // counts.
    const size_t row = size_t(std::max(width, 0)) * texelBytes;
    const size_t bytes = row * size_t(std::max(height, 0));
    const uint8_t* in = static_cast<const uint8_t*>(data);
    if (kept.width != width || kept.height != height || kept.bytes.size() != bytes || in == nullptr) {
        // Null data empties the copy, so the next real upload fails the size check above and is
        // reported whole.
        if (in != nullptr) kept.bytes.assign(in, in + bytes);
        else kept.bytes.clear();
        kept.width = width;
        kept.height = height;
        return {0, 0, width, height};
    }
    // The box starts inside out, so the first differing row sets all four sides through min and
    // max, and a box no row touched still reads as empty.
    TexelBox box{width, height, 0, 0};
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* a = kept.bytes.data() + size_t(y) * row;
        const uint8_t* b = in + size_t(y) * row;
        if (std::memcmp(a, b, row) == 0) continue;
        // memcmp found a difference in this row, so both scans stop inside it without a bounds
        // check.
        size_t first = 0, last = row;
        while (a[first] == b[first]) ++first;
        while (a[last - 1] == b[last - 1]) --last;
        // Bytes become texels, rounded outward: at 4 bytes a texel, changes in bytes 9 to 13 give
        // first 9 and last 14, so x0 is 2 and x1 is 13 / 4 + 1 = 4.
        box.x0 = std::min(box.x0, int32_t(first / texelBytes));
        box.x1 = std::max(box.x1, int32_t((last - 1) / texelBytes) + 1);
        box.y0 = std::min(box.y0, y);
        box.y1 = std::max(box.y1, y + 1);
    }
    if (box.empty()) return {};
    std::memcpy(kept.bytes.data(), in, bytes);
    return box;
}

// One texel per terrain cell, or coarser where the larger side would exceed the texel limit: 2 m
// cells on a map three times as many metres long as the limit give 3 m. The 0.1 floor keeps the
// result above zero, as bakeGround divides by it.
float groundBakeTexelMetres(float cellSize, float mapWidth, float mapDepth) {
    const float larger = std::max(mapWidth, mapDepth);
    return std::max(std::max(cellSize, 0.1f), larger / float(kGroundBakeMostTexels));
}

// Changes pile up in a single rectangle until bakeGround consumes it, so two distant edits also
// mark the ground between them.
void Renderer::noteGroundChange(const GroundRect& metres) {
    if (!metres.empty()) groundBake.dirty = unite(groundBake.dirty, metres);
}

void Renderer::noteGroundData(KeptMap& kept, const void* data, size_t texelBytes, int32_t width, int32_t height,
                              glm::vec2 texelMetres, float marginMetres) {
    // The comparison also refreshes the kept copy, so each upload must pass through here once,
    // with the same KeptMap for the same map. Texels 2 to 4 at 2 m with a 5 m margin mark -1 to 13
    // m; going past the map's edge is fine because the rectangle is only compared with chunk
    // bounds.
    const TexelBox box = noteChangedTexels(kept, data, texelBytes, width, height);
    if (box.empty()) return;
    // The vertex grids' texels sit on the vertices; the others cover their square.
    noteGroundChange({float(box.x0) * texelMetres.x - marginMetres, float(box.y0) * texelMetres.y - marginMetres,
                      float(box.x1) * texelMetres.x + marginMetres, float(box.y1) * texelMetres.y + marginMetres});
}

float Renderer::groundEditMargin() const {
    // Normals and ledges reach a cell past a moved vertex, the material edges
    // wander by the warp, and the maps are filtered across a cell.
    return 3.0f * world.cellSize + std::abs(landformRules.w) + 1.0f;
}

//-----------------------------------------------------------------------------
// [SECTION] What the bake reads
//-----------------------------------------------------------------------------

namespace {

// Mixes in one byte at a time, so the order of the values counts as well as the values. Unsigned
// overflow simply wraps.
struct KeyHash {
    uint64_t value = 1469598103934665603ull;
    void add(const void* data, size_t bytes) {
        const uint8_t* b = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < bytes; ++i) value = (value ^ b[i]) * 1099511628211ull;
    }
    // Hashes the raw bytes of the value, so pass only types without padding or pointers; stray
    // padding bytes would change the key for equal values.
    template <typename T> void add(const T& v) { add(&v, sizeof(v)); }
};

}  // namespace

// Sums up the settings behind the baked look in one number that bakeGround compares with the last
// one. A new setting that alters the baked ground must be added here, or chunks already baked keep
// their old look.
uint64_t Renderer::groundLookKey() const {
    KeyHash h;
    h.add(groundDataTraits());
    h.add(mapSize);
    h.add(world.cellSize);
    h.add(tileScale);
    h.add(ledgeTile);
    h.add(cliffs);
    h.add(grassPatch);
    h.add(variants);
    h.add(variantLand);
    h.add(wetTint);
    h.add(dryTint);
    h.add(landformRules);
    h.add(marsh);
    h.add(detailLuma);
    h.add(paveLook);
    h.add(fordLook);
    h.add(shore);
    h.add(hasWater);
    h.add(seaLevel);
    h.add(world.aerialMean);
    h.add(world.aerialMetres);
    h.add(world.erosionMetres);
    h.add(world.wearSize);
    h.add(world.wearCellSize);
    h.add(world.fieldTexels);
    h.add(world.fieldMetres);
    // The blade colour, height and density are left out, so changing only those does not trigger a
    // new bake.
    for (const CropLook& c : world.cropLooks) {
        h.add(c.colour);
        h.add(c.rowColour);
        h.add(c.rows);
        h.add(c.tramlines);
        h.add(c.rowRelief);
        h.add(c.passWidth);
        h.add(c.passShade);
    }
    // Only the texture names are hashed: new pixels uploaded under the same name leave the key as
    // it was and have to be reported through noteGroundChange.
    for (const uint32_t name : {groundAlbedo, groundSurface, macroNoise, waveTexture, world.aerial})
        h.add(name);
    return h.value;
}

//-----------------------------------------------------------------------------
// [SECTION] Bake
//-----------------------------------------------------------------------------

void Renderer::releaseGroundBake() {
    // Also used to clear the way for a new target. Setting whole means nothing counts as baked any
    // more, which covers the dropped dirty rectangle; failed is left alone, so a bake that was
    // given up stays given up.
    GroundBake& b = groundBake;
    if (b.framebuffer != 0) glDeleteFramebuffers(1, &b.framebuffer);
    if (b.depth != 0) glDeleteRenderbuffers(1, &b.depth);
    deleteTextureName(b.colour);
    deleteTextureName(b.shade);
    deleteTextureName(b.look);
    b.framebuffer = 0;
    b.depth = 0;
    b.size[0] = 0;
    b.size[1] = 0;
    b.whole = true;
    b.dirty = {};
}

namespace {

// An index texture holds one byte per texel and is sampled with nearest, because blending two
// indices would yield a third, unrelated one. The others hold half floats and are filtered.
uint32_t makeBakeTexture(int32_t width, int32_t height, bool index) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    if (index) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    }
    // No mipmaps: the chunks not baked yet would bleed into their levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, index ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, index ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

// The map seen from straight above: x across, z down the target, higher ground nearer.
glm::mat4 bakeProjection(const glm::vec2& mapSize) {
    // glm indexes by column, then row. On a map 1000 m wide, x = 250 lands at 250 * 0.002 - 1 =
    // -0.5. A height of 400 m gets depth -0.05, in front of sea level at 0, so GL_LESS keeps the
    // upper surface.
    glm::mat4 m(0.0f);
    m[0][0] = 2.0f / std::max(mapSize.x, 1.0f);
    m[3][0] = -1.0f;
    m[2][1] = 2.0f / std::max(mapSize.y, 1.0f);
    m[3][1] = -1.0f;
    m[1][2] = -1.0f / 8000.0f;  // heights within 8 km either way of sea level
    m[3][3] = 1.0f;
    return m;
}

}  // namespace

// Leaves its own framebuffer bound whether it succeeds or fails; bakeGround puts the caller's
// back.
bool Renderer::makeGroundBakeTarget(int32_t width, int32_t height) {
    GroundBake& b = groundBake;
    releaseGroundBake();
    b.colour = makeBakeTexture(width, height, false);
    b.shade = makeBakeTexture(width, height, false);
    b.look = makeBakeTexture(width, height, true);
    glGenRenderbuffers(1, &b.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, b.depth);
    // Zero samples makes this a plain buffer, matching the single-sampled textures it is attached
    // beside; mixed sample counts would leave the framebuffer incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 0, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &b.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, b.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, b.colour, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, b.shade, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, GL_TEXTURE_2D, b.look, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, b.depth);
    // Fragment outputs 0, 1 and 2 go to colour, shade and look in this order. The framebuffer
    // object remembers the list, so it is set once.
    const GLenum targets[3] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};
    glDrawBuffers(3, targets);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        SDL_Log("Ground: the baked colour map's target is incomplete; drawing the full ground");
        releaseGroundBake();
        return false;
    }
    b.size[0] = width;
    b.size[1] = height;
    b.whole = true;
    return true;
}

// Brings the baked maps up to date for the chunks in view and returns whether they can be used.
// Chunks out of view stay unbaked until they are seen. A failure is remembered in failed, and
// later calls then return false at once.
bool Renderer::bakeGround(TerrainMesh& mesh) {
    GroundBake& b = groundBake;
    if (b.failed || mesh.chunks.empty()) return false;
    const uint64_t key = groundLookKey();
    if (key != b.lookKey) {
        b.lookKey = key;
        b.whole = true;
    }
    const float texel = groundBakeTexelMetres(world.cellSize, mapSize.x, mapSize.y);
    // A 1000 by 500 m map at 3 m a texel becomes 334 by 167. The clamp holds the size to the limit
    // when float rounding pushes ceil one past it.
    const int32_t width = std::clamp(int32_t(std::ceil(mapSize.x / texel)), 1, kGroundBakeMostTexels);
    const int32_t height = std::clamp(int32_t(std::ceil(mapSize.y / texel)), 1, kGroundBakeMostTexels);
    GLint framebuffer = 0;
    // Read before the target is made, since making it changes the binding.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    const auto giveUp = [&] {
        b.failed = true;
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
        return false;
    };
    if ((width != b.size[0] || height != b.size[1] || b.framebuffer == 0) && !makeGroundBakeTarget(width, height))
        return giveUp();

    // The chunks to draw: those in view not baked since the looks, the map or an edit changed them.
    const size_t chunks = mesh.chunks.size();
    if (b.whole || b.chunkBaked.size() != chunks) b.chunkBaked.assign(chunks, uint8_t(0));
    // Chunk bounds are x, y, z in metres, so index 2 is compared with the rectangle's z. Chunks
    // that merely touch its edge are baked again too.
    if (!b.dirty.empty()) {
        for (size_t i = 0; i < chunks; ++i) {
            const TerrainChunk& c = mesh.chunks[i];
            if (c.boundsMax[0] >= b.dirty.x0 && c.boundsMin[0] <= b.dirty.x1 && c.boundsMax[2] >= b.dirty.z0 &&
                c.boundsMin[2] <= b.dirty.z1)
                b.chunkBaked[i] = 0;
        }
    }
    // Cleared only now that chunkBaked carries the information; a chunk changed while out of view
    // keeps its 0 there until it is drawn.
    b.whole = false;
    b.dirty = {};
    std::vector<uint8_t> pending(chunks, uint8_t(0));
    bool any = false;
    for (size_t i = 0; i < chunks; ++i) {
        // A chunk beyond the end of the visibility list counts as not visible.
        pending[i] = i < mesh.chunkVisible.size() && mesh.chunkVisible[i] != 0 && b.chunkBaked[i] == 0;
        any = any || pending[i] != 0;
    }
    // Nothing to draw still means the maps are usable. The framebuffer is bound again because the
    // target may just have been made.
    if (!any) {
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
        return true;
    }
    // Worked out again from the rounded size, 1000 / 334 = 2.994 m rather than 3, so that the
    // boxes line up with bakeProjection, which stretches the map over the whole target.
    const glm::vec2 perTexel(mapSize.x / float(width), mapSize.y / float(height));
    const auto texelsOf = [&](const TerrainChunk& c) {
        return TexelBox{std::max(0, int32_t(std::floor(c.boundsMin[0] / perTexel.x))),
                        std::max(0, int32_t(std::floor(c.boundsMin[2] / perTexel.y))),
                        std::min(width, int32_t(std::ceil(c.boundsMax[0] / perTexel.x))),
                        std::min(height, int32_t(std::ceil(c.boundsMax[2] / perTexel.y)))};
    };

    // Shadows, clouds, weather, mist and night light are switched off because they change between
    // frames, while a baked chunk is reused until its look or ground changes.
    const uint32_t traits = groundDataTraits() | kTraitGroundBake | kTraitNoDetail | kTraitNoShadows |
                            kTraitNoCloudShadows | kTraitNoOcclusion | kTraitNoRain | kTraitNoSnow | kTraitNoMist |
                            kTraitNoNightLight;
    const ShaderProgram& p = terrainVariants.get(traits, terrainProgram);
    // get hands back the fallback itself when it has no variant, so comparing addresses detects
    // that. The plain program would not write what the bake's target expects.
    if (&p == &terrainProgram) {
        SDL_Log("Ground: the bake's program did not build; drawing the full ground");
        releaseGroundBake();
        return giveUp();
    }

    // The bake runs in the middle of a frame, so the state it changes is saved here and put back
    // at the end.
    GLint viewport[4] = {0, 0, 1, 1}, depthFunc = GL_LESS, depthMask = GL_TRUE;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_DEPTH_WRITEMASK, &depthMask);
    GLint blend = 0, cull = 0, depthTest = 0;
    glGetIntegerv(GL_BLEND, &blend);
    glGetIntegerv(GL_CULL_FACE, &cull);
    glGetIntegerv(GL_DEPTH_TEST, &depthTest);
    GLfloat clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);

    glBindFramebuffer(GL_FRAMEBUFFER, b.framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    TexelBox all{width, height, 0, 0};
    // glClear respects the scissor, so only the boxes of pending chunks are wiped and those baked
    // earlier survive. Depth must go too, or ground that was lowered would fail the test against
    // its old height.
    for (size_t i = 0; i < chunks; ++i) {
        if (pending[i] == 0) continue;
        const TexelBox box = texelsOf(mesh.chunks[i]);
        if (box.empty()) continue;
        glScissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        all = {std::min(all.x0, box.x0), std::min(all.y0, box.y0), std::max(all.x1, box.x1), std::max(all.y1, box.y1)};
    }
    // Limits the drawing to the union of the cleared boxes. If every box was empty the sides are
    // still inside out, and the max with 0 avoids a negative size, which GL rejects.
    glScissor(all.x0, all.y0, std::max(all.x1 - all.x0, 0), std::max(all.y1 - all.y0, 0));

    p.use();
    bindGroundUniforms(p);
    setUniform(p, "u_viewProj", bakeProjection(mapSize));
    // Nothing of the target stays bound where the program could read it.
    bindTexture2D(p, "u_baked", kUnitBaked, whiteTexture, whiteTexture);
    bindTexture2D(p, "u_bakedShade", kUnitBakedShade, whiteTexture, whiteTexture);
    bindTexture2D(p, "u_bakedLook", kUnitBakedLook, whiteTexture, whiteTexture);
    // The pending chunks alone, at one level whatever the frame chose: a
    // software rasteriser shades a whole block of texels for every triangle it
    // touches, so triangles of a texel each would cost many times their texels.
    const std::vector<uint8_t> lods = mesh.chunkLod, visible = mesh.chunkVisible;
    // The mesh's own lists are swapped out for this one draw and restored right after it, as they
    // hold the frame's choice of levels and visible chunks.
    mesh.chunkLod.assign(chunks, uint8_t(kGroundBakeLevel));
    mesh.chunkVisible = pending;
    mesh.draw(nullptr, GL_TRIANGLES);
    mesh.chunkLod = lods;
    mesh.chunkVisible = visible;
    // Marked only after the draw; a chunk stays marked until the looks, the map or an edit resets
    // it.
    for (size_t i = 0; i < chunks; ++i)
        if (pending[i] != 0) b.chunkBaked[i] = 1;

    glDisable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE0);

    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glDepthFunc(GLenum(depthFunc));
    glDepthMask(depthMask != 0 ? GL_TRUE : GL_FALSE);
    // Blending and culling were turned off above and the depth test on, so each needs undoing in
    // one direction only. The program and texture bindings are not restored, so the caller has to
    // set its own.
    if (blend != 0) glEnable(GL_BLEND);
    if (cull != 0) glEnable(GL_CULL_FACE);
    if (depthTest == 0) glDisable(GL_DEPTH_TEST);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    return true;
}

}  // namespace bkn
