// Index of this file:
// [SECTION] Programs, atlas and meshes
// [SECTION] Decals
// [SECTION] Particles
// [SECTION] Lights
// [SECTION] Shockwaves
// [SECTION] Release

#include "render/renderer.h"
#include "render/shaders_2d.h"
#include "render/texture_upload.h"

#include <SDL3/SDL_log.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bkn {

namespace {

// Draws the effects laid over the opaque world (decals, particles and shockwaves) as instanced
// geometry, and supplies the light uniforms used in shading. buildSpritePrograms makes the
// programs, atlas, meshes and instance buffers once, and releaseSpriteObjects undoes it. In
// between, each draw method takes its queue of instances, uploads it, issues its draws and empties
// the queue, even when it can't draw. The methods share GL state: they change blending, depth
// writes, culling and texture units, then put back what the next pass expects. bindLights reads
// the lights picked by chooseLights, so that choice has to come first in a frame.
constexpr int32_t kFogUnit = 0;
constexpr int32_t kHeightUnit = 7;
constexpr int32_t kPuffUnit = 11;  // also the frame copy of the shockwaves
constexpr int32_t kNightLightUnit = 22;

// Instance attributes: `count` vec4s from `location` on, divisor 1.
void instanceAttributes(uint32_t firstLocation, int32_t count, GLsizei stride) {
    // The attribute pointers record whichever vertex array and GL_ARRAY_BUFFER are bound now, so
    // both must be bound before the call. Each vec4 takes 16 bytes: a first location of 4 and a
    // count of 4 fill locations 4 to 7 from offsets 0, 16, 32 and 48 of an instance.
    for (int32_t i = 0; i < count; ++i) {
        glEnableVertexAttribArray(firstLocation + uint32_t(i));
        glVertexAttribPointer(firstLocation + uint32_t(i), 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(size_t(i) * 16));
        // Divisor 1 advances the attribute once per instance instead of once per vertex, so all
        // vertices of a quad or grid see the same instance data.
        glVertexAttribDivisor(firstLocation + uint32_t(i), 1);
    }
}

void bindTextureUnit(int32_t unit, uint32_t texture) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
}

void deleteBuffer(uint32_t& buffer) {
    // Zeroing the handle afterwards makes a second release do nothing and lets a later build start
    // from an empty handle.
    if (buffer != 0) glDeleteBuffers(1, &buffer);
    buffer = 0;
}

