// Textures from picture files: the uploads, the table of textures by name and
// texture arrays, block-compressed or RGBA8.
//
// Index
//   [SECTION] Deleting
//   [SECTION] Uploads
//   [SECTION] Textures by name
//   [SECTION] Texture arrays

#include "render/renderer.h"
#include "render/texture_cache.h"
#include "render/texture_loading.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <cstring>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Deleting
//-----------------------------------------------------------------------------

void deleteTexture(uint32_t texture) {
    // A name of 0 makes no GL call, so the 0 that a failed load returns can be passed in
    // unchecked.
    if (texture != 0) glDeleteTextures(1, &texture);
}

//-----------------------------------------------------------------------------
// [SECTION] Uploads
//-----------------------------------------------------------------------------

namespace {

// The anisotropy parameter of GL 4.6 and of the filter extension share one value.
constexpr GLenum kTextureMaxAnisotropy = 0x84FE;

// Sets the parameters on whatever texture is bound to target at that moment, so callers bind
// first. The minifying filter reads mip levels: a texture without its full chain would be
// incomplete and could not be sampled properly.
void setSampling(GLenum target) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameterf(target, kTextureMaxAnisotropy, 8.0f);
}

// With the sRGB format the sampler converts colour to linear values before filtering. Data and
// normal maps must reach the shader as stored, so they take the plain format.
GLint internalFormat(TextureKind kind) { return kind == TextureKind::Colour ? GL_SRGB8_ALPHA8 : GL_RGBA8; }


// The sRGB variant differs from plain BC7 only in the decoding done at sampling. BC5 stores red
// and green alone, so a shader reading it has to rebuild any third component itself.
GLenum compressedFormat(BlockFormat format) {
    switch (format) {
        case BlockFormat::Bc7: return GL_COMPRESSED_RGBA_BPTC_UNORM;
        case BlockFormat::Bc7Srgb: return GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM;
        case BlockFormat::Bc5: return GL_COMPRESSED_RG_RGTC2;
    }
    return GL_COMPRESSED_RGBA_BPTC_UNORM;
}

// The floor of 1 keeps the shorter side valid while the longer one still halves: 300 x 20 is 37 x
// 2 at level 3 and 9 x 1 at level 5, where 20 >> 5 gives 0. The shift stops at 31 because shifting
// a 32-bit value by 32 or more is undefined.
int32_t levelSide(int32_t side, size_t level) { return std::max(1, side >> std::min<size_t>(level, 31)); }

}  // namespace

uint32_t CompressedTexture::upload() const {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLenum internal = compressedFormat(format);
    for (size_t i = 0; i < levels.size(); ++i) {
        // GL rejects the level unless the byte count matches its blocks exactly. For a 300 x 20
        // texture level 0 has 75 x 5 blocks, 6000 bytes, and level 3, at 37 x 2, has 10 x 1
        // blocks, 160 bytes.
        glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), internal, levelSide(width, i), levelSide(height, i), 0,
                               GLsizei(levels[i].size()), levels[i].data());
    }
    // The stored chain runs down to 1 x 1: nothing is generated on the GPU.
    setSampling(GL_TEXTURE_2D);
    return texture;
}

