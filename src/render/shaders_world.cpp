// GLSL texts of the world's programs: the atmosphere chunk, the outskirts, water,
// sky, grass, precipitation, the depth program of shadows and occlusion, and the
// occlusion with its blur; the ground's programs are in shaders_terrain.cpp.
//
// Index
//   [SECTION] Atmosphere chunk
//   [SECTION] Sky
//   [SECTION] Outskirts
//   [SECTION] Water
//   [SECTION] Grass
//   [SECTION] Precipitation
//   [SECTION] Shadow depth
//   [SECTION] Ambient occlusion

#include "render/shader_sources.h"

#include "render/shader_chunks.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Atmosphere chunk
//-----------------------------------------------------------------------------

const char* const kAtmosphereChunk = R"GLSL(
uniform vec3 u_sunDir;
uniform vec3 u_camPos;
uniform vec3 u_sunColor;
uniform vec3 u_ambSky;
uniform vec3 u_ambGround;
uniform vec3 u_skyZenith;
uniform vec3 u_skyHorizon;
uniform vec4 u_sunGlow;
uniform vec2 u_haze;
uniform vec4 u_mist;
uniform vec4 u_grade;
uniform vec3 u_gradeTint;
uniform vec4 u_weather;
uniform vec4 u_clouds;
uniform vec2 u_cloudDrift;
uniform sampler2D u_cloudNoise;
uniform vec2 u_mapSize;
uniform float u_outsideDim;
uniform vec2 u_outsideTexels;
uniform sampler2D u_outsideMask;
uniform sampler2D u_ssao;
uniform vec2 u_ssaoScreen;

float outsideLight(vec3 world) {
    vec2 q = world.xz / max(u_mapSize, vec2(1.0));
    vec2 out2 = max(max(-world.xz, world.xz - u_mapSize), vec2(0.0));
    float past = length(out2);
    vec2 texels = max(u_outsideTexels, vec2(1.0));
    vec2 at = (clamp(q, 0.0, 1.0) * (texels - 1.0) + 0.5) / texels;
    float band = texture(u_outsideMask, at).r;
    return mix(1.0, u_outsideDim, max(band, smoothstep(0.0, 6.0, past)));
}

vec3 ambientLight(vec3 n) { return mix(u_ambGround, u_ambSky, n.y * 0.5 + 0.5); }

vec3 skyColor(vec3 dir) {
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 c = mix(u_skyHorizon, u_skyZenith, 1.0 - pow(1.0 - up, 2.5));
    vec3 flatDir = normalize(vec3(dir.x, max(dir.y, 0.0) + 1e-4, dir.z));
    float sunward = max(dot(flatDir, u_sunDir), 0.0);
    c += u_sunGlow.rgb * u_sunGlow.a * (pow(sunward, 5.0) * (1.0 - 0.7 * up) + 0.6 * pow(sunward, 48.0));
    return c;
}

float cloudCover(vec2 xz) {
    vec2 p = (xz + u_cloudDrift) / max(u_clouds.y, 1.0);
    float n = texture(u_cloudNoise, p).r * 0.85 + texture(u_cloudNoise, p * 1.7 + 0.37).g * 0.15;
    float cover = u_clouds.x;
    return smoothstep(1.0 - cover - 0.12, 1.0 - cover + 0.22, n);
}

float cloudShadow(vec3 world) {
#ifdef BKN_NO_CLOUD_SHADOWS
    return 1.0;
#endif
    if (u_clouds.z <= 0.0) return 1.0;
    vec2 xz = world.xz + u_sunDir.xz / max(u_sunDir.y, 0.05) * (u_clouds.w - world.y);
    return 1.0 - u_clouds.z * cloudCover(xz);
}

vec2 rippleHash(vec2 p) {
    return fract(sin(vec2(dot(p, vec2(127.1, 311.7)), dot(p, vec2(269.5, 183.3)))) * 43758.5453);
}

vec2 rainRipples(vec2 p) {
#ifdef BKN_NO_RAIN
    return vec2(0.0);
#endif
    float rain = u_weather.z;
    if (rain <= 0.0) return vec2(0.0);
    vec2 sum = vec2(0.0);
    for (int k = 0; k < 2; ++k) {
        vec2 q = p / 0.9 + float(k) * vec2(0.37, 0.61);
        vec2 h = rippleHash(floor(q));
        float t = fract(u_weather.w * (0.8 + 0.4 * h.y) + h.x);
        vec2 d = fract(q) - (0.25 + 0.5 * h);
        float r = length(d);
        float x = (r - 0.45 * t) * 22.0;
        sum += d / max(r, 0.001) * exp(-x * x) * (1.0 - t);
    }
    return sum * rain * 0.9;
}

float snowOn(vec3 n, float drift) {
#ifdef BKN_NO_SNOW
    return 0.0;
#endif
    float cover = u_weather.y;
    if (cover <= 0.0) return 0.0;
    return smoothstep(0.6, 0.85, n.y + (drift - 0.5) * 0.4) * smoothstep(0.0, 0.3, cover + drift * 0.4 - 0.35);
}

float hazeAmount(vec3 world) {
    float d = distance(world, u_camPos);
    float depth = max(d - u_haze.x, 0.0) * u_haze.y;
#ifndef BKN_NO_MIST
    if (u_mist.x > 0.0) {
        float thick = max(u_mist.z, 0.001);
        float h0 = (u_camPos.y - u_mist.y) / thick;
        float h1 = (world.y - u_mist.y) / thick;
        float through = abs(h1 - h0) > 0.001 ? (exp(-max(h0, 0.0)) - exp(-max(h1, 0.0))) / (h1 - h0)
                                              : exp(-max(h0, 0.0));
        float patchiness = 0.55 + 0.9 * texture(u_cloudNoise, world.xz / 420.0 + u_cloudDrift / 3000.0).g;
        depth += u_mist.x * d * max(through, 0.0) * patchiness;
    }
#endif
    return 1.0 - exp(-depth);
}

