// Stand-ins for operations and program texts that other areas of the renderer
// define. Each block goes when its real definition lands. The placeholder
// chunks define the functions the lit program calls, with the signatures the
// real chunks keep.

#include "render/frustum.h"
#include "render/ground_textures_procedural.h"
#include "render/renderer.h"
#include "render/shader_sources.h"

#include <cmath>

namespace bkn {

// pending: kAtmosphereChunk
const char* const kAtmosphereChunk = R"(
uniform vec3 u_sunDir;
uniform vec3 u_camPos;
uniform vec3 u_sunColor;
uniform vec3 u_ambSky;
uniform vec3 u_ambGround;
uniform vec3 u_skyZenith;
uniform vec3 u_skyHorizon;
uniform vec4 u_sunGlow;
uniform vec2 u_haze;
uniform vec4 u_grade;
uniform vec4 u_weather;
uniform vec2 u_mapSize;
uniform sampler2D u_ssao;
uniform vec2 u_ssaoScreen;
uniform mat4 u_lightViewProj;
uniform sampler2DShadow u_shadowMap;
float outsideLight(vec3 world) { return 1.0; }
vec3 ambientLight(vec3 n) { return mix(u_ambGround, u_ambSky, n.y * 0.5 + 0.5); }
vec3 skyColor(vec3 dir) { return mix(u_skyHorizon, u_skyZenith, clamp(dir.y, 0.0, 1.0)); }
float cloudShadow(vec3 world) { return 1.0; }
float snowOn(vec3 n, float drift) { return 0.0; }
float hazeAmount(vec3 world) { return 0.0; }
vec3 applyHaze(vec3 c, vec3 world) { return c; }
float screenAO(vec2 fragCoord) { return texture(u_ssao, fragCoord / u_ssaoScreen).r; }
float sunShadow(vec3 world, vec3 n) { return 1.0; }
vec3 toDisplay(vec3 c) { return pow(clamp(c * max(u_grade.y, 0.72), 0.0, 1.0), vec3(1.0 / 2.2)); }
)";

// pending: kTerrainVertexSource
const char* const kTerrainVertexSource = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
uniform mat4 u_viewProj;
out vec3 v_world;
void main() { v_world = a_pos; gl_Position = u_viewProj * vec4(a_pos, 1.0); }
)";

// pending: kTerrainFragmentSource
const char* const kTerrainFragmentSource = R"(#version 330 core
in vec3 v_world;
out vec4 o_color;
void main() { o_color = vec4(toDisplay(applyHaze(vec3(0.2, 0.3, 0.1), v_world)), 1.0); }
)";

// pending: kTerrainTessVertexSource
const char* const kTerrainTessVertexSource = R"(#version 400 core
layout(location = 0) in vec3 a_pos;
out vec3 c_world;
void main() { c_world = a_pos; }
)";

// pending: kTerrainTessControlSource
const char* const kTerrainTessControlSource = R"(#version 400 core
layout(vertices = 3) out;
in vec3 c_world[];
out vec3 e_world[];
void main() {
    e_world[gl_InvocationID] = c_world[gl_InvocationID];
    gl_TessLevelInner[0] = 1.0;
    gl_TessLevelOuter[0] = 1.0;
    gl_TessLevelOuter[1] = 1.0;
    gl_TessLevelOuter[2] = 1.0;
}
)";

// pending: kTerrainTessEvaluationSource
const char* const kTerrainTessEvaluationSource = R"(#version 400 core
layout(triangles) in;
in vec3 e_world[];
uniform mat4 u_viewProj;
out vec3 v_world;
void main() {
    v_world = gl_TessCoord.x * e_world[0] + gl_TessCoord.y * e_world[1] + gl_TessCoord.z * e_world[2];
    gl_Position = u_viewProj * vec4(v_world, 1.0);
}
)";

// pending: kShadowVertexSource
const char* const kShadowVertexSource = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
uniform mat4 u_lightViewProj;
void main() { gl_Position = u_lightViewProj * vec4(a_pos, 1.0); }
)";

// pending: kShadowFragmentSource
const char* const kShadowFragmentSource = R"(#version 330 core
void main() {}
)";

// pending: kGrassVertexSource
const char* const kGrassVertexSource = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
uniform mat4 u_viewProj;
out vec3 v_world;
void main() { v_world = a_pos; gl_Position = u_viewProj * vec4(a_pos, 1.0); }
)";

// pending: kGrassFragmentSource
const char* const kGrassFragmentSource = R"(#version 330 core
in vec3 v_world;
out vec4 o_color;
void main() { o_color = vec4(toDisplay(vec3(0.2, 0.4, 0.1) + pointLights(v_world, vec3(0.0, 1.0, 0.0))), 1.0); }
)";

// pending: kWaterVertexSource
const char* const kWaterVertexSource = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
uniform mat4 u_viewProj;
out vec3 v_world;
void main() { v_world = a_pos; gl_Position = u_viewProj * vec4(a_pos, 1.0); }
)";

