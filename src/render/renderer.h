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
#include "render/gpu_primitive.h"
#include "render/gpu_model.h"
#include "render/gpu_timers.h"
#include "render/ground_bake.h"
#include "render/ground_looks.h"
#include "render/lights.h"
#include "render/model_draw.h"
#include "render/overlay.h"
#include "render/program_variants.h"
#include "render/shader_program.h"
#include "render/shader_sources.h"
#include "render/sprites.h"
#include "render/texture_loading.h"
#include "render/world_textures.h"
#include "terrain/gpu_mesh.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/ground_def.h"
#include "render/world_pass_math.h"
#include "render/world_textures.h"
#include "terrain/terrain_mesh.h"

namespace bkn {

struct BuildingDef;
struct FactionDef;
struct ModelDef;
struct UnitDef;

void setRepeatSampling();  // on the bound 2-D texture: mipmapped linear, repeat, anisotropy 8

// Render features 0..14; bit i of Renderer::featureOff set = feature i off.
inline constexpr int32_t kRenderFeatureCount = 15;
enum RenderFeature : int32_t {
    kFeatureTaa = 0,
    kFeatureShadows = 1,
    kFeatureAmbientOcclusion = 2,
    kFeatureSkyDome = 3,
    kFeatureTerrain = 4,
    kFeatureOuterTerrain = 5,
    kFeatureGrass = 6,
    kFeatureModels = 7,
    kFeatureDecals = 8,
    kFeatureWater = 9,
    kFeatureEffects = 10,
    kFeatureHaze = 11,
    kFeatureCloudShadows = 12,
    kFeatureSharpening = 13,
    kFeatureShockwaves = 14,
};
// Display name of a feature; "" past the last one.
const char* renderFeatureName(uint32_t feature);

// Instance lists of one draw category, by mesh part, drawn in the map's order.
using InstanceMap = std::map<GpuPrimitive*, std::vector<MeshInstance>>;

// The program texts init builds from (the named texts by default); a test
// swaps one for a broken text to see init fail.
struct ShaderTexts {
    const char* fullScreenVertex = kFullScreenVertexSource;
    const char* atmosphereChunk = kAtmosphereChunk;
    const char* pointLightsChunk = kPointLightsChunk;
    const char* litVertex = kLitVertexSource;
    const char* litFragment = kLitFragmentSource;
    const char* overlayVertex = kOverlayVertexSource;
    const char* overlayFragment = kOverlayFragmentSource;
    const char* minimapVertex = kMinimapVertexSource;
    const char* minimapFragment = kMinimapFragmentSource;
    const char* terrainVertex = kTerrainVertexSource;
    const char* terrainFragment = kTerrainFragmentSource;
    const char* terrainTessVertex = kTerrainTessVertexSource;
    const char* terrainTessControl = kTerrainTessControlSource;
    const char* terrainTessEvaluation = kTerrainTessEvaluationSource;
    const char* shadowVertex = kShadowVertexSource;
    const char* shadowFragment = kShadowFragmentSource;
    const char* grassVertex = kGrassVertexSource;
    const char* grassFragment = kGrassFragmentSource;
    const char* waterVertex = kWaterVertexSource;
    const char* waterFragment = kWaterFragmentSource;
    const char* skyVertex = kSkyVertexSource;
    const char* skyFragment = kSkyFragmentSource;
    const char* skyStretchFragment = kSkyStretchFragmentSource;
    const char* outerVertex = kOuterVertexSource;
    const char* outerFragment = kOuterFragmentSource;
    const char* precipitationVertex = kPrecipitationVertexSource;
    const char* precipitationFragment = kPrecipitationFragmentSource;
    const char* ssaoFragment = kSsaoFragmentSource;
    const char* ssaoBlurFragment = kSsaoBlurFragmentSource;
    const char* taaFragment = kTaaFragmentSource;
    const char* presentFragment = kPresentFragmentSource;
    const char* sharpenFragment = kSharpenFragmentSource;
    const char* upscaleFragment = kUpscaleFragmentSource;
    const char* bloomBrightFragment = kBloomBrightFragmentSource;
    const char* bloomBlurFragment = kBloomBlurFragmentSource;
};

class Renderer {
public:
    //-----------------------------------------------------------------------------
    // [SECTION] Object, init and release
    //-----------------------------------------------------------------------------