// The unit vector from a world point to the eye, and their distance.
vec3 towardsEye(vec3 world, out float dist) {
    vec3 toEye = u_camPos - world;
    dist = length(toEye);
    return toEye / max(dist, 1e-4);
}

// The sky straight behind a world point.
vec3 skyBehind(vec3 world) { return skyColor(normalize(world - u_camPos + vec3(0.0, 1e-5, 0.0))); }

vec3 applyHaze(vec3 c, vec3 world) {
    float h = hazeAmount(world);
    vec3 amount = 1.0 - pow(vec3(1.0 - h), vec3(0.84, 0.97, 1.15));
    return mix(c, skyBehind(world), amount);
}

// The sun's shadow: four filtered taps; a zero matrix (shadows off) leaves w
// at 0 and lights everything.
uniform mat4 u_lightViewProj;
uniform sampler2DShadow u_shadowMap;
float sunShadow(vec3 world, vec3 n) {
#ifdef BKN_NO_SHADOWS
    return 1.0;
#endif
    vec4 clip = u_lightViewProj * vec4(world + 0.08 * n, 1.0);
    if (abs(clip.w) < 1e-9) return 1.0;
    vec3 s = clip.xyz / clip.w * 0.5 + 0.5;
    if (s.x < 0.0 || s.x > 1.0 || s.y < 0.0 || s.y > 1.0 || s.z > 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(u_shadowMap, 0));
    float ref = s.z - 0.0006;
    float sum = texture(u_shadowMap, vec3(s.xy + vec2(-0.75, -0.75) * texel, ref));
    sum += texture(u_shadowMap, vec3(s.xy + vec2(0.75, -0.75) * texel, ref));
    sum += texture(u_shadowMap, vec3(s.xy + vec2(-0.75, 0.75) * texel, ref));
    sum += texture(u_shadowMap, vec3(s.xy + vec2(0.75, 0.75) * texel, ref));
    return sum * 0.25;
}

float screenAO(vec2 fragment) {
#ifdef BKN_NO_OCCLUSION
    return 1.0;
#else
    return texture(u_ssao, fragment / max(u_ssaoScreen, vec2(1.0))).r;
#endif
}

vec3 saturateAbout(vec3 c, float s) { return mix(vec3(dot(c, vec3(0.2126, 0.7152, 0.0722))), c, s); }

vec3 acesFit(vec3 c) { return clamp(c * (2.51 * c + 0.03) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0); }

vec3 agxCurve(vec3 x) {
    vec3 x2 = x * x;
    vec3 x4 = x2 * x2;
    return 15.5 * x4 * x2 - 40.14 * x4 * x + 31.96 * x4 - 6.868 * x2 * x + 0.4298 * x2 + 0.1191 * x - 0.00232;
}

vec3 agxToDisplay(vec3 c) {
    const mat3 inset = mat3(0.842479062253094, 0.0423282422610123, 0.0423756549057051,
                            0.0784335999999992, 0.878468636469772, 0.0784336,
                            0.0792237451477643, 0.0791661274605434, 0.879142973793104);
    const mat3 outset = mat3(1.19687900512017, -0.0528968517574562, -0.0529716355144438,
                             -0.0980208811401368, 1.15190312990417, -0.0980434501171241,
                             -0.0990297440797205, -0.0989611768448433, 1.15107367264116);
    const float lo = -12.47393;
    const float hi = 4.026069;
    c = inset * c;
    c = (clamp(log2(max(c, vec3(1e-10))), lo, hi) - lo) / (hi - lo);
    c = agxCurve(c);
    c = clamp(0.5 * pow(max(c, vec3(0.0)) / 0.5, vec3(u_grade.w)), 0.0, 1.0);
    c = saturateAbout(c, u_grade.z);
    return clamp(outset * c, 0.0, 1.0);
}

vec3 toDisplay(vec3 c) {
    if (u_grade.y <= 0.0) {
        // Drawn without the atmosphere bound: the fixed grade.
        c = saturateAbout(acesFit(c * 0.72), 0.88);
        return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2));
    }
    c *= u_grade.y * u_gradeTint;
    if (u_grade.x > 0.5) return agxToDisplay(c);
    c = saturateAbout(acesFit(c), u_grade.z);
    return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2));
}
)GLSL";

//-----------------------------------------------------------------------------
// [SECTION] Sky
//-----------------------------------------------------------------------------

constexpr auto kSkyVertexText = joinGlsl("#version 330 core\n", kFullScreenChunk, R"GLSL(
uniform mat4 u_invViewProj;
out vec3 v_ray;
void main() {
    vec2 p = fullScreenUv() * 2.0 - 1.0;
    vec4 nearPoint = u_invViewProj * vec4(p, -1.0, 1.0);
    vec4 farPoint = u_invViewProj * vec4(p, 1.0, 1.0);
    v_ray = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)GLSL");
// The view ray is the far-plane point minus the near-plane point, both brought back to world space
// through u_invViewProj. Each must be divided by its own w before the subtraction, since the
// inverse of a perspective matrix leaves a different w at the two depths. The ray is passed on
// unnormalised so that it interpolates linearly across the screen; the fragment shader normalises
// it per pixel. Writing z and w both as 1 puts the sky at depth 1.0, exactly the far plane, so a
// strict less-than depth test against a buffer cleared to 1 would reject it.
const char* const kSkyVertexSource = kSkyVertexText.data();

// skyColor, cloudCover, toDisplay and the u_sun and u_clouds uniforms come from kAtmosphereChunk,
// which has to stand between the #version line and this body. Clouds are a flat layer at height
// u_clouds.w, hit where the ray reaches it. For a layer 1500 above the eye, dir.y 0.5 gives t =
// 3000 and far = 0.22, so cover keeps 87%; near the horizon dir.y is held at 0.02, giving t =
// 75000 and about 40%. A second cover sample, shifted towards the sun, darkens cloud with thick
// cover on that side. Full cover leaves a tenth of the sun's disc and its halo.
const char* const kSkyFragmentSource = R"GLSL(#version 330 core
uniform vec3 u_cloudColor;
uniform float u_sunDisc;
in vec3 v_ray;
out vec4 o_color;
void main() {
    vec3 dir = normalize(v_ray);
    float mu = dot(dir, u_sunDir);
    vec3 c = skyColor(dir);
    float disc = smoothstep(0.99985, 0.99993, mu);
    float cloud = 0.0;
    if (dir.y > 0.0 && u_clouds.x > 0.0) {
        float t = (u_clouds.w - u_camPos.y) / max(dir.y, 0.02);
        vec2 xz = u_camPos.xz + dir.xz * t;
        cloud = cloudCover(xz);
        float core = cloudCover(xz + u_sunDir.xz * u_clouds.y * 0.03);
        vec3 lit = u_cloudColor * (0.55 + 0.45 * (1.0 - core)) + u_sunGlow.rgb * u_sunGlow.a * pow(max(mu, 0.0), 8.0) * 0.6;
        float far = 1.0 - exp(-t / 12000.0);
        cloud *= 1.0 - 0.6 * far;
        c = mix(c, mix(lit, skyColor(dir), 0.7 * far), cloud);
    }
    c += vec3(1.0, 0.95, 0.85) * u_sunColor * u_sunDisc * (12.0 * disc + 1.5 * pow(max(mu, 0.0), 900.0)) * (1.0 - 0.9 * cloud);
    o_color = vec4(toDisplay(c), 1.0);
}
)GLSL";

