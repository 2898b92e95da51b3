// The ground looks: every ground, variant and paving look as one layer of
// three texture arrays (albedo, normal, surface) at one common size, and the
// values the ground programs derive from them.
//
// Index
//   [SECTION] Texture arrays
//   [SECTION] Ground looks

#include <SDL3/SDL_log.h>

#include <cmath>

#include "render/ground_textures_procedural.h"
#include "render/renderer.h"
#include "render/world_gl_local.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Texture arrays
//-----------------------------------------------------------------------------

void setRepeatSampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, 8.0f);
}

uint32_t Renderer::buildTextureArray(const std::vector<const std::vector<uint8_t>*>& images, int32_t size, bool srgb) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D_ARRAY, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, size, size,
                 static_cast<GLsizei>(images.size()), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    for (size_t i = 0; i < images.size(); ++i) {
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(i), size, size, 1, GL_RGBA,
                        GL_UNSIGNED_BYTE, images[i]->data());
    }
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_ANISOTROPY, 16.0f);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    return name;
}

//-----------------------------------------------------------------------------
// [SECTION] Ground looks
//-----------------------------------------------------------------------------

namespace {

// The three layers of one look at the common size.
struct LookLayers {
    GroundImage albedo, normal, surface;
};

LookLayers lookLayers(const GroundImage& image, const GroundLayer& layer, int32_t size) {
    LookLayers l;
    l.albedo = resampleImage(image, size);
    l.normal = loadGroundNormal(layer.Normal, size);
    l.surface = loadGroundSurface(layer.Surface, size, image, layer.Roughness.first, layer.Roughness.second);
    return l;
}

uint32_t noiseTexture(const GroundImage& image) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.size, image.size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

float linearLuma(const glm::vec3& linear) { return 0.3f * linear.r + 0.59f * linear.g + 0.11f * linear.b; }

}  // namespace

void Renderer::loadGroundLooks(const std::array<GroundLayer, 5>& grounds,
                               const std::vector<GroundVariantDef>& variantDefs,
                               std::array<glm::vec3, 5>& averageColours, const std::array<GroundLayer, 3>& paving) {
    constexpr int32_t kNoiseSize = 256;  // pixels a side of the macro noise and wave textures
    std::vector<LookLayers> looks;
    int32_t size = 256;
    for (int32_t i = 0; i < 5; ++i) {
        const GroundLayer& layer = grounds[static_cast<size_t>(i)];
        if (i < 4) tileScale[i] = layer.Tile;
        else ledgeTile = layer.Tile;
        const GroundImage image = makeGroundImage(i, layer.Texture, layer.Saturation, layer.Tint);
        averageColours[static_cast<size_t>(i)] = meanColour(image);
        const glm::vec3 linear = glm::pow(averageColours[static_cast<size_t>(i)], glm::vec3(2.2f));
        if (i == 0) grassAvg = linear;
        if (i < 2) detailLuma[i] = linearLuma(linear);
        if (i == 0) size = groundLayerSize(image.size);
        if (i < 4) normalStrength[i] = layer.NormalStrength;
        else ledgeNormal = layer.NormalStrength;
        SDL_Log("Ground %s: %s (%dpx)%s", groundKindName(i), image.fromFile ? "texture file" : "procedural",
                image.size, layer.Normal.empty() ? "" : " + PBR maps");
        looks.push_back(lookLayers(image, layer, size));
    }

    variants = filledVariants();
    variantNormal.fill(0.0f);
    variantLand.fill(glm::vec4(0.0f));
    std::vector<int32_t> variantGrounds;
    for (const GroundVariantDef& v : variantDefs) variantGrounds.push_back(v.ground);
    const std::vector<int32_t> slots = groundVariantSlots(variantGrounds);
    for (size_t k = 0; k < variantDefs.size(); ++k) {
        if (slots[k] < 0) continue;
        const GroundVariantDef& v = variantDefs[k];
        const size_t slot = static_cast<size_t>(slots[k]);
        variants[slot] = glm::vec4(static_cast<float>(looks.size()), v.layer.Tile, v.Patch, 1.0f - v.Share);
        variantNormal[slot] = v.layer.NormalStrength;
        variantLand[slot] = glm::vec4(v.Wet, v.Dry, v.Woods, 0.0f);
        const GroundImage image = makeGroundImage(v.ground, v.layer.Texture, v.layer.Saturation, v.layer.Tint);
        looks.push_back(lookLayers(image, v.layer, size));
    }

    paveLook = glm::vec4(-1.0f, -1.0f, 4.0f, 4.0f);
    fordLook = glm::vec2(-1.0f, 4.0f);
    for (int32_t j = 0; j < 3; ++j) {
        const GroundLayer& layer = paving[static_cast<size_t>(j)];
        if (layer.Texture.empty()) continue;
        const float index = static_cast<float>(looks.size());
        if (j < 2) {
            paveLook[j] = index;
            paveLook[j + 2] = layer.Tile;
        } else {
            fordLook = glm::vec2(index, layer.Tile);
        }
        const GroundImage image = makeGroundImage(1, layer.Texture, layer.Saturation, layer.Tint);
        looks.push_back(lookLayers(image, layer, size));
    }
    SDL_Log("Ground looks: %zu layers of %dpx", looks.size(), size);

    deleteTextureName(groundAlbedo);
    deleteTextureName(groundNormal);
    deleteTextureName(groundSurface);
    std::vector<const std::vector<uint8_t>*> albedo, normal, surface;
    for (const LookLayers& l : looks) {
        albedo.push_back(&l.albedo.pixels);
        normal.push_back(&l.normal.pixels);
        surface.push_back(&l.surface.pixels);
    }
    groundAlbedo = buildTextureArray(albedo, size, true);
    groundNormal = buildTextureArray(normal, size, false);
    groundSurface = buildTextureArray(surface, size, false);
    groundLayers = static_cast<int32_t>(looks.size());
    groundAnisotropy = 16.0f;

    if (macroNoise == 0) macroNoise = noiseTexture(makeMacroNoise(kNoiseSize));
    if (waveTexture == 0) waveTexture = noiseTexture(makeWaveTexture(kNoiseSize));
}

}  // namespace bkn