    // Builds the programs in order (the first required failure returns false at
    // once) and the shared GL objects. Once per context, after the entry points.
    bool init();
    // Frees every GL object of the renderer, programs included.
    void releaseWorld();
    // The easter-egg window of the town builder; a zero normal means none.
    void setEasterEgg(const glm::vec3& position, const glm::vec3& normal);

    // Where init keeps the linked programs between runs (program_cache.h);
    // empty: none. Written by the Game before init.
    std::string programCacheFolder;

    uint32_t  featureOff = 0;  // bit i set = render feature i off
    GpuTimers timers;
    bool      shadowsOk = true;  // cleared for good when the shadow framebuffer is incomplete

    // Light, sky and weather inputs, linear RGB; written by the Game's sky step.
    glm::vec3 sunDir = glm::normalize(glm::vec3(-0.45f, 0.8f, -0.35f));  // towards the sun
    glm::vec3 sunColor = {1.0f, 0.93f, 0.8f};
    glm::vec3 ambSky = {0.275f, 0.32f, 0.4f};
    glm::vec3 ambGround = {0.165f, 0.143f, 0.121f};
    glm::vec3 skyZenith = {0.09f, 0.2f, 0.47f};
    glm::vec3 skyHorizon = {0.52f, 0.56f, 0.62f};  // also the clear colour
    glm::vec4 sunGlow = {0.92f, 0.76f, 0.51f, 0.25f};  // colour, amount
    float     sunDisc = 1.0f;
    glm::vec3 cloudColor = {0.95f, 0.95f, 0.95f};
    float     cloudCover = 0.4f;      // 0..1
    float     cloudScale = 1400.0f;   // metres per repeat of the pattern
    float     cloudSpeed = 8.0f;      // metres per second of drift
    float     cloudShadow = 0.35f;    // 0..1
    float     cloudAltitude = 1500.0f;
    float     hazeStart = 120.0f;     // metres
    float     hazeEnd = 1400.0f;      // metres where the haze reaches nine tenths
    glm::vec4 grade = {1.0f, 0.85f, 1.0f, 1.0f};  // tone curve (1 = AgX), exposure, saturation, contrast
    glm::vec3 gradeTint = {1.0f, 1.0f, 1.0f};
    float     bloomAmount = 0.35f;
    float     bloomThreshold = 0.8f;
    float     vignette = 0.0f;
    glm::vec4 mist = {0.0f, 0.0f, 0.0f, 0.0f};  // density at the base, base height, thickness, 0
    int32_t   precipKind = 0;  // 0 none, 1 rain, 2 snow
    float     precipAmount = 0.0f;
    float     wind = 0.0f;  // metres per second
    float     wetness = 0.0f;
    float     snowCover = 0.0f;

    // Camera inputs written every frame by the Game.
    glm::vec3 cameraFocus = {0.0f, 0.0f, 0.0f};
    float     cameraDistance = 80.0f;
    float     outerReach = 1000.0f;  // metres the outskirts ring runs out
    float     hazeLift = 0.0f;       // added to hazeStart

    // Shared GL objects and switches.
    uint32_t emptyVao = 0;      // no attributes: full-screen triangle and attribute-less programs
    uint32_t cloudNoise = 0;    // 256 x 256 RGBA8, repeating
    uint32_t whiteTexture = 0;  // 1 x 1 opaque white, bound wherever a texture is missing
    bool     detail = true;       // written by the graphics settings
    float    groundFiltering = 16.0f;  // the ground's anisotropy with detail on; the graphics settings write it
    bool     tessellate = false;  // draw the terrain tessellated when its program exists
    float    time = 0.0f;         // elapsed seconds, written by the Game
    glm::vec2 mapSize = {256.0f, 256.0f};  // metres across and down
    glm::vec3 eggPos = {0.0f, 0.0f, 0.0f};
    glm::vec3 eggNormal = {0.0f, 0.0f, 0.0f};  // zero: no egg

