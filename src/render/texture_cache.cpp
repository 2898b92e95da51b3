// The texture cache: keys, .dds files, the mip chain and the encoder pool.
//
// Index
// [SECTION] Formats and sizes
// [SECTION] Cache key and file names
// [SECTION] DDS files
// [SECTION] Cache folders
// [SECTION] Mip chain
// [SECTION] Encoder pool
// [SECTION] Loading

#include "render/texture_cache.h"

#include "base/file_read.h"
#include "base/file_write.h"
#include "base/parallel.h"
#include "render/bc5_encoder.h"
#include "render/bc7_encoder.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>

namespace bkn {

namespace {

// DXGI formats of the three block formats.
constexpr uint32_t kDxgiBc5 = 83;
constexpr uint32_t kDxgiBc7 = 98;
constexpr uint32_t kDxgiBc7Srgb = 99;

// Read as little-endian numbers, so the first letter sits in the lowest byte.
constexpr uint32_t kDdsMagic = 0x20534444;   // "DDS "
constexpr uint32_t kDdsFourCcDx10 = 0x30315844;  // "DX10"
constexpr uint32_t kDdsHeaderSize = 124;
constexpr uint32_t kDdsFlags = 0xA1007;      // caps, height, width, pixel format, mipmap count, linear size
constexpr uint32_t kDdsCaps = 0x401008;      // complex, texture, mipmap

// Field offsets in the 148 bytes.
constexpr size_t kDdsOffsetHeaderSize = 4;
// Offsets count from the start of the file, including the 4 bytes of the magic. Those from 128 on
// lie in the DX10 extension, which follows the 124-byte header.
constexpr size_t kDdsOffsetFlags = 8;
constexpr size_t kDdsOffsetHeight = 12;
constexpr size_t kDdsOffsetWidth = 16;
constexpr size_t kDdsOffsetLinearSize = 20;
constexpr size_t kDdsOffsetMipCount = 28;
constexpr size_t kDdsOffsetPixelFormatSize = 76;
constexpr size_t kDdsOffsetPixelFormatFlags = 80;
constexpr size_t kDdsOffsetFourCc = 84;
constexpr size_t kDdsOffsetCaps = 108;
constexpr size_t kDdsOffsetDxgiFormat = 128;
constexpr size_t kDdsOffsetDimension = 132;
constexpr size_t kDdsOffsetArraySize = 140;

// The hash's start value. Changing it orphans every cache file ever written.
constexpr uint64_t kTextureHashStart = 0x6A09E667F3BCC908ull;
constexpr uint64_t kTextureHashPrime = 0x100000001B3ull;

// Each step can be undone (the prime is odd), so two different words never give the same result
// from the same h. The shift brings high bits down, since a multiplication only carries upwards. A
// change here alters the keys and so misses the existing cache files.
uint64_t textureHashWord(uint64_t h, const uint64_t word) {
    h ^= word;
    h *= kTextureHashPrime;
    return h ^ (h >> 29);
}

uint32_t ddsDxgiFormatOf(const BlockFormat format) {
    switch (format) {
    case BlockFormat::Bc7: return kDxgiBc7;
    case BlockFormat::Bc7Srgb: return kDxgiBc7Srgb;
    case BlockFormat::Bc5: return kDxgiBc5;
    }
    // Reached only by a value outside the enumeration.
    return kDxgiBc7;
}

// Writes the low byte first by shifting, so the files come out the same whatever the byte order of
// the machine.
void ddsPutU32(uint8_t* at, const uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

uint32_t ddsGetU32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Both cache folders; set once at start-up.
std::string gTextureCacheReadDir;
// An empty folder name switches that folder off: reads skip it, and with no write folder nothing
// is stored. No lock guards either string, so both must be set before other threads load textures.
std::string gTextureCacheWriteDir;

std::string cacheJoinPath(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / name).string();
}

}  // namespace

// [SECTION] Formats and sizes

BlockFormat blockFormatOf(const TextureKind kind) {
    return kind == TextureKind::Colour ? BlockFormat::Bc7Srgb
           : kind == TextureKind::Data ? BlockFormat::Bc7
                                       : BlockFormat::Bc5;
}

int32_t mipChainLength(int32_t width, int32_t height) {
    // Counts the full size and then each halving, rounding down: 5 x 3, 2 x 1, 1 x 1 makes 3.
    // readDdsFile and compressTexture halve in the same way; if one changed alone, freshly written
    // files would fail the reader's level count or size checks.
    int32_t levels = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

size_t blockLevelBytes(const int32_t width, const int32_t height) {
    // Sides round up to whole blocks of 4 x 4 texels at 16 bytes each: 5 x 3 takes 2 blocks, 32
    // bytes, and even 1 x 1 takes 16.
    return size_t((width + 3) / 4) * size_t((height + 3) / 4) * 16;
}

// [SECTION] Cache key and file names

uint64_t textureHashBytes(const uint8_t* bytes, const size_t size, uint64_t h) {
    // Whole words are put together low byte first, which keeps the keys equal across byte orders.
    // To hash data in pieces with the same result, each piece but the last must be a multiple of 8
    // bytes long.
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word = 0;
        for (int b = 0; b < 8; ++b) word |= uint64_t(bytes[i + size_t(b)]) << (8 * b);
        h = textureHashWord(h, word);
    }
    // The last 0 to 7 bytes go in one at a time: 13 bytes make one word and five single steps.
    for (; i < size; ++i) {
        h ^= bytes[i];
        h *= kTextureHashPrime;
    }
    return h;
}

uint64_t textureHashKind(const uint64_t h, const TextureKind kind) {
    // The kind is part of the key because one picture compresses to different blocks as colour,
    // data or normals. The constant 1 goes into every key as well, so changing it makes existing
    // cache files miss.
    return textureHashWord(textureHashWord(h, 1), uint64_t(uint32_t(kind)));
}

// Hashes the file as stored, before decoding, so a cache hit needs no decoding. An edited file
// gets a new key and is compressed again; the old cache file is simply no longer asked for.
uint64_t textureFileKey(const std::string& bytes, const TextureKind kind) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    return textureHashKind(textureHashBytes(data, bytes.size(), kTextureHashStart), kind);
}

