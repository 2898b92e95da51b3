// GLSL texts of the ground's programs: the flat terrain and the tessellated one.
//
// Index
//   [SECTION] Terrain
//   [SECTION] Tessellated terrain

#include "render/shader_sources.h"

#include "render/shader_chunks.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Terrain
//-----------------------------------------------------------------------------

constexpr auto kTerrainVertexText = joinGlsl("#version 330 core\n", kTerrainAttributesChunk, kTerrainVaryingsChunk, R"GLSL(
uniform mat4 u_viewProj;
#ifdef BKN_BAKED_GROUND
out float v_cloudLight;
#endif
void main() {
    v_world = a_pos;
    v_normal = a_normal;
    v_weights = a_weights;
    v_extra = a_extra;
    v_outside = a_outside.x;
    v_dent = 0.0;
#ifdef BKN_BAKED_GROUND
    // The clouds' shadow changes over hundreds of metres: a vertex's serves its triangles.
    v_cloudLight = cloudShadow(a_pos);
#endif
    gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)GLSL");
// The flat ground is not displaced, yet v_dent is still written, because the fragment stage
// declares the same inputs for this path and for the tessellated one. BKN_BAKED_GROUND has to be
// defined for both stages or for neither: the fragment stage then reads v_cloudLight, and a
// program whose vertex stage does not write it fails to link. With the switch on, cloudShadow must
// also be declared ahead of this text's main, so the chunk that holds it is needed here as well as
// in the fragment text. The normal goes out as it came and is normalised again per pixel.
const char* const kTerrainVertexSource = kTerrainVertexText.data();

// Materials, fields, wear, paving, water's edge and light; composed per pixel.
constexpr auto kTerrainFragmentText =
    joinGlsl("#version 330 core\n", kGroundLooksChunk, kGridChunk, kFieldAndWearChunk, kAerialChunk, kHashChunk, R"GLSL(
uniform mat4 u_viewProj;
uniform vec4 u_tileScale;
uniform float u_waterLevel;
uniform sampler2D u_waterLevels;
uniform vec3 u_waterMap;
uniform float u_time;
uniform vec4 u_shore;
uniform vec4 u_cliffs;
uniform int u_cropCount;
uniform vec3 u_cropColor[12];
uniform vec3 u_cropRow[12];
uniform vec4 u_cropRows[12];
uniform vec2 u_cropTram[12];
uniform vec4 u_cropShape[12];
uniform vec2 u_detailLuma;
uniform float u_ledgeTile;
uniform sampler2D u_waves;
uniform sampler2DArray u_groundNormal;
uniform sampler2DArray u_groundSurface;
uniform vec4 u_normalStrength;
uniform float u_ledgeNormal;
uniform vec4 u_variant[15];
uniform float u_variantNormal[15];
uniform vec4 u_variantLand[15];
uniform sampler2D u_splat;
uniform sampler2D u_landform;
uniform vec2 u_groundTexels;
uniform vec4 u_landformRules;
uniform vec2 u_marsh;
uniform sampler2D u_cover;
uniform sampler2D u_pave;
uniform vec4 u_paveLook;
uniform vec2 u_fordLook;
uniform bool u_detail;
uniform sampler2D u_erosion;
uniform vec4 u_erosionMap;
uniform sampler2D u_baked;       // the looks as baked: colour, roughness
uniform sampler2D u_bakedShade;  // occlusion with hollow shade, hollow, erosion's tilt
uniform sampler2D u_bakedLook;   // the strongest look of each texel, its index over 8
uniform float u_bakeTexel;       // metres a side of a texel of the bake

in vec3 v_world;
in vec3 v_normal;
in vec4 v_weights;
in vec2 v_extra;
in float v_outside;
in float v_dent;
layout(location = 0) out vec4 o_color;
#ifdef BKN_BAKED_GROUND
in float v_cloudLight;
#endif
#ifdef BKN_GROUND_BAKE
layout(location = 1) out vec4 o_bakedShade;
layout(location = 2) out vec4 o_bakedLook;
#endif

const float PI = 3.14159265;

struct Material { vec3 albedo; vec3 normal; float ao; float rough; float height; };

float luma(vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }

// A look projected from above at two scales, the second 3.7 times larger.
Material topLook(float layer, vec2 xz, float tile, float strength, bool near) {
    vec3 uv1 = vec3(xz / tile, layer);
    vec3 uv2 = vec3(xz / (tile * 3.7) + 0.37, layer);
    Material m;
    vec4 s1 = texture(u_groundSurface, uv1);
    if (!near) {
        m.albedo = texture(u_groundAlbedo, uv1).rgb;
        m.normal = vec3(0.0, 0.0, 1.0);
        m.ao = s1.r; m.rough = s1.g; m.height = s1.b;
        return m;
    }
    vec4 s2 = texture(u_groundSurface, uv2);
    m.albedo = mix(texture(u_groundAlbedo, uv1).rgb, texture(u_groundAlbedo, uv2).rgb, 0.35);
    vec2 n1 = texture(u_groundNormal, uv1).xy * 2.0 - 1.0;
    vec2 n2 = texture(u_groundNormal, uv2).xy * 2.0 - 1.0;
    m.normal = vec3((n1 * 0.65 + n2 * 0.35) * strength, 1.0);
    m.ao = mix(s1.r, s2.r, 0.35); m.rough = mix(s1.g, s2.g, 0.35); m.height = mix(s1.b, s2.b, 0.35);
    return m;
}

// Rock from three axes, a finer layer at 0.27 of the tile, strata every 9 m, streaks and outcrops.
Material rockLook(vec3 p, vec3 n, float tile, float strength, bool near) {
    vec3 w = pow(abs(n), vec3(4.0));
    w /= max(w.x + w.y + w.z, 1e-4);
    float layer = 2.0;
    Material m;
    vec3 a = vec3(0.0); vec4 s = vec4(0.0); vec2 slope = vec2(0.0);
    vec3 uvs[3] = vec3[3](vec3(p.zy / tile, layer), vec3(p.xz / tile, layer), vec3(p.xy / tile, layer));
    float ws[3] = float[3](w.x, w.y, w.z);
    for (int i = 0; i < 3; ++i) {
        if (ws[i] < 0.002) continue;
        vec3 fine = vec3(uvs[i].xy / 0.27, layer);
        a += ws[i] * (near ? mix(texture(u_groundAlbedo, uvs[i]).rgb, texture(u_groundAlbedo, fine).rgb, 0.3)
                           : texture(u_groundAlbedo, uvs[i]).rgb);
        s += ws[i] * texture(u_groundSurface, uvs[i]);
        if (near) slope += ws[i] * (texture(u_groundNormal, uvs[i]).xy * 2.0 - 1.0);
    }
    float band = sin(p.y * (2.0 * PI / 9.0) + macroAt(p.xz, 60.0) * 3.0);
    float strata = 1.0 + u_cliffs.x * 0.25 * band;
    float streak = 1.0 - 0.12 * smoothstep(0.6, 0.9, macroAt(vec2(p.x + p.z, p.y * 0.05), 4.0)) * (1.0 - n.y);
    float warm = macroAt(p.xz + 311.0, 90.0);
    vec3 outcrop = mix(vec3(0.94, 0.97, 1.04), vec3(1.06, 1.0, 0.92), warm);
    m.albedo = a * strata * streak * outcrop;
    m.normal = vec3(slope * strength, 1.0);
    m.ao = s.r; m.rough = s.g; m.height = s.b;
    return m;
}

// Up to three variants laid over a ground in patches.
#ifdef BKN_VARIANT_COUNTS
const int kVariantCounts[4] = int[4](BKN_VARIANT_COUNTS);
#else
const int kVariantCounts[4] = int[4](3, 3, 3, 3);
#endif
void applyVariants(inout Material m, int ground, vec2 xz, float wet, float dry, float woods, bool near) {
    float own = luma(m.albedo);
    for (int k = 0; k < kVariantCounts[ground]; ++k) {
        int slot = ground * 3 + k;
        vec4 v = u_variant[slot];
        if (v.x < 0.0) continue;
        vec4 land = u_variantLand[slot];
        float e = macroAt(xz, max(v.z, 1.0)) + macroAt(xz, max(v.z, 1.0) * 0.13) * 0.18 - v.w
                + land.x * wet + land.y * dry + land.z * woods;
        if (e <= -0.12) continue;
        Material vm = topLook(v.x, xz, max(v.y, 0.1), u_variantNormal[slot], near);
        float vl = max(luma(vm.albedo), 1e-4);
        vm.albedo *= mix(1.0, own / vl, 0.65);
        float b = clamp(4.5 * e + 0.6 * (vm.height - m.height), 0.0, 1.0);
        m.albedo = mix(m.albedo, vm.albedo, b);
        m.normal = mix(m.normal, vm.normal, b);
        m.ao = mix(m.ao, vm.ao, b); m.rough = mix(m.rough, vm.rough, b); m.height = mix(m.height, vm.height, b);
    }
}

float ggx(vec3 n, vec3 v, vec3 l, float rough) {
    vec3 h = normalize(v + l);
    float a = max(rough, 0.08);
    float a2 = a * a * a * a;
    float nh = max(dot(n, h), 0.0);
    float nl = max(dot(n, l), 0.0);
    float nv = max(dot(n, v), 1e-3);
    float d = nh * nh * (a2 - 1.0) + 1.0;
    float D = a2 / (PI * d * d);
    float k = (a * a) * 0.5;
    float G = nl / (nl * (1.0 - k) + k) * nv / (nv * (1.0 - k) + k);
    float F = 0.04 + 0.96 * pow(1.0 - max(dot(h, v), 0.0), 5.0);
    return D * G * F / max(4.0 * nl * nv, 1e-3) * nl;
}

void main() {
    vec3 p = v_world;
    vec3 n = normalize(v_normal);
    float dist;
    vec3 v = towardsEye(p, dist);
    float level = u_waterLevel;
    vec2 wlUv = (p.xz * u_waterMap.x + 0.5) / max(u_waterMap.yz, vec2(1.0));
    level = max(level, texture(u_waterLevels, wlUv).r);
    float above = p.y - level;
#ifdef BKN_BAKED_GROUND
    // Everything of the ground that stays put comes from the bake: two lookups.
    const bool near = false;
    vec2 buv = p.xz / max(u_mapSize, vec2(1.0));
    vec4 baked = texture(u_baked, buv);
    vec4 bakedShade = texture(u_bakedShade, buv);
    Material m = Material(baked.rgb, vec3(0.0, 0.0, 1.0), bakedShade.r, baked.a, 0.5);
    float hollow = bakedShade.g;
    n = normalize(n - vec3(bakedShade.b, 0.0, bakedShade.a));
    const float hollowShade = 1.0;
    // The bake holds the colour as its texels see it; the strongest look's own
    // grain, over its colour at the bake's scale, brings back the finer part.
    ivec2 bakeSize = textureSize(u_bakedLook, 0);
    ivec2 texel = clamp(ivec2(buv * vec2(bakeSize)), ivec2(0), bakeSize - 1);
    int look = clamp(int(texelFetch(u_bakedLook, texel, 0).r * 8.0 + 0.5), 0, 4);
    float tile = max(look == 4 ? u_ledgeTile : u_tileScale[min(look, 3)], 0.1);
    vec3 lookUv = vec3(p.xz / tile, float(look));
    float bakeLod = log2(max(u_bakeTexel * float(textureSize(u_groundAlbedo, 0).x) / tile, 1.0));
    vec3 grain = texture(u_groundAlbedo, lookUv).rgb / max(textureLod(u_groundAlbedo, lookUv, bakeLod).rgb, vec3(0.02));
    m.albedo *= clamp(grain, vec3(0.0), vec3(3.0));
#else
#ifdef BKN_NO_DETAIL
    const bool near = false;
#else
    bool near = u_detail && dist <= 380.0;
#endif

    // 1. Material edges wander off the grid.
    vec2 warp = vec2(texture(u_macro, p.xz / 13.0).r - 0.5, texture(u_macro, p.xz / 13.0 + 0.5).r - 0.5)
              + 0.35 * vec2(texture(u_macro, p.xz / 3.1).r - 0.5, texture(u_macro, p.xz / 3.1 + 0.5).r - 0.5);
    vec2 q = p.xz + warp * u_landformRules.w;
    vec2 guv = gridUv(q, u_groundTexels);

    // 2. Erosion tilts the normal and bares or silts the ground.
    float carved = 0.0, silt = 0.0;
    vec2 tilt = vec2(0.0);
#ifndef BKN_NO_EROSION
    if (u_erosionMap.x > 0.0) {
        vec2 euv = p.xz / u_erosionMap.xy;
        float change = texture(u_erosion, euv).r;
        float gx = texture(u_erosion, euv + vec2(u_erosionMap.z, 0.0)).r - texture(u_erosion, euv - vec2(u_erosionMap.z, 0.0)).r;
        float gz = texture(u_erosion, euv + vec2(0.0, u_erosionMap.w)).r - texture(u_erosion, euv - vec2(0.0, u_erosionMap.w)).r;
        tilt = vec2(gx, gz) * 0.8;
        n = normalize(n - vec3(tilt.x, 0.0, tilt.y));
        carved = smoothstep(0.06, 0.4, -change);
        silt = smoothstep(0.05, 0.35, change);
    }
#endif

    // 3. Weights and landform.
    vec4 w = texture(u_splat, guv);
    vec4 land = texture(u_landform, guv);
    float ledge = max(land.r, v_extra.x);
    float hollow = land.a * 2.0 - 1.0;
    float wet = land.g;
    float woods = smoothstep(0.2, 0.8, texture(u_cover, guv).r);
    float dry = clamp(-2.2 * hollow, 0.0, 1.0) * u_landformRules.x * (1.0 - wet);
    float noRock = 1.0 - smoothstep(0.05, 0.3, w.b);
    float rill = land.b * u_landformRules.y * smoothstep(0.92, 0.985, n.y) * (0.6 + 0.8 * macroAt(p.xz, 17.0)) * noRock;
    w = mix(w, vec4(0.15, 0.35, 0.0, 0.5), clamp(rill, 0.0, 1.0));
    w = mix(w, vec4(0.1, 0.65, 0.0, 0.25), clamp(carved * 0.55 + silt * 0.35, 0.0, 1.0) * noRock);
    w /= max(w.r + w.g + w.b + w.a, 1e-4);

    // 5. Fields: inside one with no track the ground is pure grass.
#ifdef BKN_NO_FIELDS
    const vec4 ids = vec4(0.0);
    const float fieldCover = 0.0;
#else
    vec2 fuv = fieldUv(p.xz);
    vec4 ids = texture(u_fieldIds, fuv);
    float fieldCover = smoothstep(0.3, 0.6, texture(u_fieldCover, fuv).r);
#endif
    float track = ids.a > 0.0 ? 1.0 : 0.0;
    float inField = fieldCover * (1.0 - track);
    w = mix(w, vec4(1.0, 0.0, 0.0, 0.0), inField);
    ledge *= 1.0 - inField;

    // 6. Materials.
    Material mats[5];
    float wts[5];
    wts[0] = w.r * (1.0 - ledge); wts[1] = w.g * (1.0 - ledge); wts[2] = w.b; wts[3] = w.a;
    wts[4] = (w.r + w.g) * ledge;
    for (int i = 0; i < 5; ++i) {
        mats[i] = Material(vec3(0.0), vec3(0.0, 0.0, 1.0), 1.0, 0.8, 0.5);
        if (wts[i] <= 0.002) continue;
        if (i == 2) {
            mats[i] = rockLook(p, n, u_tileScale[2], u_normalStrength[2], near);
        } else {
            float tile = i == 4 ? u_ledgeTile : u_tileScale[i];
            float strength = i == 4 ? u_ledgeNormal : u_normalStrength[i];
            mats[i] = topLook(float(i), p.xz, max(tile, 0.1), strength, near);
            if (i == 4) mats[i].albedo *= mix(vec3(1.0), vec3(0.8, 0.9, 0.7), 0.4 * smoothstep(0.7, 0.9, n.y));
        }
        if (i < 4) applyVariants(mats[i], i, p.xz, wet, dry, woods, near);
    }
    // Meadow mottling, lush hollows and tussocks on the grass.
    if (wts[0] > 0.002) {
        float lush = smoothstep(0.1, 0.5, hollow);
        float tussock = smoothstep(0.6, 0.8, macroAt(p.xz, 1.7)) * 0.12;
        mats[0].albedo *= meadowTint(p.xz, wet, dry) * mix(1.0, 0.9, lush) * (1.0 - tussock);
    }

    // 7. Height blending: stones show through the grass, grass fills the cracks.
    float sharp = u_cliffs.z;
    float top = -1e9;
    float hw[5];
    for (int i = 0; i < 5; ++i) {
        hw[i] = wts[i] > 0.002 ? wts[i] + mats[i].height * sharp : -1e9;
        top = max(top, hw[i]);
    }
    float band = 0.12 + 0.5 * (1.0 - sharp);
    Material m = Material(vec3(0.0), vec3(0.0), 0.0, 0.0, 0.0);
    float total = 0.0;
    int strongest = 0;
    float strongestK = 0.0;
    for (int i = 0; i < 5; ++i) {
        float k = max(hw[i] - (top - band), 0.0);
        if (k <= 0.0) continue;
        if (k > strongestK) { strongest = i; strongestK = k; }
        m.albedo += mats[i].albedo * k; m.normal += mats[i].normal * k;
        m.ao += mats[i].ao * k; m.rough += mats[i].rough * k; m.height += mats[i].height * k;
        total += k;
    }
    total = max(total, 1e-4);
    m.albedo /= total; m.normal /= total; m.ao /= total; m.rough /= total; m.height /= total;
    float damp = clamp(wet * (1.0 - w.b), 0.0, 1.0);
    m.albedo *= mix(1.0, 0.78, damp);
    m.rough = mix(m.rough, m.rough * 0.6, damp);

    // Bare earth for tracks and ruts, sampled here when the dirt look was not.
    vec3 earth = wts[1] > 0.002 ? mats[1].albedo : topLook(1.0, p.xz, max(u_tileScale[1], 0.1), 1.0, false).albedo;

#ifndef BKN_NO_FIELDS
    // 8. Crops.
    int crop = int(ids.r * 255.0 + 0.5) - 1;
    if (fieldCover > 0.004 && crop >= 0 && crop < min(u_cropCount, 12)) {
        float angle = ids.g * PI;
        vec2 across = vec2(cos(angle), sin(angle));
        float along = dot(p.xz, across);
        vec4 rows = u_cropRows[crop];
        float period = max(rows.x, 0.05);
        float px = fwidth(along) / period;
        float row = cos(along / period * 2.0 * PI) * (1.0 - smoothstep(0.3, 1.0, px));
        vec3 c = mix(u_cropColor[crop], u_cropRow[crop], clamp(0.5 - 0.5 * row * rows.y, 0.0, 1.0));
        vec4 shape = u_cropShape[crop];
        m.normal.xy += across * sin(along / period * 2.0 * PI) * shape.x * 0.3;
        if (shape.y > 0.0) {
            float stripe = floor(dot(p.xz, vec2(-across.y, across.x)) / shape.y);
            c *= 1.0 + (hash12(vec2(stripe, ids.b * 97.0)) - 0.5) * shape.z;
        }
        vec3 photo = rows.z > 0.5 ? earth : mats[0].albedo;
        float photoLuma = rows.z > 0.5 ? u_detailLuma.y : u_detailLuma.x;
        c *= mix(1.0, luma(photo) / max(photoLuma, 0.01), rows.w);
        vec2 tram = u_cropTram[crop];
        if (tram.x > 0.0) {
            float t = abs(mod(dot(p.xz, vec2(-across.y, across.x)), tram.x) - tram.x * 0.5);
            c *= 1.0 - tram.y * (1.0 - smoothstep(0.2, 0.35, abs(t - 0.9)));
        }
        c *= 0.9 + 0.2 * ids.b;
        c *= 0.85 + 0.15 * macroAt(p.xz, 160.0) + 0.1 * (macroAt(p.xz, 420.0) - 0.5);
        m.albedo = mix(m.albedo, c, fieldCover);
    }

    // 9. Farm tracks: two ruts of bare earth either side of the centre, grassy between.
    if (ids.a > 0.0) {
        float metres = max((ids.a * 255.0 - 128.0) / 70.0, 0.0);
        float off = abs(fract(metres) - 0.5) * 3.2;
        float rut = 1.0 - smoothstep(0.25, 0.5, abs(off - 0.95));
        float fade = 1.0 - smoothstep(1.2, 1.6, off);
        m.albedo = mix(m.albedo, earth * 0.95, rut * fade);
    }
#endif

    // 10. Fen and woods floor.
    float fen = smoothstep(u_marsh.x, u_marsh.x + 0.2, wet) * w.r * (1.0 - woods) * u_marsh.y;
    m.albedo = mix(m.albedo, m.albedo * vec3(0.75, 0.85, 0.7), clamp(fen, 0.0, 1.0));
    m.albedo = mix(m.albedo, vec3(0.42, 0.46, 0.38) * luma(m.albedo) * 2.0, 0.85 * woods);

#ifndef BKN_NO_AERIAL
    // 11. Aerial picture tints open ground.
    vec2 auv;
    if (aerialUv(p.xz, auv)) {
        vec3 a = texture(u_aerial, auv, 4.0).rgb / max(u_aerialMean, vec3(0.01));
        m.albedo *= mix(vec3(1.0), clamp(a, 0.8, 1.25), 0.35 * (1.0 - woods));
    }
#endif

#ifndef BKN_NO_WEAR
    // 12. Wear: trampled grass browns, ruts bare the earth.
    if (u_wearMetres > 0.0) {
        vec2 wuv = p.xz / u_wearMetres;
        vec2 wear = texture(u_wear, wuv).rg;
        float texelStep = 0.5 / u_wearMetres;
        float gx = texture(u_wear, wuv + vec2(texelStep, 0.0)).r - texture(u_wear, wuv - vec2(texelStep, 0.0)).r;
        float gz = texture(u_wear, wuv + vec2(0.0, texelStep)).r - texture(u_wear, wuv - vec2(0.0, texelStep)).r;
        m.albedo = mix(m.albedo, m.albedo * vec3(1.05, 0.9, 0.7), smoothstep(0.05, 0.6, wear.g) * w.r);
        vec3 rutEarth = wts[3] > 0.002 ? mix(earth, mats[3].albedo, wet) : earth;
        float rut = smoothstep(0.1, 0.5, wear.r);
        m.albedo = mix(m.albedo, rutEarth, rut);
        m.normal.xy -= vec2(gx, gz) * 2.0;
        m.rough = mix(m.rough, 0.95, rut);
    }
#endif

#ifndef BKN_NO_PAVING
    // 13. Paving, ford gravel and battle damage.
    vec4 pave = texture(u_pave, p.xz / max(u_mapSize, vec2(1.0)));
    if (u_fordLook.x >= 0.0 && pave.b > 0.0) {
        Material g = topLook(u_fordLook.x, p.xz, max(u_fordLook.y, 0.1), 1.0, near);
        m.albedo = mix(m.albedo, g.albedo, pave.b); m.rough = mix(m.rough, g.rough, pave.b);
        m.ao = mix(m.ao, g.ao, pave.b); if (u_detail) m.normal = mix(m.normal, g.normal, pave.b);
    }
    if (u_paveLook.x >= 0.0 && pave.r > 0.0) {
        Material g = topLook(u_paveLook.x, p.xz, max(u_paveLook.z, 0.1), 1.0, near);
        m.albedo = mix(m.albedo, g.albedo, pave.r); m.rough = mix(m.rough, g.rough, pave.r);
        m.ao = mix(m.ao, g.ao, pave.r); if (u_detail) m.normal = mix(m.normal, g.normal, pave.r);
    }
    if (u_paveLook.y >= 0.0 && pave.g > 0.0) {
        Material g = topLook(u_paveLook.y, p.xz, max(u_paveLook.w, 0.1), 1.0, near);
        m.albedo = mix(m.albedo, g.albedo, pave.g); m.rough = mix(m.rough, g.rough, pave.g);
        m.ao = mix(m.ao, g.ao, pave.g); if (u_detail) m.normal = mix(m.normal, g.normal, pave.g);
    }
    m.albedo = mix(m.albedo, vec3(0.03, 0.028, 0.025), pave.a);
#endif

    // 14. Baked cavity and broad brightness.
    m.albedo *= clamp(1.0 - u_cliffs.y * v_extra.y, 0.55, 1.2);
    m.albedo *= mix(0.82, 1.18, macroAt(p.xz, 140.0));

    // 15. Water's edge, snow and rain.
    float ragged = texture(u_waves, p.xz / 9.0).a * 0.3;
    float wetBand = (1.0 - smoothstep(0.0, max(u_shore.z, 0.01), above - ragged)) * step(0.0, above);
    m.albedo = mix(m.albedo, saturateAbout(m.albedo, 1.25) * (1.0 - u_shore.w), wetBand);
    m.rough = mix(m.rough, 0.2, wetBand);
    float hollowShade = 1.0 + u_landformRules.z * (-hollow) * 0.5;
#ifdef BKN_GROUND_BAKE
    // The bake keeps what does not change with the sky, the weather or the view.
    o_color = vec4(m.albedo, m.rough);
    o_bakedShade = vec4(m.ao * hollowShade, hollow, tilt);
    o_bakedLook = vec4(float(strongest) / 8.0);
    return;
#endif
#endif
#ifdef BKN_NO_SNOW
    const float snow = 0.0;
#else
    float drift = macroAt(p.xz, 23.0);
#ifdef BKN_NO_WEAR
    float snow = snowOn(n, drift);
#else
    float snow = snowOn(n, drift) * (1.0 - 0.7 * (u_wearMetres > 0.0 ? smoothstep(0.1, 0.5, texture(u_wear, p.xz / u_wearMetres).r) : 0.0));
#endif
#endif
#ifdef BKN_NO_RAIN
    const float rainWet = 0.0;
    const float puddle = 0.0;
#else
    float rainWet = 0.8 * u_weather.x;
    m.albedo *= mix(1.0, 0.7, rainWet);
    m.rough = mix(m.rough, 0.15, rainWet);
    float puddle = u_weather.x * smoothstep(0.985, 0.999, n.y) * smoothstep(0.1, 0.5, hollow + 0.3 * macroAt(p.xz, 5.0));
#endif

    // 16. Light.
    vec3 tn = normalize(m.normal);
    vec3 t = normalize(cross(n, vec3(0.0, 0.0, 1.0)) + vec3(1e-5, 0.0, 0.0));
    vec3 b = cross(t, n);
    vec3 bent = normalize(t * tn.x * (near ? 1.0 : 0.0) + b * tn.y * (near ? 1.0 : 0.0) + n * tn.z);
#ifndef BKN_NO_RAIN
    vec2 ripple = rainRipples(p.xz);
    bent = normalize(bent + vec3(ripple.x, 0.0, ripple.y) * (puddle + 0.3 * rainWet));
#endif
    m.albedo = mix(m.albedo, vec3(0.85, 0.88, 0.92), snow);
    m.rough = mix(m.rough, 0.6, snow);
#ifdef BKN_BAKED_GROUND
    float shadow = sunShadow(p, n) * v_cloudLight;
#else
    float shadow = sunShadow(p, n) * cloudShadow(p);
#endif
    float nl = max(dot(bent, u_sunDir), 0.0);
    vec3 diffuse = ambientLight(bent) * m.ao * screenAO(gl_FragCoord.xy) * hollowShade
                 + u_sunColor * nl * shadow + pointLights(p, bent);
    vec3 c = m.albedo * diffuse + u_sunColor * shadow * ggx(bent, v, u_sunDir, m.rough);
#ifndef BKN_NO_RAIN
    float fres = 0.02 + 0.98 * pow(1.0 - max(dot(bent, v), 0.0), 5.0);
    c += skyColor(reflect(-v, bent)) * fres * 0.25 * max(u_weather.x, puddle);
#endif
    if (above < 0.0) {
        float depth = -above;
        c = mix(c, c * vec3(0.45, 0.68, 0.70), 1.0 - exp(-0.6 * depth));
        float caustic = texture(u_waves, p.xz / 4.0 + vec2(u_time * 0.03, u_time * 0.02)).a;
        c += u_sunColor * shadow * 0.15 * smoothstep(0.55, 0.8, caustic) * exp(-0.4 * depth);
    }

    // 17. Outside the playable area, haze, fog of war.
    c *= mix(1.0, u_outsideDim, v_outside);
    c = applyHaze(c, p);
    c *= texture(u_fogOfWar, p.xz / max(u_mapSize, vec2(1.0))).r;
    o_color = vec4(toDisplay(c), 1.0);
}
)GLSL");
const char* const kTerrainFragmentSource = kTerrainFragmentText.data();

//-----------------------------------------------------------------------------
// [SECTION] Tessellated terrain
//-----------------------------------------------------------------------------

constexpr auto kTerrainTessVertexText = joinGlsl("#version 400 core\n", kTerrainAttributesChunk, R"GLSL(
out vec3 c_world;
out vec3 c_normal;
out vec4 c_weights;
out vec2 c_extra;
out float c_outside;
void main() {
    c_world = a_pos;
    c_normal = a_normal;
    c_weights = a_weights;
    c_extra = a_extra;
    c_outside = a_outside.x;
}
)GLSL");
// No gl_Position is written: the corners stay in world space, and projection waits for the
// evaluation stage, which moves the new vertices first. The control stage measures edge lengths
// and camera distances on these same world positions. Its input arrays must match the c_ names and
// types here, and it reads indices 0 to 2, so the ground has to be drawn as patches of three
// vertices. The attributes come from the same chunk as the flat terrain's, which lets both
// programs take the same vertex layout. Tessellation stages need GLSL 400, hence the higher
// version line.
const char* const kTerrainTessVertexSource = kTerrainTessVertexText.data();

// An edge's level depends on nothing but its two ends and the camera, so both triangles that share
// the edge arrive at the same number and no crack opens between them; using anything of the
// triangle itself would break that. Pieces are meant to be 0.15 long plus 0.015 per unit of
// distance: an edge of 2 at distance 10 gets 2 / 0.3, about 6.7, and an edge of 8 is capped at 16.
// Past u_tessRange the level is 1. The inner level follows the finest edge. The levels belong to
// the whole patch, so one invocation writes them.
const char* const kTerrainTessControlSource = R"GLSL(#version 400 core
layout(vertices = 3) out;
uniform vec3 u_camPos;
uniform float u_tessRange;
in vec3 c_world[];
in vec3 c_normal[];
in vec4 c_weights[];
in vec2 c_extra[];
in float c_outside[];
out vec3 e_world[];
out vec3 e_normal[];
out vec4 e_weights[];
out vec2 e_extra[];
out float e_outside[];
float edgeLevel(vec3 a, vec3 b) {
    float d = distance(u_camPos, (a + b) * 0.5);
    if (d > u_tessRange) return 1.0;
    return clamp(distance(a, b) / (0.15 + 0.015 * d), 1.0, 16.0);
}
void main() {
    e_world[gl_InvocationID] = c_world[gl_InvocationID];
    e_normal[gl_InvocationID] = c_normal[gl_InvocationID];
    e_weights[gl_InvocationID] = c_weights[gl_InvocationID];
    e_extra[gl_InvocationID] = c_extra[gl_InvocationID];
    e_outside[gl_InvocationID] = c_outside[gl_InvocationID];
    if (gl_InvocationID == 0) {
        // Outer level i lies opposite corner i.
        float l0 = edgeLevel(c_world[1], c_world[2]);
        float l1 = edgeLevel(c_world[2], c_world[0]);
        float l2 = edgeLevel(c_world[0], c_world[1]);
        gl_TessLevelOuter[0] = l0;
        gl_TessLevelOuter[1] = l1;
        gl_TessLevelOuter[2] = l2;
        gl_TessLevelInner[0] = max(l0, max(l1, l2));
    }
}
)GLSL";