    // Programs, in the order init builds them.
    ShaderTexts   shaderTexts;
    ShaderProgram litProgram;
    ShaderProgram overlayProgram;
    ShaderProgram minimapProgram;
    ShaderProgram terrainProgram;
    ShaderProgram terrainTessProgram;  // 0 when tessellation is unavailable: the terrain is drawn flat
    ShaderProgram shadowProgram;
    ShaderProgram grassProgram;
    ShaderProgram waterProgram;
    ShaderProgram skyProgram;
    ShaderProgram skyStretchProgram;  // the lowest preset's sky, drawn small, over the frame
    ShaderProgram outerProgram;
    // The world programs again, with the code a frame cannot use left out.
    ProgramVariants terrainVariants, terrainTessVariants, grassVariants, waterVariants, skyVariants, outerVariants;
    ShaderProgram precipitationProgram;
    ShaderProgram ssaoProgram;
    ShaderProgram ssaoBlurProgram;
    ShaderProgram taaProgram;
    ShaderProgram presentProgram;
    ShaderProgram sharpenProgram;  // the lowest preset's frame: sharpened at its own size,
    ShaderProgram upscaleProgram;  // then scaled to the window with one lookup a pixel
    ShaderProgram bloomBrightProgram;
    ShaderProgram bloomBlurProgram;

    //-----------------------------------------------------------------------------
    // [SECTION] Frame and passes
    //-----------------------------------------------------------------------------

    // Opens the frame: timers, sizes, targets, jitter, clear and 3-D state.
    void beginFrame(int32_t width, int32_t height, const glm::mat4& viewProjection, const glm::vec3& eyePosition);
    // A frame of the 2-D layer alone, drawn straight into the window: for a
    // picture that covers the whole window, which the world's targets and their
    // post-processing would only have cleared.
    void beginOverlayFrame(int32_t width, int32_t height);
    // The queued 3-D world, pass by pass.
    void drawWorld();
    // Post-processing and the HUD pass.
    void endFrame();
    // The opening both frames share; the world's targets only when asked.
    void openFrame(int32_t width, int32_t height, const glm::mat4& viewProjection, const glm::vec3& eyePosition,
                   bool worldTargets);

    // Frame size settings.
    float   renderScale = 1.0f;
    int32_t msaaSamples = 4;
    int32_t windowSamples = 4;  // the window framebuffer's own samples, read by init
    int32_t samplesUsed = -1;  // sample count the targets were made with
    int32_t screenWidth = 1;
    int32_t screenHeight = 1;

    // Frame state.
    int32_t   renderWidth = 1;
    int32_t   renderHeight = 1;
    glm::mat4 viewProj = glm::mat4(1.0f);  // drawing view-projection, jittered under TAA
    glm::vec3 eye = {0.0f, 0.0f, 0.0f};
    bool      taaAllowed = false;  // written by the graphics settings

    // Frame flags.
    bool taaActive = false;
    bool bloomActive = false;
    bool plainPost = false;          // the lowest preset's frame: no bloom, one lookup a window pixel
    bool aaTargetActive = false;     // this frame draws into the renderer's multisample target
    bool drawingToAaTarget = false;  // the target still has to be post-processed
    bool historyValid = false;       // the TAA history holds a usable picture
    bool offscreen = false;          // a portrait is being drawn

    // Set before drawWorld, consumed and cleared by it.
    TerrainMesh* terrainMesh = nullptr;

    // HUD pieces.
    int32_t  overlayLayer = 1;  // layer the overlay operations append to
    bool     minimapWanted = false;
    float    minimapRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // x0, y0, x1, y1 in window pixels
    uint32_t minimapVao = 0;
    uint32_t minimapBuffer = 0;

    //-----------------------------------------------------------------------------
    // [SECTION] Offscreen pictures
    //-----------------------------------------------------------------------------

