// Index of this file:
// [SECTION] Chunk splicing
// [SECTION] Point lights
// [SECTION] Overlay
// [SECTION] Sprites
// [SECTION] Decals
// [SECTION] Shockwaves

#include "render/shaders_2d.h"

#include "render/shader_chunks.h"
#include "render/shader_sources.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Chunk splicing
//-----------------------------------------------------------------------------

namespace {

// Puts one or two chunks directly after the first line of a shader text. GLSL wants #version ahead
// of all other code, so they cannot go in front, and they must precede the body because GLSL needs
// declarations before use.
std::string spliced(const char* source, const char* first, const char* second) {
    const std::string text = source;
    const size_t end = text.find('\n');
    // The cut falls just past the line break: for a text opening with "#version 330 core" the
    // break is at index 17 and the cut at 18. Without a break, the whole text counts as the first
    // line.
    const size_t cut = end == std::string::npos ? text.size() : end + 1;
    std::string out = text.substr(0, cut);
    // A lone version line gets its missing break, or the chunk would run on in the same line.
    if (end == std::string::npos) out += '\n';
    out += first;
    // The order matters: the point-light chunk uses u_mapSize, which the atmosphere chunk in first
    // place declares.
    if (second != nullptr) out += second;
    out += text.substr(cut);
    return out;
}

}  // namespace

// For fragment texts that need haze and display colour but no lights. The result owns its
// characters, so it must outlive any pointer taken from it for compiling.
std::string withSharedChunk(const char* source) { return spliced(source, kAtmosphereChunk, nullptr); }

// For fragment texts that call pointLights or seenAt. Such a text must not declare u_fogOfWar
// itself, because the point-light chunk already does.
std::string litSource(const char* source) { return spliced(source, kAtmosphereChunk, kPointLightsChunk); }

//-----------------------------------------------------------------------------
// [SECTION] Point lights
//-----------------------------------------------------------------------------

// Up to 8 effect lights and the night-light map; fog of war hides lights in
// unexplored ground. u_mapSize comes from the shared chunk.
const char* const kPointLightsChunk = R"GLSL(
uniform int u_lightCount;
uniform vec4 u_lightPos[8];
uniform vec3 u_lightColor[8];
uniform sampler2D u_fogOfWar;
uniform vec2 u_night;
uniform sampler2D u_nightLight;

// How far a point's ground is explored, from 0 to 1.
float seenAt(vec2 xz) { return smoothstep(0.25, 0.9, texture(u_fogOfWar, xz / u_mapSize).r); }

vec3 nightLight(vec3 p, vec3 n) {
#ifdef BKN_NO_NIGHT_LIGHT
    return vec3(0.0);
#endif
    if (u_night.y <= 0.0) return vec3(0.0);
    vec4 l = texture(u_nightLight, p.xz / u_mapSize);
    // Walls and roofs above the lamps stay dark.
    float under = clamp(1.0 - (p.y - l.a) / 3.0, 0.0, 1.0);
    return l.rgb * 3.5 * u_night.y * under * (0.4 + 0.6 * max(n.y, 0.0));
}

vec3 pointLights(vec3 p, vec3 n) {
    vec3 sum = nightLight(p, n);
    for (int i = 0; i < u_lightCount; ++i) {
        vec3 d = u_lightPos[i].xyz - p;
        float dist = length(d);
        float k = clamp(1.0 - dist / u_lightPos[i].w, 0.0, 1.0);
        sum += u_lightColor[i] * k * k * seenAt(u_lightPos[i].xz) * (max(dot(n, d / max(dist, 0.001)), 0.0) * 0.8 + 0.2);
    }
    return sum;
}
)GLSL";

//-----------------------------------------------------------------------------
// [SECTION] Overlay
//-----------------------------------------------------------------------------

constexpr auto kOverlayVertexText = joinGlsl("#version 330 core\n", kScreenChunk, R"GLSL(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
out vec4 v_color;
out vec2 v_uv;
void main() {
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = screenToClip(a_pos);
}
)GLSL");
// Positions arrive in window pixels: on a 1920 by 1080 screen, (960, 0) becomes (0, 1), the middle
// of the top edge. The uv also carries the choice of branch in the fragment shader, and it is
// interpolated, so the three corners of a triangle must lie in the same range. Image coordinates
// from 0 to 1 are sent as 2 to 3 on both axes, which keeps them clear of the 1.5 threshold and of
// glyph coordinates up to 1.
const char* const kOverlayVertexSource = kOverlayVertexText.data();

