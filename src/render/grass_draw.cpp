// Grass tufts scattered on the GPU around a centre, and rain or snow in a box
// that follows the camera.
//
// Index
//   [SECTION] Grass
//   [SECTION] Precipitation

#include <algorithm>
#include <cstdio>

#include "render/renderer.h"
#include "render/world_gl_local.h"

namespace bkn {

namespace {
constexpr int32_t kGrassCrops = 12;  // the grass program reads at most this many crops
constexpr float   kBladeHeight = 0.34f;  // metres of a full-size blade
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Grass
//-----------------------------------------------------------------------------

void Renderer::makeGrassTuft() {
    // The tuft is a flat list of x, y, z floats, hence the stride of 12 bytes and the vertex count
    // of size / 3. The vertex array remembers which buffer attribute 0 reads, so the buffer can be
    // unbound afterwards.
    const std::vector<float> tuft = buildGrassTuft();
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tuft.size() * sizeof(float)), tuft.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    grassVertexArray = vao;
    grassVertexBuffer = vbo;
    grassVertexCount = static_cast<int32_t>(tuft.size() / 3);
}

// Zeroing the names matters as much as deleting them: drawGrass returns early on a zero vertex
// array. The world's grass mask goes with the tuft.
void Renderer::releaseGrassObjects() {
    if (grassVertexArray != 0) glDeleteVertexArrays(1, &grassVertexArray);
    if (grassVertexBuffer != 0) glDeleteBuffers(1, &grassVertexBuffer);
    grassVertexArray = 0;
    grassVertexBuffer = 0;
    grassVertexCount = 0;
    deleteTextureName(world.grassMask);
}

// Draws one tuft mesh many times over. The vertex array holds only the tuft's own positions, so
// whatever differs between tufts has to come from the instance number, the uniforms and the
// textures bound here.
void Renderer::drawGrass() {
    if (!grassOn || world.grassMask == 0 || world.height == 0 || grassVertexArray == 0) return;
    const GrassGrid grid = grassGrid(grassRadius, detail);
    if (grid.cells <= 0) return;
    ensureNeutralWorldData();
    const ShaderProgram& p = grassVariants.get(atmosphereTraits(), grassProgram);
    p.use();
    setUniform(p, "u_viewProj", viewProj);
    setUniform(p, "u_center", grassCentre);
    setUniform(p, "u_spacing", grid.spacing);
    setUniform(p, "u_grid", grid.cells);
    setUniform(p, "u_radius", grassRadius);
    setUniform(p, "u_widen", grid.widen);
    setUniform(p, "u_time", time);
    setUniform(p, "u_heightTexels", glm::vec2(world.heightTexels[0], world.heightTexels[1]));
    setUniform(p, "u_cellSize", world.cellSize);
    setUniform(p, "u_bladeHeight", kBladeHeight);
    setUniform(p, "u_mapSize", mapSize);
    bindAtmosphere(p);
    setUniform(p, "u_grassPatch", grassPatch);
    setUniform(p, "u_grassAvg", grassAvg);
    setUniform(p, "u_grassTile", tileScale.x);
    setUniform(p, "u_wetTint", wetTint);
    setUniform(p, "u_dryTint", dryTint);
    static const char* const kVariant[3] = {"u_variant[0]", "u_variant[1]", "u_variant[2]"};
    static const char* const kVariantLand[3] = {"u_variantLand[0]", "u_variantLand[1]", "u_variantLand[2]"};
    for (size_t k = 0; k < 3; ++k) {
        setUniform(p, kVariant[k], variants[k]);
        setUniform(p, kVariantLand[k], variantLand[k]);
    }
    bindTexture2D(p, "u_landform", kUnitLandform, world.landform, whiteTexture);
    bindTexture2D(p, "u_wear", kUnitWear, world.wear, whiteTexture);
    // Without a wear map the white texture is bound in its place, and a length of 0 metres lets
    // the program tell the two cases apart.
    setUniform(p, "u_wearMetres", world.wear != 0 ? static_cast<float>(world.wearSize) * world.wearCellSize : 0.0f);
    bindTextureArray(p, "u_groundAlbedo", kUnitGroundAlbedo, groundAlbedo);
    setUniform(p, "u_snowCover", snowCover);
    const bool fields = world.fieldIds != 0;
    bindTexture2D(p, "u_fieldIds", kUnitFieldIds, world.fieldIds, whiteTexture);
    bindTexture2D(p, "u_fieldCover", kUnitFieldCover, world.fieldCover, whiteTexture);
    // Without field maps the white texture is treated as one texel spanning a thousand kilometres,
    // so an ordinary map lies wholly inside it.
    setUniform(p, "u_fieldTexels", fields ? world.fieldTexels : 1.0f);
    setUniform(p, "u_fieldMetres", fields ? world.fieldMetres : 1000000.0f);
    // Crops past the limit are not sent; u_cropCount tells the program how many array elements
    // were set this frame.
    const int32_t crops = static_cast<int32_t>(std::min<size_t>(world.cropLooks.size(), kGrassCrops));
    setUniform(p, "u_cropCount", crops);
    char name[32];
    for (int32_t i = 0; i < crops; ++i) {
        const CropLook& c = world.cropLooks[static_cast<size_t>(i)];
        // Raising to 2.2 turns the display colour into linear light, and dividing by the average
        // grass colour makes it a ratio to that average: 0.5 becomes about 0.218, and over an
        // average of 0.1 that is 2.18. The inner max keeps pow away from negative input, the other
        // keeps the divisor above zero.
        const glm::vec3 blade = glm::pow(glm::max(c.bladeColour, glm::vec3(0.0f)), glm::vec3(2.2f)) /
                                glm::max(glm::vec3(0.01f), grassAvg);
        std::snprintf(name, sizeof(name), "u_cropBlade[%d]", i);
        setUniform(p, name, blade);
        std::snprintf(name, sizeof(name), "u_cropBladeShape[%d]", i);
        setUniform(p, name, glm::vec4(c.bladeHeight, c.bladeDensity, c.passWidth, c.passShade));
    }
    bindTexture2D(p, "u_macro", kUnitMacro, macroNoise, whiteTexture);
    bindShadowMap(p);
    bindLights(p);
    bindTexture2D(p, "u_fogOfWar", kUnitFog, fogOfWarTexture, whiteTexture);
    bindTexture2D(p, "u_height", kUnitHeight, world.height, whiteTexture);
    bindTexture2D(p, "u_grassMask", kUnitGrassMask, world.grassMask, whiteTexture);

    // Blades are thin sheets seen from both sides, so back faces must be drawn too.
    glDisable(GL_CULL_FACE);
    glBindVertexArray(grassVertexArray);
    // Only the rows' runs that reach the circle: the square's corners fade to nothing.
    const GLint firstTuft = glGetUniformLocation(p.program, "u_firstTuft");
    // The instance number restarts at 0 in each draw, so u_firstTuft carries the run's offset:
    // first 40 and count 10 draw tufts 40 to 49. glUniform1i writes to the program in use, so p
    // must still be current here.
    for (const GrassRun& run : grassRuns(grid, grassCentre, grassRadius)) {
        glUniform1i(firstTuft, run.first);
        glDrawArraysInstanced(GL_TRIANGLES, 0, grassVertexCount, run.count);
    }
    glBindVertexArray(0);
    // Culling is switched on without looking at its earlier state, so callers must expect it on
    // after this.
    glEnable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
}

//-----------------------------------------------------------------------------
// [SECTION] Precipitation
//-----------------------------------------------------------------------------

void Renderer::drawPrecipitation() {
    // Written as a negated comparison so that a NaN amount also draws nothing.
    if (precipKind == 0 || !(precipAmount > 0.0f) || world.height == 0) return;
    const PrecipitationBox box = precipitationBox(precipKind, precipAmount, wind, cameraFocus, cameraDistance, eye);
    if (box.count <= 0) return;
    const ShaderProgram& p = precipitationProgram;
    p.use();
    setUniform(p, "u_viewProj", viewProj);
    bindAtmosphere(p);
    setUniform(p, "u_eye", eye);
    setUniform(p, "u_center", box.centre);
    setUniform(p, "u_box", box.size);
    setUniform(p, "u_fall", box.fall);
    setUniform(p, "u_time", time);
    setUniform(p, "u_snow", box.snow ? 1 : 0);
    setUniform(p, "u_opacity", box.snow ? 0.9f : 0.32f);
    setUniform(p, "u_heightTexels", glm::vec2(world.heightTexels[0], world.heightTexels[1]));
    setUniform(p, "u_cellSize", world.cellSize);
    bindTexture2D(p, "u_height", kUnitHeight, world.height, whiteTexture);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Drops are still tested against the scene's depth but do not write their own, otherwise a
    // near transparent drop would hide those drawn after it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Core GL needs a vertex array bound even when no attributes are read. Each instance is a
    // four-vertex strip.
    glBindVertexArray(emptyVao);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, box.count);
    glBindVertexArray(0);
    // Sets fixed values rather than saved ones: culling and depth writes on, blending off.
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace bkn