    // Draws the next drawWorld into an offscreen target of the size with its own
    // camera and light, on a transparent background; the frame's state is kept.
    void beginOffscreen(int32_t width, int32_t height, const glm::mat4& viewProjection, const glm::vec3& eyePosition,
                         const glm::vec3& lightDirection);
    // The picture as RGBA bytes, bottom row first; the frame goes on as it was.
    void readOffscreen(std::vector<uint8_t>& pixels);
    void releaseOffscreenTarget();

    // The frame's state while a picture is drawn offscreen.
    struct SavedFrame {
        int32_t   renderWidth = 1;
        int32_t   renderHeight = 1;
        glm::mat4 viewProj{1.0f};
        glm::vec3 eye{0.0f};
        glm::mat4 unjitteredViewProj{1.0f};
        glm::mat4 lightViewProj{1.0f};
        glm::vec3 sunDir{0.0f, 1.0f, 0.0f};
        bool      taaActive = false;
        bool      bloomActive = false;
        bool      aaTargetActive = false;
        bool      drawingToAaTarget = false;
    };
    uint32_t   offscreenMsFramebuffer = 0;
    uint32_t   offscreenMsColour = 0;  // 4-sample renderbuffers
    uint32_t   offscreenMsDepth = 0;
    uint32_t   offscreenFramebuffer = 0;  // the resolve target
    uint32_t   offscreenTexture = 0;
    int32_t    offscreenSize[2] = {0, 0};  // 0 x 0: no target
    SavedFrame offscreenSaved;

    //-----------------------------------------------------------------------------
    // [SECTION] Post-processing and anti-aliasing
    //-----------------------------------------------------------------------------

    // Makes or keeps the targets; afterwards msaaFramebuffer != 0 exactly when all are complete.
    void makeAaTargets(int32_t width, int32_t height);
    void releaseAaTargets();
    // Resolve, TAA, bloom and the composite onto the window.
    void postProcess();
    // Separable blur of bloom level 0 or 1.
    void blurBloomLevel(int32_t level);
    // The lowest preset's composite: the picture sharpened at its size, then scaled onto the window.
    void presentPlain(uint32_t picture, float sharpen);
    // The lowest preset's sky: the bound sky program at a quarter of the frame's size, stretched under the world.
    void drawSkySmall();

    uint32_t  msaaFramebuffer = 0;
    uint32_t  msaaColour = 0;  // renderbuffers
    uint32_t  msaaDepth = 0;
    uint32_t  resolveFramebuffer = 0;
    uint32_t  resolveColour = 0;  // textures
    uint32_t  resolveDepth = 0;
    uint32_t  historyFramebuffers[2] = {0, 0};
    uint32_t  historyTextures[2] = {0, 0};
    uint32_t  bloomFramebuffers[4] = {0, 0, 0, 0};  // level 0 twice, then level 1 twice
    uint32_t  bloomTextures[4] = {0, 0, 0, 0};
    uint32_t  sharpenedFramebuffer = 0;  // the lowest preset's sharpened picture, 8 bits a channel
    uint32_t  sharpenedColour = 0;
    int32_t   aaSize[2] = {0, 0};  // size the targets were made for; 0 x 0 when none
    int32_t   historyIndex = 0;    // history texture holding the last result
    uint32_t  jitterCounter = 0;
    glm::vec2 jitter = {0.0f, 0.0f};  // normalised device units
    glm::mat4 unjitteredViewProj = glm::mat4(1.0f);
    glm::mat4 previousViewProj = glm::mat4(1.0f);

    //-----------------------------------------------------------------------------
    // [SECTION] Model pass
    //-----------------------------------------------------------------------------

    // Makes "lit" current with its per-pass uniforms; pass 0 lit, 1 unlit.
    void drawModels(int32_t pass);
    // Draws (when draw is set) and empties one category's primitive lists and mesh map.
    void drawCategory(int32_t category, bool draw);
    // Culls the three category maps in place.
    void cullInstances(const glm::mat4& viewProjection);
    // Copies the visible instances of source into destination, emptied first.
    void cullInstances(const glm::mat4& viewProjection, const InstanceMap& source, InstanceMap& destination);
    // The frame's opaque lists become static instances; every frame list is emptied.
    void resetInstanceLists();

