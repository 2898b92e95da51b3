// GLSL of the full-screen vertex stage, the lit model program, the minimap and
// the post-processing chain.
//
// Index
//   [SECTION] Full-screen triangle
//   [SECTION] Lit models
//   [SECTION] Minimap
//   [SECTION] Temporal anti-aliasing
//   [SECTION] Bloom and present

#include "render/shader_sources.h"

#include "render/shader_chunks.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Full-screen triangle
//-----------------------------------------------------------------------------

constexpr auto kFullScreenVertexText = joinGlsl("#version 330 core\n", kFullScreenChunk, R"(
out vec2 v_uv;
void main() {
    vec2 uv = fullScreenUv();
    v_uv = uv;
    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
)");
// The pointer refers into the constexpr text above, which has static storage, so it stays valid
// for the whole run; making that text a local would leave the pointer dangling. The stage declares
// no attributes of its own and takes its corner from fullScreenUv. Doubling and subtracting one
// maps 0 to 1 onto clip space: uv 0 gives -1, 0.5 gives 0, 1 gives 1, and a corner at uv 2 would
// land at 3, outside the screen. The fragment texts that declare v_uv need this exact output name;
// the sharpening pass goes by gl_FragCoord instead.
const char* const kFullScreenVertexSource = kFullScreenVertexText.data();

//-----------------------------------------------------------------------------
// [SECTION] Lit models
//-----------------------------------------------------------------------------

constexpr auto kLitVertexText = joinGlsl("#version 330 core\n", kLinearColourChunk, R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec2 a_uv;
layout(location = 9) in vec4 i_extra;
layout(location = 10) in vec4 a_wheel;

uniform mat4 u_viewProj;
uniform int u_foliage;
uniform float u_windTime;

out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
out vec3 v_origin;
out vec3 v_tint;
out vec3 v_local;

mat3 rotateX(float a) { float c = cos(a), s = sin(a); return mat3(1, 0, 0, 0, c, s, 0, -s, c); }
mat3 rotateY(float a) { float c = cos(a), s = sin(a); return mat3(c, 0, -s, 0, 1, 0, s, 0, c); }

void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec3 pos = a_pos;
    vec3 nrm = a_normal;
    // Wheels roll about the axle; the inner wheel of a turn rolls less.
    if (a_wheel.w != 0.0) {
        float radius = abs(a_wheel.w);
        float angle = (i_extra.z - i_extra.w * a_wheel.x) / radius;
        mat3 r = rotateX(angle);
        if (a_wheel.w < 0.0) r = rotateY(i_extra.y) * r;
        pos = a_wheel.xyz + r * (pos - a_wheel.xyz);
        nrm = r * nrm;
    }
    vec4 world = model * vec4(pos, 1.0);
    vec3 origin = model[3].xyz;
    vec3 tint = vec3(1.0);
    if (u_foliage != 0) {
        float h = max(world.y - origin.y, 0.0);
        float seed = fract(sin(dot(origin.xz, vec2(12.9898, 78.233))) * 43758.5453);
        float t = u_windTime + 17.0 * seed;
        float gust = 0.6 * sin(0.9 * t + 0.02 * world.x) + 0.3 * sin(2.1 * t + 0.05 * world.z);
        world.xz += vec2(0.8, 0.5) * gust * 0.0035 * h * h;
        vec3 flutter = vec3(sin(6.3 * t + 2.1 * world.x), 0.5 * sin(5.1 * t + 1.7 * world.z),
                            cos(7.1 * t + 2.3 * world.z)) * 0.025 * min(h, 4.0) / 4.0;
        world.xyz += flutter;
        tint = mix(vec3(0.82, 0.9, 0.78), vec3(1.12, 1.08, 0.9), seed) * (0.88 + 0.24 * fract(7.13 * seed));
    }
    v_world = world.xyz;
    v_normal = normalize(mat3(model) * nrm);
    v_color = linearColour(a_color * i_color);
    v_uv = a_uv + vec2(i_extra.x, 0.0);
    v_origin = origin;
    v_tint = tint;
    v_local = pos;
    gl_Position = u_viewProj * world;
}
)");
// A zero a_wheel.w skips the wheel step, which also keeps the division by the radius valid. A
// negative one marks a wheel that steers too: it rolls first and is then turned by i_extra.y. With
// i_extra.z 2, i_extra.w 0.1 and radius 0.5, a wheel at x 1 rolls 3.8 radians and one at x -1
// rolls 4.2. Foliage sways with the square of its height above the instance's origin, so its foot
// stays put, and flutter reaches full size at height 4. The seed comes from the origin, giving all
// vertices of a plant one phase and tint.
const char* const kLitVertexSource = kLitVertexText.data();