// Ground is pressed inwards and not raised: a look's full height, h 1, stays on the mesh, and
// lower texels sink by weight times depth. Pure grass at h 0.25 sinks 0.04 * 0.75 = 0.03. Fields
// cancel this relief, but wear is added afterwards, so ruts still cut into crops. The dent fades
// from 0.6 of u_tessRange to nothing at its end, so the surface does not jump where subdivision
// stops: with a range of 100, between 60 and 100. Lookups name level 0 because this stage has no
// screen derivatives to choose one from.
constexpr auto kTerrainTessEvaluationText =
    joinGlsl("#version 400 core\n", kFieldAndWearChunk, kTerrainVaryingsChunk, R"GLSL(
layout(triangles, fractional_odd_spacing, ccw) in;
uniform mat4 u_viewProj;
uniform vec3 u_camPos;
uniform float u_tessRange;
uniform vec4 u_tileScale;
uniform float u_ledgeTile;
uniform sampler2DArray u_groundSurface;
in vec3 e_world[];
in vec3 e_normal[];
in vec4 e_weights[];
in vec2 e_extra[];
in float e_outside[];
void main() {
    vec3 k = gl_TessCoord;
    vec3 p = k.x * e_world[0] + k.y * e_world[1] + k.z * e_world[2];
    vec3 n = normalize(k.x * e_normal[0] + k.y * e_normal[1] + k.z * e_normal[2]);
    vec4 w = k.x * e_weights[0] + k.y * e_weights[1] + k.z * e_weights[2];
    vec2 extra = k.x * e_extra[0] + k.y * e_extra[1] + k.z * e_extra[2];
    float dent = 0.0;
    float d = distance(u_camPos, p);
    if (d < u_tessRange) {
        float fade = 1.0 - smoothstep(0.6 * u_tessRange, u_tessRange, d);
        float ledge = extra.x;
        vec4 depth = vec4(0.04, 0.08, 0.35 * n.y * n.y, 0.06);
        for (int i = 0; i < 4; ++i) {
            float h = textureLod(u_groundSurface, vec3(p.xz / max(u_tileScale[i], 0.1), float(i)), 0.0).b;
            dent += w[i] * (1.0 - ledge) * depth[i] * (1.0 - h);
        }
        float lh = textureLod(u_groundSurface, vec3(p.xz / max(u_ledgeTile, 0.1), 4.0), 0.0).b;
        dent += ledge * 0.22 * (1.0 - lh);
        dent *= 1.0 - textureLod(u_fieldCover, fieldUv(p.xz), 0.0).r;
        if (u_wearMetres > 0.0) dent += 0.08 * smoothstep(0.05, 0.43, textureLod(u_wear, p.xz / u_wearMetres, 0.0).r);
        dent *= fade;
    }
    v_world = p;
    v_normal = n;
    v_weights = w;
    v_extra = extra;
    v_outside = k.x * e_outside[0] + k.y * e_outside[1] + k.z * e_outside[2];
    v_dent = dent;
    gl_Position = u_viewProj * vec4(p - n * dent, 1.0);
}
)GLSL");
// Only gl_Position carries the dent. v_world keeps the point on the undented surface, so material
// lookups, shadows and haze land where they do on the flat terrain. The varyings come from the
// same chunk as in kTerrainVertexText, so the shared fragment text can follow either stage;
// v_cloudLight is not among them, which rules out pairing this stage with a fragment text built
// with BKN_BAKED_GROUND. Tile sizes are floored at 0.1 as in the fragment stage, which avoids a
// division by zero and keeps the relief under the texels that topLook reads.
const char* const kTerrainTessEvaluationSource = kTerrainTessEvaluationText.data();

}  // namespace bkn