    GpuMesh boxMesh;
    GpuMesh cylinderMesh;  // 20 sides
    GpuMesh wedgeMesh;
    GpuMesh ringMesh;      // radii 0.88 and 1, 40 segments
    std::vector<MeshInstance> primitiveInstances[3][3];  // [box, cylinder, wedge][category]
    std::vector<MeshInstance> ringInstances;
    InstanceMap meshInstances[3];  // 0 opaque, 1 alpha-blended, 2 additive
    InstanceMap staticInstances;   // scenery, kept across frames
    InstanceMap shadowInstances;   // the frame's shadow casters
    InstanceMap pendingInstances;  // the frame's still ground clutter
    std::vector<CapturedInstance>* captureList = nullptr;  // while set, queued instances go there
    int32_t modelGeneration = 0;  // incremented whenever the model cache is emptied
    int64_t modelDrawCalls = 0;   // instanced draws of the category passes, counted up; callers reset it

    //-----------------------------------------------------------------------------
    // [SECTION] Model cache and model drawing
    //-----------------------------------------------------------------------------

    // The cached model of a file, loaded on first use; never null, test loaded.
    GpuModel& modelFor(const std::string& path);
    // Texture of a model's image (index, kind), made once per load through table.
    uint32_t modelImageTexture(GpuModel& model, int32_t image, TextureKind kind,
                               std::unordered_map<uint64_t, uint32_t>& table);
    // A model texture file through texturesByName; 0 for an empty or missing path.
    uint32_t loadModelTexture(const std::string& modelPath, const std::string& path, TextureKind kind);

    // Instance queue.
    void queueInstance(int32_t primitive, int32_t category, const glm::mat4& matrix, const glm::vec4& colour);
    void queueTransform(const glm::mat4& matrix, const glm::vec4& colour);
    void queueInstanceWithParams(GpuPrimitive* part, int32_t category, const glm::mat4& matrix,
                                 const glm::vec4& colour, const glm::vec4& params);
    // One instance of a model: its file posed, else the definition's own shapes.
    void drawModel(const ModelDef& def, const glm::mat4& matrix, const glm::vec4& team, const ModelPose& pose,
                   int32_t mode, const glm::vec4& flat);
    // A structure with its ghost, plinth, growth and scaffold.
    void drawStructure(const BuildingDef& def, const glm::vec3& position, const glm::vec4& team, float fraction,
                       const glm::vec4* ghost, float plinth, const ModelPose* pose, float heading,
                       const FactionDef* faction);
    // A model standing at a point with a stock fill; the procedural supply cache without one.
    void drawModelAt(const ModelDef* def, const glm::vec3& position, float fill);
    void drawRubble(const glm::vec3& position, glm::vec2 size, uint32_t seed, float angle);
    // A unit or building type at a point, turned by heading; a ghost colour
    // first queues a flat box of the type's footprint.
    void drawUnit(const UnitDef* unit, const BuildingDef* building, const glm::vec3& position,
                  const glm::vec4& colour, float scale, const glm::vec4* ghost, float tilt, float heading);

    std::unordered_map<std::string, std::unique_ptr<GpuModel>> models;  // by path as given

    //-----------------------------------------------------------------------------
    // [SECTION] Textures by name
    //-----------------------------------------------------------------------------

    // A file as a Colour texture, loaded once; 0 (remembered and logged once) on failure.
    uint32_t textureByName(const std::string& name);
    // One file as a 2-D texture; 0 with a message on failure.
    uint32_t loadTexture(const std::string& path, TextureKind kind, std::string& error);
    // A picture in memory as a 2-D texture; cannot fail.
    uint32_t textureFromImage(const RgbaImage& image, TextureKind kind);
    // One array layer per file, all of the first file's size; 0 with a message on failure.
    uint32_t loadTextureArray(const std::vector<std::string>& paths, std::string& error, TextureKind kind);

