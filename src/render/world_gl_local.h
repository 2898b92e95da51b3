#pragma once
// Small GL helpers shared by the world passes' sources.

#include <cstdint>

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "render/gl_api.h"
#include "render/shader_program.h"

namespace bkn {

// Texture units of the world programs.
enum : int32_t {
    kUnitFog = 0,
    kUnitOutsideMask = 2,
    kUnitGroundAlbedo = 3,
    kUnitSplat = 4,
    kUnitSsao = 5,
    kUnitMacro = 6,
    kUnitCover = 7,
    kUnitHeight = 7,
    kUnitShadow = 8,
    kUnitOuterGround = 8,
    kUnitWaves = 9,
    kUnitGroundNormal = 10,
    kUnitGrassMask = 10,
    kUnitGroundSurface = 11,
    kUnitLandform = 12,
    kUnitFieldIds = 13,
    kUnitFieldCover = 14,
    kUnitCloudNoise = 15,
    kUnitWear = 16,
    kUnitErosion = 17,
    kUnitAerial = 18,
    kUnitPave = 21,
    kUnitWaterLevels = 22,
    // The lights take unit 22 for their night map in the ground program, so its
    // water levels move one up.
    kUnitTerrainWaterLevels = 23,
    kUnitBaked = 24,       // the ground's colour map
    kUnitBakedShade = 25,
    kUnitBakedLook = 26,
};

inline bool featureEnabled(uint32_t featureOff, int32_t bit) { return (featureOff & (1u << bit)) == 0; }

inline void setUniform(const ShaderProgram& p, const char* name, float v) { p.setFloat(name, v); }
inline void setUniform(const ShaderProgram& p, const char* name, int32_t v) { p.setInt(name, v); }
inline void setUniform(const ShaderProgram& p, const char* name, const glm::vec2& v) { p.setVec2(name, v.x, v.y); }
inline void setUniform(const ShaderProgram& p, const char* name, const glm::vec3& v) { p.setVec3(name, glm::value_ptr(v)); }
inline void setUniform(const ShaderProgram& p, const char* name, const glm::vec4& v) {
    p.setVec4(name, glm::value_ptr(v));
}
inline void setUniform(const ShaderProgram& p, const char* name, const glm::mat4& m) {
    p.setMat4(name, glm::value_ptr(m));
}

// Binds a 2-D texture to a unit.
inline void bindUnit(int32_t unit, uint32_t texture) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Binds a 2-D texture (or the fallback when it is 0) to a unit and names the sampler.
inline void bindTexture2D(const ShaderProgram& p, const char* name, int32_t unit, uint32_t texture,
                          uint32_t fallback) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, texture != 0 ? texture : fallback);
    p.setInt(name, unit);
}

inline void bindTextureArray(const ShaderProgram& p, const char* name, int32_t unit, uint32_t texture) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
    p.setInt(name, unit);
}

// A new 2-D texture with clamped edges and no mipmaps; alignment 1 for bytes, 4 for floats.
inline uint32_t makeDataTexture(GLint internalFormat, int32_t width, int32_t height, GLenum format, GLenum type,
                                const void* pixels, GLint filter) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, type == GL_FLOAT ? 4 : 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

inline void deleteTextureName(uint32_t& name) {
    if (name != 0) glDeleteTextures(1, &name);
    name = 0;
}

}  // namespace bkn
