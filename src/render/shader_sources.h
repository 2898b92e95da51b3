#pragma once
// GLSL texts of the renderer's programs. Each starts with "#version 330 core"
// unless it says otherwise; the atmosphere and point-light chunks go in right
// after a fragment text's first line. Pieces that several programs share are
// written once in shader_chunks.h and joined into the texts at compile time.

namespace bkn {

// Shared chunks.
extern const char* const kAtmosphereChunk;
extern const char* const kPointLightsChunk;
extern const char* const kFullScreenVertexSource;  // position from gl_VertexID alone

// Models, minimap and post-processing.
extern const char* const kLitVertexSource;
extern const char* const kLitFragmentSource;
extern const char* const kMinimapVertexSource;
extern const char* const kMinimapFragmentSource;
extern const char* const kTaaFragmentSource;
extern const char* const kPresentFragmentSource;
extern const char* const kSharpenFragmentSource;
extern const char* const kUpscaleFragmentSource;
extern const char* const kBloomBrightFragmentSource;
extern const char* const kBloomBlurFragmentSource;

// Ground, water, sky, grass, precipitation, shadows and ambient occlusion.
extern const char* const kTerrainVertexSource;
extern const char* const kTerrainFragmentSource;
extern const char* const kTerrainTessVertexSource;      // "#version 400 core"
extern const char* const kTerrainTessControlSource;     // "#version 400 core"
extern const char* const kTerrainTessEvaluationSource;  // "#version 400 core"
extern const char* const kShadowVertexSource;
extern const char* const kShadowFragmentSource;
extern const char* const kGrassVertexSource;
extern const char* const kGrassFragmentSource;
extern const char* const kWaterVertexSource;
extern const char* const kWaterFragmentSource;
extern const char* const kSkyVertexSource;
extern const char* const kSkyFragmentSource;
extern const char* const kSkyStretchFragmentSource;
extern const char* const kOuterVertexSource;
extern const char* const kOuterFragmentSource;
extern const char* const kPrecipitationVertexSource;
extern const char* const kPrecipitationFragmentSource;
extern const char* const kSsaoFragmentSource;
extern const char* const kSsaoBlurFragmentSource;

// 2-D overlay.
extern const char* const kOverlayVertexSource;
extern const char* const kOverlayFragmentSource;

}  // namespace bkn