// u below 0: plain colour; from 1.5: an image at uv - 2; between: a glyph.
const char* const kOverlayFragmentSource = R"GLSL(#version 330 core
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D u_font;
uniform sampler2D u_image;
out vec4 o_color;
void main() {
    if (v_uv.x < 0.0) {
        o_color = v_color;
    } else if (v_uv.x >= 1.5) {
        o_color = v_color * texture(u_image, v_uv - 2.0);
    } else {
        o_color = vec4(v_color.rgb, v_color.a * texture(u_font, v_uv).r);
    }
}
)GLSL";

//-----------------------------------------------------------------------------
// [SECTION] Sprites
//-----------------------------------------------------------------------------

// Four vertices per instance from gl_VertexID, drawn as a strip.
constexpr auto kSpriteVertexText = joinGlsl("#version 330 core\n", kStripCornerChunk, kLinearColourChunk, R"GLSL(
layout(location = 0) in vec4 i_posSize;
layout(location = 1) in vec4 i_color;
layout(location = 2) in vec4 i_params;
layout(location = 3) in vec4 i_axis;
uniform mat4 u_viewProj;
uniform vec3 u_camPos;
uniform vec3 u_camRight;
uniform vec3 u_camUp;
out vec2 v_corner;
out vec4 v_color;
out vec3 v_world;
out vec3 v_tx;
out vec3 v_ty;
out vec3 v_toCam;
flat out float v_heat;
flat out float v_variant;
flat out float v_size;
void main() {
    vec2 c = stripCorner();
    vec3 centre = i_posSize.xyz;
    float r = i_posSize.w * 0.5;
    vec3 toCam = normalize(u_camPos - centre);
    float stretch = i_params.w;
    float len = 1.0;
    vec3 tx;
    vec3 ty;
    if (stretch > 0.0) {
        // A streak trailing behind the particle along its axis.
        ty = normalize(i_axis.xyz);
        vec3 across = cross(ty, toCam);
        tx = length(across) < 0.0001 ? u_camRight : normalize(across);
        len = 1.0 + stretch;
        centre -= ty * r * stretch;
    } else {
        float cs = cos(i_params.x);
        float sn = sin(i_params.x);
        tx = u_camRight * cs + u_camUp * sn;
        ty = -u_camRight * sn + u_camUp * cs;
    }
    vec3 world = centre + tx * c.x * r + ty * c.y * r * len;
    v_corner = c;
    v_color = linearColour(i_color);
    v_world = world;
    v_tx = tx;
    v_ty = ty;
    v_toCam = toCam;
    v_heat = i_params.y;
    v_variant = i_params.z;
    v_size = i_posSize.w;
    gl_Position = u_viewProj * vec4(world, 1.0);
}
)GLSL");
const char* const kSpriteVertexSource = kSpriteVertexText.data();

