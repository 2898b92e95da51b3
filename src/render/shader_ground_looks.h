#pragma once
// The ground looks and the meadow of the terrain, shared with the grass's ground colour.
#define BKN_GROUND_LOOKS                                                                          \
    "uniform sampler2DArray u_groundAlbedo;\n"                                                    \
    "uniform sampler2D u_macro;\n"                                                                \
    "uniform vec4 u_grassPatch;\n"                                                                \
    "uniform vec3 u_wetTint;\n"                                                                   \
    "uniform vec3 u_dryTint;\n"                                                                   \
    "float macroAt(vec2 xz, float metres) { return texture(u_macro, xz / metres).r; }\n"          \
    "vec3 meadowTint(vec2 xz, float wet, float dry) {\n"                                          \
    "    float patchy = smoothstep(0.55, 0.75, macroAt(xz, 37.0) + 0.25 * macroAt(xz, 6.3));\n"   \
    "    vec3 c = mix(vec3(1.0), u_grassPatch.rgb, patchy * u_grassPatch.a);\n"                   \
    "    c *= mix(vec3(1.0), vec3(0.86, 1.02, 0.84), wet * 0.6);\n"                               \
    "    c *= mix(vec3(1.0), u_wetTint, wet) * mix(vec3(1.0), u_dryTint, dry);\n"                 \
    "    return c;\n"                                                                             \
    "}\n"
