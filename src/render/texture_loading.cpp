// Textures from picture files: decoding to RGBA8, the uncompressed uploads, the
// table of textures by name and texture arrays.
//
// Index
//   [SECTION] Decoding
//   [SECTION] Uploads
//   [SECTION] Textures by name
//   [SECTION] Texture arrays

#include "render/renderer.h"
#include "render/texture_loading.h"

#include <SDL3/SDL_log.h>

#include <cstring>

// stb_image private to this file, for PNG and JPEG textures.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Decoding
//-----------------------------------------------------------------------------

bool decodeImage(const std::string& path, RgbaImage& image, std::string& error) {
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* const pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        const char* const reason = stbi_failure_reason();
        error = "could not decode texture " + path + ": " + (reason != nullptr ? reason : "unsupported");
        return false;
    }
    image.width = width;
    image.height = height;
    image.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    image.path = path;
    stbi_image_free(pixels);
    return true;
}

void deleteTexture(uint32_t texture) {
    if (texture != 0) glDeleteTextures(1, &texture);
}

//-----------------------------------------------------------------------------
// [SECTION] Uploads
//-----------------------------------------------------------------------------

namespace {

// The anisotropy parameter of GL 4.6 and of the filter extension share one value.
constexpr GLenum kTextureMaxAnisotropy = 0x84FE;

void setSampling(GLenum target) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameterf(target, kTextureMaxAnisotropy, 8.0f);
}

GLint internalFormat(TextureKind kind) { return kind == TextureKind::Colour ? GL_SRGB8_ALPHA8 : GL_RGBA8; }

}  // namespace

uint32_t Renderer::textureFromImage(const RgbaImage& image, TextureKind kind) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat(kind), image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    setSampling(GL_TEXTURE_2D);
    return texture;
}

uint32_t Renderer::loadTexture(const std::string& path, TextureKind kind, std::string& error) {
    // Without block compression every file is decoded and uploaded as it is.
    RgbaImage image;
    if (!decodeImage(path, image, error)) return 0;
    return textureFromImage(image, kind);
}

//-----------------------------------------------------------------------------
// [SECTION] Textures by name
//-----------------------------------------------------------------------------

uint32_t Renderer::textureByName(const std::string& name) {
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

uint32_t Renderer::loadTextureArray(const std::vector<std::string>& paths, std::string& error, TextureKind kind) {
    if (paths.empty()) return 0;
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
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, internalFormat(kind), layers[0].width, layers[0].height, count, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    for (GLsizei i = 0; i < count; ++i) {
        const RgbaImage& layer = layers[static_cast<size_t>(i)];
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, i, layer.width, layer.height, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        layer.pixels.data());
    }
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    setSampling(GL_TEXTURE_2D_ARRAY);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    return texture;
}

}  // namespace bkn