// Uses from the atmosphere chunk: ambientLight, cloudShadow, snowOn, sunShadow,
// outsideLight, applyHaze, screenAO, toDisplay and the sun, sky and
// weather uniforms; from the point-light chunk: pointLights, u_night, u_fogOfWar.
constexpr auto kLitFragmentText = joinGlsl("#version 330 core\n", kHashChunk, R"(
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
in vec3 v_origin;
in vec3 v_tint;
in vec3 v_local;

uniform int u_unlit;
uniform int u_glass;
uniform int u_lamp;
uniform int u_windows;
uniform int u_interiors;
uniform int u_layered;
uniform float u_alphaCutoff;
uniform vec3 u_eggPos;
uniform vec3 u_eggNormal;
uniform sampler2D u_albedo;
uniform sampler2DArray u_layers;
uniform sampler2D u_normalMap;
uniform sampler2D u_armMap;
uniform sampler2DArray u_layerNormal;
uniform sampler2DArray u_layerArm;
uniform vec4 u_pbr;  // normal strength, ARM present, roughness, metallic

out vec4 o_color;

float hash13(vec3 p) { return fract(sin(dot(p, vec3(127.1, 311.7, 74.7))) * 43758.5453); }

// Normal mapping without tangents: the frame from screen-space derivatives.
vec3 perturb(vec3 n, vec3 mapped, float strength) {
    vec3 dp1 = dFdx(v_world), dp2 = dFdy(v_world);
    vec2 du1 = dFdx(v_uv), du2 = dFdy(v_uv);
    float det = du1.x * du2.y - du2.x * du1.y;
    if (abs(det) < 1e-12 || strength <= 0.0) return n;
    vec3 t = normalize((dp1 * du2.y - dp2 * du1.y) / det);
    vec3 b = normalize((dp2 * du1.x - dp1 * du2.x) / det);
    vec3 m = mapped * 2.0 - 1.0;
    m.xy *= strength;
    return normalize(mat3(t, b, n) * m);
}

float ggx(vec3 n, vec3 v, vec3 l, float rough) {
    vec3 h = normalize(v + l);
    float a = rough * rough;
    float a2 = a * a;
    float nh = max(dot(n, h), 0.0);
    float d = nh * nh * (a2 - 1.0) + 1.0;
    float nl = max(dot(n, l), 0.0);
    float nv = max(dot(n, v), 1e-3);
    float k = (rough + 1.0) * (rough + 1.0) / 8.0;
    float vis = 1.0 / ((nl * (1.0 - k) + k) * (nv * (1.0 - k) + k));
    return a2 / (3.14159265 * d * d) * vis * 0.25 * nl;
}

// A room behind a window pane: the view ray traced into a box of the room's size.
vec3 roomColour(vec3 world, vec3 n, vec3 view, vec3 roomSize, float night, float daylight, out float lit) {
    vec3 cell = floor(world / roomSize);
    float h = hash13(cell + floor(v_origin * 0.1));
    vec3 local = (world - cell * roomSize) / roomSize;
    vec3 dir = -view;
    vec3 inside = -n;
    vec3 t = (step(0.0, dir) - local) / max(abs(dir), vec3(1e-4)) * sign(dir + 1e-6);
    float travel = min(min(abs(t.x), abs(t.y)), abs(t.z));
    vec3 hit = local + dir * travel;
    vec3 wall = mix(vec3(0.55, 0.5, 0.45), vec3(0.75, 0.72, 0.65), hash12(cell.xz + 3.1));
    vec3 floorC = mix(vec3(0.3, 0.22, 0.15), vec3(0.45, 0.4, 0.35), hash12(cell.xz + 7.7));
    vec3 ceiling = vec3(0.85);
    vec3 c = hit.y < 0.02 ? floorC : (hit.y > 0.98 ? ceiling : wall);
    float depthShade = 1.0 - 0.5 * clamp(dot(hit - local, inside), 0.0, 1.0);
    lit = (u_windows == 2 || h < 0.08 + 0.42 * night) ? 1.0 : 0.0;
    vec3 lamp = mix(vec3(1.0, 0.45, 0.16), vec3(1.0, 0.66, 0.34), hash12(cell.xy + 1.3));
    if (hash12(cell.zy + 5.9) < 0.1) lamp = vec3(0.45, 0.6, 1.0) * 0.7;
    if (u_windows == 2) lamp = vec3(1.0, 0.92, 0.78) * 1.3;
    float blind = step(0.85, hit.y + 0.3 * hash12(cell.xz));
    c = mix(c, vec3(0.8, 0.78, 0.7), blind * 0.8);
    return c * depthShade * daylight + lamp * lit * min(1.6 * night, 1.0) * c;
}

void main() {
    int layer = int(floor(v_color.a * 255.0 + 0.5));
    vec4 albedo = u_layered != 0 ? texture(u_layers, vec3(v_uv, float(layer))) : texture(u_albedo, v_uv);
    float alpha = u_layered != 0 ? 1.0 : v_color.a * albedo.a;
    if (albedo.a < u_alphaCutoff) discard;
    vec3 c = v_color.rgb * albedo.rgb * v_tint;
    if (u_unlit != 0) {
        o_color = vec4(toDisplay(applyHaze(c, v_world)), alpha);
        return;
    }
    vec3 geom = normalize(v_normal);
    if (!gl_FrontFacing) geom = -geom;
    vec3 n = geom;
    float rough = clamp(u_pbr.z, 0.08, 1.0);
    float metal = clamp(u_pbr.w, 0.0, 1.0);
    float surfaceAo = 1.0;
    if (u_pbr.x > 0.0) {
        vec3 mapped = u_layered != 0 ? texture(u_layerNormal, vec3(v_uv, float(layer))).rgb
                                     : texture(u_normalMap, v_uv).rgb;
        n = perturb(n, mapped, u_pbr.x);
    }
    if (u_pbr.y > 0.0) {
        vec3 arm = u_layered != 0 ? texture(u_layerArm, vec3(v_uv, float(layer))).rgb : texture(u_armMap, v_uv).rgb;
        rough = clamp(arm.g * u_pbr.z, 0.08, 1.0);
        metal = clamp(arm.b * u_pbr.w, 0.0, 1.0);
        surfaceAo = arm.r;
    }
    // Weather: wet tops darken, snow settles on what faces up.
    c *= 1.0 - 0.3 * u_weather.x * max(n.y, 0.0);
    float drift = fract(sin(dot(floor(v_world.xz / 5.0), vec2(12.9898, 78.233))) * 43758.5453);
    c = mix(c, vec3(0.62, 0.65, 0.7), 0.85 * snowOn(n, drift));

    vec3 view = normalize(u_camPos - v_world);
    float ndl = max(dot(n, u_sunDir), 0.0) * smoothstep(-0.05, 0.15, dot(geom, u_sunDir));
    float lit = sunShadow(v_world, geom) * cloudShadow(v_world);
    if (u_alphaCutoff > 0.0) {
        float back = max(dot(-view, u_sunDir), 0.0);
        ndl = max((dot(n, u_sunDir) + 0.45) / 1.45, 0.0) * 0.85 + 0.35 * back * back * back;
    }
    float ao = screenAO(gl_FragCoord.xy);
    vec3 ambient = ambientLight(n);
    vec3 point = pointLights(v_world, n);
    vec3 diffuse = c * (1.0 - metal) *
                   (ambient * ao * surfaceAo + u_sunColor * ndl * lit * mix(1.0, ao, 0.5) * mix(1.0, surfaceAo, 0.4) +
                    point);
    vec3 colour = diffuse;
    bool isGlass = u_glass != 0;
    if (!isGlass && alpha >= 0.999) {
        vec3 f0 = mix(vec3(0.04), c, metal);
        colour += f0 * u_sunColor * ggx(n, view, u_sunDir, rough) * lit;
        vec3 r = reflect(-view, n);
        vec3 sky = mix(u_skyHorizon, u_skyZenith, clamp(r.y, 0.0, 1.0));
        colour += c * metal * sky * mix(0.6, 0.15, rough) * ao;
    }
    float night = u_night.x;
    bool vertical = abs(geom.y) < 0.3;
    bool facadeGlass = u_layered != 0 && u_pbr.y > 0.0 && rough < 0.2;
    float roomLit = 0.0;
    if (isGlass) {
        vec3 r = reflect(-view, n);
        vec3 env = mix(u_skyHorizon * 0.65, u_skyZenith * 0.9, smoothstep(-0.1, 0.8, r.y + 0.45));
        env *= 0.9 + 0.1 * sin(dot(v_world, vec3(1.1, 1.9, 1.1)));
        float fres = 0.18 + 0.82 * pow(1.0 - max(dot(n, view), 0.0), 4.0);
        vec3 behind = c * 0.8;
        if (u_interiors != 0 && vertical && u_windows != 0) {
            float daylight = dot(ambientLight(vec3(0.0, 1.0, 0.0)), vec3(0.2126, 0.7152, 0.0722)) * 0.75 +
                             dot(u_sunColor, vec3(0.2126, 0.7152, 0.0722)) * 0.06 * lit;
            vec3 size = u_windows == 2 ? vec3(6.0, 3.4, 6.0) : vec3(3.0, 4.0, 3.0);
            behind = roomColour(v_world, geom, view, size, night, daylight, roomLit);
        }
        colour = mix(behind, env, fres) + u_sunColor * pow(max(dot(r, u_sunDir), 0.0), 400.0) * 6.0 * lit;
    } else if (facadeGlass && u_interiors != 0 && vertical) {
        float daylight = dot(ambientLight(vec3(0.0, 1.0, 0.0)), vec3(0.2126, 0.7152, 0.0722)) * 0.75;
        vec3 room = roomColour(v_world, geom, view, vec3(3.0, 3.0, 4.0), night, daylight, roomLit);
        float fres = 0.15 + 0.85 * pow(1.0 - max(dot(n, view), 0.0), 5.0);
        colour = mix(room, colour, fres);
    }
    if (night > 0.0 && u_lamp != 0) colour += c * 3.0 * night;
    // The easter-egg room keeps its blind down.
    if (dot(u_eggNormal, u_eggNormal) > 0.0 && distance(v_world, u_eggPos) < 2.0 && dot(geom, u_eggNormal) > 0.7) {
        colour = mix(colour, vec3(1.0, 0.85, 0.6) * min(2.0 * night, 1.0), 0.8);
    }
    colour *= outsideLight(v_world);
    colour = applyHaze(colour, v_world);
    float fog = texture(u_fogOfWar, v_world.xz / u_mapSize).r;
    colour *= fog;
    o_color = vec4(toDisplay(colour), alpha);
}
)");
// On layered models v_color.a carries a texture layer instead of opacity: 3/255 picks layer 3 and
// alpha becomes 1. The ARM texture holds occlusion, roughness and metal in that order, the last
// two scaled by u_pbr. Weather comes after normal mapping because it needs the final normal.
// roomColour divides the world into cells, so x 7 with rooms 3 wide is cell 2, a third of the way
// in, and the nearest of three exit planes is what the ray hits. Lit rooms rise from 8 percent by
// day to 50 at full night. Fog of war multiplies after haze, or hidden ground would glow with
// haze.
const char* const kLitFragmentSource = kLitFragmentText.data();