    std::unordered_map<std::string, uint32_t> texturesByName;  // 0 records a failed load
    bool     textureCompression = false;
    uint32_t modelTextureFormat = GL_RGBA8;

    //-----------------------------------------------------------------------------
    // [SECTION] Camera inputs and terrain levels
    //-----------------------------------------------------------------------------
    //-----------------------------------------------------------------------------
    // [SECTION] Sky and atmosphere
    //-----------------------------------------------------------------------------
    // Fills every atmosphere uniform of a program already in use; leaves unit 0 active.
    void bindAtmosphere(const ShaderProgram& program);
    // What the atmosphere uniforms leave out this frame (program traits), and
    // what the ground's world data and the detail switch leave out besides.
    uint32_t atmosphereTraits() const;
    uint32_t groundTraits() const;
    uint32_t groundDataTraits() const;  // what the world data leave out of the ground, whatever the sky
    AtmosphereValues currentAtmosphere() const;
    bool             occlusionShown() const;  // programs read the blurred occlusion, not white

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
    // Every uniform and texture of the ground's programs but the matrix.
    void bindGroundUniforms(const ShaderProgram& program);
    void drawOuterTerrain();       // outerMesh when set
    void drawWater();
    // Replaces the river and lake ribbons; an empty index list leaves none.
    void setLakeMesh(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices);
    void makeSeaQuad();            // init: the unit sea quad
    void releaseWaterObjects();    // release: sea quad, lake mesh, water-level texture
    // The terrain mesh's buffers from its lists; an upload over live objects releases them first.
    void uploadTerrainMesh(TerrainMesh& mesh);
    // The terrain mesh's buffers filled by the caller (GpuMesh's mapped upload) stand for its lists.
    void takeUploadedTerrainMesh(TerrainMesh& mesh);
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

    void drawGrass();
    void drawPrecipitation();
    void makeGrassTuft();        // init: the blade tuft
    void releaseGrassObjects();  // release: tuft vertex array and buffer, grass mask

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
    bool        stillShadowEmpty = true;    // the still map holds no caster: a clear stands in for its copy
    ShadowFocus shadowFocus;
    uint32_t    ssaoDepthTexture = 0;
    uint32_t    ssaoDepthFramebuffer = 0;
    uint32_t    ssaoRawTexture = 0;
    uint32_t    ssaoRawFramebuffer = 0;
    uint32_t    ssaoBlurTexture = 0;       // what programs sample
    uint32_t    ssaoBlurFramebuffer = 0;
    int32_t     ssaoSize[2] = {0, 0};      // half the render size they were made for

