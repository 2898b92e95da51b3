#pragma once
// Block-compressed textures and their cache of .dds files: the key, the file
// names, the reader and writer, the mip chain and the pool that runs the block
// encoders.

#include "render/texture_loading.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

enum class BlockFormat : uint8_t {
    Bc7 = 0,      // BC7, linear colour
    Bc7Srgb = 1,  // BC7, sRGB colour
    Bc5 = 2,      // two BC4 channels
};

// One block-compressed texture with its whole mip chain down to 1 x 1.
struct CompressedTexture {
    BlockFormat format = BlockFormat::Bc7;
    int32_t     width = 0;  // texels of level 0
    int32_t     height = 0;
    // Level 0 first; each holds ceil(w / 4) x ceil(h / 4) blocks of 16 bytes.
    std::vector<std::vector<uint8_t>> levels;

    // A new GL 2-D texture of every level, left bound (needs a GL context).
    uint32_t upload() const;
};

// The largest side the cache reader accepts.
constexpr int32_t kMaxCachedSide = 16384;
// The file header: magic, DDS_HEADER and DDS_HEADER_DXT10.
constexpr size_t kDdsHeaderBytes = 148;

BlockFormat blockFormatOf(TextureKind kind);
// Levels of the full chain for a size: 1 plus the halvings until both sides are 1.
int32_t mipChainLength(int32_t width, int32_t height);
// ceil(w / 4) x ceil(h / 4) x 16.
size_t blockLevelBytes(int32_t width, int32_t height);

// Called once at start-up; an empty folder is skipped (and an empty write
// folder means nothing is written).
void setTextureCacheDir(const std::string& readDir, const std::string& writeDir);

// The texture of a picture file, from the cache or compressed (and cached) now.
bool loadCompressedTexture(const std::string& path, TextureKind kind, CompressedTexture& texture,
                           std::string& error);
// The same for a picture in memory (stem "embedded"); cannot fail.
void compressEmbeddedTexture(const uint8_t* pixels, int32_t width, int32_t height, TextureKind kind,
                             CompressedTexture& texture);
// The whole chain from RGBA8 pixels. threads 0 means the hardware threads.
void compressTexture(const uint8_t* pixels, int32_t width, int32_t height, TextureKind kind,
                     CompressedTexture& texture, int threads = 0);

// One level's blocks; threads 0 means the hardware threads (never more than a
// thread per four block rows). The bytes do not depend on the thread count.
std::vector<uint8_t> compressLevel(const uint8_t* pixels, int32_t width, int32_t height, TextureKind kind,
                                   int threads = 0);
// max(1, w / 2) x max(1, h / 2) texels; colour averaged in linear light.
std::vector<uint8_t> halveImage(const uint8_t* pixels, int32_t width, int32_t height, TextureKind kind);

// Looks in the read folder, then the write folder. A file whose format is not
// `format`, or (when width > 0) whose size is not width x height, is passed over.
bool readCachedTexture(const std::string& fileName, BlockFormat format, CompressedTexture& texture,
                       int32_t width = 0, int32_t height = 0);
// Writes into the write folder; logs one line when that fails.
void writeCachedTexture(const std::string& fileName, const CompressedTexture& texture);
// The whole file or false; never reads past its end nor sizes levels it lacks.
bool readDdsFile(const std::string& path, CompressedTexture& texture);
// Through a temporary file renamed into place; false (and no file left) on any failure.
bool writeDdsFile(const std::string& path, const CompressedTexture& texture);
// "<stem>-<c|d|n>-<key as 16 hex digits>.dds".
std::string textureCacheFileName(const std::string& stem, TextureKind kind, uint64_t key);

// The cache key's two steps and its start value.
uint64_t textureHashBytes(const uint8_t* bytes, size_t size, uint64_t h);
uint64_t textureHashKind(uint64_t h, TextureKind kind);
uint64_t textureFileKey(const std::string& bytes, TextureKind kind);
uint64_t textureImageKey(const uint8_t* pixels, int32_t width, int32_t height, TextureKind kind);

}  // namespace bkn