// Premultiplied: smoke lit like the world, fire glowing on top of it.
constexpr auto kSpriteFragmentText = joinGlsl("#version 330 core\n", kGridChunk, kHeightMapChunk, R"GLSL(
in vec2 v_corner;
in vec4 v_color;
in vec3 v_world;
in vec3 v_tx;
in vec3 v_ty;
in vec3 v_toCam;
flat in float v_heat;
flat in float v_variant;
flat in float v_size;
uniform sampler2D u_puffs;
out vec4 o_color;

vec3 fireRamp(float t) {
    vec3 c = vec3(0.0);
    c = mix(c, vec3(0.45, 0.03, 0.0), smoothstep(0.05, 0.3, t));
    c = mix(c, vec3(1.0, 0.28, 0.02), smoothstep(0.25, 0.55, t));
    c = mix(c, vec3(1.0, 0.62, 0.15), smoothstep(0.5, 0.85, t));
    c = mix(c, vec3(1.0, 0.92, 0.70), smoothstep(0.85, 1.3, t));
    return c * (0.6 + 2.2 * t);
}

void main() {
    vec2 c = v_corner;
    float density;
    vec3 local;
    if (v_variant >= 3.5) {
        float rr = dot(c, c);
        density = exp(-5.0 * rr) * (1.0 - smoothstep(0.8, 1.0, rr));
        local = vec3(c * 0.6, 1.0);
    } else {
        float v = floor(v_variant + 0.5);
        vec2 cell = vec2(mod(v, 2.0), floor(v / 2.0));
        vec4 t = texture(u_puffs, (cell + c * 0.5 + 0.5) * 0.5);
        density = t.a;
        local = t.rgb * 2.0 - 1.0;
    }
    if (density < 0.004) discard;
    local.z = max(local.z, 0.05);
    vec3 n = normalize(v_tx * local.x + v_ty * local.y + v_toCam * local.z);

    float ground = groundAt(v_world.xz);
    float soft = smoothstep(0.0, clamp(v_size * 0.35, 0.3, 4.0), v_world.y - ground);

    float wrap = clamp(dot(n, u_sunDir) * 0.6 + 0.4, 0.0, 1.0);
    vec3 light = ambientLight(n) * 1.45 + u_sunColor * wrap * 0.85 + pointLights(v_world, n) * 0.6;
    vec3 smoke = v_color.rgb * light + v_color.rgb * vec3(1.0, 0.42, 0.12) * clamp(v_heat, 0.0, 1.0) * 2.5;

    float core = density * (0.55 + 0.45 * max(local.z, 0.0));
    vec3 fire = fireRamp(v_heat * (0.3 + 0.9 * core)) * clamp(2.0 * v_heat, 0.0, 1.0);

    float a = clamp(v_color.a * density * soft, 0.0, 1.0);
    float glow = density * density * soft;
    float f = hazeAmount(v_world);
    smoke = mix(smoke, skyColor(normalize(v_world - u_camPos)), f);
    float seen = seenAt(v_world.xz);
    a *= seen;
    glow *= seen * (1.0 - f);
    o_color = vec4(pow(max(smoke, vec3(0.0)), vec3(1.0 / 2.2)) * a + pow(max(fire, vec3(0.0)), vec3(1.0 / 2.2)) * glow, a);
}
)GLSL");
// Needs litSource for its light, haze and fog functions. Variants 0 to 3 pick a cell of a 2 by 2
// atlas, so variant 3 reads cell (1, 1), centred on uv 0.75; from 3.5 a round falloff is computed
// instead. The output suits a blend of one and one minus source alpha: smoke is multiplied by a,
// while fire is added through glow without raising alpha, so it brightens what lies behind.
// Density fades near the ground to hide the cut where the quad enters it, over 0.7 units for a
// size of 2.
const char* const kSpriteFragmentSource = kSpriteFragmentText.data();

//-----------------------------------------------------------------------------
// [SECTION] Decals
//-----------------------------------------------------------------------------

constexpr auto kDecalVertexText = joinGlsl("#version 330 core\n", kGridChunk, kHeightMapChunk, kLinearColourChunk, R"GLSL(
layout(location = 0) in vec2 a_corner;
layout(location = 4) in vec4 i_posSize;
layout(location = 5) in vec4 i_color;
layout(location = 6) in vec4 i_params;
uniform mat4 u_viewProj;
out vec2 v_corner;
out vec4 v_color;
out vec3 v_world;
flat out float v_variant;
flat out float v_print;
flat out vec2 v_along;
void main() {
    float variant = i_params.z;
    bool ruts = variant > 3.5 && variant < 5.5;
    vec2 extent = ruts ? 0.5 * vec2(i_params.y, i_posSize.w) : vec2(0.5 * i_posSize.w);
    vec2 p = a_corner * extent;
    float cs = cos(i_params.x);
    float sn = sin(i_params.x);
    vec2 xz = i_posSize.xz + vec2(cs * p.x - sn * p.y, sn * p.x + cs * p.y);
    float y = groundAt(xz);
    if (variant > 5.5) {
        // Units on road ribbons and bridge decks keep their marker at their feet.
        y = i_posSize.y > groundAt(i_posSize.xz) + 0.5 ? i_posSize.y + 0.2 : y + 0.25;
    }
    v_world = vec3(xz.x, y + 0.04, xz.y);
    v_corner = a_corner;
    v_color = linearColour(i_color);
    v_variant = variant;
    v_print = i_params.w;
    v_along = vec2(-sn, cs);
    gl_Position = u_viewProj * vec4(v_world, 1.0);
}
)GLSL");
// Each vertex takes its own ground height, so a decal follows the ground only as finely as its
// mesh is divided. Variants 4 and 5 are oblong: with corners at -1 and 1, i_params.y of 2 and size
// 6 give 2 across and 6 along. The lift of 0.04 keeps the decal from flickering against the
// ground. For markers above 5.5, the deck test uses the centre's height, so all vertices agree:
// more than 0.5 above ground makes the marker flat, otherwise it follows the ground.
const char* const kDecalVertexSource = kDecalVertexText.data();