// Either branch leaves the new texture bound to GL_TEXTURE_2D and hands its name to the caller.
uint32_t Renderer::textureFromImage(const RgbaImage& image, TextureKind kind) {
    if (textureCompression) {
        CompressedTexture compressed;
        compressEmbeddedTexture(image.pixels.data(), image.width, image.height, kind, compressed);
        return compressed.upload();
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The rows are packed without padding. An alignment of 8 left by another upload would shift
    // every row of a picture with an odd width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat(kind), image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    // Builds the chain from level 0, so it has to follow the upload.
    glGenerateMipmap(GL_TEXTURE_2D);
    setSampling(GL_TEXTURE_2D);
    return texture;
}

// Returns 0 with error filled in when the picture cannot be loaded; no GL texture has been created
// at that point.
uint32_t Renderer::loadTexture(const std::string& path, TextureKind kind, std::string& error) {
    if (textureCompression) {
        CompressedTexture compressed;
        if (!loadCompressedTexture(path, kind, compressed, error)) return 0;
        return compressed.upload();
    }
    RgbaImage image;
    if (!decodeImage(path, image, error)) return 0;
    // Compression is off here, so this takes the RGBA8 branch.
    return textureFromImage(image, kind);
}

//-----------------------------------------------------------------------------
// [SECTION] Textures by name
//-----------------------------------------------------------------------------

uint32_t Renderer::textureByName(const std::string& name) {
    // The name is both the key and the file path. A found entry may hold 0, which is the
    // remembered failure and is returned like any other result.
    const auto found = texturesByName.find(name);
    if (found != texturesByName.end()) return found->second;
    // A failure is remembered, so the file is neither read nor reported again.
    std::string error;
    const uint32_t texture = loadTexture(name, TextureKind::Colour, error);
    texturesByName.emplace(name, texture);
    if (texture == 0) SDL_Log("Texture %s: %s", name.c_str(), error.c_str());
    return texture;
}

//-----------------------------------------------------------------------------
// [SECTION] Texture arrays
//-----------------------------------------------------------------------------

namespace {

// Loads every layer into memory before creating the GL texture, so the early returns have nothing
// to delete. The list must not be empty, since layer 0 is read for the size and format;
// loadTextureArray checks that.
uint32_t compressedTextureArray(const std::vector<std::string>& paths, std::string& error, TextureKind kind) {
    std::vector<CompressedTexture> layers(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!loadCompressedTexture(paths[i], kind, layers[i], error)) return 0;
        // Checked file by file, so the later files are not read.
        if (layers[i].width != layers[0].width || layers[i].height != layers[0].height) {
            error = paths[i] + " is not the same size as " + paths[0];
            return 0;
        }
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
    const CompressedTexture& first = layers[0];
    // An array has one format for all its layers. They were all loaded with the same kind, so the
    // first one speaks for the rest.
    const GLenum internal = compressedFormat(first.format);
    const GLsizei count = GLsizei(layers.size());
    for (size_t level = 0; level < first.levels.size(); ++level) {
        const GLsizei w = levelSide(first.width, level);
        const GLsizei h = levelSide(first.height, level);
        const GLsizei bytes = GLsizei(first.levels[level].size());
        // Null data only reserves the level, but the size must still cover all layers: at 1024 x
        // 1024 one layer has 256 x 256 blocks, 1048576 bytes, and four layers need 4194304.
        glCompressedTexImage3D(GL_TEXTURE_2D_ARRAY, GLint(level), internal, w, h, count, 0, bytes * count, nullptr);
        for (GLsizei k = 0; k < count; ++k) {
            const std::vector<uint8_t>& data = layers[size_t(k)].levels[level];
            glCompressedTexSubImage3D(GL_TEXTURE_2D_ARRAY, GLint(level), 0, 0, k, w, h, 1, internal,
                                      GLsizei(data.size()), data.data());
        }
    }
    setSampling(GL_TEXTURE_2D_ARRAY);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    return texture;
}

}  // namespace

// An empty list gives 0 and leaves error untouched, so a caller cannot rely on a message for every
// 0.
uint32_t Renderer::loadTextureArray(const std::vector<std::string>& paths, std::string& error, TextureKind kind) {
    if (paths.empty()) return 0;
    if (textureCompression) return compressedTextureArray(paths, error, kind);
    std::vector<RgbaImage> layers(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!decodeImage(paths[i], layers[i], error)) return 0;
        // Checked file by file, so the later files are not read.
        if (layers[i].width != layers[0].width || layers[i].height != layers[0].height) {
            error = paths[i] + " is not the same size as " + paths[0];
            return 0;
        }
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLsizei count = static_cast<GLsizei>(layers.size());
    // Reserves level 0 for all layers; the loop then fills them one at a time, as each picture has
    // its own buffer.
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, internalFormat(kind), layers[0].width, layers[0].height, count, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    for (GLsizei i = 0; i < count; ++i) {
        const RgbaImage& layer = layers[static_cast<size_t>(i)];
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, i, layer.width, layer.height, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        layer.pixels.data());
    }
    // Runs once after the last layer is in. Each layer is reduced on its own and never mixed with
    // its neighbours.
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    setSampling(GL_TEXTURE_2D_ARRAY);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    return texture;
}

}  // namespace bkn