// The lowest preset's sky, drawn small, stretched over the whole frame before the world.
const char* const kSkyStretchFragmentSource = R"GLSL(#version 330 core
uniform sampler2D u_image;
uniform vec2 u_texel;  // of the frame
out vec4 o_color;
void main() { o_color = vec4(texture(u_image, gl_FragCoord.xy * u_texel).rgb, 1.0); }
)GLSL";

//-----------------------------------------------------------------------------
// [SECTION] Outskirts
//-----------------------------------------------------------------------------

const char* const kOuterVertexSource = R"GLSL(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_weights;
layout(location = 3) in mat4 i_model;
layout(location = 10) in vec4 a_more;
uniform mat4 u_viewProj;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_weights;
out vec4 v_more;
void main() {
    vec4 world = i_model * vec4(a_pos, 1.0);
    v_world = world.xyz;
    v_normal = mat3(i_model) * a_normal;
    v_weights = a_weights;
    v_more = a_more;
    gl_Position = u_viewProj * world;
}
)GLSL";

// Plain colour, no normal maps: coarsening tiles, made-up fields and blocks of houses, roads, canopy.
constexpr auto kOuterFragmentText = joinGlsl("#version 330 core\n", kAerialChunk, kOutskirtsChunk, kHashChunk, R"GLSL(
uniform sampler2DArray u_groundAlbedo;
uniform sampler2D u_macro;
uniform vec4 u_tileScale;
uniform vec4 u_grassPatch;
uniform int u_cropCount;
uniform vec3 u_cropColor[12];
uniform vec4 u_variant[15];
in vec3 v_world;
in vec3 v_normal;
in vec4 v_weights;
in vec4 v_more;
out vec4 o_color;

vec3 look(int ground, vec2 xz, float coarse) {
    float tile = max(u_tileScale[ground], 0.1) * coarse;
    vec3 c = texture(u_groundAlbedo, vec3(xz / tile, float(ground))).rgb;
    vec4 v = u_variant[ground * 3];
    if (v.x >= 0.0) {
        float e = texture(u_macro, xz / max(v.z, 1.0)).r - v.w;
        c = mix(c, texture(u_groundAlbedo, vec3(xz / (max(v.y, 0.1) * coarse), v.x)).rgb, clamp(4.5 * e, 0.0, 1.0));
    }
    return c;
}

void main() {
    vec3 p = v_world;
    vec3 n = normalize(v_normal);
    vec2 outside = max(max(-p.xz, p.xz - u_mapSize), vec2(0.0));
    float beyond = length(outside);
    float coarse = mix(1.0, 4.0, smoothstep(60.0, 500.0, beyond));
    vec4 w = v_weights / max(v_weights.r + v_weights.g + v_weights.b, 1e-4);
    vec3 c = look(0, p.xz, coarse) * w.r + look(1, p.xz, coarse) * w.g + look(2, p.xz, coarse) * w.b;
    float patchy = smoothstep(0.55, 0.75, texture(u_macro, p.xz / 37.0).r);
    c *= mix(vec3(1.0), u_grassPatch.rgb, patchy * u_grassPatch.a * w.r);

    // Made-up fields in 380 m zones of rotated strips.
    vec2 zone = floor(p.xz / 380.0);
    float za = hash12(zone) * 3.14159;
    vec2 r = mat2(cos(za), sin(za), -sin(za), cos(za)) * p.xz;
    vec2 strip = vec2(45.0 + 40.0 * hash12(zone + 1.7), 18.0 + 16.0 * hash12(zone + 3.1));
    vec2 cell = floor(r / strip);
    vec2 f = fract(r / strip);
    float hedge = 1.0 - smoothstep(0.0, 0.04, min(min(f.x, 1.0 - f.x), min(f.y, 1.0 - f.y)));
    float isField = step(0.35, hash12(cell + zone)) * w.r * (1.0 - v_more.x);
    if (u_cropCount > 0 && isField > 0.0) {
        int crop = int(hash12(cell * 1.3 + zone) * float(min(u_cropCount, 12))) % min(u_cropCount, 12);
        vec3 fc = u_cropColor[crop] * (0.85 + 0.15 * cos(r.x / 1.5 * 6.2832));
        c = mix(c, fc, isField);
    }
    c = mix(c, vec3(0.12, 0.16, 0.07), hedge * w.r * 0.7);

    // Built-up land: blocks of 70 x 44 m, two rows of houses and streets.
    if (v_more.x > 0.0) {
        vec2 block = p.xz / vec2(70.0, 44.0);
        vec2 bf = fract(block);
        float street = step(bf.x, 0.12) + step(bf.y, 0.14);
        float house = step(0.2, fract(bf.y * 2.0)) * step(0.15, fract(bf.x * 7.0));
        vec3 roof = hash12(floor(block * vec2(7.0, 2.0))) > 0.5 ? vec3(0.45, 0.18, 0.12) : vec3(0.32, 0.32, 0.34);
        vec3 built = street > 0.0 ? vec3(0.25, 0.25, 0.26) : mix(vec3(0.3, 0.33, 0.22), roof, house);
        c = mix(c, built, v_more.x);
    }
    // Roads carry their own colour in the weights.
    if (v_more.w > 0.0) c = mix(c, v_weights.rgb, v_more.w * (1.0 - v_more.y));

    // The aerial picture fades in over 120 m beyond the edge.
    vec2 auv;
    if (aerialUv(p.xz, auv)) {
        vec3 a = texture(u_aerial, auv).rgb;
        c = mix(c, a, smoothstep(0.0, 120.0, beyond) * 0.8);
    }
    // Forest canopy.
    c = mix(c, vec3(0.09, 0.13, 0.06) * (0.8 + 0.4 * texture(u_macro, p.xz / 11.0).r), v_weights.a * (1.0 - v_more.w));
    c = mix(c, vec3(0.85, 0.88, 0.92), snowOn(n, texture(u_macro, p.xz / 23.0).r));
    c *= mix(1.0, 0.7, 0.8 * u_weather.x);

    float shadow = cloudShadow(p);
    vec3 lit = c * (ambientLight(n) + u_sunColor * max(dot(n, u_sunDir), 0.0) * shadow);
    lit *= outsideLight(p);
    lit *= outskirtsFog(p.xz, beyond);
    lit = applyHaze(lit, p);
    lit = mix(lit, skyBehind(p), skyFade(p));
    o_color = vec4(toDisplay(lit), 1.0);
}
)GLSL");
// The order of the mixes is the order of layers: ground, fields, hedges, buildings, roads, aerial
// picture, canopy, snow, each covering what came before. Where v_more.w is above zero the weights
// hold a road colour instead of ground shares, which is why the canopy, read from v_weights.a, is
// scaled by 1 - v_more.w. The aerial picture gains weight with distance past the map: 60 m out it
// has 0.5 * 0.8 = 0.4. The fade to skyBehind comes after light, fog and haze, so fully faded
// ground equals the sky behind it and shows no rim; toDisplay must stay last because the mixes
// work on linear light.
const char* const kOuterFragmentSource = kOuterFragmentText.data();