//-----------------------------------------------------------------------------
// [SECTION] Minimap
//-----------------------------------------------------------------------------

constexpr auto kMinimapVertexText = joinGlsl("#version 330 core\n", kScreenChunk, R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = screenToClip(a_pos);
}
)");
// Corners arrive in screen coordinates and go through screenToClip, while texture coordinates pass
// unchanged, so where the map sits and which part it shows can be set independently. The fragment
// stage reads both terrain and fog of war with this one v_uv, so the two textures must cover the
// same area with the same orientation. Locations 0 and 1 have to match the vertex layout, two
// floats each.
const char* const kMinimapVertexSource = kMinimapVertexText.data();

const char* const kMinimapFragmentSource = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_terrain;
uniform sampler2D u_fogOfWar;
out vec4 o_color;
void main() {
    float fog = texture(u_fogOfWar, v_uv).r;
    vec3 c = texture(u_terrain, v_uv).rgb * max(pow(fog, 0.4545), 0.08);
    o_color = vec4(c, 1.0);
}
)";

//-----------------------------------------------------------------------------
// [SECTION] Temporal anti-aliasing
//-----------------------------------------------------------------------------

constexpr auto kTaaFragmentText = joinGlsl("#version 330 core\n", kWorldFromDepthChunk, R"(
in vec2 v_uv;
uniform sampler2D u_current;
uniform sampler2D u_history;
uniform mat4 u_prevViewProj;
uniform vec2 u_texel;
uniform vec2 u_jitter;
uniform int u_still;
uniform int u_historyValid;
out vec4 o_color;

vec3 toYCoCg(vec3 c) {
    return vec3(0.25 * c.r + 0.5 * c.g + 0.25 * c.b, 0.5 * c.r - 0.5 * c.b, -0.25 * c.r + 0.5 * c.g - 0.25 * c.b);
}
vec3 fromYCoCg(vec3 y) { return vec3(y.x + y.y - y.z, y.x + y.z, y.x - y.y - y.z); }

void main() {
    vec2 p = v_uv + u_jitter;
    vec3 c = texture(u_current, p).rgb;
    vec3 lo = vec3(1e9), hi = vec3(-1e9), sum = vec3(0.0), sum2 = vec3(0.0);
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            vec3 s = toYCoCg(texture(u_current, p + vec2(x, y) * u_texel).rgb);
            lo = min(lo, s);
            hi = max(hi, s);
            sum += s;
            sum2 += s * s;
        }
    }
    if (u_still == 0) {
        vec3 mean = sum / 9.0;
        vec3 sigma = sqrt(max(sum2 / 9.0 - mean * mean, vec3(0.0)));
        lo = max(lo, mean - 1.25 * sigma);
        hi = min(hi, mean + 1.25 * sigma);
    }
    vec4 previous = u_prevViewProj * vec4(worldAt(p), 1.0);
    vec2 q = previous.xy / previous.w * 0.5 + 0.5;
    if (u_historyValid == 0 || any(lessThan(q, vec2(0.0))) || any(greaterThan(q, vec2(1.0)))) {
        o_color = vec4(c, 1.0);
        return;
    }
    vec3 history = fromYCoCg(clamp(toYCoCg(texture(u_history, q).rgb), lo, hi));
    float movement = length((q - v_uv) / u_texel);
    float k = u_still != 0 ? 0.95 : mix(0.9, 0.75, clamp(movement / 8.0, 0.0, 1.0));
    o_color = vec4(mix(c, history, k), 1.0);
}
)");
const char* const kTaaFragmentSource = kTaaFragmentText.data();