    void shadowPass();
    void ssaoPass();
    // 0 or less: shadows off and 16-texel maps; a new size reallocates both maps.
    void setShadowMapSize(int32_t size);
    // Sets u_lightViewProj and the shadow map on unit 8.
    void bindShadowMap(const ShaderProgram& program);
    // Culls an instance map against the light into the shadow map and draws it.
    void drawShadowCasters(const InstanceMap& instances);
    void releaseSsaoTargets();
    void makeShadowMaps();     // init: shadow and still-shadow maps
    void releaseShadowMaps();  // release: both framebuffers and textures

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
    // With `kept`, the levels the driver made are read back into it (for a cache).
    void loadAerialImage(const std::string& path, float metresAcross, float metresDown, AerialLevels* kept = nullptr);
    // The aerial picture from levels a load kept: nothing decoded or generated; false, and
    // no picture, when their sizes are not a full chain of an allowed picture.
    bool loadAerialLevels(const std::string& path, const AerialLevels& levels, float metresAcross, float metresDown);
    void setWaterLevelTexture(const std::vector<float>& levels, int32_t width, int32_t height);
    void setOuterGround(const std::vector<float>& heights, int32_t width, int32_t height, float originX,
                        float originZ, float cellX, float cellZ);
    void setOutsideMaskTexture(float dim, const std::vector<float>& weights, int32_t width, int32_t height);
    void updateFogOfWarRect(const std::vector<uint8_t>& bytes, int32_t width, int32_t height, int32_t x, int32_t y,
                            int32_t w, int32_t h);
    void setGrassMaskTexture(const std::vector<uint8_t>& bytes, int32_t width, int32_t height);
    std::vector<uint8_t> grassMaskBytes;  // the Game's grass mask as last handed in; kept without a context too
    // The neutral stand-ins (all grass, no paving, no fields, no rivers) for maps not given yet.
    void ensureNeutralWorldData();
    // The ground's colour map for frames without detail (ground_bake.h).
    GroundBake groundBake;
    bool       groundBaked = true;  // frames without detail read the colour map; off draws the full ground
    // Brings the colour map up to date with the looks and the world data: all
    // of it the first time, after that what the uploads since changed. False
    // when there is none to read (no mesh, or its program or target failed).
    bool  bakeGround(TerrainMesh& mesh);
    bool  makeGroundBakeTarget(int32_t width, int32_t height);
    void  releaseGroundBake();
    // A part of the map to bake again; the world-data setters call it.
    void  noteGroundChange(const GroundRect& metres);
    // The texels of a map that differ from its kept copy, noted in metres with a margin.
    void  noteGroundData(KeptMap& kept, const void* data, size_t texelBytes, int32_t width, int32_t height,
                         glm::vec2 texelMetres, float marginMetres);
    float groundEditMargin() const;
    // A hash of the looks and switches the bake reads: a change bakes the whole map again.
    uint64_t groundLookKey() const;
    // The wear grid (size x size cells of ruts and trampling bytes) and its
    // changed rectangle x0, z0, x1, z1 (ends exclusive).
    void updateWearTexture(int32_t size, float cellSize, const std::vector<uint8_t>& cells, int32_t x0, int32_t z0,
                           int32_t x1, int32_t z1);

    void setFogOfWarTexture(const std::vector<uint8_t>& bytes, int32_t width, int32_t height);
    void setMinimapTerrainTexture(const std::vector<uint8_t>& rgba, int32_t width, int32_t height);
    void releaseOutsideMask();    // release: the outside mask
    void releaseWorldTextures();  // release: heights, wave, outskirts ground and the world-data textures

    uint32_t fogOfWarTexture = 0;
    uint32_t minimapTerrainTexture = 0;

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
    float     groundAnisotropy = 16.0f;  // the arrays' current filtering

    static std::array<glm::vec4, 15> filledVariants() {
        std::array<glm::vec4, 15> v;
        v.fill(glm::vec4(-1.0f));
        return v;
    }
    void loadGroundLooks(const std::array<GroundLayer, 5>& grounds, const std::vector<GroundVariantDef>& variantDefs,
                         std::array<glm::vec3, 5>& averageColours, const std::array<GroundLayer, 3>& paving);
    // A set made ahead (makeGroundLookSet): its log lines, its values and the three arrays.
    void uploadGroundLooks(const GroundLookSet& set, std::array<glm::vec3, 5>& averageColours);
    // The arrays' anisotropy follows detail: groundFiltering with it, none without.
    void applyGroundFiltering();
    // A 2-D texture array of equally sized RGBA8 images, mipmapped, repeating.
    uint32_t buildTextureArray(const std::vector<const std::vector<uint8_t>*>& images, int32_t size, bool srgb);

    //-----------------------------------------------------------------------------
    // [SECTION] Overlay
    //-----------------------------------------------------------------------------

    void drawOverlay(int32_t layer);
    void makeOverlayObjects();     // init: vertex array and buffer
    void releaseOverlayObjects();  // release: vertex array and buffer
    // Queue into the current layer; points in window pixels, colours four floats.
    void fillRect(glm::vec2 a, glm::vec2 b, const float* colour);
    void drawBox(glm::vec2 a, glm::vec2 b, const float* fill, const float* border);
    void drawLine(glm::vec2 a, glm::vec2 b, float width, const float* colour);
    void drawImage(uint32_t texture, glm::vec2 topLeft, glm::vec2 bottomRight, const float* tint, glm::vec2 st0,
                   glm::vec2 st1);
    // A new RGBA8 texture the caller owns.
    uint32_t createTexture(const uint8_t* pixels, int32_t width, int32_t height);