// pending: kWaterFragmentSource
const char* const kWaterFragmentSource = R"(#version 330 core
in vec3 v_world;
out vec4 o_color;
void main() { o_color = vec4(toDisplay(applyHaze(vec3(0.1, 0.2, 0.3), v_world)), 0.8); }
)";

// pending: kSkyVertexSource
const char* const kSkyVertexSource = R"(#version 330 core
uniform mat4 u_invViewProj;
out vec3 v_ray;
void main() {
    vec2 uv = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vec2 ndc = uv * 2.0 - 1.0;
    vec4 nearPoint = u_invViewProj * vec4(ndc, -1.0, 1.0);
    vec4 farPoint = u_invViewProj * vec4(ndc, 1.0, 1.0);
    v_ray = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

// pending: kSkyFragmentSource
const char* const kSkyFragmentSource = R"(#version 330 core
in vec3 v_ray;
out vec4 o_color;
void main() { o_color = vec4(toDisplay(skyColor(normalize(v_ray))), 1.0); }
)";

// pending: kOuterVertexSource
const char* const kOuterVertexSource = kTerrainVertexSource;

// pending: kOuterFragmentSource
const char* const kOuterFragmentSource = kTerrainFragmentSource;

// pending: kPrecipitationVertexSource
const char* const kPrecipitationVertexSource = kWaterVertexSource;

// pending: kPrecipitationFragmentSource
const char* const kPrecipitationFragmentSource = kWaterFragmentSource;

// pending: kSsaoFragmentSource
const char* const kSsaoFragmentSource = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_depth;
out vec4 o_color;
void main() { o_color = vec4(1.0 - 0.0 * texture(u_depth, v_uv).r); }
)";

// pending: kSsaoBlurFragmentSource
const char* const kSsaoBlurFragmentSource = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_ao;
out vec4 o_color;
void main() { o_color = texture(u_ao, v_uv); }
)";

// pending: Frustum::fromMatrix
Frustum Frustum::fromMatrix(const glm::mat4& m) {
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    return Frustum{{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2}};
}

// pending: boxInFrustum
bool boxInFrustum(const Frustum& frustum, const glm::vec3& boxMin, const glm::vec3& boxMax) {
    for (const glm::vec4& p : frustum.planes) {
        const glm::vec3 far(p.x >= 0.0f ? boxMax.x : boxMin.x, p.y >= 0.0f ? boxMax.y : boxMin.y,
                            p.z >= 0.0f ? boxMax.z : boxMin.z);
        if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0.0f) return false;
    }
    return true;
}

// pending: sphereInFrustum
bool sphereInFrustum(const glm::vec4 planes[6], const glm::vec3& centre, float radius) {
    for (int i = 0; i < 6; ++i) {
        const glm::vec4& p = planes[i];
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w < -radius * length) return false;
    }
    return true;
}

// pending: Renderer::bindAtmosphere
void Renderer::bindAtmosphere(const ShaderProgram& program) {}

// pending: Renderer::drawTerrain
void Renderer::drawTerrain() {}

// pending: Renderer::drawOuterTerrain
void Renderer::drawOuterTerrain() {}

// pending: Renderer::drawWater
void Renderer::drawWater() {}

// pending: Renderer::makeSeaQuad
void Renderer::makeSeaQuad() {}

// pending: Renderer::releaseWaterObjects
void Renderer::releaseWaterObjects() {}

// pending: Renderer::drawGrass
void Renderer::drawGrass() {}

// pending: Renderer::drawPrecipitation
void Renderer::drawPrecipitation() {}

// pending: Renderer::makeGrassTuft
void Renderer::makeGrassTuft() {}

// pending: Renderer::releaseGrassObjects
void Renderer::releaseGrassObjects() {}

// pending: Renderer::shadowPass
void Renderer::shadowPass() {}

// pending: Renderer::ssaoPass
void Renderer::ssaoPass() {}

// pending: Renderer::bindShadowMap
void Renderer::bindShadowMap(const ShaderProgram& program) {}

// pending: Renderer::releaseSsaoTargets
void Renderer::releaseSsaoTargets() {}

// pending: Renderer::makeShadowMaps
void Renderer::makeShadowMaps() {}

// pending: Renderer::releaseShadowMaps
void Renderer::releaseShadowMaps() {}

// pending: Renderer::setFogOfWarTexture
void Renderer::setFogOfWarTexture(const std::vector<uint8_t>& bytes, int32_t width, int32_t height) {}

// pending: Renderer::setMinimapTerrainTexture
void Renderer::setMinimapTerrainTexture(const std::vector<uint8_t>& rgba, int32_t width, int32_t height) {}

// pending: Renderer::releaseOutsideMask
void Renderer::releaseOutsideMask() {}

// pending: Renderer::releaseWorldTextures
void Renderer::releaseWorldTextures() {}

}  // namespace bkn