//-----------------------------------------------------------------------------
// [SECTION] Bloom and present
//-----------------------------------------------------------------------------

const char* const kBloomBrightFragmentSource = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_image;
uniform vec2 u_texel;
uniform float u_threshold;
out vec4 o_color;
void main() {
    vec3 c = (texture(u_image, v_uv + vec2(-1.0, -1.0) * u_texel).rgb +
              texture(u_image, v_uv + vec2(1.0, -1.0) * u_texel).rgb +
              texture(u_image, v_uv + vec2(-1.0, 1.0) * u_texel).rgb +
              texture(u_image, v_uv + vec2(1.0, 1.0) * u_texel).rgb) * 0.25;
    float k = u_threshold > 0.0 ? smoothstep(u_threshold, 1.0, max(c.r, max(c.g, c.b))) : 1.0;
    o_color = vec4(c * k * k, 1.0);
}
)";

// Blurs along one axis per pass, with u_dir as the step in texture coordinates: a pass across and
// a pass down take 9 lookups each where a full square would take 81. The centre is read before the
// loop because inside it would be counted twice. Centre weight plus twice the other four comes to
// 0.227 + 2 * 0.3865, about 1, so brightness is kept; changing a weight means rebalancing the
// rest. The last taps lie 6 steps out. The source must not be the texture being drawn into, as
// OpenGL leaves such reads undefined.
const char* const kBloomBlurFragmentSource = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_image;
uniform vec2 u_dir;
out vec4 o_color;
const float kOffsets[5] = float[](0.0, 1.5, 3.0, 4.5, 6.0);
const float kWeights[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
void main() {
    vec3 c = texture(u_image, v_uv).rgb * kWeights[0];
    for (int i = 1; i < 5; ++i) {
        c += texture(u_image, v_uv + u_dir * kOffsets[i]).rgb * kWeights[i];
        c += texture(u_image, v_uv - u_dir * kOffsets[i]).rgb * kWeights[i];
    }
    o_color = vec4(c, 1.0);
}
)";