//-----------------------------------------------------------------------------
// [SECTION] Water
//-----------------------------------------------------------------------------

const char* const kWaterVertexSource = R"GLSL(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec4 a_color;
layout(location = 3) in mat4 i_model;
uniform mat4 u_viewProj;
uniform vec2 u_mapSize;
uniform float u_level;
uniform vec4 u_outerBox;
uniform int u_ribbon;
out vec3 v_world;
out vec4 v_flow;
void main() {
    vec3 world;
    if (u_ribbon == 0) {
        // The unit quad stretched over the map, or over the outskirts' box.
        vec4 box = u_outerBox.z > 0.0 ? u_outerBox : vec4(0.0, 0.0, u_mapSize);
        world = vec3(box.x + a_pos.x * box.z, u_level, box.y + a_pos.z * box.w);
    } else {
        world = (i_model * vec4(a_pos, 1.0)).xyz;
    }
    v_world = world;
    v_flow = a_color;
    gl_Position = u_viewProj * vec4(world, 1.0);
}
)GLSL";

// The sea sheet and the river ribbons share this shader and split the map by u_waterLevels: inside
// the map the sea drops fragments where the stored level is over 2 cm above u_level, and ribbons
// keep only those, so the two do not blend over each other. Rivers slide the wave pattern along
// the flow in two phases half a cycle apart, over 4 seconds. At t0 = 0 the mix weight is 1 and
// only b shows, hiding the jump of a; at t0 = 0.5 it is 0 and only a shows while b restarts.
// Changing one phase without the weight would make the jumps visible.
constexpr auto kWaterFragmentText = joinGlsl("#version 330 core\n", kGridChunk, kHeightMapChunk, kOutskirtsChunk, R"GLSL(
uniform float u_level;
uniform float u_time;
uniform vec4 u_shore;
uniform vec4 u_outerBox;
uniform int u_ribbon;
uniform sampler2D u_outerGround;
uniform sampler2D u_waves;
uniform sampler2D u_waterLevels;
in vec3 v_world;
in vec4 v_flow;
out vec4 o_color;

vec2 waveSlope(vec2 xz, vec2 drift) {
    vec2 s = (texture(u_waves, (xz + drift * 1.0) / 46.0 + u_time * vec2(0.004, 0.002)).rg - 0.5) * 0.6;
    s += (texture(u_waves, (xz + drift * 0.7) / 17.0 - u_time * vec2(0.006, 0.009)).rg - 0.5) * 0.8;
    s += (texture(u_waves, (xz + drift * 0.5) / 6.5 + u_time * vec2(0.015, -0.011)).rg - 0.5) * 0.5;
    return s;
}

void main() {
    vec3 p = v_world;
    vec2 mapSize = max(u_mapSize, vec2(1.0));
    bool inside = p.x >= 0.0 && p.z >= 0.0 && p.x <= mapSize.x && p.z <= mapSize.y;
    vec2 huv = heightUv(p.xz);

    // 1. Sea or ribbon, and depth.
    float levelHere = texture(u_waterLevels, huv).r;
    if (u_ribbon == 0) {
        if (inside && levelHere > u_level + 0.02) discard;
    } else {
        if (!(levelHere > u_level + 0.02)) discard;
    }
    float ground;
    if (inside || u_outerBox.z <= 0.0) ground = texture(u_height, huv).r;
    else ground = texture(u_outerGround, (p.xz - u_outerBox.xy) / u_outerBox.zw).r;
    float depth = p.y - ground;
    if (depth <= 0.0) discard;

    // 2. Waves, carried downstream on rivers.
    float fall = u_ribbon == 1 ? v_flow.b : 0.0;
    // Ribbons carry their flow in the colour's red and green; it stills near the sea.
    vec2 flowDir = u_ribbon == 1 ? v_flow.rg * smoothstep(0.0, 0.8, p.y - u_level) : vec2(0.0);
    vec2 slope;
    if (u_ribbon == 1 && dot(flowDir, flowDir) > 1e-6) {
        float speed = 0.9 + 25.0 * fall;
        float t0 = fract(u_time / 4.0);
        float t1 = fract(u_time / 4.0 + 0.5);
        vec2 a = waveSlope(p.xz - flowDir * speed * t0 * 4.0, vec2(0.0));
        vec2 b = waveSlope(p.xz - flowDir * speed * t1 * 4.0 + 13.0, vec2(0.0));
        slope = mix(a, b, abs(t0 * 2.0 - 1.0));
    } else {
        slope = waveSlope(p.xz, vec2(0.0));
    }
    slope += rainRipples(p.xz) * 1.6;
    vec3 n = normalize(vec3(slope.x * 0.45, 1.0, slope.y * 0.45));
    float dist;
    vec3 v = towardsEye(p, dist);

    // 3. Body, sky reflection and sun glitter.
    vec3 body = mix(vec3(0.06, 0.20, 0.17), vec3(0.008, 0.035, 0.06), 1.0 - exp(-0.55 * depth));
    body *= ambientLight(n) + u_sunColor * max(u_sunDir.y, 0.0) * 0.5;
    float fres = clamp((0.02 + 0.98 * pow(1.0 - max(dot(n, v), 0.0), 5.0)) * 1.2, 0.0, 1.0);
    float shade = cloudShadow(p);
    vec3 c = mix(body, skyColor(reflect(-v, n)) * mix(0.7, 1.0, shade), fres);
    vec3 h = normalize(v + u_sunDir);
    float glitter = pow(max(dot(n, h), 0.0), 600.0) * (1.0 - smoothstep(60.0, 220.0, dist));
    c += u_sunColor * shade * (glitter * 4.0 + pow(max(dot(n, h), 0.0), 2000.0) * 20.0);

    // 4. Foam at the waterline, rapids and falls.
    float lap = 0.5 + 0.5 * sin(u_time * 1.3 + p.x * 0.2 + p.z * 0.17);
    float foam = (1.0 - smoothstep(0.0, max(u_shore.x, 0.01) * (0.7 + 0.6 * lap), depth)) * u_shore.y;
    foam += smoothstep(0.03, 0.1, fall) * 0.5 * texture(u_waves, p.xz / 3.0 + u_time * 0.1).a;
    float sheet = smoothstep(0.45, 1.2, fall);
    c = mix(c, vec3(0.9, 0.93, 0.95) * (ambientLight(vec3(0, 1, 0)) + u_sunColor * 0.6), clamp(foam + sheet, 0.0, 1.0));

    // 5. Alpha.
    float alpha = mix(0.12, 0.95, 1.0 - exp(-1.1 * depth));
    alpha = max(alpha, clamp(foam + sheet, 0.0, 1.0));
    alpha = max(alpha, fres);
    alpha *= smoothstep(0.0, 0.05, depth);

    // 6. Haze, fog of war, the outskirts' fades.
    c = applyHaze(c, p);
    if (inside) {
        c *= texture(u_fogOfWar, p.xz / mapSize).r;
    } else {
        vec2 out2 = max(max(-p.xz, p.xz - mapSize), vec2(0.0));
        float beyond = length(out2);
        c *= outskirtsFog(p.xz, beyond);
        c *= mix(1.0, u_outsideDim, smoothstep(0.0, 6.0, beyond));
        float toSky = skyFade(p);
        c = mix(c, skyBehind(p), toSky);
        alpha = mix(alpha, 0.0, toSky);
    }
    o_color = vec4(toDisplay(c), alpha);
}
)GLSL");
// Fresnel runs from 0.024 looking straight down to a clamped 1 at grazing angles, and alpha is
// kept at least that high, so blending does not thin the sky's reflection over shallow water.
// Depth alone gives alpha 0.12 + 0.83 * (1 - exp(-1.1)) = 0.67 at 1 m. Foam and falls also raise
// it, so the final smoothstep over 5 cm must come after both maxima, or foam would end in a hard
// line at the shore. Inside the map the fog of war texture darkens the water; outside, the
// outskirts' fog does, and alpha falls to zero as the colour turns to sky.
const char* const kWaterFragmentSource = kWaterFragmentText.data();

