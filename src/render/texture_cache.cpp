// The texture cache: keys, .dds files, the mip chain and the encoder pool.

#include "render/texture_cache.h"

namespace bkn {

BlockFormat blockFormatOf(TextureKind kind) {
    return kind == TextureKind::Colour ? BlockFormat::Bc7Srgb
           : kind == TextureKind::Data ? BlockFormat::Bc7
                                       : BlockFormat::Bc5;
}

int32_t mipChainLength(int32_t width, int32_t height) {
    int32_t levels = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

size_t blockLevelBytes(int32_t width, int32_t height) {
    return size_t((width + 3) / 4) * size_t((height + 3) / 4) * 16;
}

void setTextureCacheDir(const std::string&, const std::string&) {}

bool loadCompressedTexture(const std::string& path, TextureKind, CompressedTexture&, std::string& error) {
    error = "could not read " + path;
    return false;
}

void compressEmbeddedTexture(const uint8_t*, int32_t, int32_t, TextureKind, CompressedTexture&) {}
void compressTexture(const uint8_t*, int32_t, int32_t, TextureKind, CompressedTexture&, int) {}
std::vector<uint8_t> compressLevel(const uint8_t*, int32_t, int32_t, TextureKind, int) { return {}; }
std::vector<uint8_t> halveImage(const uint8_t*, int32_t, int32_t, TextureKind) { return {}; }
bool readCachedTexture(const std::string&, BlockFormat, CompressedTexture&, int32_t, int32_t) { return false; }
void writeCachedTexture(const std::string&, const CompressedTexture&) {}
bool readDdsFile(const std::string&, CompressedTexture&) { return false; }
bool writeDdsFile(const std::string&, const CompressedTexture&) { return false; }
std::string textureCacheFileName(const std::string&, TextureKind, uint64_t) { return {}; }
uint64_t textureHashBytes(const uint8_t*, size_t, uint64_t h) { return h; }
uint64_t textureHashKind(uint64_t h, TextureKind) { return h; }
uint64_t textureFileKey(const std::string&, TextureKind) { return 0; }
uint64_t textureImageKey(const uint8_t*, int32_t, int32_t, TextureKind) { return 0; }

}  // namespace bkn
