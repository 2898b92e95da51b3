// The aerial cache's files: a header, then the levels back to back, the base
// first; the checksum is the stripe hash of all level bytes in order.
//
// Index
//   [SECTION] Key and layout
//   [SECTION] Reading
//   [SECTION] Writing

#include "game/aerial_cache.h"

#include "base/file_read.h"
#include "base/file_write.h"
#include "render/world_pass_math.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <type_traits>
#include <vector>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Key and layout
//-----------------------------------------------------------------------------

namespace aerial_cache_layout {

constexpr char     kAerialFileMagic[8] = {'B', 'K', 'N', 'A', 'E', 'R', 'L', 0x1A};
constexpr uint64_t kAerialPayloadSeed  = 0x4165726C4C766C31ULL;
// Two seeds: the key's halves are hashes of the same stream that share nothing.
constexpr uint64_t kAerialKeySeedLow  = 0x41657269616C4B31ULL;
constexpr uint64_t kAerialKeySeedHigh = 0x41657269616C4B32ULL;

struct AerialFileHeader {
    char     magic[8]        = {};
    uint32_t format          = 0;
    uint32_t levelCount      = 0;
    int32_t  width           = 0;
    int32_t  height          = 0;
    uint64_t keyLow          = 0;
    uint64_t keyHigh         = 0;
    uint64_t payloadBytes    = 0;
    uint64_t payloadChecksum = 0;
};
static_assert(sizeof(AerialFileHeader) == 56 && std::is_trivially_copyable_v<AerialFileHeader>);

// Bytes of each level of a full chain of an allowed width x height picture; empty otherwise.
std::vector<size_t> levelBytesOf(int32_t width, int32_t height) {
    std::vector<size_t> bytes;
    if (width < 1 || height < 1 || !aerialSizeAllowed(width, height)) return bytes;
    for (int32_t level = 0; level < aerialLevelCount(width, height); ++level)
        bytes.push_back(size_t(std::max(1, width >> level)) * size_t(std::max(1, height >> level)) * 4);
    return bytes;
}

}  // namespace aerial_cache_layout

GroundBakeKey aerialKeyOf(const std::string& pictureBytes, const std::string& driver) {
    ByteHasher low(aerial_cache_layout::kAerialKeySeedLow), high(aerial_cache_layout::kAerialKeySeedHigh);
    const uint64_t sizes[3] = {kAerialCacheFormat, pictureBytes.size(), driver.size()};
    for (ByteHasher* h : {&low, &high}) {
        h->add(sizes, sizeof sizes);  // the lengths first, so that the picture and the driver cannot trade bytes
        h->add(pictureBytes.data(), pictureBytes.size());
        h->add(driver.data(), driver.size());
    }
    return {.low = low.finish(), .high = high.finish()};
}

std::string aerialCacheFilePath(const std::string& folder, const GroundBakeKey& key) {
    return (std::filesystem::path(folder) / (groundBakeKeyText(key) + ".aerial")).string();
}

//-----------------------------------------------------------------------------
// [SECTION] Reading
//-----------------------------------------------------------------------------

