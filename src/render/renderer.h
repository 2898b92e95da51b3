#pragma once
// The one object that draws with OpenGL: programs, shared meshes, world-data
// textures, targets, per-frame draw lists, caches and the 2-D overlay.
//
// Index
//   [SECTION] Object, init and release
//   [SECTION] Frame and passes
//   [SECTION] Post-processing and anti-aliasing
//   [SECTION] Model pass
//   [SECTION] Textures by name
//   [SECTION] Camera inputs and terrain levels
//   [SECTION] Sky and atmosphere
//   [SECTION] Terrain, outskirts and water
//   [SECTION] Grass and precipitation
//   [SECTION] Shadows and ambient occlusion
//   [SECTION] World-data textures
//   [SECTION] Ground looks
//   [SECTION] Overlay
//   [SECTION] Text
//   [SECTION] Sprites, decals and puffs
//   [SECTION] Lights
//   [SECTION] Shockwaves

#include "render/gl_api.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "data/ground_def.h"
#include "render/world_pass_math.h"
#include "render/world_textures.h"
#include "terrain/gpu_mesh.h"
#include "terrain/terrain_mesh.h"

namespace bkn {

struct ShaderProgram;

void setRepeatSampling();  // on the bound 2-D texture: mipmapped linear, repeat, anisotropy 8

class Renderer {
public:
    //-----------------------------------------------------------------------------
    // [SECTION] Object, init and release
    //-----------------------------------------------------------------------------

    //-----------------------------------------------------------------------------
    // [SECTION] Frame and passes
    //-----------------------------------------------------------------------------

    //-----------------------------------------------------------------------------
    // [SECTION] Post-processing and anti-aliasing
    //-----------------------------------------------------------------------------

    //-----------------------------------------------------------------------------
    // [SECTION] Model pass
    //-----------------------------------------------------------------------------

    //-----------------------------------------------------------------------------
    // [SECTION] Textures by name
    //-----------------------------------------------------------------------------

    //-----------------------------------------------------------------------------
    // [SECTION] Camera inputs and terrain levels
    //-----------------------------------------------------------------------------
    //-----------------------------------------------------------------------------
    // [SECTION] Sky and atmosphere
    //-----------------------------------------------------------------------------
    // The sky: one full-screen triangle at the far plane, depth test and writes off.
    void drawSky();

    //-----------------------------------------------------------------------------
    // [SECTION] Terrain, outskirts and water
    //-----------------------------------------------------------------------------
    bool      hasWater = false;
    float     seaLevel = 0.0f;
    glm::vec4 shore{0.18f, 0.55f, 0.5f, 0.4f};  // foam depth, foam opacity, wet band m, wet darkening
    GpuMesh   seaMesh;                          // unit quad, stretched over the map
    GpuMesh   lakeMesh;                         // river and lake ribbons
    bool      hasLakeMesh = false;
    GpuMesh*  outerMesh = nullptr;              // this frame's outskirts ring; cleared after drawing

    void drawTerrain(TerrainMesh& mesh);
    void setLakeMesh(const std::vector<MeshVertex>& vertices, const std::vector<uint32_t>& indices);
    // The terrain mesh's buffers from its lists; an upload over live objects releases them first.
    void uploadTerrainMesh(TerrainMesh& mesh);
    // The vertices rewritten since the last upload, into the live buffer.
    void writeTerrainVertices(TerrainMesh& mesh);

    //-----------------------------------------------------------------------------
    // [SECTION] Grass and precipitation
    //-----------------------------------------------------------------------------
    bool      grassOn = true;                 // written every frame
    glm::vec2 grassCentre{0.0f, 0.0f};        // x, z
    float     grassRadius = 60.0f;            // metres
    glm::vec3 grassAvg{0.3f, 0.4f, 0.15f};    // linear
    uint32_t  grassVertexArray = 0;
    uint32_t  grassVertexBuffer = 0;
    int32_t   grassVertexCount = 0;

    //-----------------------------------------------------------------------------
    // [SECTION] Shadows and ambient occlusion
    //-----------------------------------------------------------------------------
    int32_t     shadowSize = 4096;    // texels a side; 16 with shadows off
    bool        shadowsWanted = true;
    uint32_t    shadowFramebuffer = 0;
    uint32_t    shadowTexture = 0;
    uint32_t    stillShadowFramebuffer = 0;
    uint32_t    stillShadowTexture = 0;
    glm::mat4   lightViewProj{1.0f};
    glm::mat4   stillShadowViewProj{0.0f};  // the still cache's key
    double      stillShadowSum = -1.0;      // and its checksum; -1 redraws
    ShadowFocus shadowFocus;
    uint32_t    ssaoDepthTexture = 0;
    uint32_t    ssaoDepthFramebuffer = 0;
    uint32_t    ssaoRawTexture = 0;
    uint32_t    ssaoRawFramebuffer = 0;
    uint32_t    ssaoBlurTexture = 0;       // what programs sample
    uint32_t    ssaoBlurFramebuffer = 0;
    int32_t     ssaoSize[2] = {0, 0};      // half the render size they were made for

    void setShadowMapSize(int32_t size);