uint64_t textureImageKey(const uint8_t* pixels, const int32_t width, const int32_t height, const TextureKind kind) {
    // The size goes in first, since the same bytes could be a 2 x 8 or a 4 x 4 picture. Width and
    // height take separate halves of the word, so 2 x 8 and 8 x 2 differ too.
    const uint64_t size = uint64_t(uint32_t(width)) | uint64_t(uint32_t(height)) << 32;
    const uint64_t h0 = textureHashWord(kTextureHashStart, size);
    // With a side of 0 or less no pixel is read.
    const size_t bytes = width > 0 && height > 0 ? size_t(width) * size_t(height) * 4 : 0;
    return textureHashKind(textureHashBytes(pixels, bytes, h0), kind);
}

std::string textureCacheFileName(const std::string& stem, const TextureKind kind, const uint64_t key) {
    // Indexed by the numeric value of the kind, so the letters must keep the order of the
    // enumeration.
    static constexpr char kKindLetters[] = "cdn";
    const auto index = size_t(kind);
    // Sixteen hex digits, padded with zeros, and the terminator. Stem "rock", kind 0 and key 0x1f
    // give rock-c-000000000000001f.dds.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(key));
    return stem + "-" + (index < 3 ? kKindLetters[index] : '?') + "-" + digits + ".dds";
}

// [SECTION] DDS files