//-----------------------------------------------------------------------------
// [SECTION] Grass
//-----------------------------------------------------------------------------

constexpr auto kGrassVertexText = joinGlsl("#version 330 core\n", kGroundLooksChunk, kGridChunk, kHeightMapChunk, kFieldAndWearChunk, R"GLSL(
layout(location = 0) in vec3 a_pos;
uniform mat4 u_viewProj;
uniform vec2 u_center;
uniform float u_spacing;
uniform int u_grid;
uniform int u_firstTuft;  // the run's first tuft: each draw is one row's run
uniform float u_radius;
uniform float u_widen;
uniform float u_time;
uniform float u_bladeHeight;
uniform vec2 u_mapSize;
uniform vec3 u_grassAvg;
uniform float u_grassTile;
uniform vec4 u_variant[3];
uniform vec4 u_variantLand[3];
uniform sampler2D u_landform;
uniform float u_snowCover;
uniform int u_cropCount;
uniform vec3 u_cropBlade[12];
uniform vec4 u_cropBladeShape[12];
uniform sampler2D u_grassMask;
out vec3 v_world;
out vec3 v_ground;
out vec3 v_tint;
out float v_y;

vec4 hash4(vec2 p) {
    return fract(sin(vec4(dot(p, vec2(127.1, 311.7)), dot(p, vec2(269.5, 183.3)),
                          dot(p, vec2(419.2, 371.9)), dot(p, vec2(97.3, 457.1)))) * 43758.5453);
}

void main() {
    int k = u_firstTuft + gl_InstanceID;
    int nGrid = u_grid;
    vec2 cellIndex = floor(u_center / u_spacing) + vec2(float(k % nGrid - nGrid / 2), float(k / nGrid - nGrid / 2));
    vec2 cell = cellIndex * u_spacing;
    vec4 h = hash4(cell);
    vec2 pos = cell + h.xy * u_spacing;
    vec2 huv = heightUv(pos);

    float mask = texture(u_grassMask, huv).r;
    float fade = 1.0 - smoothstep(0.6 * u_radius, u_radius, distance(pos, u_center));
    float size = (0.6 + 0.5 * h.w) * fade * (h.z <= mask * mask * 1.15 - 0.1 ? 1.0 : 0.0) * max(1.0 - 1.1 * u_snowCover, 0.0);
    float height = u_bladeHeight;
    if (u_wearMetres > 0.0) {
        vec2 wear = texture(u_wear, pos / u_wearMetres).rg;
        size *= 1.0 - smoothstep(0.1, 0.5, wear.r);
        height *= 1.0 - 0.7 * smoothstep(0.05, 0.6, wear.g);
    }
    vec2 fuv = fieldUv(pos);
    vec4 ids = texture(u_fieldIds, fuv);
    float cover = texture(u_fieldCover, fuv).r;
    vec3 cropTint = vec3(1.0);
    if (ids.a > 0.0) {
        float off = abs(fract(max((ids.a * 255.0 - 128.0) / 70.0, 0.0)) - 0.5) * 3.2;
        if (off > 0.45 && off < 1.5) size = 0.0;
        height *= 0.6;
    }
    int crop = int(ids.r * 255.0 + 0.5) - 1;
    bool inCrop = cover > 0.5 && crop >= 0 && crop < min(u_cropCount, 12);
    if (inCrop) {
        vec4 shape = u_cropBladeShape[crop];
        if (fract(h.z * 7.13 + h.w * 3.7) > shape.y) size = 0.0;
        height *= shape.x;
        cropTint = u_cropBlade[crop] * (0.9 + 0.2 * ids.b);
        if (shape.z > 0.0) {
            float angle = ids.g * 3.14159;
            float stripe = floor(dot(pos, vec2(-sin(angle), cos(angle))) / shape.z);
            float sgn = mod(stripe, 2.0) < 1.0 ? 1.0 : -1.0;
            cropTint *= 1.0 + sgn * shape.w;
            height *= 1.0 + sgn * shape.w * 1.5;
        }
    }

    float turn = h.x * 6.2831853;
    vec3 b = a_pos * vec3(size * u_widen, size * height, size * u_widen);
    b = vec3(cos(turn) * b.x + sin(turn) * b.z, b.y, -sin(turn) * b.x + cos(turn) * b.z);
    float gust = 0.5 * sin(1.6 * u_time + 0.21 * pos.x + 0.13 * pos.y) + 0.2 * sin(2.7 * u_time + 0.5 * pos.x);
    b.xz += vec2(0.8, 0.5) * gust * 0.12 * a_pos.y * a_pos.y * size;
    float ground = texture(u_height, huv).r;
    vec3 world = vec3(pos.x, ground, pos.y) + b;

    vec2 guv = huv;
    vec4 land = texture(u_landform, guv);
    float wet = land.g;
    float hollow = land.a * 2.0 - 1.0;
    vec3 tint = mix(vec3(0.85, 0.95, 0.80), vec3(1.15, 1.05, 0.85), h.y) * cropTint;
    vec3 groundColour;
    if (inCrop) {
        groundColour = u_grassAvg;
    } else {
        groundColour = textureLod(u_groundAlbedo, vec3(pos / max(u_grassTile, 0.1), 0.0), 2.5).rgb;
        for (int i = 0; i < 3; ++i) {
            vec4 v = u_variant[i];
            if (v.x < 0.0) continue;
            float e = macroAt(pos, max(v.z, 1.0)) - v.w + u_variantLand[i].x * wet;
            if (e <= -0.12) continue;
            groundColour = mix(groundColour, textureLod(u_groundAlbedo, vec3(pos / max(v.y, 0.1), v.x), 2.5).rgb,
                               clamp(4.5 * e, 0.0, 1.0));
        }
        groundColour *= meadowTint(pos, wet, 0.0) * mix(1.0, 0.9, smoothstep(0.1, 0.5, hollow));
    }
    v_world = world;
    v_ground = groundColour;
    v_tint = tint;
    v_y = a_pos.y;
    gl_Position = u_viewProj * vec4(world, 1.0);
}
)GLSL");
const char* const kGrassVertexSource = kGrassVertexText.data();