void deleteVertexArray(uint32_t& vertexArray) {
    if (vertexArray != 0) glDeleteVertexArrays(1, &vertexArray);
    vertexArray = 0;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Programs, atlas and meshes
//-----------------------------------------------------------------------------

bool Renderer::buildSpritePrograms() {
    bool ok = compileProgram(spriteProgram, kSpriteVertexSource, litSource(kSpriteFragmentSource).c_str(), "sprite");
    // The compile call stands before "&& ok" so that it still runs after an earlier failure. The
    // result is false if one program failed, but the meshes below are built regardless, and the
    // draw methods test their program handles themselves.
    ok = compileProgram(decalProgram, kDecalVertexSource, withSharedChunk(kDecalFragmentSource).c_str(), "decal") && ok;
    ok = compileProgram(shockwaveProgram, kShockwaveVertexSource, kShockwaveFragmentSource, "shockwave") && ok;
    ok = compileProgram(shockdomeProgram, kShockdomeVertexSource, kShockdomeFragmentSource, "shockdome") && ok;

    const std::vector<uint8_t> puffs = makePuffAtlas(kPuffCellSize);
    // The atlas is two cells by two. The mipmap and filter calls below act on the bound texture,
    // so they depend on the atlas still being bound to the active unit after the upload.
    puffAtlas = uploadTexture2D(GL_RGBA8, GL_RGBA, puffs.data(), 2 * kPuffCellSize, 2 * kPuffCellSize);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);

    // Sprites: no vertex data, four vertices per instance from the vertex index.
    glGenVertexArrays(1, &spriteVertexArray);
    // Only the name and layout are set here. Storage comes in drawParticles, which knows how many
    // instances there are.
    glGenBuffers(1, &spriteInstanceBuffer);
    glBindVertexArray(spriteVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, spriteInstanceBuffer);
    instanceAttributes(0, 4, sizeof(SpriteInstance));

    // Decals: a 9 x 9 grid so that a decal can follow the ground.
    std::vector<glm::vec2> corners;
    std::vector<uint32_t> indices;
    buildCornerGrid(8, corners, indices);
    glGenVertexArrays(1, &decalVertexArray);
    glGenBuffers(1, &decalCornerBuffer);
    glGenBuffers(1, &decalIndexBuffer);
    glGenBuffers(1, &decalInstanceBuffer);
    glBindVertexArray(decalVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, decalCornerBuffer);
    // glBufferData copies the data before it returns, which is why corners and indices can be
    // refilled for the shockwave grid further down.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(corners.size() * sizeof(glm::vec2)), corners.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
    // The element buffer binding is part of the vertex array's state, so it must be made while
    // that vertex array is bound. The GL_ARRAY_BUFFER binding is not; each attribute pointer
    // remembers its own buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, decalIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    decalIndexCount = int32_t(indices.size());
    glBindBuffer(GL_ARRAY_BUFFER, decalInstanceBuffer);
    // Location 0 holds the per-vertex corner and the instance data starts at 4. The array buffer
    // has to be switched to the instance buffer before this call, or the attributes would read the
    // corners.
    instanceAttributes(4, 4, sizeof(DecalInstance));

    // Shockwaves: the ring's ground grid and the dome share one instance buffer.
    glGenBuffers(1, &shockInstanceBuffer);
    buildCornerGrid(32, corners, indices);
    glGenVertexArrays(1, &shockGridVertexArray);
    glGenBuffers(1, &shockGridCornerBuffer);
    glGenBuffers(1, &shockGridIndexBuffer);
    glBindVertexArray(shockGridVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, shockGridCornerBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(corners.size() * sizeof(glm::vec2)), corners.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shockGridIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    shockGridIndexCount = int32_t(indices.size());
    glBindBuffer(GL_ARRAY_BUFFER, shockInstanceBuffer);
    instanceAttributes(4, 2, sizeof(ShockwaveInstance));

    std::vector<glm::vec3> directions;
    buildShockDome(directions, indices);
    glGenVertexArrays(1, &shockDomeVertexArray);
    glGenBuffers(1, &shockDomeDirectionBuffer);
    glGenBuffers(1, &shockDomeIndexBuffer);
    glBindVertexArray(shockDomeVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, shockDomeDirectionBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(directions.size() * sizeof(glm::vec3)), directions.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shockDomeIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    shockDomeIndexCount = int32_t(indices.size());
    glBindBuffer(GL_ARRAY_BUFFER, shockInstanceBuffer);
    // The same buffer and layout as for the ground grid, declared again because attribute state
    // belongs to one vertex array at a time.
    instanceAttributes(4, 2, sizeof(ShockwaveInstance));

    // The vertex array is unbound first, so later buffer bindings can't alter the dome's recorded
    // state.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return ok;
}

//-----------------------------------------------------------------------------
// [SECTION] Decals
//-----------------------------------------------------------------------------

void Renderer::clearDecals() { decals.clear(); }

void Renderer::drawDecals() {
    if (decals.empty()) return;
    // Without a world (no height texture) or a built program there is nothing to lay them on.
    if (world.height == 0 || decalProgram.program == 0) {
        // The queue is dropped here too; otherwise it would keep growing and old decals would
        // appear once a world exists.
        decals.clear();
        return;
    }
    decalProgram.use();
    decalProgram.setMat4("u_viewProj", glm::value_ptr(viewProj));
    bindAtmosphere(decalProgram);
    decalProgram.setVec2("u_mapSize", mapSize.x, mapSize.y);
    decalProgram.setVec2("u_heightTexels", float(world.heightTexels[0]), float(world.heightTexels[1]));
    decalProgram.setFloat("u_cellSize", world.cellSize);
    bindTextureUnit(kFogUnit, fogOfWarTexture);
    decalProgram.setInt("u_fogOfWar", kFogUnit);
    bindTextureUnit(kHeightUnit, world.height);
    decalProgram.setInt("u_height", kHeightUnit);
    bindTextureUnit(kPuffUnit, puffAtlas);
    decalProgram.setInt("u_puffs", kPuffUnit);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Decals are still tested against the scene's depth but don't write their own, so overlapping
    // decals blend in queue order instead of hiding one another.
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative values pull the decals toward the viewer in depth, so the ground they lie on
    // doesn't hide them in patches. The first scales with the polygon's depth slope, the second is
    // a constant step of four smallest depth units.
    glPolygonOffset(-1.0f, -4.0f);

    glBindVertexArray(decalVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, decalInstanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(decals.size() * sizeof(DecalInstance)), decals.data(), GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, decalIndexCount, GL_UNSIGNED_INT, nullptr, GLsizei(decals.size()));

    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    decals.clear();
}

//-----------------------------------------------------------------------------
// [SECTION] Particles
//-----------------------------------------------------------------------------

void Renderer::clearParticles() { particles.clear(); }

void Renderer::drawParticles() {
    if (particles.empty()) return;
    if (world.height == 0 || spriteProgram.program == 0) {
        particles.clear();
        return;
    }
    // Far to near, so nearer smoke covers farther smoke.
    const glm::vec3 camera = eye;
    // Squared distances give the same order as true ones without a root: at 10 units and 3 units
    // from the camera, 100 > 9 puts the farther sprite first. The stable sort keeps queue order
    // for equal distances, so such sprites don't swap places between frames.
    std::stable_sort(particles.begin(), particles.end(), [&camera](const SpriteInstance& a, const SpriteInstance& b) {
        const glm::vec3 da = glm::vec3(a.posSize) - camera, db = glm::vec3(b.posSize) - camera;
        return glm::dot(da, da) > glm::dot(db, db);
    });
    // glm indexes by column first, so these three values are the first row of the matrix, whose
    // direction is the camera's right in world space. The second row gives up. Normalizing removes
    // the projection's scale, leaving unit axes for the billboards.
    const glm::vec3 right = glm::normalize(glm::vec3(viewProj[0][0], viewProj[1][0], viewProj[2][0]));
    const glm::vec3 up = glm::normalize(glm::vec3(viewProj[0][1], viewProj[1][1], viewProj[2][1]));

    spriteProgram.use();
    spriteProgram.setMat4("u_viewProj", glm::value_ptr(viewProj));
    bindAtmosphere(spriteProgram);
    spriteProgram.setVec3("u_camRight", glm::value_ptr(right));
    spriteProgram.setVec3("u_camUp", glm::value_ptr(up));
    spriteProgram.setVec2("u_mapSize", mapSize.x, mapSize.y);
    spriteProgram.setVec2("u_heightTexels", float(world.heightTexels[0]), float(world.heightTexels[1]));
    spriteProgram.setFloat("u_cellSize", world.cellSize);
    bindLights(spriteProgram);
    bindTextureUnit(kFogUnit, fogOfWarTexture);
    spriteProgram.setInt("u_fogOfWar", kFogUnit);
    bindTextureUnit(kHeightUnit, world.height);
    spriteProgram.setInt("u_height", kHeightUnit);
    bindTextureUnit(kPuffUnit, puffAtlas);
    spriteProgram.setInt("u_puffs", kPuffUnit);

    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied
    glDepthMask(GL_FALSE);
    // The quad's corners come from the vertex shader, so both windings are let through instead of
    // relying on the one that back-face culling keeps.
    glDisable(GL_CULL_FACE);

    glBindVertexArray(spriteVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, spriteInstanceBuffer);
    const uint64_t count = particles.size();
    // Capacity counts instances, not bytes, and only grows: 100 particles against a capacity of 64
    // raise it to 200, and the next change comes above 200.
    if (count > spriteCapacity) spriteCapacity = count * 2;
    // Passing null allocates fresh storage, so the driver needn't wait for earlier draws that
    // still read the old contents. The next call then fills only the part in use.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(spriteCapacity * sizeof(SpriteInstance)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(SpriteInstance)), particles.data());
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(count));

    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    particles.clear();
}

//-----------------------------------------------------------------------------
// [SECTION] Lights
//-----------------------------------------------------------------------------

void Renderer::chooseLights() { bkn::chooseLights(pendingLights, eye, chosenLights); }

void Renderer::bindLights(const ShaderProgram& program) {
    // The sampler always gets a texture to read: without a baked map the plain white one stands
    // in, and the factor computed below is then 0.
    bindTextureUnit(kNightLightUnit, nightLightMap != 0 ? nightLightMap : whiteTexture);
    program.setInt("u_nightLight", kNightLightUnit);
    // The map's factor is separate from the general night factor. With nightFactor 0.6 and a baked
    // map the pair is (0.6, 0.6); in an offscreen picture, or without a map, it is (0.6, 0).
    const float mapFactor = nightLightMap != 0 && !offscreen ? nightFactor : 0.0f;
    program.setVec2("u_night", nightFactor, mapFactor);
    program.setInt("u_lightCount", chosenLights.count);
    // The longest name is "u_lightColor[" with 13 characters, plus the index, the bracket and the
    // terminator, so 32 bytes hold it for every int32_t index.
    char name[32];
    for (int32_t i = 0; i < chosenLights.count; ++i) {
        std::snprintf(name, sizeof(name), "u_lightPos[%d]", int(i));
        program.setVec4(name, glm::value_ptr(chosenLights.positions[i]));
        std::snprintf(name, sizeof(name), "u_lightColor[%d]", int(i));
        program.setVec3(name, glm::value_ptr(chosenLights.colours[i]));
    }
    glActiveTexture(GL_TEXTURE0);
}

void Renderer::setNightLights(const std::vector<NightLight>& lights) {
    // Each call replaces the whole map. An empty list leaves the handle at 0, which bindLights
    // takes as no map.
    deleteTexture(nightLightMap);
    nightLightMap = 0;
    if (lights.empty()) return;
    const NightLightMap map = bakeNightLights(lights, mapSize.x, mapSize.y);
    glGenTextures(1, &nightLightMap);
    glBindTexture(GL_TEXTURE_2D, nightLightMap);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Half-float storage keeps light values above 1, which an 8-bit format would clamp.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, map.columns, map.rows, 0, GL_RGBA, GL_FLOAT, map.texels.data());
    // Only level 0 exists, and GL's default minifying filter expects mipmaps; without this setting
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

//-----------------------------------------------------------------------------
// [SECTION] Shockwaves
//-----------------------------------------------------------------------------

void Renderer::clearShockwaves() { shockwaves.clear(); }

void Renderer::makeSceneCopy() {
    // Runs again when the screen size or the copy format changes. The texture is made anew while
    // the framebuffer object is kept and given the new attachment. It leaves that framebuffer
    // bound, so the caller must bind its own target again.
    deleteTexture(sceneCopyTexture);
    glGenTextures(1, &sceneCopyTexture);
    glBindTexture(GL_TEXTURE_2D, sceneCopyTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(sceneCopyFormat), screenWidth, screenHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (sceneCopyFramebuffer == 0) glGenFramebuffers(1, &sceneCopyFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneCopyFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneCopyTexture, 0);
    sceneCopySize[0] = screenWidth;
    sceneCopySize[1] = screenHeight;
}

bool Renderer::copyScene(uint32_t framebuffer, int32_t width, int32_t height) {
    // Error checking is limited to copies made before the first success, since glGetError can
    // force a wait on the driver. The loop stops after 8 reads so that a context that keeps
    // reporting errors can't hang it.
    if (!sceneCopyVerified) {
        // Errors left by earlier passes must not be blamed on the copy.
        for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
        }
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneCopyFramebuffer);
    // Source and destination rectangles are equal, which GL requires when the blit resolves a
    // multisampled framebuffer into a single-sampled one.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (sceneCopyVerified) return true;
    sceneCopyVerified = glGetError() == GL_NO_ERROR;
    return sceneCopyVerified;
}

void Renderer::drawShockwaves() {
    static const bool switchedOff = std::getenv("BKN_NOSHOCKWAVE") != nullptr;
    if (shockwaves.empty()) return;
    // A sceneCopyFormat of 0 is the mark left below when no format could be copied, so later
    // frames stop here without trying again.
    if (world.height == 0 || switchedOff || sceneCopyFormat == 0 || shockwaveProgram.program == 0) {
        shockwaves.clear();
        return;
    }
    // Under a render scale the picture fills the copy's lower-left part, which
    // is where fragment / screen size samples it.
    GLint bound = 0;
    // The world may be drawn into the window or into an offscreen target, so the current one is
    // looked up. The copy changes the binding, and the waves must go back to where the scene is.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    const uint32_t target = uint32_t(bound);
    if (sceneCopyTexture == 0 || sceneCopySize[0] != screenWidth || sceneCopySize[1] != screenHeight) makeSceneCopy();
    // The waves sample the picture they are drawn over, and GL leaves reading a texture while
    // rendering into it undefined, hence the copy. A failed RGBA8 copy is tried once more as RGB8,
    // because a multisample resolve can demand matching formats; if that fails too, the effect
    // stays off.
    if (!copyScene(target, screenWidth, screenHeight)) {
        bool copied = false;
        if (sceneCopyFormat == GL_RGBA8) {
            sceneCopyFormat = GL_RGB8;
            makeSceneCopy();
            copied = copyScene(target, screenWidth, screenHeight);
        }
        if (!copied) {
            SDL_Log("Shockwaves off: the frame can't be copied for them");
            sceneCopyFormat = 0;
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            shockwaves.clear();
            return;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);

    // Without water the level lies a million units down, below any ordinary ground, so the shader
    // needs no separate flag.
    const float waterLevel = hasWater ? seaLevel : -1000000.0f;
    shockwaveProgram.use();
    shockwaveProgram.setMat4("u_viewProj", glm::value_ptr(viewProj));
    shockwaveProgram.setVec2("u_mapSize", mapSize.x, mapSize.y);
    shockwaveProgram.setVec2("u_heightTexels", float(world.heightTexels[0]), float(world.heightTexels[1]));
    shockwaveProgram.setFloat("u_cellSize", world.cellSize);
    shockwaveProgram.setFloat("u_waterLevel", waterLevel);
    shockwaveProgram.setVec2("u_screen", float(screenWidth), float(screenHeight));
    bindTextureUnit(kFogUnit, fogOfWarTexture);
    shockwaveProgram.setInt("u_fogOfWar", kFogUnit);
    bindTextureUnit(kHeightUnit, world.height);
    shockwaveProgram.setInt("u_height", kHeightUnit);
    // This takes the puff atlas's place on the unit. Decals and particles bind the atlas again
    // before their own draws.
    bindTextureUnit(kPuffUnit, sceneCopyTexture);
    shockwaveProgram.setInt("u_scene", kPuffUnit);

    // The ground grid replaces pixels outright, without blending.
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    glBindVertexArray(shockGridVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, shockInstanceBuffer);
    // One upload serves both draws, since grid and dome read the same instance buffer.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(shockwaves.size() * sizeof(ShockwaveInstance)), shockwaves.data(),
                 GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, shockGridIndexCount, GL_UNSIGNED_INT, nullptr, GLsizei(shockwaves.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);

    // The dome is optional: if its program didn't build, the ground ring is still drawn.
    if (shockdomeProgram.program != 0) {
        shockdomeProgram.use();
        shockdomeProgram.setMat4("u_viewProj", glm::value_ptr(viewProj));
        shockdomeProgram.setVec3("u_eye", glm::value_ptr(eye));
        shockdomeProgram.setVec2("u_mapSize", mapSize.x, mapSize.y);
        shockdomeProgram.setVec2("u_screen", float(screenWidth), float(screenHeight));
        // Uniforms belong to a program and must be set again, whereas the textures bound for the
        // ring are still on their units.
        shockdomeProgram.setInt("u_fogOfWar", kFogUnit);
        shockdomeProgram.setInt("u_scene", kPuffUnit);
        // With culling off, the dome's far side and its inside show as well, for instance when the
        // camera stands within it.
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(shockDomeVertexArray);
        glDrawElementsInstanced(GL_TRIANGLES, shockDomeIndexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(shockwaves.size()));
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
    }

    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    // Takes the scene copy off its unit, so it isn't left bound for sampling when a later copy
    // writes into it.
    bindTextureUnit(kPuffUnit, 0);
    glActiveTexture(GL_TEXTURE0);
    shockwaves.clear();
}

//-----------------------------------------------------------------------------
// [SECTION] Release
//-----------------------------------------------------------------------------

void Renderer::releaseSpriteObjects() {
    // The deletions need the GL context to be current still. Handles go back to 0, which the draw
    // methods and makeSceneCopy read as not built.
    spriteProgram.release();
    decalProgram.release();
    shockwaveProgram.release();
    shockdomeProgram.release();
    deleteTexture(puffAtlas);
    puffAtlas = 0;
    deleteVertexArray(spriteVertexArray);
    deleteBuffer(spriteInstanceBuffer);
    // The capacity described the deleted buffer, so the next one starts its sizing afresh.
    spriteCapacity = 0;
    deleteVertexArray(decalVertexArray);
    deleteBuffer(decalCornerBuffer);
    deleteBuffer(decalIndexBuffer);
    deleteBuffer(decalInstanceBuffer);
    deleteVertexArray(shockGridVertexArray);
    deleteBuffer(shockGridCornerBuffer);
    deleteBuffer(shockGridIndexBuffer);
    deleteVertexArray(shockDomeVertexArray);
    deleteBuffer(shockDomeDirectionBuffer);
    deleteBuffer(shockDomeIndexBuffer);
    deleteBuffer(shockInstanceBuffer);
    deleteTexture(sceneCopyTexture);
    sceneCopyTexture = 0;
    if (sceneCopyFramebuffer != 0) glDeleteFramebuffers(1, &sceneCopyFramebuffer);
    sceneCopyFramebuffer = 0;
    // Cleared along with the texture, so the recorded size never describes a copy that is gone.
    sceneCopySize[0] = sceneCopySize[1] = 0;
    deleteTexture(nightLightMap);
    nightLightMap = 0;
}

}  // namespace bkn
