// The ground looks: every ground, variant and paving look as one layer of
// three texture arrays (albedo, normal, surface) at one common size, and the
// values the ground programs derive from them.
//
// Index
//   [SECTION] Texture arrays
//   [SECTION] Pictures of the looks
//   [SECTION] Upload

#include <SDL3/SDL_log.h>

#include <cmath>

#include "render/ground_looks.h"
#include "render/ground_textures_procedural.h"
#include "render/renderer.h"
#include "render/world_gl_local.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Texture arrays
//-----------------------------------------------------------------------------

void setRepeatSampling() {
    // These act on whatever texture is bound to GL_TEXTURE_2D, so the caller binds its own first.
    // The minifying filter reads mipmaps: a texture given this sampling without a full mip chain
    // is incomplete and does not sample.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, 8.0f);
}

// Layer i of the array is images[i], so the order of the list is the index the ground programs
// use. Each entry must hold size * size * 4 bytes, since the upload reads that much through a bare
// pointer. The caller owns the returned name.
uint32_t Renderer::buildTextureArray(const std::vector<const std::vector<uint8_t>*>& images, int32_t size, bool srgb) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D_ARRAY, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Storage for all layers is set aside at once with no data, then filled a layer at a time
    // below. With srgb the sampler turns colour into linear light on reading; plain data such as
    // normals must come through unchanged.
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, size, size,
                 static_cast<GLsizei>(images.size()), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    for (size_t i = 0; i < images.size(); ++i) {
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(i), size, size, 1, GL_RGBA,
                        GL_UNSIGNED_BYTE, images[i]->data());
    }
    // Must follow the last layer's upload, as the smaller levels are computed from level 0. Each
    // layer is reduced by itself, so neighbouring looks never bleed into each other as they would
    // in an atlas.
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
// [SECTION] Pictures of the looks
//-----------------------------------------------------------------------------

namespace {

constexpr int32_t kNoiseSize = 256;  // pixels a side of the macro noise and wave textures

// The image comes in at its own size with tint and saturation already applied. It is handed on to
// loadGroundSurface unresampled, because that derives a surface from it when the layer has no
// surface file.
GroundLookLayers lookLayers(const GroundImage& image, const GroundLayer& layer, int32_t size) {
    GroundLookLayers l;
    l.albedo = resampleImage(image, size);
    l.normal = loadGroundNormal(layer.Normal, size);
    l.surface = loadGroundSurface(layer.Surface, size, image, layer.Roughness.first, layer.Roughness.second);
    return l;
}

// The weights add up to 1, so linear white gives 1.
float linearLuma(const glm::vec3& linear) { return 0.3f * linear.r + 0.59f * linear.g + 0.11f * linear.b; }

}  // namespace

// Layers are numbered by the order of the push_back calls: the grounds take 0 to 4, then the
// variants that got a slot, then the paving looks that name a texture. Each index stored in the
// set is looks.size() read just before its own push, so moving a push away from its index breaks
// the link between the two.
GroundLookSet makeGroundLookSet(const GroundLookInputs& inputs, bool withNoise) {
    GroundLookSet set;
    for (int32_t i = 0; i < 5; ++i) {
        const GroundLayer& layer = inputs.grounds[static_cast<size_t>(i)];
        // Four grounds fill the vec4; the fifth, the ledge, has a float of its own. The normal
        // strengths are split the same way.
        if (i < 4) set.tileScale[i] = layer.Tile;
        else set.ledgeTile = layer.Tile;
        const GroundImage image = makeGroundImage(i, layer.Texture, layer.Saturation, layer.Tint);
        set.averageColours[static_cast<size_t>(i)] = meanColour(image);
        const glm::vec3 linear = glm::pow(set.averageColours[static_cast<size_t>(i)], glm::vec3(2.2f));
        if (i == 0) set.grassAvg = linear;
        if (i < 2) set.detailLuma[i] = linearLuma(linear);
        // The first ground's picture sets the size for the whole set. This has to happen before
        // the first lookLayers call, since a texture array takes one size for all its layers.
        if (i == 0) set.size = groundLayerSize(image.size);
        if (i < 4) set.normalStrength[i] = layer.NormalStrength;
        else set.ledgeNormal = layer.NormalStrength;
        set.sources[static_cast<size_t>(i)] = {.fromFile = image.fromFile, .size = image.size,
                                               .normalMap = !layer.Normal.empty()};
        set.looks.push_back(lookLayers(image, layer, set.size));
    }

    // Start from the filled table, so slots no variant claims keep its values.
    set.variants = Renderer::filledVariants();
    std::vector<int32_t> variantGrounds;
    for (const GroundVariantDef& v : inputs.variants) variantGrounds.push_back(v.ground);
    const std::vector<int32_t> slots = groundVariantSlots(variantGrounds);
    for (size_t k = 0; k < inputs.variants.size(); ++k) {
        // A variant without a slot adds no layer, which is why the index below comes from
        // looks.size() and not from k. If the first variant is skipped, the second one takes layer
        // 5.
        if (slots[k] < 0) continue;
        const GroundVariantDef& v = inputs.variants[k];
        const size_t slot = static_cast<size_t>(slots[k]);
        // Layer index, tile, patch and one minus the share: a share of 0.25 is stored as 0.75.
        set.variants[slot] = glm::vec4(static_cast<float>(set.looks.size()), v.layer.Tile, v.Patch, 1.0f - v.Share);
        set.variantNormal[slot] = v.layer.NormalStrength;
        set.variantLand[slot] = glm::vec4(v.Wet, v.Dry, v.Woods, 0.0f);
        const GroundImage image = makeGroundImage(v.ground, v.layer.Texture, v.layer.Saturation, v.layer.Tint);
        set.looks.push_back(lookLayers(image, v.layer, set.size));
    }

    for (int32_t j = 0; j < 3; ++j) {
        const GroundLayer& layer = inputs.paving[static_cast<size_t>(j)];
        // Paving without a texture gets no layer, and its index stays at the default of -1.
        if (layer.Texture.empty()) continue;
        const float index = static_cast<float>(set.looks.size());
        // The first two share one vec4, indices in x and y and tiles in z and w: j = 1 writes
        // components 1 and 3. The third goes to fordLook.
        if (j < 2) {
            set.paveLook[j] = index;
            set.paveLook[j + 2] = layer.Tile;
        } else {
            set.fordLook = glm::vec2(index, layer.Tile);
        }
        // Kind 1 matters only when the file cannot be read: the look then falls back to the
        // generated dirt picture.
        const GroundImage image = makeGroundImage(1, layer.Texture, layer.Saturation, layer.Tint);
        set.looks.push_back(lookLayers(image, layer, set.size));
    }
    if (withNoise) {
        set.macroNoise = makeMacroNoise(kNoiseSize);
        set.waves = makeWaveTexture(kNoiseSize);
    }
    return set;
}