// Sharpening comes first so that it acts on the picture and not on the glow, and the vignette last
// so that it darkens both. The glow is laid on by a screen blend, which cannot pass 1: a colour of
// 0.5 with blur 0.4 and u_sharpen 0.5 becomes 0.55, and a glow of 0.2 lifts it to 1 - 0.45 * 0.8 =
// 0.64. The texel ratio makes the vignette round: 1.78 at 1920 by 1080. It starts a quarter of the
// height from the centre. kSharpenFragmentSource and kUpscaleFragmentSource repeat these formulas,
// so change them together.
const char* const kPresentFragmentSource = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_image;
uniform sampler2D u_bloom;
uniform sampler2D u_bloomWide;
uniform float u_bloomAmount;
uniform float u_vignette;
uniform float u_sharpen;
uniform vec2 u_texel;
out vec4 o_color;
void main() {
    vec3 c = texture(u_image, v_uv).rgb;
    vec3 blur = (texture(u_image, v_uv + vec2(u_texel.x, 0.0)).rgb + texture(u_image, v_uv - vec2(u_texel.x, 0.0)).rgb +
                 texture(u_image, v_uv + vec2(0.0, u_texel.y)).rgb + texture(u_image, v_uv - vec2(0.0, u_texel.y)).rgb) *
                0.25;
    c = clamp(c + (c - blur) * u_sharpen, 0.0, 1.0);
    vec3 glow = (texture(u_bloom, v_uv).rgb * 0.6 + texture(u_bloomWide, v_uv).rgb * 0.9) * u_bloomAmount;
    c = 1.0 - (1.0 - c) * (1.0 - clamp(glow, 0.0, 1.0));
    vec2 off = (v_uv - 0.5) * vec2(u_texel.y / u_texel.x, 1.0);
    c *= 1.0 - u_vignette * smoothstep(0.35, 1.05, 1.4 * length(off));
    o_color = vec4(c, 1.0);
}
)";