    OverlayLayer overlayLayers[2];
    uint32_t     overlayVertexArray = 0;
    uint32_t     overlayVertexBuffer = 0;
    uint64_t     overlayCapacity = 0;  // vertices the buffer holds; it only grows

    //-----------------------------------------------------------------------------
    // [SECTION] Text
    //-----------------------------------------------------------------------------

    void createFontTexture();
    void releaseFontTexture();
    // Text whose top-left is at position; size in units of the built-in font.
    void drawText(glm::vec2 position, const char* text, float size, const float* colour);

    uint32_t fontTexture = 0;  // 0 when there is no usable font
    std::vector<OverlayText>* textLog = nullptr;  // while set, drawText lists its calls there too

    //-----------------------------------------------------------------------------
    // [SECTION] Sprites, decals and puffs
    //-----------------------------------------------------------------------------

    bool buildSpritePrograms();
    void drawDecals();
    void drawParticles();
    void clearDecals();           // the decal list emptied undrawn
    void clearParticles();        // the particle list emptied undrawn
    void releaseSpriteObjects();  // release: sprite programs and textures, shockwave objects, frame copy, night-light map

    std::vector<SpriteInstance> particles;  // this frame's sprites
    std::vector<DecalInstance>  decals;     // this frame's decals
    ShaderProgram spriteProgram;
    ShaderProgram decalProgram;
    uint32_t puffAtlas = 0;
    uint32_t spriteVertexArray = 0;
    uint32_t spriteInstanceBuffer = 0;
    uint64_t spriteCapacity = 0;  // instances; only grows
    uint32_t decalVertexArray = 0;
    uint32_t decalCornerBuffer = 0;
    uint32_t decalIndexBuffer = 0;
    uint32_t decalInstanceBuffer = 0;
    int32_t  decalIndexCount = 0;

    //-----------------------------------------------------------------------------
    // [SECTION] Lights
    //-----------------------------------------------------------------------------

    void chooseLights();
    void bindLights(const ShaderProgram& program);
    // Replaces the night-light map; an empty list leaves none.
    void setNightLights(const std::vector<NightLight>& lights);
    std::vector<NightLight> nightLights;  // the Game's lights as last handed in; kept without a context too

    std::vector<EffectLight> pendingLights;  // this frame's effect lights
    ChosenLights chosenLights;
    float    nightFactor = 0.0f;  // 0 = day
    uint32_t nightLightMap = 0;   // 0 = none

    //-----------------------------------------------------------------------------
    // [SECTION] Shockwaves
    //-----------------------------------------------------------------------------

    void drawShockwaves();
    void clearShockwaves();  // the shockwave list emptied undrawn
    // The frame-copy texture at the screen size, and its framebuffer.
    void makeSceneCopy();
    // Copies the framebuffer's colour into the frame copy; whether it can be trusted.
    bool copyScene(uint32_t framebuffer, int32_t width, int32_t height);

    std::vector<ShockwaveInstance> shockwaves;  // this frame's waves
    ShaderProgram shockwaveProgram;
    ShaderProgram shockdomeProgram;  // may be missing
    uint32_t shockGridVertexArray = 0;
    uint32_t shockGridCornerBuffer = 0;
    uint32_t shockGridIndexBuffer = 0;
    int32_t  shockGridIndexCount = 0;
    uint32_t shockDomeVertexArray = 0;
    uint32_t shockDomeDirectionBuffer = 0;
    uint32_t shockDomeIndexBuffer = 0;
    int32_t  shockDomeIndexCount = 0;
    uint32_t shockInstanceBuffer = 0;
    uint32_t sceneCopyTexture = 0;
    uint32_t sceneCopyFramebuffer = 0;
    int32_t  sceneCopySize[2] = {0, 0};
    uint32_t sceneCopyFormat = GL_RGBA8;  // GL_RGB8 after a fallback; 0: shockwaves off for good
    bool     sceneCopyVerified = false;
};

}  // namespace bkn