const char* const kDecalFragmentSource = R"GLSL(#version 330 core
in vec2 v_corner;
in vec4 v_color;
in vec3 v_world;
flat in float v_variant;
flat in float v_print;
flat in vec2 v_along;
uniform sampler2D u_fogOfWar;
uniform sampler2D u_puffs;
out vec4 o_color;
void main() {
    vec2 c = v_corner;
    float haze = hazeAmount(v_world);
    float fog = texture(u_fogOfWar, v_world.xz / u_mapSize).r;
    vec3 colour;
    float alpha;
    if (v_variant > 5.5) {
        // Unit marker: a faint disc inside a crisp rim.
        float r = length(c);
        float rim = smoothstep(0.62, 0.78, r) * (1.0 - smoothstep(0.88, 1.0, r));
        float fill = 0.2 * (1.0 - smoothstep(0.7, 0.8, r));
        colour = v_color.rgb * fog;
        alpha = v_color.a * max(rim, fill) * (1.0 - haze);
    } else if (v_variant > 3.5) {
        // Ruts: two prints, track links or a plain tyre band, broken up along the ground.
        float x = abs(c.x);
        float p = v_print;
        float print = 1.0 - smoothstep(0.7 * p, p, abs(x - (1.0 - p)));
        float ends = smoothstep(1.0, 0.5, abs(c.y));
        float along = dot(v_world.xz, v_along);
        float links = v_variant > 4.5 ? 0.8 : 0.55 + 0.45 * step(0.45, fract(along * 2.5));
        float breakup = 0.7 + 0.3 * sin(1.9 * v_world.x + 0.7 * sin(1.3 * v_world.z)) * sin(2.3 * v_world.z + 0.4 * v_world.x);
        alpha = v_color.a * print * ends * links * breakup * (1.0 - haze);
        colour = v_color.rgb * fog;
    } else {
        // Scorch on the noise of its atlas cell.
        float v = floor(v_variant + 0.5);
        vec2 cell = vec2(mod(v, 2.0), floor(v / 2.0));
        float noise = texture(u_puffs, (cell + 0.5 + c * 0.12) * 0.5).a;
        float r = length(c);
        float angle = atan(c.y, c.x);
        float rays = 0.5 + 0.5 * sin(7.0 * angle + 1.7 * v) * sin(11.0 * angle + 2.9 * v);
        float edge = 0.45 + 0.25 * noise + 0.3 * rays * rays;
        float mark = (1.0 - smoothstep(0.55 * edge, edge, r)) * (0.55 + 0.45 * noise);
        float heart = 1.0 - smoothstep(0.0, 0.6 * edge, r);
        colour = mix(v_color.rgb * vec3(3.4, 2.8, 2.2), v_color.rgb, heart) * fog;
        mark *= 0.6 + 0.4 * heart;
        alpha = v_color.a * mark * (1.0 - haze);
    }
    o_color = vec4(toDisplay(colour), alpha);
}
)GLSL";

//-----------------------------------------------------------------------------
// [SECTION] Shockwaves
//-----------------------------------------------------------------------------