    //-----------------------------------------------------------------------------
    // [SECTION] World-data textures
    //-----------------------------------------------------------------------------
    WorldTextures world;
    float         outsideDim = 1.0f;
    uint32_t      outsideMask = 0;
    int32_t       outsideTexels[2] = {1, 1};

    void setHeightTexture(const std::vector<float>& heights, int32_t width, int32_t height, float cellSize);
    void updateHeightRect(const std::vector<float>& heights, int32_t x, int32_t y, int32_t w, int32_t h,
                          const std::vector<uint8_t>& weights);
    void setGroundMaps(const std::vector<uint8_t>& weights, const std::vector<uint8_t>& landform,
                       const std::vector<uint8_t>& cover, int32_t width, int32_t height);
    void setPavingTexture(const std::vector<uint8_t>& paving, int32_t width, int32_t height);
    void setErosionTexture(const std::vector<float>& changes, int32_t width, int32_t height, float metresAcross,
                           float metresDown);
    void setFieldTextures(const std::vector<uint8_t>& ids, const std::vector<uint8_t>& cover, int32_t n,
                          float metresPerTexel);
    void loadAerialImage(const std::string& path, float metresAcross, float metresDown);
    void setWaterLevelTexture(const std::vector<float>& levels, int32_t width, int32_t height);
    void setOuterGround(const std::vector<float>& heights, int32_t width, int32_t height, float originX,
                        float originZ, float cellX, float cellZ);
    void setOutsideMaskTexture(float dim, const std::vector<float>& weights, int32_t width, int32_t height);
    void updateFogOfWarRect(const std::vector<uint8_t>& bytes, int32_t width, int32_t height, int32_t x, int32_t y,
                            int32_t w, int32_t h);
    void setGrassMaskTexture(const std::vector<uint8_t>& bytes, int32_t width, int32_t height);
    // The wear grid (size x size cells of ruts and trampling bytes) and its
    // changed rectangle x0, z0, x1, z1 (ends exclusive).
    void updateWearTexture(int32_t size, float cellSize, const std::vector<uint8_t>& cells, int32_t x0, int32_t z0,
                           int32_t x1, int32_t z1);

    //-----------------------------------------------------------------------------
    // [SECTION] Ground looks
    //-----------------------------------------------------------------------------
    uint32_t  groundAlbedo = 0;   // texture arrays, one layer per look
    uint32_t  groundNormal = 0;
    uint32_t  groundSurface = 0;
    int32_t   groundLayers = 0;
    glm::vec4 tileScale{7.0f, 7.0f, 7.0f, 7.0f};  // metres per repeat: grass, dirt, rock, mud
    float     ledgeTile = 12.0f;
    glm::vec4 normalStrength{1.0f, 1.0f, 1.0f, 1.0f};
    float     ledgeNormal = 1.0f;
    glm::vec4 cliffs{0.5f, 0.3f, 0.6f, 0.0f};    // strata contrast, cavity, blend sharpness, 0
    glm::vec4 grassPatch{1.0f, 1.0f, 1.0f, 0.0f}; // dry-patch tint, amount
    std::array<glm::vec4, 15> variants = filledVariants();  // layer, tile, patch size, threshold
    std::array<float, 15>     variantNormal{};
    std::array<glm::vec4, 15> variantLand{};               // wet, dry, woods, 0
    glm::vec3 wetTint{1.0f, 1.0f, 1.0f};
    glm::vec3 dryTint{1.0f, 1.0f, 1.0f};
    glm::vec4 landformRules{0.0f, 0.0f, 0.0f, 0.0f};  // dry amount, channel mud, hollow shade, warp m
    glm::vec2 marsh{0.0f, 0.0f};
    glm::vec2 detailLuma{0.0f, 0.0f};                 // linear luma of the grass and dirt looks
    glm::vec4 paveLook{-1.0f, -1.0f, 4.0f, 4.0f};     // concrete layer, tarmac layer, their tiles
    glm::vec2 fordLook{-1.0f, 4.0f};
    uint32_t  macroNoise = 0;
    uint32_t  waveTexture = 0;

    static std::array<glm::vec4, 15> filledVariants() {
        std::array<glm::vec4, 15> v;
        v.fill(glm::vec4(-1.0f));
        return v;
    }
    void loadGroundLooks(const std::array<GroundLayer, 5>& grounds, const std::vector<GroundVariantDef>& variantDefs,
                         std::array<glm::vec3, 5>& averageColours, const std::array<GroundLayer, 3>& paving);
    // A 2-D texture array of equally sized RGBA8 images, mipmapped, repeating.
    uint32_t buildTextureArray(const std::vector<const std::vector<uint8_t>*>& images, int32_t size, bool srgb);

    //-----------------------------------------------------------------------------
    // [SECTION] Overlay
    //-----------------------------------------------------------------------------

    //-----------------------------------------------------------------------------
    // [SECTION] Text
    //-----------------------------------------------------------------------------

    //-----------------------------------------------------------------------------
    // [SECTION] Sprites, decals and puffs
    //-----------------------------------------------------------------------------

    //-----------------------------------------------------------------------------
    // [SECTION] Lights
    //-----------------------------------------------------------------------------

    //-----------------------------------------------------------------------------
    // [SECTION] Shockwaves
    //-----------------------------------------------------------------------------
};

}  // namespace bkn
