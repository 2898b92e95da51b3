#pragma once
// Picture decoding for textures: PNG and JPEG files to RGBA8.

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

// How a texture's texels are meant; chosen by the caller.
enum class TextureKind : int32_t {
    Colour = 0,  // sRGB colour
    Data = 1,    // linear values
    Normal = 2,  // normal map
};

struct RgbaImage {
    int32_t              width = 0;
    int32_t              height = 0;
    std::vector<uint8_t> pixels;  // width x height x 4, rows from the top
    std::string          path;    // empty for a picture embedded in a model file
};

// No picture of more texels than this is decoded: its header alone refuses it.
constexpr uint64_t kMaxDecodedTexels = uint64_t(16384) * 16384;

// Always four channels of 8 bits; on failure the image is left as it was and
// error says "could not decode texture <path>: <reason>". The file is read
// with the bounded reader.
bool decodeImage(const std::string& path, RgbaImage& image, std::string& error);
// The same for a file's bytes already in memory; path is kept and reported.
bool decodeImageBytes(const std::string& bytes, const std::string& path, RgbaImage& image, std::string& error);

// Deletes a texture name unless it is 0.
void deleteTexture(uint32_t texture);

}  // namespace bkn