//-----------------------------------------------------------------------------
// [SECTION] Upload
//-----------------------------------------------------------------------------

namespace {

// Stored as plain RGBA8, not sRGB, because the channels are values to compute with and must not be
// bent on reading.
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

}  // namespace

void Renderer::loadGroundLooks(const std::array<GroundLayer, 5>& grounds,
                               const std::vector<GroundVariantDef>& variantDefs,
                               std::array<glm::vec3, 5>& averageColours, const std::array<GroundLayer, 3>& paving) {
    // Read before the set is made, so a reload skips the noise work once both textures exist. If
    // just one is missing both pictures are made, but the upload uses only the one it lacks.
    const bool noiseMissing = macroNoise == 0 || waveTexture == 0;
    uploadGroundLooks(makeGroundLookSet({.grounds = grounds, .variants = variantDefs, .paving = paving}, noiseMissing),
                      averageColours);
}

// Needs the GL context current on the calling thread. The set is only read, so it can be made
// elsewhere beforehand.
void Renderer::uploadGroundLooks(const GroundLookSet& set, std::array<glm::vec3, 5>& averageColours) {
    groundBake.whole = true;  // new looks, maybe under the old texture names
    for (int32_t i = 0; i < 5; ++i) {
        const GroundLookSource& source = set.sources[static_cast<size_t>(i)];
        SDL_Log("Ground %s: %s (%dpx)%s", groundKindName(i), source.fromFile ? "texture file" : "procedural",
                source.size, source.normalMap ? " + PBR maps" : "");
    }
    averageColours = set.averageColours;
    tileScale = set.tileScale;
    ledgeTile = set.ledgeTile;
    normalStrength = set.normalStrength;
    ledgeNormal = set.ledgeNormal;
    grassAvg = set.grassAvg;
    detailLuma = set.detailLuma;
    variants = set.variants;
    variantNormal = set.variantNormal;
    variantLand = set.variantLand;
    paveLook = set.paveLook;
    fordLook = set.fordLook;
    SDL_Log("Ground looks: %zu layers of %dpx", set.looks.size(), set.size);

    // The old arrays go before the new ones are made, so GL may hand out the same names again. A
    // changed look therefore cannot be told by comparing texture names.
    deleteTextureName(groundAlbedo);
    deleteTextureName(groundNormal);
    deleteTextureName(groundSurface);
    // Pointers into the set's own pixels, to spare copying every layer; they hold only while the
    // set lives, which covers this call.
    std::vector<const std::vector<uint8_t>*> albedo, normal, surface;
    for (const GroundLookLayers& l : set.looks) {
        albedo.push_back(&l.albedo.pixels);
        normal.push_back(&l.normal.pixels);
        surface.push_back(&l.surface.pixels);
    }
    // Only the albedo is display-encoded colour. Normals and surface values are uploaded as they
    // are.
    groundAlbedo = buildTextureArray(albedo, set.size, true);
    groundNormal = buildTextureArray(normal, set.size, false);
    groundSurface = buildTextureArray(surface, set.size, false);
    groundLayers = static_cast<int32_t>(set.looks.size());
    // Must match the anisotropy buildTextureArray has just set on the arrays.
    groundAnisotropy = 16.0f;

    // The noise pictures depend on nothing of the data: made once, kept across reloads.
    if (macroNoise == 0)
        macroNoise = noiseTexture(set.macroNoise.size > 0 ? set.macroNoise : makeMacroNoise(kNoiseSize));
    // As with the macro noise, a set made without the pictures has size 0 here and the picture is
    // made on the spot.
    if (waveTexture == 0) waveTexture = noiseTexture(set.waves.size > 0 ? set.waves : makeWaveTexture(kNoiseSize));
}

}  // namespace bkn
