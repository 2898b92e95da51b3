// Picture files (PNG and JPEG) to RGBA8 for textures.

#include "base/file_read.h"
#include "render/texture_loading.h"

#include <climits>

// stb_image private to this file, for PNG and JPEG textures.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

namespace bkn {

namespace {

// Always returns false, so a caller can fill the error and fail in one return statement. A null
// reason reads as "unsupported".
bool decodeFailed(const std::string& path, const char* reason, std::string& error) {
    error = "could not decode texture " + path + ": " + (reason != nullptr ? reason : "unsupported");
    return false;
}

}  // namespace

bool decodeImageBytes(const std::string& bytes, const std::string& path, RgbaImage& image, std::string& error) {
    // The decoder takes the length as an int, so a longer input must be turned away before the
    // cast below.
    if (bytes.size() > size_t(INT_MAX)) return decodeFailed(path, "too large", error);
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = int(bytes.size());
    // The header's size is checked before the decoder sizes its buffer from it.
    int width = 0;
    int height = 0;
    int channels = 0;
    // Reads only the header; no pixels are decoded yet.
    if (stbi_info_from_memory(data, size, &width, &height, &channels) == 0)
        return decodeFailed(path, stbi_failure_reason(), error);
    // The sign tests come first because a negative int cast to uint64_t would turn huge. Two
    // positive ints cannot overflow the 64-bit product.
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > kMaxDecodedTexels)
        return decodeFailed(path, "too large", error);
    // The final 4 asks for RGBA whatever the file holds; channels still receives the file's own
    // count.
    stbi_uc* const pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
    if (pixels == nullptr) return decodeFailed(path, stbi_failure_reason(), error);
    // The image is first written here, so a failed decode leaves the caller's picture untouched.
    image.width = width;
    image.height = height;
    image.pixels.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    image.path = path;
    stbi_image_free(pixels);
    return true;
}

bool decodeImage(const std::string& path, RgbaImage& image, std::string& error) {
    std::string bytes;
    std::string reason;
    if (!readRegularFile(path, bytes, reason)) return decodeFailed(path, reason.c_str(), error);
    return decodeImageBytes(bytes, path, image, error);
}

}  // namespace bkn
