#pragma once
// GLSL chunks that more than one program uses, each written once, and the
// joining of a program's text from its pieces when the code is compiled. A
// chunk goes after the version line (and after any chunk it names as needed).
//
// Index
//   [SECTION] Joining
//   [SECTION] Ground maps
//   [SECTION] Terrain stages
//   [SECTION] Effects
//   [SECTION] Screen and depth

#include <array>
#include <cstddef>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Joining
//-----------------------------------------------------------------------------

// The texts end to end with one terminator; a namespace-scope constexpr result
// lives as long as the program, so its data() can name a program text.
template <size_t... N>
constexpr std::array<char, (N + ...) - sizeof...(N) + 1> joinGlsl(const char (&... parts)[N]) {
    std::array<char, (N + ...) - sizeof...(N) + 1> out{};
    size_t at = 0;
    const auto append = [&](const char* text, size_t size) {
        for (size_t i = 0; i + 1 < size; ++i) out[at++] = text[i];
    };
    (append(parts, N), ...);
    out[at] = '\0';
    return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Ground maps
//-----------------------------------------------------------------------------

// Texel centres of the maps laid one texel a vertex of the ground's grid.
inline constexpr char kGridChunk[] = R"GLSL(
uniform float u_cellSize;
vec2 gridUv(vec2 xz, vec2 texels) { return (xz / max(u_cellSize, 0.001) + 0.5) / max(texels, vec2(1.0)); }
)GLSL";

// The ground's height at a world point; needs kGridChunk.
inline constexpr char kHeightMapChunk[] = R"GLSL(
uniform sampler2D u_height;
uniform vec2 u_heightTexels;
vec2 heightUv(vec2 xz) { return gridUv(xz, u_heightTexels); }
float groundAt(vec2 xz) { return texture(u_height, heightUv(xz)).r; }
)GLSL";

// The ground looks and the meadow of the terrain, shared with the grass's ground colour.
inline constexpr char kGroundLooksChunk[] = R"GLSL(
uniform sampler2DArray u_groundAlbedo;
uniform sampler2D u_macro;
uniform vec4 u_grassPatch;
uniform vec3 u_wetTint;
uniform vec3 u_dryTint;
float macroAt(vec2 xz, float metres) { return texture(u_macro, xz / metres).r; }
vec3 meadowTint(vec2 xz, float wet, float dry) {
    float patchy = smoothstep(0.55, 0.75, macroAt(xz, 37.0) + 0.25 * macroAt(xz, 6.3));
    vec3 c = mix(vec3(1.0), u_grassPatch.rgb, patchy * u_grassPatch.a);
    c *= mix(vec3(1.0), vec3(0.86, 1.02, 0.84), wet * 0.6);
    c *= mix(vec3(1.0), u_wetTint, wet) * mix(vec3(1.0), u_dryTint, dry);
    return c;
}
)GLSL";

// The fields' ids and cover and the wear of wheels and feet, each in its own metres.
inline constexpr char kFieldAndWearChunk[] = R"GLSL(
uniform sampler2D u_fieldIds;
uniform sampler2D u_fieldCover;
uniform float u_fieldTexels;
uniform float u_fieldMetres;
uniform sampler2D u_wear;
uniform float u_wearMetres;
vec2 fieldUv(vec2 xz) { return xz / (u_fieldMetres * max(u_fieldTexels, 1.0)); }
)GLSL";

// The aerial picture of the map and its surroundings; false where it has none.
inline constexpr char kAerialChunk[] = R"GLSL(
uniform sampler2D u_aerial;
uniform vec4 u_aerialMap;
uniform vec3 u_aerialMean;
bool aerialUv(vec2 xz, out vec2 uv) {
    if (!(u_aerialMap.x > 0.0)) return false;
    uv = (xz - u_aerialMap.zw) / u_aerialMap.xy;
    return all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0)));
}
)GLSL";

// Beyond the map: the fog of war fading out and the land fading into the sky
// towards the reach; needs the atmosphere chunk.
inline constexpr char kOutskirtsChunk[] = R"GLSL(
uniform float u_reach;
uniform sampler2D u_fogOfWar;
float outskirtsFog(vec2 xz, float beyond) {
    float fog = texture(u_fogOfWar, clamp(xz / max(u_mapSize, vec2(1.0)), 0.0, 1.0)).r;
    return mix(fog, 1.0, smoothstep(0.0, 160.0, beyond));
}
float skyFade(vec3 p) { return smoothstep(0.45 * u_reach, 0.92 * u_reach, distance(p.xz, u_camPos.xz)); }
)GLSL";