constexpr auto kShockwaveVertexText = joinGlsl("#version 330 core\n", kGridChunk, kHeightMapChunk, kShockInstanceChunk, R"GLSL(
layout(location = 0) in vec2 a_corner;
uniform float u_waterLevel;
void main() {
    vec2 xz = i_posRadius.xz + a_corner * (i_posRadius.w + i_params.x * 2.5);
    v_world = vec3(xz.x, max(groundAt(xz), u_waterLevel) + 0.3, xz.y);
    emitShock();
}
)GLSL");
// The quad reaches 2.5 widths beyond the radius, the same limit at which the fragment shader
// discards, so the two numbers must change together. Radius 10 and width 2 give a half size of 15.
// Taking the higher of ground and water lets the ring run across lakes, and the centre's own
// height is not used.
const char* const kShockwaveVertexSource = kShockwaveVertexText.data();

// A lens ring: the frame copy sampled where the ground point moves outwards.
constexpr auto kShockwaveFragmentText = joinGlsl("#version 330 core\n", kShockLensChunk, R"GLSL(
void main() {
    vec2 d = v_world.xz - v_posRadius.xz;
    float dist = length(d);
    float width = v_params.x;
    float x = (dist - v_posRadius.w) / width;
    if (abs(x) > 2.5) discard;
    float strength = shockStrength();
    if (strength <= 0.001) discard;
    float lens = -x * exp(-x * x);
    vec2 outwards = d / max(dist, 0.0001);
    vec3 moved = v_world + vec3(outwards.x, 0.0, outwards.y) * width * 0.9 * lens * strength;
    vec3 colour = sceneSeenAt(moved);
    colour = mix(colour, vec3(0.95, 0.96, 1.0), 0.16 * strength * exp(-2.5 * x * x));
    o_color = vec4(colour, 1.0);
}
)GLSL");
// x is the distance from the ring in widths, so the width must not be 0. The lens term is zero on
// the ring and changes sign across it: the picture inside shifts outwards and the picture outside
// shifts inwards. It peaks near |x| = 0.7 at about 0.43, a shift of about 0.77 units for width 2
// and full strength. At the 2.5 cut it is below 0.005, so no edge shows. Alpha is 1 because the
// sampled frame replaces the pixel.
const char* const kShockwaveFragmentSource = kShockwaveFragmentText.data();

// a_direction serves as both offset and normal, so it must have unit length for the dome to have
// the radius in i_posRadius.w. Unlike the ring, the dome keeps the centre's height. The shared
// chunk comes first because it declares v_world and emitShock, and it uses locations 4 and 5.
constexpr auto kShockdomeVertexText = joinGlsl("#version 330 core\n", kShockInstanceChunk, R"GLSL(
layout(location = 0) in vec3 a_direction;
out vec3 v_normal;
void main() {
    v_world = i_posRadius.xyz + a_direction * i_posRadius.w;
    v_normal = a_direction;
    emitShock();
}
)GLSL");
const char* const kShockdomeVertexSource = kShockdomeVertexText.data();

// Only the rim shimmers; the dome fades where it faces the viewer.
constexpr auto kShockdomeFragmentText = joinGlsl("#version 330 core\n", kShockLensChunk, R"GLSL(
in vec3 v_normal;
uniform vec3 u_eye;
void main() {
    float strength = shockStrength();
    if (strength <= 0.001) discard;
    vec3 n = normalize(v_normal);
    float facing = dot(n, normalize(u_eye - v_world));
    if (facing < 0.0) discard;
    float rim = pow(1.0 - facing, 2.5);
    vec3 moved = v_world + n * v_params.x * 1.6 * rim * strength;
    vec3 colour = sceneSeenAt(moved);
    colour = mix(colour, vec3(0.95, 0.96, 1.0), 0.2 * rim * strength);
    o_color = vec4(colour, clamp(5.0 * rim, 0.0, 1.0));
}
)GLSL");
// Discarding negative facing keeps only the half of the dome turned to the eye, so no pixel is
// bent twice. With facing 0.5, rim is about 0.18 and alpha 0.88; with 0.9, alpha is under 0.02, so
// the middle stays clear. Colour is not multiplied by alpha here, so this pass needs ordinary
// alpha blending. The normal is normalized again because interpolation shortens it.
const char* const kShockdomeFragmentSource = kShockdomeFragmentText.data();

}  // namespace bkn