// Blades are lit with a straight-up normal, like level ground, so a tuft does not flicker as its
// faces turn. The dark root is applied twice, to the albedo and to the light: close by, a root
// keeps 0.6 * 0.6 = 0.36, and beyond 140 m 0.9 * 0.9 = 0.81, which evens out far grass. Occlusion
// acts fully on the sky's light but half on the sun's, so ao 0.4 leaves 0.7 of it. The 0.08 added
// to the shadowed sun term keeps some sunlight in full shadow. Fog of war multiplies after the
// haze, so hidden land darkens together with its haze.
const char* const kGrassFragmentSource = R"GLSL(#version 330 core
in vec3 v_world;
in vec3 v_ground;
in vec3 v_tint;
in float v_y;
out vec4 o_color;
void main() {
    float dist = distance(v_world, u_camPos);
    float root = mix(0.6, 0.9, smoothstep(40.0, 140.0, dist));
    vec3 albedo = v_ground * mix(root, 1.15, v_y) * v_tint;
    albedo = mix(albedo, vec3(0.6, 0.63, 0.68), 0.7 * u_weather.y * v_y);
    albedo *= 1.0 - 0.25 * u_weather.x;
    vec3 up = vec3(0.0, 1.0, 0.0);
    float ao = screenAO(gl_FragCoord.xy);
    vec3 light = ambientLight(up) * ao
               + u_sunColor * (0.7 * sunShadow(v_world, up) * cloudShadow(v_world) + 0.08) * mix(1.0, ao, 0.5)
               + pointLights(v_world, up);
    vec3 c = albedo * light * mix(root, 1.0, v_y) * outsideLight(v_world);
    c = applyHaze(c, v_world);
    c *= texture(u_fogOfWar, v_world.xz / max(u_mapSize, vec2(1.0))).r;
    o_color = vec4(toDisplay(c), 1.0);
}
)GLSL";