GroundCacheRead readAerialLevels(const GroundCacheSettings& settings, const GroundBakeKey& key,
                                 AerialLevels& levels) {
    using namespace aerial_cache_layout;
    levels = AerialLevels{};
    if (settings.folder.empty()) return GroundCacheRead::Off;
    const std::string path = aerialCacheFilePath(settings.folder, key);
    std::error_code   ec;
    if (!std::filesystem::is_regular_file(path, ec)) return GroundCacheRead::Missing;
    const uint64_t fileBytes = std::filesystem::file_size(path, ec);
    if (ec) return GroundCacheRead::Missing;
    // Never read more than the bound: a hostile size could ask for any amount of memory.
    if (fileBytes > settings.byteLimit) return GroundCacheRead::TooLarge;
    FileCloser in{std::fopen(path.c_str(), "rb")};
    if (in.file == nullptr) return GroundCacheRead::Missing;
    AerialFileHeader header;
    if (fileBytes < sizeof header || std::fread(&header, sizeof header, 1, in.file) != 1)
        return GroundCacheRead::Damaged;
    if (std::memcmp(header.magic, kAerialFileMagic, sizeof header.magic) != 0 || header.format != kAerialCacheFormat)
        return GroundCacheRead::Damaged;
    const std::vector<size_t> levelBytes = levelBytesOf(header.width, header.height);
    uint64_t                  payload = 0;
    for (const size_t bytes : levelBytes) payload += bytes;  // at most 14 levels of at most 256 MB
    if (levelBytes.empty() || header.levelCount != levelBytes.size() || header.payloadBytes != payload ||
        sizeof header + payload != fileBytes)
        return GroundCacheRead::Damaged;
    if (header.keyLow != key.low || header.keyHigh != key.high) return GroundCacheRead::Foreign;

    AerialLevels read{.width = header.width, .height = header.height, .levels = {}};
    read.levels.resize(levelBytes.size());
    ByteHasher checksum(kAerialPayloadSeed);
    for (size_t level = 0; level < levelBytes.size(); ++level) {
        std::vector<uint8_t>& bytes = read.levels[level];
        bytes.resize(levelBytes[level]);
        if (std::fread(bytes.data(), 1, bytes.size(), in.file) != bytes.size()) return GroundCacheRead::Damaged;
        checksum.add(bytes.data(), bytes.size());
    }
    if (checksum.finish() != header.payloadChecksum) return GroundCacheRead::Damaged;
    levels = std::move(read);
    // A used file is the newest for the bound, so the maps opened often stay.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
    return GroundCacheRead::Used;
}

//-----------------------------------------------------------------------------
// [SECTION] Writing
//-----------------------------------------------------------------------------

bool writeAerialLevels(const GroundCacheSettings& settings, const GroundBakeKey& key, const AerialLevels& levels,
                       std::string& error) {
    using namespace aerial_cache_layout;
    if (settings.folder.empty()) {
        error = "no cache folder";
        return false;
    }
    const std::vector<size_t> levelBytes = levelBytesOf(levels.width, levels.height);
    bool                      fits = !levelBytes.empty() && levels.levels.size() == levelBytes.size();
    for (size_t level = 0; fits && level < levelBytes.size(); ++level)
        fits = levels.levels[level].size() == levelBytes[level];
    if (!fits) {
        error = "the levels are not a whole chain of a " + std::to_string(levels.width) + "x" +
                std::to_string(levels.height) + " picture";
        return false;
    }
    AerialFileHeader header;
    std::memcpy(header.magic, kAerialFileMagic, sizeof header.magic);
    header.format = kAerialCacheFormat;
    header.levelCount = uint32_t(levelBytes.size());
    header.width = levels.width;
    header.height = levels.height;
    header.keyLow = key.low;
    header.keyHigh = key.high;
    ByteHasher checksum(kAerialPayloadSeed);
    std::vector<std::string_view> pieces{{reinterpret_cast<const char*>(&header), sizeof header}};
    for (const std::vector<uint8_t>& level : levels.levels) {
        header.payloadBytes += level.size();
        checksum.add(level.data(), level.size());
        pieces.emplace_back(reinterpret_cast<const char*>(level.data()), level.size());
    }
    header.payloadChecksum = checksum.finish();
    if (sizeof header + header.payloadBytes > settings.byteLimit) {
        error = "the levels take more than the cache's bound of " + std::to_string(settings.byteLimit >> 20) + " MB";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(settings.folder, ec);
    const std::string path = aerialCacheFilePath(settings.folder, key);
    // Not synced: a file a crash left short fails its checksum and is made again.
    if (!replaceFileBytes(path, pieces, {.suffix = ".tmp", .sync = false}, error)) return false;
    trimGroundCache(settings.folder, settings.byteLimit, path);
    return true;
}

}  // namespace bkn