// The present's sharpening at the picture's own size, where the cross of
// neighbours falls on texel centres: a window pixel then costs one lookup. The
// upscale's filtering commutes with it but for the clamp.
const char* const kSharpenFragmentSource = R"(#version 330 core
uniform sampler2D u_image;
uniform float u_sharpen;
out vec4 o_color;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(u_image, 0) - 1;
    vec3 c = texelFetch(u_image, p, 0).rgb;
    vec3 blur = (texelFetch(u_image, ivec2(min(p.x + 1, last.x), p.y), 0).rgb +
                 texelFetch(u_image, ivec2(max(p.x - 1, 0), p.y), 0).rgb +
                 texelFetch(u_image, ivec2(p.x, min(p.y + 1, last.y)), 0).rgb +
                 texelFetch(u_image, ivec2(p.x, max(p.y - 1, 0)), 0).rgb) * 0.25;
    o_color = vec4(clamp(c + (c - blur) * u_sharpen, 0.0, 1.0), 1.0);
}
)";

// The picture scaled to the window with the present's vignette.
const char* const kUpscaleFragmentSource = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_image;
uniform float u_vignette;
uniform vec2 u_texel;
out vec4 o_color;
void main() {
    vec3 c = texture(u_image, v_uv).rgb;
    vec2 off = (v_uv - 0.5) * vec2(u_texel.y / u_texel.x, 1.0);
    c *= 1.0 - u_vignette * smoothstep(0.35, 1.05, 1.4 * length(off));
    o_color = vec4(c, 1.0);
}
)";

}  // namespace bkn