//-----------------------------------------------------------------------------
// [SECTION] Precipitation
//-----------------------------------------------------------------------------

constexpr auto kPrecipitationVertexText = joinGlsl("#version 330 core\n", kGridChunk, kHeightMapChunk, kStripCornerChunk, R"GLSL(
uniform mat4 u_viewProj;
uniform vec3 u_eye;
uniform vec3 u_center;
uniform vec3 u_box;
uniform vec3 u_fall;
uniform float u_time;
uniform int u_snow;
out vec2 v_corner;
out float v_alpha;
void main() {
    float n = 0.618 * float(gl_InstanceID) + 1.0;
    vec4 h = fract(sin(n * vec4(12.9898, 78.233, 37.719, 93.989)) * 43758.5453);
    vec3 lo = u_center - u_box * 0.5;
    vec3 p = h.xyz * u_box * 4.0 + u_fall * u_time * (0.85 + 0.3 * h.w);
    p = lo + mod(p - lo, u_box);
    if (u_snow == 1) p.xz += 0.35 * vec2(sin(1.3 * u_time + 6.28 * h.w), cos(1.1 * u_time + 6.28 * h.x));
    vec2 c = stripCorner();
    vec3 view = normalize(p - u_eye);
    float dist = distance(p, u_eye);
    vec3 axis = u_snow == 1 ? normalize(cross(view, vec3(1.0, 0.0, 0.0)) + vec3(0.0, 1e-5, 0.0))
                            : normalize(u_fall);
    vec3 side = normalize(cross(axis, view) + vec3(1e-5, 0.0, 0.0));
    vec2 halfSize = u_snow == 1 ? vec2(0.05, 0.05) : vec2(0.012, 0.55);
    halfSize.x *= 1.0 + 0.012 * dist;
    vec3 world = p + side * c.x * halfSize.x + axis * c.y * halfSize.y;
    vec3 hi = lo + u_box;
    float edge = min(min(p.x - lo.x, hi.x - p.x), min(p.z - lo.z, hi.z - p.z));
    float aboveGround = p.y > groundAt(p.xz) ? 1.0 : 0.0;
    v_alpha = smoothstep(0.0, 0.12 * u_box.x, edge) * aboveGround * smoothstep(3.0, 10.0, dist)
            * smoothstep(0.0, 6.0, hi.y - p.y);
    v_corner = c;
    gl_Position = u_viewProj * vec4(world, 1.0);
}
)GLSL");
// No particle state is kept: each drop's place follows from its instance number and u_time, then
// wraps into the box around u_center. The unwrapped place does not depend on the centre, so moving
// the box does not drag the drops along. With lo = 10 and a box 40 wide, a drop at 95 shows at 10
// + mod(85, 40) = 15. The alpha fades at the sides and top hide the jump when a drop wraps, and
// the fade from 10 down to 3 keeps drops off the eye. Every side of u_box must be above zero, and
// for rain u_fall must not be zero, since it is normalised.
const char* const kPrecipitationVertexSource = kPrecipitationVertexText.data();

// Flakes fade by distance from the middle of the quad and reach zero at length 1, so the quad's
// corners do not show; streaks fade linearly across their width and from 0.4 outwards along their
// length. A flake fragment at 0.65 has shape 0.5, and with v_alpha 0.8 and u_opacity 0.5 ends at
// alpha 0.2. Fragments under 0.004, about one step of an 8-bit channel, are dropped. The colour is
// not multiplied by alpha, so blending has to weigh it by source alpha. It scales with u_ambSky
// and u_sunColor from kAtmosphereChunk, so rain and snow dim with the light instead of glowing at
// night.
const char* const kPrecipitationFragmentSource = "#version 330 core\n"
R"GLSL(
uniform int u_snow;
uniform float u_opacity;
in vec2 v_corner;
in float v_alpha;
out vec4 o_color;
void main() {
    float shape = u_snow == 1 ? 1.0 - smoothstep(0.3, 1.0, length(v_corner))
                              : (1.0 - abs(v_corner.x)) * (1.0 - smoothstep(0.4, 1.0, abs(v_corner.y)));
    float a = shape * v_alpha * u_opacity;
    if (a < 0.004) discard;
    vec3 c = (u_snow == 1 ? vec3(0.95, 0.96, 1.0) : vec3(0.62, 0.66, 0.72)) * (1.6 * u_ambSky + 0.5 * u_sunColor);
    o_color = vec4(toDisplay(c), a);
}
)GLSL";

//-----------------------------------------------------------------------------
// [SECTION] Shadow depth
//-----------------------------------------------------------------------------

const char* const kShadowVertexSource = R"GLSL(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 3) in mat4 i_model;
layout(location = 8) in vec2 a_uv;
uniform mat4 u_lightViewProj;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = u_lightViewProj * i_model * vec4(a_pos, 1.0);
}
)GLSL";

// There is no colour output: the pass exists for the depth the rasteriser writes, and the shader's
// only effect is to stop that write. With u_alphaCutoff 0.5, a texel of alpha 0.3 is discarded and
// leaves a hole, so a leaf card casts the outline of its leaves and not of its whole quad. At
// cutoff 0 or below the first test fails and && skips the texture read, so opaque meshes need
// neither an albedo texture nor meaningful a_uv values. Keep the cutoff test first for that
// reason.
const char* const kShadowFragmentSource = R"GLSL(#version 330 core
uniform float u_alphaCutoff;
uniform sampler2D u_albedo;
in vec2 v_uv;
void main() {
    if (u_alphaCutoff > 0.0 && texture(u_albedo, v_uv).a < u_alphaCutoff) discard;
}
)GLSL";