inline constexpr char kHashChunk[] = R"GLSL(
float hash12(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
)GLSL";

//-----------------------------------------------------------------------------
// [SECTION] Terrain stages
//-----------------------------------------------------------------------------

// The ground mesh's vertex, as the flat and the tessellated programs read it.
inline constexpr char kTerrainAttributesChunk[] = R"GLSL(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_weights;
layout(location = 8) in vec2 a_extra;
layout(location = 10) in vec4 a_outside;
)GLSL";

// What the last stage before the terrain's fragments hands on.
inline constexpr char kTerrainVaryingsChunk[] = R"GLSL(
out vec3 v_world;
out vec3 v_normal;
out vec4 v_weights;
out vec2 v_extra;
out float v_outside;
out float v_dent;
)GLSL";

//-----------------------------------------------------------------------------
// [SECTION] Effects
//-----------------------------------------------------------------------------

// A vertex colour from sRGB to linear light.
inline constexpr char kLinearColourChunk[] = R"GLSL(
vec4 linearColour(vec4 c) { return vec4(pow(max(c.rgb, vec3(0.0)), vec3(2.2)), c.a); }
)GLSL";

// A corner from -1 to 1 of a quad of four vertices drawn as a strip.
inline constexpr char kStripCornerChunk[] = R"GLSL(
vec2 stripCorner() { return vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0; }
)GLSL";

// A shockwave instance in the vertex stage; the caller sets v_world first.
inline constexpr char kShockInstanceChunk[] = R"GLSL(
layout(location = 4) in vec4 i_posRadius;
layout(location = 5) in vec4 i_params;
uniform mat4 u_viewProj;
out vec3 v_world;
flat out vec4 v_posRadius;
flat out vec2 v_params;
void emitShock() {
    v_posRadius = i_posRadius;
    v_params = i_params.xy;
    gl_Position = u_viewProj * vec4(v_world, 1.0);
}
)GLSL";

// The shockwave's lens in the fragment stage: the frame copy sampled as if the
// point drawn stood somewhere else, faded where the centre is unexplored.
inline constexpr char kShockLensChunk[] = R"GLSL(
in vec3 v_world;
flat in vec4 v_posRadius;
flat in vec2 v_params;
uniform mat4 u_viewProj;
uniform vec2 u_mapSize;
uniform vec2 u_screen;
uniform sampler2D u_fogOfWar;
uniform sampler2D u_scene;
out vec4 o_color;
float shockStrength() { return v_params.y * smoothstep(0.3, 0.8, texture(u_fogOfWar, v_posRadius.xz / u_mapSize).r); }
vec3 sceneSeenAt(vec3 moved) {
    vec4 a = u_viewProj * vec4(v_world, 1.0);
    vec4 b = u_viewProj * vec4(moved, 1.0);
    vec2 offset = 0.5 * (b.xy / b.w - a.xy / a.w);
    return texture(u_scene, gl_FragCoord.xy / u_screen - offset).rgb;
}
)GLSL";

//-----------------------------------------------------------------------------
// [SECTION] Screen and depth
//-----------------------------------------------------------------------------

// Window pixels (y down) to clip space.
inline constexpr char kScreenChunk[] = R"GLSL(
uniform vec2 u_screen;
vec4 screenToClip(vec2 p) { return vec4(p.x / u_screen.x * 2.0 - 1.0, 1.0 - p.y / u_screen.y * 2.0, 0.0, 1.0); }
)GLSL";

// One triangle over the whole window: its uv from 0 to 2 by gl_VertexID.
inline constexpr char kFullScreenChunk[] = R"GLSL(
vec2 fullScreenUv() { return vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)); }
)GLSL";

// The world point the depth buffer holds at a uv.
inline constexpr char kWorldFromDepthChunk[] = R"GLSL(
uniform sampler2D u_depth;
uniform mat4 u_invViewProj;
vec3 worldAt(vec2 uv) {
    float d = texture(u_depth, uv).r;
    vec4 w = u_invViewProj * vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
    return w.xyz / w.w;
}
)GLSL";

}  // namespace bkn