bool readDdsFile(const std::string& path, CompressedTexture& texture) {
    // Only a regular file: a FIFO under the cache's name must not block the load.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff fileSize = in.tellg();
    in.seekg(0, std::ios::beg);
    // A failed tellg gives -1, which the size test turns away as well.
    if (fileSize < std::streamoff(kDdsHeaderBytes) || !in) return false;

    uint8_t header[kDdsHeaderBytes];
    if (!in.read(reinterpret_cast<char*>(header), std::streamsize(kDdsHeaderBytes))) return false;
    if (ddsGetU32(header) != kDdsMagic || ddsGetU32(header + kDdsOffsetHeaderSize) != kDdsHeaderSize ||
        ddsGetU32(header + kDdsOffsetFourCc) != kDdsFourCcDx10)
        return false;
    // Filled on the side and moved out only at the end, so the caller's texture stays untouched on
    // every failure.
    CompressedTexture read;
    switch (ddsGetU32(header + kDdsOffsetDxgiFormat)) {
    case kDxgiBc5: read.format = BlockFormat::Bc5; break;
    case kDxgiBc7: read.format = BlockFormat::Bc7; break;
    case kDxgiBc7Srgb: read.format = BlockFormat::Bc7Srgb; break;
    default: return false;
    }
    const uint32_t width = ddsGetU32(header + kDdsOffsetWidth);
    const uint32_t height = ddsGetU32(header + kDdsOffsetHeight);
    // Compared while still unsigned: 0xFFFFFFFF is refused here instead of turning into -1 in the
    // cast below. The upper limit also bounds the sizes worked out from the sides.
    if (width < 1 || height < 1 || width > uint32_t(kMaxCachedSide) || height > uint32_t(kMaxCachedSide)) return false;
    read.width = int32_t(width);
    read.height = int32_t(height);
    const int32_t levelCount = mipChainLength(read.width, read.height);
    // Only a complete chain down to 1 x 1 is accepted.
    if (ddsGetU32(header + kDdsOffsetMipCount) != uint32_t(levelCount)) return false;

    // The header may lie: the file must hold every level it implies before a
    // byte of them is allocated.
    size_t levelBytes[32] = {};
    // The 32 entries are enough, as a positive int32_t side reaches 1 within 30 halvings. An 8 x 8
    // texture adds up to 64 + 16 + 16 + 16 = 112 bytes.
    uint64_t chainBytes = 0;
    for (int32_t i = 0, w = read.width, h = read.height; i < levelCount; ++i) {
        levelBytes[i] = blockLevelBytes(w, h);
        chainBytes += levelBytes[i];
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    // Only a short file is refused; extra bytes after the last level are ignored.
    if (uint64_t(fileSize) < kDdsHeaderBytes + chainBytes) return false;

    read.levels.resize(size_t(levelCount));
    for (int32_t i = 0; i < levelCount; ++i) {
        std::vector<uint8_t>& level = read.levels[size_t(i)];
        level.resize(levelBytes[i]);
        if (!in.read(reinterpret_cast<char*>(level.data()), std::streamsize(level.size()))) return false;
    }
    texture = std::move(read);
    return true;
}

bool writeDdsFile(const std::string& path, const CompressedTexture& texture) {
    const std::filesystem::path target(path);
    std::error_code ec;
    // A failure here shows as a failed write below.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);

    // Each writer its own temporary file: processes sharing the folder may
    // write the same cache file at once, and the rename keeps either whole.
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    const std::string suffix = "." + std::to_string(uint64_t(nanoseconds) & 0xFFFFFFu) + ".tmp";

    // Starts as zeros, so the header fields not set below are written as 0.
    uint8_t header[kDdsHeaderBytes] = {};
    ddsPutU32(header, kDdsMagic);
    ddsPutU32(header + kDdsOffsetHeaderSize, kDdsHeaderSize);
    ddsPutU32(header + kDdsOffsetFlags, kDdsFlags);
    ddsPutU32(header + kDdsOffsetHeight, uint32_t(texture.height));
    ddsPutU32(header + kDdsOffsetWidth, uint32_t(texture.width));
    // The linear size is the byte count of the largest level alone, not of the chain.
    ddsPutU32(header + kDdsOffsetLinearSize, texture.levels.empty() ? 0u : uint32_t(texture.levels[0].size()));
    // Taken from the levels actually present. The reader compares it with the count implied by
    // width and height, so the three must agree for the file to load again.
    ddsPutU32(header + kDdsOffsetMipCount, uint32_t(texture.levels.size()));
    ddsPutU32(header + kDdsOffsetPixelFormatSize, 32);
    ddsPutU32(header + kDdsOffsetPixelFormatFlags, 4);  // four-character code present
    ddsPutU32(header + kDdsOffsetFourCc, kDdsFourCcDx10);
    ddsPutU32(header + kDdsOffsetCaps, kDdsCaps);
    ddsPutU32(header + kDdsOffsetDxgiFormat, ddsDxgiFormatOf(texture.format));
    ddsPutU32(header + kDdsOffsetDimension, 3);  // 2-D texture
    ddsPutU32(header + kDdsOffsetArraySize, 1);

    // The pieces are views of the header and the level buffers, which saves copying the chain into
    // one block. Both must stay alive and unchanged until replaceFileBytes returns.
    std::vector<std::string_view> pieces;
    pieces.reserve(1 + texture.levels.size());
    pieces.emplace_back(reinterpret_cast<const char*>(header), size_t(kDdsHeaderBytes));
    for (const std::vector<uint8_t>& level : texture.levels)
        pieces.emplace_back(reinterpret_cast<const char*>(level.data()), level.size());
    // Not synced: a file a crash left short fails the reader's size checks and is made again.
    std::string reason;
    // The reason text is dropped here; the caller learns only whether the write worked.
    return replaceFileBytes(path, pieces, {.suffix = suffix, .sync = false}, reason);
}

// [SECTION] Cache folders

void setTextureCacheDir(const std::string& readDir, const std::string& writeDir) {
    gTextureCacheReadDir = readDir;
    gTextureCacheWriteDir = writeDir;
}

bool readCachedTexture(const std::string& fileName, const BlockFormat format, CompressedTexture& texture,
                       const int32_t width, const int32_t height) {
    // The read folder comes first, then the write folder. An unusable file in the first does not
    // end the search, so a good one in the second is still found.
    for (const std::string* folder : {&gTextureCacheReadDir, &gTextureCacheWriteDir}) {
        if (folder->empty()) continue;
        CompressedTexture found;
        if (!readDdsFile(cacheJoinPath(*folder, fileName), found)) continue;
        // A file of another kind would upload with the wrong channels; one of
        // another size would not be this picture.
        if (found.format != format) continue;
        // A width of 0 or less skips the size check, for callers that do not know the size before
        // decoding.
        if (width > 0 && (found.width != width || found.height != height)) continue;
        texture = std::move(found);
        return true;
    }
    return false;
}

void writeCachedTexture(const std::string& fileName, const CompressedTexture& texture) {
    // A failed write is logged and nothing more: the texture in memory stays usable, and the next
    // load compresses it again.
    if (gTextureCacheWriteDir.empty()) return;
    if (!writeDdsFile(cacheJoinPath(gTextureCacheWriteDir, fileName), texture))
        SDL_Log("Texture cache: could not write %s in %s", fileName.c_str(), gTextureCacheWriteDir.c_str());
}

// [SECTION] Mip chain

std::vector<uint8_t> halveImage(const uint8_t* pixels, const int32_t width, const int32_t height,
                                const TextureKind kind) {
    // sRGB bytes to linear light, built once.
    static const std::array<float, 256> toLinear = [] {
        std::array<float, 256> table{};
        for (int v = 0; v < 256; ++v) {
            const float c = float(v) / 255.0f;
            // Colours are averaged as light, not as stored bytes: two black and two white texels
            // have the mean 0.5, which is stored as 188, where averaging the bytes would give 128.
            table[size_t(v)] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
        return table;
    }();
    // Sides round down but never below 1. An odd side leaves out its last row or column: a width
    // of 5 gives 2 texels, made from columns 0 to 3.
    const int32_t outWidth = std::max(1, width / 2);
    const int32_t outHeight = std::max(1, height / 2);
    std::vector<uint8_t> out(size_t(outWidth) * size_t(outHeight) * 4);
    const bool linearLight = kind == TextureKind::Colour;
    for (int32_t y = 0; y < outHeight; ++y) {
        // Clamping matters when a side is 1: both rows, or both columns, are then the same one and
        // the average still takes four texels.
        const size_t row0 = size_t(std::min(height - 1, 2 * y)) * size_t(width);
        const size_t row1 = size_t(std::min(height - 1, 2 * y + 1)) * size_t(width);
        for (int32_t x = 0; x < outWidth; ++x) {
            const size_t col0 = size_t(std::min(width - 1, 2 * x));
            const size_t col1 = size_t(std::min(width - 1, 2 * x + 1));
            const uint8_t* texels[4] = {pixels + (row0 + col0) * 4, pixels + (row0 + col1) * 4,
                                        pixels + (row1 + col0) * 4, pixels + (row1 + col1) * 4};
            uint8_t* const target = out.data() + (size_t(y) * size_t(outWidth) + size_t(x)) * 4;
            for (int c = 0; c < 4; ++c) {
                // Alpha is averaged as a plain number even in colour textures, because the sRGB
                // curve applies only to red, green and blue.
                if (linearLight && c < 3) {
                    float m = (toLinear[texels[0][c]] + toLinear[texels[1][c]] + toLinear[texels[2][c]] +
                               toLinear[texels[3][c]]) *
                              0.25f;
                    m = std::clamp(m, 0.0f, 1.0f);
                    const float value = m <= 0.0031308f ? m * 12.92f * 255.0f
                                                        : (1.055f * std::pow(m, 0.41666666f) - 0.055f) * 255.0f;
                    target[c] = uint8_t(std::min(255.0f, value + 0.5f));
                } else {
                    // The integer part of sum / 4 + 0.5, exactly.
                    const uint32_t sum = uint32_t(texels[0][c]) + texels[1][c] + texels[2][c] + texels[3][c];
                    // Adding 2 rounds halves up: a sum of 6 gives 2. The largest sum, 1020, gives
                    // 255, so the byte cannot overflow.
                    target[c] = uint8_t((sum + 2) / 4);
                }
            }
        }
    }
    return out;
}

// [SECTION] Encoder pool

namespace {

void ensureTextureBc7Tables() {
    // Several threads may arrive here together; call_once lets one build the tables and holds the
    // others until they are ready.
    static std::once_flag built;
    std::call_once(built, initBc7Tables);
}

// Encodes block rows [rowBegin, rowEnd) of a level; each block is written by
// exactly one caller.
struct TextureLevelJob {
    // The pixels and the output are borrowed and must outlive the encoding. Threads share one job,
    // which works because encodeRows changes no member and each block row has its own range of
    // output bytes.
    const uint8_t* pixels = nullptr;
    int32_t        width = 0;
    int32_t        height = 0;
    int32_t        blocksWide = 0;
    TextureKind    kind = TextureKind::Colour;
    Bc7Params      params;
    uint8_t*       out = nullptr;

    void encodeRows(const int32_t rowBegin, const int32_t rowEnd) const {
        for (int32_t r = rowBegin; r < rowEnd; ++r) {
            for (int32_t c = 0; c < blocksWide; ++c) {
                // Blocks on the right and bottom edges repeat the edge texels.
                uint8_t texels[64];
                for (int32_t j = 0; j < 4; ++j) {
                    // With a width of 5, the second block reads column 4 four times. Without the
                    // clamp it would read past the row.
                    const size_t y = size_t(std::min(height - 1, 4 * r + j));
                    for (int32_t i = 0; i < 4; ++i) {
                        const size_t x = size_t(std::min(width - 1, 4 * c + i));
                        std::copy_n(pixels + (y * size_t(width) + x) * 4, 4, texels + (j * 4 + i) * 4);
                    }
                }
                uint8_t* const block = out + (size_t(r) * size_t(blocksWide) + size_t(c)) * 16;
                // Must choose the same encoder family as blockFormatOf, or the blocks would not
                // match the format recorded for the texture.
                if (kind == TextureKind::Normal) {
                    encodeBc5Block(block, texels);
                } else {
                    // Packs each texel with red in the lowest byte, by shifts, so the words do not
                    // depend on the machine's byte order.
                    uint32_t words[16];
                    for (int t = 0; t < 16; ++t)
                        words[t] = uint32_t(texels[t * 4]) | uint32_t(texels[t * 4 + 1]) << 8 |
                                   uint32_t(texels[t * 4 + 2]) << 16 | uint32_t(texels[t * 4 + 3]) << 24;
                    encodeBc7Block(block, words, params);
                }
            }
        }
    }
};

}  // namespace

std::vector<uint8_t> compressLevel(const uint8_t* pixels, const int32_t width, const int32_t height,
                                   const TextureKind kind, const int threads) {
    if (width < 1 || height < 1) return {};
    // Has to come before any BC7 block is encoded; done here, before the work is split among
    // threads.
    ensureTextureBc7Tables();
    const int32_t blocksWide = (width + 3) / 4;
    const int32_t blockRows = (height + 3) / 4;
    std::vector<uint8_t> out(size_t(blocksWide) * size_t(blockRows) * 16);

    TextureLevelJob job;
    job.pixels = pixels;
    job.width = width;
    job.height = height;
    job.blocksWide = blocksWide;
    job.kind = kind;
    job.out = out.data();
    // Data channels are separate quantities, so an error counts the same in each. The other branch
    // also covers normals, but their encoder takes no parameters and the weights do not touch it.
    if (kind == TextureKind::Data) {
        job.params.perceptual = false;
        std::fill(std::begin(job.params.weights), std::end(job.params.weights), 1u);
    } else {
        job.params.perceptual = true;
        const uint32_t weights[4] = {128, 64, 16, 32};
        std::copy(std::begin(weights), std::end(weights), std::begin(job.params.weights));
    }

    // At least four block rows a thread: small levels are not worth waking
    // threads for. Bands of one row keep the bytes independent of the count.
    const int wanted = threads > 0 ? threads : hardwareThreads();
    // A level 64 texels high has 16 block rows and gets at most 4 threads. One 12 high has 3 rows,
    // where the division gives 0 and the max keeps one thread.
    const int count = std::max(1, std::min(wanted, blockRows / 4));
    // The job and the output are locals used by reference, so every band has to be finished when
    // this call returns.
    parallelForBands(0, blockRows, 1, count,
                     [&job](const int32_t begin, const int32_t end) { job.encodeRows(begin, end); });
    return out;
}

void compressTexture(const uint8_t* pixels, const int32_t width, const int32_t height, const TextureKind kind,
                     CompressedTexture& texture, const int threads) {
    // Format and size are set even when the picture is empty; the texture then has no levels.
    texture.format = blockFormatOf(kind);
    texture.width = width;
    texture.height = height;
    texture.levels.clear();
    if (width < 1 || height < 1) return;
    texture.levels.reserve(size_t(mipChainLength(width, height)));
    // Level 0 straight from the caller's pixels; each smaller level from the last.
    std::vector<uint8_t> halved;
    const uint8_t* current = pixels;
    int32_t w = width;
    int32_t h = height;
    for (;;) {
        texture.levels.push_back(compressLevel(current, w, h, kind, threads));
        // Tested after encoding, so the 1 x 1 level is part of the chain. A 5 x 3 picture gives
        // levels of 5 x 3, 2 x 1 and 1 x 1.
        if (w == 1 && h == 1) break;
        // From the second round on, current points into halved. The new level is fully built
        // before the assignment replaces that buffer, and current must then be pointed at the new
        // one at once.
        halved = halveImage(current, w, h, kind);
        current = halved.data();
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
}

// [SECTION] Loading

bool loadCompressedTexture(const std::string& path, const TextureKind kind, CompressedTexture& texture,
                           std::string& error) {
    std::string bytes;
    std::string reason;
    // The whole file is read even when the cache holds the texture, as its bytes make the key.
    if (!readRegularFile(path, bytes, reason)) {
        error = "could not read " + path;
        return false;
    }
    const std::string fileName =
        textureCacheFileName(std::filesystem::path(path).stem().string(), kind, textureFileKey(bytes, kind));
    // A hit returns before any decoding and leaves error as it was.
    if (readCachedTexture(fileName, blockFormatOf(kind), texture)) return true;

    RgbaImage image;
    if (!decodeImageBytes(bytes, path, image, error)) return false;
    // Lets go of the encoded file before compression, which needs room for the mip levels and
    // blocks; clear alone would keep the memory.
    bytes.clear();
    bytes.shrink_to_fit();
    const auto start = std::chrono::steady_clock::now();
    compressTexture(image.pixels.data(), image.width, image.height, kind, texture);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    SDL_Log("Texture %s: compressed in %.2f s (first load; cached)", path.c_str(), spent.count());
    // The result does not depend on the cache: if this write fails, the load still succeeds.
    writeCachedTexture(fileName, texture);
    return true;
}

void compressEmbeddedTexture(const uint8_t* pixels, const int32_t width, const int32_t height,
                             const TextureKind kind, CompressedTexture& texture) {
    // Embedded pictures have no file name, so they share one stem and the key alone tells them
    // apart. It is made from the decoded pixels and their size.
    const std::string fileName =
        textureCacheFileName("embedded", kind, textureImageKey(pixels, width, height, kind));
    // Here the size is known beforehand, so a cache file whose size differs is passed over and the
    // picture is compressed anew.
    if (readCachedTexture(fileName, blockFormatOf(kind), texture, width, height)) return;
    compressTexture(pixels, width, height, kind, texture);
    writeCachedTexture(fileName, texture);
}

}  // namespace bkn
