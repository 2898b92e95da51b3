// Stand-ins for operations and program texts that other areas of the renderer
// define. Each block goes when its real definition lands. The placeholder
// chunks define the functions the lit program calls, with the signatures the
// real chunks keep.

#include "render/ground_textures_procedural.h"
#include "render/renderer.h"
#include "render/shader_sources.h"

#include <cmath>

namespace bkn {

// pending: kPointLightsChunk
const char* const kPointLightsChunk = R"(
uniform int u_lightCount;
uniform vec4 u_lightPos[8];
uniform vec3 u_lightColor[8];
uniform sampler2D u_fogOfWar;
uniform vec2 u_night;
uniform sampler2D u_nightLight;
vec3 nightLight(vec3 p, vec3 n) { return vec3(0.0); }
vec3 pointLights(vec3 p, vec3 n) { return nightLight(p, n); }
)";

// pending: kOverlayVertexSource
const char* const kOverlayVertexSource = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
uniform vec2 u_screen;
out vec4 v_color;
out vec2 v_uv;
void main() {
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// pending: kOverlayFragmentSource
const char* const kOverlayFragmentSource = R"(#version 330 core
in vec4 v_color;
in vec2 v_uv;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// pending: makeCloudNoise
GroundImage makeCloudNoise(int32_t size) {
    GroundImage image;
    image.size = size;
    image.pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 128);
    return image;
}

// pending: makeGroundImage
GroundImage makeGroundImage(int32_t kind, const std::string& path, float saturation, const glm::vec3& tint) {
    GroundImage image;
    image.size = 256;
    image.pixels.assign(256 * 256 * 4, 255);
    return image;
}

// pending: resampleImage
GroundImage resampleImage(const GroundImage& image, int32_t size) {
    GroundImage out;
    out.size = size;
    out.pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 255);
    return out;
}

// pending: loadGroundNormal
GroundImage loadGroundNormal(const std::string& path, int32_t size) { return resampleImage({}, size); }

// pending: loadGroundSurface
GroundImage loadGroundSurface(const std::string& path, int32_t size, const GroundImage& albedo, float roughnessLow,
                              float roughnessHigh) {
    return resampleImage({}, size);
}

// pending: meanColour
glm::vec3 meanColour(const GroundImage& image) { return glm::vec3(1.0f); }

// pending: groundKindName
const char* groundKindName(int32_t kind) { return "?"; }

// pending: makeMacroNoise
GroundImage makeMacroNoise(int32_t size) { return resampleImage({}, size); }

// pending: makeWaveTexture
GroundImage makeWaveTexture(int32_t size) { return resampleImage({}, size); }

// pending: Renderer::drawOverlay
void Renderer::drawOverlay(int32_t layer) {}

// pending: Renderer::makeOverlayObjects
void Renderer::makeOverlayObjects() {}

// pending: Renderer::releaseOverlayObjects
void Renderer::releaseOverlayObjects() {}

// pending: Renderer::createFontTexture
void Renderer::createFontTexture() {}

// pending: Renderer::releaseFontTexture
void Renderer::releaseFontTexture() {}

// pending: Renderer::buildSpritePrograms
bool Renderer::buildSpritePrograms() { return true; }

// pending: Renderer::drawDecals
void Renderer::drawDecals() {}

// pending: Renderer::drawParticles
void Renderer::drawParticles() {}

// pending: Renderer::clearDecals
void Renderer::clearDecals() {}

// pending: Renderer::clearParticles
void Renderer::clearParticles() {}

// pending: Renderer::releaseSpriteObjects
void Renderer::releaseSpriteObjects() {}

// pending: Renderer::chooseLights
void Renderer::chooseLights() {}

// pending: Renderer::bindLights
void Renderer::bindLights(const ShaderProgram& program) {}

// pending: Renderer::drawShockwaves
void Renderer::drawShockwaves() {}

// pending: Renderer::clearShockwaves
void Renderer::clearShockwaves() {}

}  // namespace bkn