//-----------------------------------------------------------------------------
// [SECTION] Ambient occlusion
//-----------------------------------------------------------------------------

constexpr auto kSsaoFragmentText = joinGlsl("#version 330 core\n", kWorldFromDepthChunk, R"GLSL(
uniform mat4 u_viewProj;
uniform vec3 u_eye;
uniform vec2 u_texel;
uniform vec2 u_radius;
uniform float u_strength;
out vec4 o_color;
void main() {
    vec2 uv = gl_FragCoord.xy * u_texel;
    float d = texture(u_depth, uv).r;
    if (d >= 1.0) { o_color = vec4(1.0); return; }
    vec3 p = worldAt(uv);
    // The nearer neighbour on each axis, so silhouettes do not smear.
    vec3 px1 = worldAt(uv + vec2(u_texel.x, 0.0)), px0 = worldAt(uv - vec2(u_texel.x, 0.0));
    vec3 py1 = worldAt(uv + vec2(0.0, u_texel.y)), py0 = worldAt(uv - vec2(0.0, u_texel.y));
    vec3 dx = distance(px1, p) < distance(px0, p) ? px1 - p : p - px0;
    vec3 dy = distance(py1, p) < distance(py0, p) ? py1 - p : p - py0;
    vec3 n = normalize(cross(dy, dx) + vec3(0.0, 1e-6, 0.0));
    if (dot(n, u_eye - p) < 0.0) n = -n;
    vec3 t = normalize(abs(n.y) < 0.99 ? cross(n, vec3(0.0, 1.0, 0.0)) : cross(n, vec3(1.0, 0.0, 0.0)));
    vec3 b = cross(n, t);
    float eyeDist = distance(p, u_eye);
    float radius = u_radius.x + u_radius.y * eyeDist;
    float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    float occluded = 0.0;
    for (int i = 0; i < 12; ++i) {
        float f = (float(i) + 0.5) / 12.0;
        float angle = 2.39996 * float(i) + 6.2831853 * noise;
        float z = sqrt(fract(7.0 * f + noise));
        float r = sqrt(1.0 - z * z);
        float len = mix(0.15, 1.0, f * f) * radius;
        vec3 s = p + (t * cos(angle) * r + b * sin(angle) * r + n * (z + 0.05)) * len;
        vec4 clip = u_viewProj * vec4(s, 1.0);
        if (clip.w <= 0.0) continue;
        vec2 suv = clip.xy / clip.w * 0.5 + 0.5;
        if (any(lessThan(suv, vec2(0.0))) || any(greaterThan(suv, vec2(1.0)))) continue;
        float ahead = distance(s, u_eye) - distance(worldAt(suv), u_eye);
        occluded += step(0.03 * radius, ahead) * smoothstep(0.0, 1.0, 0.5 * radius / max(ahead, 0.001));
    }
    o_color = vec4(vec3(clamp(1.0 - occluded / 12.0 * u_strength, 0.0, 1.0)), 1.0);
}
)GLSL");
// Twelve points in a half-ball over the surface are projected to the screen and compared with the
// depth there. Their lengths grow with f squared, from about 0.15 to 0.93 of the radius, crowding
// them near the contact. A point counts only when it lies at least 0.03 radius behind the stored
// surface, which keeps a flat face from darkening itself. The weight then drops with the gap: half
// at one radius, about 0.16 at two, so a distant foreground object casts no broad halo. Points off
// the screen or behind the eye add nothing but still count in the 12, so they pass as open.
const char* const kSsaoFragmentSource = kSsaoFragmentText.data();

// The per-pixel noise that turns the sampling pattern leaves grain, which this 5 x 5 average
// smooths, so it has to run after the occlusion pass and read its result through u_ao. A
// neighbour's weight falls with its difference in eye distance, so the average does not leak
// across silhouettes. The tolerance is 0.02 * centre + 0.1: at 20 m that is 0.5, so a neighbour
// 0.5 m nearer or farther weighs 0.37 and one 5 m off practically nothing. It grows with distance
// because adjacent pixels on a slanted surface lie further apart there; a fixed tolerance would
// leave far ground grainy.
constexpr auto kSsaoBlurFragmentText = joinGlsl("#version 330 core\n", kWorldFromDepthChunk, R"GLSL(
uniform vec3 u_eye;
uniform vec2 u_texel;
uniform sampler2D u_ao;
out vec4 o_color;
void main() {
    vec2 uv = gl_FragCoord.xy * u_texel;
    float centre = distance(worldAt(uv), u_eye);
    float sum = 0.0, weights = 0.0;
    for (int y = -2; y <= 2; ++y) {
        for (int x = -2; x <= 2; ++x) {
            vec2 at = uv + vec2(float(x), float(y)) * u_texel;
            float d = distance(worldAt(at), u_eye);
            float w = exp(-abs(d - centre) / (0.02 * centre + 0.1));
            sum += texture(u_ao, at).r * w;
            weights += w;
        }
    }
    o_color = vec4(vec3(sum / max(weights, 1e-4)), 1.0);
}
)GLSL");
// The centre texel has weight exp(0) = 1, so the weights add up to at least 1, and a pixel with no
// similar neighbour, such as a thin wire, keeps about its own value. Dividing by the sum makes
// this a true average: where all 25 inputs are equal the result is that same value, so u_strength,
// already applied in the pass before, is not applied again. Both passes repeat the value in red,
// green and blue; screenAO reads the red channel, where 1 means open and 0 fully occluded. The
// pointer refers to a namespace-scope constant, which lives as long as the program.
const char* const kSsaoBlurFragmentSource = kSsaoBlurFragmentText.data();

}  // namespace bkn
