// The atmosphere's uniforms, the sky, the ground, the outskirts and the water,
// and the GPU half of the terrain mesh.
//
// Index
//   [SECTION] Atmosphere
//   [SECTION] Terrain mesh
//   [SECTION] Terrain
//   [SECTION] Outskirts
//   [SECTION] Water

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>

#include <glm/matrix.hpp>

#include "render/renderer.h"
#include "render/world_gl_local.h"

namespace bkn {

namespace {

constexpr int32_t kMaxCrops = 12;  // the programs read at most this many crop looks

// Approximates the display curve with a power of 2.2, so 0.5 becomes about 0.218. Negative
// components are raised to 0 first, because a fractional power of a negative number is undefined.
glm::vec3 linearFromDisplay(const glm::vec3& c) { return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(2.2f)); }

// Element names formatted once: "u_variant[0]" ... for the ground programs.
struct ElementNames {
    // Fifteen variant slots, three to a ground; groundDataTraits counts the used ones of the first
    // four grounds, slots 0 to 11.
    std::string variant[15], variantNormal[15], variantLand[15];
    std::string cropColor[kMaxCrops], cropRow[kMaxCrops], cropRows[kMaxCrops], cropTram[kMaxCrops],
        cropShape[kMaxCrops], cropBlade[kMaxCrops], cropBladeShape[kMaxCrops];
    ElementNames() {
        // Builds the exact spelling GL uses for an array element: base "u_cropRow" and index 3
        // give "u_cropRow[3]".
        const auto name = [](const char* base, int i) { return std::string(base) + "[" + std::to_string(i) + "]"; };
        for (int i = 0; i < 15; ++i) {
            variant[i] = name("u_variant", i);
            variantNormal[i] = name("u_variantNormal", i);
            variantLand[i] = name("u_variantLand", i);
        }
        for (int i = 0; i < kMaxCrops; ++i) {
            cropColor[i] = name("u_cropColor", i);
            cropRow[i] = name("u_cropRow", i);
            cropRows[i] = name("u_cropRows", i);
            cropTram[i] = name("u_cropTram", i);
            cropShape[i] = name("u_cropShape", i);
            cropBlade[i] = name("u_cropBlade", i);
            cropBladeShape[i] = name("u_cropBladeShape", i);
        }
    }
};

// The strings are built on the first call and kept for the whole run, so the many per-element
// uniforms set on each draw allocate no names.
const ElementNames& elementNames() {
    static const ElementNames names;
    return names;
}

// An instance that leaves a mesh where its vertices put it, with every colour component at 1. It
// lets single meshes go through the instanced draw calls.
MeshInstance identityInstance() {
    MeshInstance one{};
    const glm::mat4 identity(1.0f);
    std::memcpy(one.model, &identity[0][0], sizeof(one.model));
    for (float& c : one.color) c = 1.0f;
    return one;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Atmosphere
//-----------------------------------------------------------------------------

AtmosphereValues Renderer::currentAtmosphere() const {
    // Both the uniforms of bindAtmosphere and the traits of atmosphereTraits come from this one
    // set of values, so a chosen shader variant and its uniforms describe the same weather. Cloud
    // shadows are switched off for offscreen rendering whatever the setting says.
    return atmosphereValues({
        .hazeStart = hazeStart,
        .hazeEnd = hazeEnd,
        .hazeLift = hazeLift,
        .hazeOn = featureEnabled(featureOff, kFeatureHaze),
        .precipKind = precipKind,
        .precipAmount = precipAmount,
        .wetness = wetness,
        .snowCover = snowCover,
        .time = time,
        .cloudCover = cloudCover,
        .cloudScale = cloudScale,
        .cloudShadow = cloudShadow,
        .cloudAltitude = cloudAltitude,
        .cloudSpeed = cloudSpeed,
        .cloudShadowsOn = !offscreen && featureEnabled(featureOff, kFeatureCloudShadows),
    });
}

// Shared by the trait and by the texture binding, so the two cannot disagree. Any one missing
// condition turns occlusion off: no blur texture, no detail, an offscreen pass or the feature
// switch.
bool Renderer::occlusionShown() const {
    return ssaoBlurTexture != 0 && detail && !offscreen && featureEnabled(featureOff, kFeatureAmbientOcclusion);
}

// Each bit states that an effect contributes nothing now, which lets a program variant leave its
// code out. A bit may therefore be set only when the effect is truly absent; a missing bit costs
// time, a wrong one loses the effect.
uint32_t Renderer::atmosphereTraits() const {
    const AtmosphereValues v = currentAtmosphere();
    uint32_t traits = 0;
    // An all-zero light matrix marks that there is no shadow map to read.
    if (lightViewProj == glm::mat4(0.0f)) traits |= kTraitNoShadows;
    if (v.clouds.z <= 0.0f) traits |= kTraitNoCloudShadows;
    if (!occlusionShown()) traits |= kTraitNoOcclusion;
    // Both values have to be absent: with weather.x at 0 but weather.z still at 0.3, the bit stays
    // clear and the rain code is kept.
    if (v.weather.x == 0.0f && v.weather.z <= 0.0f) traits |= kTraitNoRain;
    if (v.weather.y <= 0.0f) traits |= kTraitNoSnow;
    if (mist.x <= 0.0f) traits |= kTraitNoMist;
    if (nightLightMap == 0 || offscreen || nightFactor <= 0.0f) traits |= kTraitNoNightLight;
    return traits;
}

// Adds the detail switch to the atmosphere's bits and the world's bits, which are kept apart
// because the outskirts and the water use the atmosphere's alone.
uint32_t Renderer::groundTraits() const {
    return atmosphereTraits() | groundDataTraits() | (detail ? 0u : uint32_t(kTraitNoDetail));
}

// Depends on the world's maps and the variant table, not on weather, time or camera.
uint32_t Renderer::groundDataTraits() const {
    uint32_t traits = 0;
    if (!world.fieldsGiven) traits |= kTraitNoFields;
    if (world.wear == 0) traits |= kTraitNoWear;
    if (world.erosionMetres[0] <= 0.0f) traits |= kTraitNoErosion;
    if (world.aerialMetres[0] <= 0.0f) traits |= kTraitNoAerial;
    if (!world.pavingAny) traits |= kTraitNoPaving;
    // Each ground's variants: the slots past its last one are never read.
    traits |= kTraitVariantCounts;
    for (uint32_t ground = 0; ground < 4; ++ground) {
        uint32_t count = 0;
        for (uint32_t k = 0; k < 3; ++k)
            if (variants[ground * 3 + k].x >= 0.0f) count = k + 1;
        // Packs each count into two bits, enough for 0 to 3. The count is the last used slot plus
        // one, so a ground with slots 0 and 2 used and 1 empty still counts 3. For ground 2 that
        // value lands four bits above kTraitVariantShift.
        traits |= count << (kTraitVariantShift + 2 * ground);
    }
    return traits;
}

// Sets what the ground, outskirts and water programs have in common. The variant in use should
// have been picked from the same renderer state, since both sides recompute the atmosphere
// separately.
void Renderer::bindAtmosphere(const ShaderProgram& program) {
    const AtmosphereValues v = currentAtmosphere();
    setUniform(program, "u_sunDir", sunDir);
    setUniform(program, "u_camPos", eye);
    setUniform(program, "u_sunColor", sunColor);
    setUniform(program, "u_ambSky", ambSky);
    setUniform(program, "u_ambGround", ambGround);
    setUniform(program, "u_skyZenith", skyZenith);
    setUniform(program, "u_skyHorizon", skyHorizon);
    setUniform(program, "u_sunGlow", sunGlow);
    setUniform(program, "u_haze", v.haze);
    setUniform(program, "u_mist", mist);
    setUniform(program, "u_grade", grade);
    setUniform(program, "u_gradeTint", gradeTint);
    setUniform(program, "u_weather", v.weather);
    setUniform(program, "u_clouds", v.clouds);
    setUniform(program, "u_cloudDrift", v.cloudDrift);
    bindTexture2D(program, "u_cloudNoise", kUnitCloudNoise, cloudNoise, whiteTexture);
    setUniform(program, "u_mapSize", mapSize);
    setUniform(program, "u_outsideDim", outsideDim);
    setUniform(program, "u_outsideTexels", glm::vec2(outsideTexels[0], outsideTexels[1]));
    bindTexture2D(program, "u_outsideMask", kUnitOutsideMask, outsideMask, whiteTexture);
    // Uses the same test that sets kTraitNoOcclusion. White reads as 1, so an old occlusion result
    // is never sampled while the effect is off.
    bindTexture2D(program, "u_ssao", kUnitSsao, occlusionShown() ? ssaoBlurTexture : whiteTexture, whiteTexture);
    setUniform(program, "u_ssaoScreen", glm::vec2(renderWidth, renderHeight));
    // Texture units are left at 0, so a later plain glBindTexture does not replace one of the maps
    // bound above.
    glActiveTexture(GL_TEXTURE0);
}

//-----------------------------------------------------------------------------
// [SECTION] Terrain mesh
//-----------------------------------------------------------------------------

void Renderer::uploadTerrainMesh(TerrainMesh& mesh) {
    // Sends all vertices and indices, which also covers any edit still waiting in the pending
    // range; the call below then clears that range.
    mesh.gpu.upload(mesh.vertices.data(), mesh.vertices.size(), mesh.indices.data(), mesh.indices.size());
    takeUploadedTerrainMesh(mesh);
}

// The bookkeeping after a full upload, also for a mesh whose buffers are already filled. It flags
// the whole ground for baking and drops the pending range, as the buffers hold those vertices
// already.
void Renderer::takeUploadedTerrainMesh(TerrainMesh& mesh) {
    groundBake.whole = true;
    mesh.pendingFirst = 0;
    mesh.pendingEnd = 0;
}

void Renderer::writeTerrainVertices(TerrainMesh& mesh) {
    // The range is half open: 100 to 140 means 40 vertices starting at number 100. An empty range,
    // or one that ends past the vertex list, writes nothing and stays as it is.
    if (mesh.pendingEnd <= mesh.pendingFirst || mesh.pendingEnd > mesh.vertices.size()) return;
    // Rewrites vertices in place and leaves the indices alone, so it suits edits that move
    // vertices but not ones that change their number or the triangles.
    mesh.gpu.rewriteVertices(mesh.pendingFirst, mesh.vertices.data() + mesh.pendingFirst,
                             mesh.pendingEnd - mesh.pendingFirst);
    mesh.pendingFirst = 0;
    mesh.pendingEnd = 0;
}

// gatherDrawRanges fills the parallel lists of counts and offsets, and drawCount says how many
// entries are valid. All the ranges then go out in one call, and with no range left nothing is
// submitted.
void TerrainMesh::draw(const glm::mat4* viewProjection, uint32_t primitiveMode) {
    gatherDrawRanges(viewProjection);
    if (drawCount == 0) return;
    static const MeshInstance one = identityInstance();
    gpu.drawMulti(one, drawCounts.data(), drawOffsets.data(), drawCount, primitiveMode);
}

//-----------------------------------------------------------------------------
// [SECTION] Terrain
//-----------------------------------------------------------------------------

void Renderer::applyGroundFiltering() {
    // Anisotropic filtering of the ground arrays only with detail on: a software
    // rasteriser spends many times the frame on it, and the low presets leave it out.
    const float wanted = detail ? groundFiltering : 1.0f;
    // Skips the GL calls while the wanted value is the one already set. With no ground arrays yet
    // it returns without recording anything, so the value is still applied on the first call after
    // they exist.
    if (wanted == groundAnisotropy || groundAlbedo == 0) return;
    for (const uint32_t array : {groundAlbedo, groundNormal, groundSurface}) {
        glBindTexture(GL_TEXTURE_2D_ARRAY, array);
        glTexParameterf(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_ANISOTROPY, wanted);
    }
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    // Recorded after all three arrays have been changed, as the test above relies on it for the
    // three together.
    groundAnisotropy = wanted;
}

void Renderer::ensureNeutralWorldData() {
    // White would read as all-woods, fields everywhere and water at 1 m: the
    // maps a world has not given yet stand in with their neutral texels.
    if (world.splat == 0) setGroundMaps({}, {}, {}, 0, 0);
    // Only a texture name of 0 triggers a neutral map, so whatever a world has given is left
    // untouched and later frames pay just for the tests.
    if (world.pave == 0) setPavingTexture({}, 0, 0);
    if (world.fieldIds == 0) setFieldTextures({}, {}, 0, 0.0f);
    if (world.waterLevels == 0) setWaterLevelTexture({}, 0, 0);
}

void Renderer::drawTerrain(TerrainMesh& mesh) {
    // Needs the detail setting, the tessellation setting and a program that exists; otherwise the
    // same mesh is drawn as plain triangles.
    const bool tessellated = detail && tessellate && terrainTessProgram.program != 0;
    // Has to come before the traits and the uniforms, because both read the world's maps.
    ensureNeutralWorldData();
    // Before the bake too: anisotropic filtering would cost it many times over.
    applyGroundFiltering();
    // Without detail the ground's looks come from its colour map, baked when the map or an edit changed them.
    const bool baked = !detail && !tessellated && groundBaked && bakeGround(mesh);
    // Picked after the bake, whose result decides whether the baked bit is set. If bakeGround
    // returns false, the ground falls back to being shaded in full.
    const uint32_t traits = groundTraits() | (baked ? uint32_t(kTraitBakedGround) : 0u);
    const ShaderProgram& p = tessellated ? terrainTessVariants.get(traits, terrainTessProgram)
                                         : terrainVariants.get(traits, terrainProgram);
    p.use();
    // A range of 0 goes with the plain program, 90 with the tessellated one.
    setUniform(p, "u_tessRange", tessellated ? 90.0f : 0.0f);
    bindShadowMap(p);
    bindGroundUniforms(p);
    setUniform(p, "u_viewProj", viewProj);
    // The three baked maps are bound in either case, with white when there is no bake, so these
    // samplers never point at whatever an earlier draw left on their units.
    bindTexture2D(p, "u_baked", kUnitBaked, baked ? groundBake.colour : whiteTexture, whiteTexture);
    bindTexture2D(p, "u_bakedShade", kUnitBakedShade, baked ? groundBake.shade : whiteTexture, whiteTexture);
    bindTexture2D(p, "u_bakedLook", kUnitBakedLook, baked ? groundBake.look : whiteTexture, whiteTexture);
    // Map width covered by one texel of the bake: 2048 across 1024 texels gives 2.0. The lower
    // limit of 1 prevents a division by zero.
    setUniform(p, "u_bakeTexel", baked ? mapSize.x / float(std::max(groundBake.size[0], 1)) : 1.0f);

    // Patches of three vertices match the triangle index list, so both ways of drawing share one
    // index buffer.
    if (tessellated) glPatchParameteri(GL_PATCH_VERTICES, 3);
    mesh.draw(nullptr, tessellated ? GL_PATCHES : GL_TRIANGLES);
    glActiveTexture(GL_TEXTURE0);
}

// Expects ensureNeutralWorldData to have run: the white fallbacks below avoid an unbound sampler,
// but for several of these maps white has a meaning of its own.
void Renderer::bindGroundUniforms(const ShaderProgram& p) {
    const ElementNames& names = elementNames();
    bindAtmosphere(p);
    setUniform(p, "u_mapSize", mapSize);
    setUniform(p, "u_tileScale", tileScale);
    // Without water the level lies far below any ground, so comparisons against it come out dry
    // and no separate flag is needed.
    setUniform(p, "u_waterLevel", hasWater ? seaLevel : -1000000.0f);
    bindTexture2D(p, "u_waterLevels", kUnitTerrainWaterLevels, world.waterLevels, whiteTexture);
    // The first component is the inverse of the cell size, so a cell of 2 gives 0.5; the limit of
    // 0.001 avoids dividing by zero. The other two are the map's size in texels.
    setUniform(p, "u_waterMap", glm::vec3(1.0f / std::max(world.cellSize, 0.001f),
                                          static_cast<float>(world.waterLevelTexels[0]),
                                          static_cast<float>(world.waterLevelTexels[1])));
    setUniform(p, "u_time", time);
    setUniform(p, "u_shore", shore);
    setUniform(p, "u_cliffs", cliffs);
    setUniform(p, "u_grassPatch", grassPatch);
    const bool fields = world.fieldIds != 0;
    bindTexture2D(p, "u_fieldIds", kUnitFieldIds, world.fieldIds, whiteTexture);
    bindTexture2D(p, "u_fieldCover", kUnitFieldCover, world.fieldCover, whiteTexture);
    // When there is no field map, 1 texel over 1000000 metres keeps both numbers above zero, so a
    // division by either stays finite.
    setUniform(p, "u_fieldTexels", fields ? world.fieldTexels : 1.0f);
    setUniform(p, "u_fieldMetres", fields ? world.fieldMetres : 1000000.0f);
    // Compared as size_t before the cast. With 20 looks only the first 12 are sent, and
    // u_cropCount says 12, which matches the slots the loop writes; slots above the count may hold
    // values from an earlier world.
    const int32_t crops = static_cast<int32_t>(std::min<size_t>(world.cropLooks.size(), kMaxCrops));
    setUniform(p, "u_cropCount", crops);
    for (int32_t i = 0; i < crops; ++i) {
        const CropLook& c = world.cropLooks[static_cast<size_t>(i)];
        // Crop colours are given as display values, while the lighting works on linear ones.
        setUniform(p, names.cropColor[i].c_str(), linearFromDisplay(c.colour));
        setUniform(p, names.cropRow[i].c_str(), linearFromDisplay(c.rowColour));
        setUniform(p, names.cropRows[i].c_str(), glm::vec4(c.rows[0], c.rows[1], c.rows[2], c.rows[3]));
        setUniform(p, names.cropTram[i].c_str(), glm::vec2(c.tramlines[0], c.tramlines[1]));
        setUniform(p, names.cropShape[i].c_str(), glm::vec4(c.rowRelief, c.passWidth, c.passShade, 0.0f));
    }
    setUniform(p, "u_detailLuma", detailLuma);
    setUniform(p, "u_ledgeTile", ledgeTile);
    bindLights(p);
    bindTexture2D(p, "u_waves", kUnitWaves, waveTexture, whiteTexture);
    bindTextureArray(p, "u_groundAlbedo", kUnitGroundAlbedo, groundAlbedo);
    bindTextureArray(p, "u_groundNormal", kUnitGroundNormal, groundNormal);
    bindTextureArray(p, "u_groundSurface", kUnitGroundSurface, groundSurface);
    setUniform(p, "u_normalStrength", normalStrength);
    setUniform(p, "u_ledgeNormal", ledgeNormal);
    for (int i = 0; i < 15; ++i) {
        setUniform(p, names.variant[i].c_str(), variants[static_cast<size_t>(i)]);
        setUniform(p, names.variantNormal[i].c_str(), variantNormal[static_cast<size_t>(i)]);
        setUniform(p, names.variantLand[i].c_str(), variantLand[static_cast<size_t>(i)]);
    }
    bindTexture2D(p, "u_splat", kUnitSplat, world.splat, whiteTexture);
    bindTexture2D(p, "u_landform", kUnitLandform, world.landform, whiteTexture);
    setUniform(p, "u_groundTexels", glm::vec2(world.groundTexels[0], world.groundTexels[1]));
    setUniform(p, "u_cellSize", world.cellSize);
    setUniform(p, "u_wetTint", wetTint);
    setUniform(p, "u_dryTint", dryTint);
    setUniform(p, "u_landformRules", landformRules);
    setUniform(p, "u_marsh", marsh);
    bindTexture2D(p, "u_cover", kUnitCover, world.cover, whiteTexture);
    bindTexture2D(p, "u_pave", kUnitPave, world.pave, whiteTexture);
    setUniform(p, "u_paveLook", paveLook);
    setUniform(p, "u_fordLook", fordLook);
    setUniform(p, "u_detail", detail ? 1 : 0);
    bindTexture2D(p, "u_wear", kUnitWear, world.wear, whiteTexture);
    // The side covered by the map in metres: 1024 texels of 0.5 m give 512. The 0 sent without a
    // map goes with kTraitNoWear, which tests the same texture.
    setUniform(p, "u_wearMetres", world.wear != 0 ? static_cast<float>(world.wearSize) * world.wearCellSize : 0.0f);
    bindTexture2D(p, "u_erosion", kUnitErosion, world.erosion, whiteTexture);
    setUniform(p, "u_erosionMap", glm::vec4(world.erosionMetres[0], world.erosionMetres[1], world.erosionStep[0],
                                            world.erosionStep[1]));
    bindTexture2D(p, "u_aerial", kUnitAerial, world.aerial, whiteTexture);
    const glm::vec2 aerialMetres(world.aerialMetres[0], world.aerialMetres[1]);
    // The last two components centre the picture on the map by splitting the difference: a 2000 m
    // map with a 1600 m picture leaves 200 m on each side. A picture larger than the map gives a
    // negative offset and hangs over the edge.
    setUniform(p, "u_aerialMap", glm::vec4(aerialMetres, (mapSize - aerialMetres) * 0.5f));
    setUniform(p, "u_aerialMean", world.aerialMean);
    bindTexture2D(p, "u_macro", kUnitMacro, macroNoise, whiteTexture);
    bindTexture2D(p, "u_fogOfWar", kUnitFog, fogOfWarTexture, whiteTexture);
    glActiveTexture(GL_TEXTURE0);
}

//-----------------------------------------------------------------------------
// [SECTION] Outskirts
//-----------------------------------------------------------------------------

void Renderer::drawOuterTerrain() {
    // The pointer serves as a request for one draw: it is cleared after drawing, so a call without
    // a newly set mesh does nothing.
    if (outerMesh == nullptr) return;
    // Only the atmosphere's bits are used; the world's bits and the detail bit do not take part in
    // this choice.
    const ShaderProgram& p = outerVariants.get(atmosphereTraits(), outerProgram);
    const ElementNames& names = elementNames();
    p.use();
    setUniform(p, "u_viewProj", viewProj);
    bindAtmosphere(p);
    setUniform(p, "u_tileScale", tileScale);
    setUniform(p, "u_grassPatch", grassPatch);
    setUniform(p, "u_reach", outerReach);
    const int32_t crops = static_cast<int32_t>(std::min<size_t>(world.cropLooks.size(), kMaxCrops));
    setUniform(p, "u_cropCount", crops);
    for (int32_t i = 0; i < crops; ++i) {
        // The outskirts receive just the base colour of each crop, not the rows, tramlines or
        // relief that bindGroundUniforms sends.
        setUniform(p, names.cropColor[i].c_str(), linearFromDisplay(world.cropLooks[static_cast<size_t>(i)].colour));
    }
    bindTextureArray(p, "u_groundAlbedo", kUnitGroundAlbedo, groundAlbedo);
    for (int i = 0; i < 15; ++i) setUniform(p, names.variant[i].c_str(), variants[static_cast<size_t>(i)]);
    bindTexture2D(p, "u_macro", kUnitMacro, macroNoise, whiteTexture);
    bindTexture2D(p, "u_aerial", kUnitAerial, world.aerial, whiteTexture);
    const glm::vec2 aerialMetres(world.aerialMetres[0], world.aerialMetres[1]);
    // The same centred placement as in bindGroundUniforms, so the aerial picture lines up across
    // the map's border. Change both together.
    setUniform(p, "u_aerialMap", glm::vec4(aerialMetres, (mapSize - aerialMetres) * 0.5f));
    setUniform(p, "u_aerialMean", world.aerialMean);
    bindTexture2D(p, "u_fogOfWar", kUnitFog, fogOfWarTexture, whiteTexture);
    static const MeshInstance one = identityInstance();
    outerMesh->drawInstanced(&one, 1);
    outerMesh = nullptr;
    glActiveTexture(GL_TEXTURE0);
}

//-----------------------------------------------------------------------------
// [SECTION] Water
//-----------------------------------------------------------------------------

void Renderer::makeSeaQuad() {
    // A unit square over x and z. The map's size, the reach and the water level go in as uniforms
    // at draw time, so the mesh does not depend on the map.
    Vertex quad[4];
    const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        quad[i].pos[0] = corners[i][0];
        quad[i].pos[2] = corners[i][1];
    }
    // Two triangles sharing the diagonal from corner 0 to corner 2, both counter-clockwise when
    // seen from above.
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    seaMesh.upload(quad, 4, indices, 6);
}

void Renderer::releaseWaterObjects() {
    seaMesh.release();
    lakeMesh.release();
    // drawWater tests this flag, so it has to fall together with the mesh it stands for.
    hasLakeMesh = false;
    deleteTextureName(world.waterLevels);
}

void Renderer::setLakeMesh(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices) {
    // The old mesh goes first, even when the new list is empty; a world without lakes thus keeps
    // nothing from the one before.
    lakeMesh.release();
    hasLakeMesh = !indices.empty();
    if (hasLakeMesh) lakeMesh.upload(vertices.data(), vertices.size(), indices.data(), indices.size());
}

void Renderer::drawWater() {
    // Returns before any GL state is changed, so the restoring lines at the end are not needed on
    // this path. The height map is required because the water program samples it.
    if (!hasWater || world.height == 0) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth testing is unaffected, so terrain in front still hides the water, but the water writes
    // no depth and does not block what is drawn behind it later.
    glDepthMask(GL_FALSE);
    // Shows the surface from below as well, and makes the winding of the lake triangles
    // irrelevant.
    glDisable(GL_CULL_FACE);

    const ShaderProgram& p = waterVariants.get(atmosphereTraits(), waterProgram);
    p.use();
    setUniform(p, "u_viewProj", viewProj);
    setUniform(p, "u_mapSize", mapSize);
    setUniform(p, "u_level", seaLevel);
    setUniform(p, "u_time", time);
    bindAtmosphere(p);
    setUniform(p, "u_heightTexels", glm::vec2(world.heightTexels[0], world.heightTexels[1]));
    setUniform(p, "u_cellSize", world.cellSize);
    setUniform(p, "u_shore", shore);
    // The outer ground counts only if its texture exists and the feature is on; otherwise an
    // all-zero box is sent, which encloses no area.
    const bool outer = world.outerGround != 0 && featureEnabled(featureOff, kFeatureOuterTerrain);
    setUniform(p, "u_outerBox", outer ? glm::vec4(world.outerBox[0], world.outerBox[1], world.outerBox[2],
                                                  world.outerBox[3])
                                      : glm::vec4(0.0f));
    setUniform(p, "u_reach", outerReach);
    bindTexture2D(p, "u_outerGround", kUnitOuterGround, world.outerGround, whiteTexture);
    bindTexture2D(p, "u_fogOfWar", kUnitFog, fogOfWarTexture, whiteTexture);
    bindTexture2D(p, "u_height", kUnitHeight, world.height, whiteTexture);
    bindTexture2D(p, "u_waves", kUnitWaves, waveTexture, whiteTexture);
    bindTexture2D(p, "u_waterLevels", kUnitWaterLevels, world.waterLevels, whiteTexture);

    static const MeshInstance one = identityInstance();
    // Tells the program which mesh is coming: 0 for the sea quad, 1 for the lakes. It is set again
    // on every call because the program keeps the 1 from the previous frame's lakes.
    setUniform(p, "u_ribbon", 0);
    seaMesh.drawInstanced(&one, 1);
    if (hasLakeMesh) {
        setUniform(p, "u_ribbon", 1);
        lakeMesh.drawInstanced(&one, 1);
    }

    glActiveTexture(GL_TEXTURE0);
    // Puts back fixed values, not the ones found on entry: culling on, depth writes on and
    // blending off. Code that calls this must expect exactly that state afterwards.
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace bkn
