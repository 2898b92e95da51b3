// The ground cache's files: layout, reading with every check a hostile file
// needs, writing through a temporary file, and the size bound.
//
// Index
//   [SECTION] File layout
//   [SECTION] Reading
//   [SECTION] Writing
//   [SECTION] Size bound

#include "game/ground_bake_cache.h"

#include "base/file_read.h"
#include "base/file_write.h"
#include "base/parallel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace bkn {

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// [SECTION] File layout
//-----------------------------------------------------------------------------
// The header, the size of each section in bytes, then the sections back to
// back; the checksum is the stripe hash of all section bytes in order.

namespace {

constexpr char     kGroundFileMagic[8] = {'B', 'K', 'N', 'G', 'R', 'N', 'D', 0x1A};
constexpr uint64_t kGroundPayloadSeed  = 0x5061796C6F616431ULL;
constexpr const char* kGroundFileEnding = ".ground";

enum GroundSection : uint32_t {
    kSectionScalars,
    kSectionBaseRelief,
    kSectionRelief,
    kSectionErosion,
    kSectionBand,
    kSectionCover,
    kSectionVertices,
    kSectionIndices,
    kSectionSkirtOf,
    kSectionSkirtDepth,
    kSectionChunks,
    kSectionMinimap,
    kSectionGrassMask,
    kGroundSectionCount
};

// The few single values of the bakes.
struct GroundScalars {
    int32_t erosionFactor = 1;
    int32_t gridSize[2]   = {0, 0};
    float   center[3]     = {0.0f, 0.0f, 0.0f};
    float   radius        = -1.0f;
    int32_t unused        = 0;
};
static_assert(sizeof(GroundScalars) == 32 && std::is_trivially_copyable_v<GroundScalars>);

struct GroundFileHeader {
    char     magic[8]        = {};
    uint32_t format          = 0;
    uint32_t sectionCount    = 0;
    uint64_t keyLow          = 0;
    uint64_t keyHigh         = 0;
    uint64_t payloadBytes    = 0;
    uint64_t payloadChecksum = 0;
    uint64_t sectionBytes[kGroundSectionCount] = {};
};
static_assert(sizeof(GroundFileHeader) == 48 + 8 * kGroundSectionCount, "the header has no padding");
static_assert(std::is_trivially_copyable_v<TerrainChunk> && std::is_trivially_copyable_v<Vertex> &&
              std::is_trivially_copyable_v<CoverWeights>);

// One section seen as bytes: where it is, its size, its element's size.
struct SectionView {
    void*  data    = nullptr;
    size_t bytes   = 0;
    size_t element = 1;
};

template <typename T>
SectionView viewOf(const std::vector<T>& list) {
    return {const_cast<T*>(list.data()), list.size() * sizeof(T), sizeof(T)};
}

// Backs the whole huge pages of a fresh block with huge pages. The read fills
// tens of megabytes at once, and faulting them in 4 KB at a time costs far more
// than the copy; the sections of a few megabytes are below the general rule's
// floor (base/huge_pages.h) but filled whole at once, so even one huge page pays.
void adviseWholeHugePages(void* block, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    const uintptr_t     first = (reinterpret_cast<uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t     end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHuge - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

// Resizes the list to hold `bytes` and views it; the size was checked to be whole elements.
template <typename T>
SectionView sizedView(std::vector<T>& list, uint64_t bytes) {
    const size_t count = size_t(bytes / sizeof(T));
    list.reserve(count);
    adviseWholeHugePages(list.data(), count * sizeof(T));
    list.resize(count);
    return viewOf(list);
}

size_t elementSizeOf(uint32_t section) {
    switch (section) {
    case kSectionScalars: return sizeof(GroundScalars);
    case kSectionCover: return sizeof(CoverWeights);
    case kSectionVertices: return sizeof(Vertex);
    case kSectionIndices: return sizeof(uint32_t);
    case kSectionSkirtOf: return sizeof(int32_t);
    case kSectionChunks: return sizeof(TerrainChunk);
    case kSectionMinimap:
    case kSectionGrassMask: return 1;
    default: return sizeof(float);
    }
}

bool endsWith(const std::string& text, const char* ending) {
    const size_t n = std::strlen(ending);
    return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

}  // namespace

const char* groundCacheReadText(GroundCacheRead outcome) {
    switch (outcome) {
    case GroundCacheRead::Used: return "Ground: the ground bakes came from the cache";
    case GroundCacheRead::Off: return "Ground: no preference folder to keep the ground bakes in; baking";
    case GroundCacheRead::Missing: return "Ground: no cache file for this ground yet; baking";
    case GroundCacheRead::Damaged: return "Ground: the cache file was damaged; baking again";
    case GroundCacheRead::Foreign: return "Ground: the cache file was made for other ground; baking again";
    case GroundCacheRead::TooLarge: return "Ground: the cache file is larger than the cache's bound; baking again";
    }
    return "Ground: baking";
}

std::string groundCacheFilePath(const std::string& folder, const GroundBakeKey& key) {
    return (fs::path(folder) / (groundBakeKeyText(key) + kGroundFileEnding)).string();
}

//-----------------------------------------------------------------------------
// [SECTION] Reading
//-----------------------------------------------------------------------------

namespace {

// The list of one section sized by the header, viewed as bytes.
SectionView sizeSection(GroundBakes& bakes, GroundScalars& scalars, uint32_t section, uint64_t bytes) {
    switch (section) {
    case kSectionScalars: return {&scalars, size_t(bytes), sizeof scalars};
    case kSectionBaseRelief: return sizedView(bakes.baseRelief, bytes);
    case kSectionRelief: return sizedView(bakes.relief, bytes);
    case kSectionErosion: return sizedView(bakes.erosion, bytes);
    case kSectionBand: return sizedView(bakes.band, bytes);
    case kSectionCover: return sizedView(bakes.cover, bytes);
    case kSectionVertices: return sizedView(bakes.mesh.vertices, bytes);
    case kSectionIndices: return sizedView(bakes.mesh.indices, bytes);
    case kSectionSkirtOf: return sizedView(bakes.mesh.skirtOf, bytes);
    case kSectionSkirtDepth: return sizedView(bakes.mesh.skirtDepth, bytes);
    case kSectionChunks: return sizedView(bakes.mesh.chunks, bytes);
    case kSectionMinimap: return sizedView(bakes.minimap, bytes);
    default: return sizedView(bakes.grassMask, bytes);
    }
}

// The header's sizes add up to the file and each is whole elements.
bool sizesAgree(const GroundFileHeader& header, uint64_t fileBytes) {
    if (header.sectionCount != kGroundSectionCount) return false;
    if (header.sectionBytes[kSectionScalars] != sizeof(GroundScalars)) return false;
    uint64_t sum = 0;
    for (uint32_t s = 0; s < kGroundSectionCount; ++s) {
        const uint64_t bytes = header.sectionBytes[s];
        if (bytes > fileBytes || bytes % elementSizeOf(s) != 0) return false;
        sum += bytes;  // at most 13 sizes each below the file's size: no overflow
    }
    return sum == header.payloadBytes && sizeof(GroundFileHeader) + sum == fileBytes;
}

// The read bakes fit a width x depth map: every count and every index a draw or
// an edit follows stays inside its list.
bool bakesFit(const GroundBakes& bakes, const GroundScalars& scalars, int32_t width, int32_t depth) {
    if (width <= 0 || depth <= 0) return false;
    const size_t count = size_t(width + 1) * size_t(depth + 1);
    const int32_t f = scalars.erosionFactor;
    if (f < 1 || f > 4) return false;
    const size_t erosionCount = (size_t(width) * size_t(f) + 1) * (size_t(depth) * size_t(f) + 1);
    if (bakes.baseRelief.size() != count || bakes.relief.size() != count || bakes.band.size() != count ||
        bakes.cover.size() != count || bakes.grassMask.size() != count || bakes.minimap.size() != count * 4 ||
        bakes.erosion.size() != erosionCount || scalars.gridSize[0] != width || scalars.gridSize[1] != depth)
        return false;
    const TerrainMesh& mesh = bakes.mesh;
    const size_t vertexCount = mesh.vertices.size();
    if (vertexCount < count || mesh.skirtOf.size() != count || mesh.skirtDepth.size() != vertexCount - count)
        return false;
    const size_t across = size_t((width + kTerrainChunkCells - 1) / kTerrainChunkCells);
    const size_t down = size_t((depth + kTerrainChunkCells - 1) / kTerrainChunkCells);
    if (mesh.chunks.size() != across * down) return false;
    for (const int32_t skirt : mesh.skirtOf)
        if (skirt != -1 && (skirt < int64_t(count) || size_t(skirt) >= vertexCount)) return false;
    for (const uint32_t index : mesh.indices)
        if (index >= vertexCount) return false;
    for (const TerrainChunk& chunk : mesh.chunks)
        for (int32_t lod = 0; lod < kTerrainLods; ++lod)
            if (chunk.firstIndex[lod] < 0 || chunk.indexCount[lod] < 0 ||
                uint64_t(chunk.firstIndex[lod]) + uint64_t(chunk.indexCount[lod]) > mesh.indices.size())
                return false;
    return true;
}

// Sizes the sections' lists on worker threads: most of a read's time is the
// first touch of fresh memory, which many threads share out.
void sizeSections(const GroundFileHeader& header, GroundBakes& bakes, GroundScalars& scalars,
                  SectionView views[kGroundSectionCount]) {
    parallelForBands(0, int32_t(kGroundSectionCount), 1, 0, [&](int32_t first, int32_t end) {
        for (int32_t s = first; s < end; ++s)
            views[s] = sizeSection(bakes, scalars, uint32_t(s), header.sectionBytes[s]);
    });
}

// Reads the sized sections, and their copies where given, in pieces on worker threads.
bool readSections(const std::string& path, const SectionView views[kGroundSectionCount],
                  char* const copies[kGroundSectionCount]) {
    struct Piece {
        char*    data   = nullptr;
        char*    copy   = nullptr;  // where the bytes go too, if anywhere
        uint64_t offset = 0;        // in the file
        size_t   bytes  = 0;
    };
    // A piece this large keeps the threads' opens and seeks a small share of the read.
    constexpr size_t   kPieceBytes = size_t(2) << 20;
    std::vector<Piece> pieces;
    uint64_t           offset = sizeof(GroundFileHeader);
    for (uint32_t s = 0; s < kGroundSectionCount; ++s) {
        const SectionView& view = views[s];
        for (size_t at = 0; at < view.bytes; at += kPieceBytes)
            pieces.push_back({.data = static_cast<char*>(view.data) + at,
                              .copy = copies[s] != nullptr ? copies[s] + at : nullptr,
                              .offset = offset + at,
                              .bytes = std::min(kPieceBytes, view.bytes - at)});
        offset += view.bytes;
    }
    std::vector<uint8_t> pieceRead(pieces.size(), 0);
    parallelForBands(0, int32_t(pieces.size()), 1, 0, [&](int32_t first, int32_t end) {
        // Each band reads through a handle of its own, so that no two threads share a file position.
        FileCloser in{std::fopen(path.c_str(), "rb")};
        for (int32_t i = first; i < end && in.file != nullptr; ++i) {
            const Piece& piece = pieces[size_t(i)];
            pieceRead[size_t(i)] = piece.offset <= uint64_t(std::numeric_limits<long>::max()) &&
                                   std::fseek(in.file, long(piece.offset), SEEK_SET) == 0 &&
                                   std::fread(piece.data, 1, piece.bytes, in.file) == piece.bytes;
            // Copied while the piece is still in the cache.
            if (piece.copy != nullptr) std::memcpy(piece.copy, piece.data, piece.bytes);
        }
    });
    return std::all_of(pieceRead.begin(), pieceRead.end(), [](uint8_t read) { return read != 0; });
}

GroundCacheRead readFile(const std::string& path, uint64_t fileBytes, const GroundBakeKey& key, int32_t width,
                         int32_t depth, GroundBakes& bakes, const GroundMeshSink& meshSink) {
    FileCloser in{std::fopen(path.c_str(), "rb")};
    if (in.file == nullptr) return GroundCacheRead::Missing;
    GroundFileHeader header;
    if (fileBytes < sizeof header || std::fread(&header, sizeof header, 1, in.file) != 1)
        return GroundCacheRead::Damaged;
    if (std::memcmp(header.magic, kGroundFileMagic, sizeof header.magic) != 0 || header.format != kGroundCacheFormat)
        return GroundCacheRead::Damaged;
    if (!sizesAgree(header, fileBytes)) return GroundCacheRead::Damaged;
    if (header.keyLow != key.low || header.keyHigh != key.high) return GroundCacheRead::Foreign;

    GroundScalars scalars;
    SectionView   views[kGroundSectionCount];
    char* copies[kGroundSectionCount] = {};
    // The lists are sized on worker threads while this thread takes the sink's
    // storage: a driver may clear its fresh buffers, a first touch of its own.
    std::thread sizing([&] { sizeSections(header, bakes, scalars, views); });
    if (meshSink) {
        const uint64_t vertexBytes = header.sectionBytes[kSectionVertices];
        const uint64_t indexBytes = header.sectionBytes[kSectionIndices];
        Vertex*        vertices = nullptr;
        uint32_t*      indices = nullptr;
        meshSink(size_t(vertexBytes / sizeof(Vertex)), size_t(indexBytes / sizeof(uint32_t)), vertices, indices);
        copies[kSectionVertices] = reinterpret_cast<char*>(vertices);
        copies[kSectionIndices] = reinterpret_cast<char*>(indices);
    }
    sizing.join();
    if (!readSections(path, views, copies)) return GroundCacheRead::Damaged;
    ByteHasher checksum(kGroundPayloadSeed);
    for (const SectionView& view : views) checksum.add(view.data, view.bytes);
    if (checksum.finish() != header.payloadChecksum) return GroundCacheRead::Damaged;
    if (!bakesFit(bakes, scalars, width, depth)) return GroundCacheRead::Damaged;

    bakes.erosionFactor = scalars.erosionFactor;
    TerrainMesh& mesh = bakes.mesh;
    mesh.gridSize[0] = scalars.gridSize[0];
    mesh.gridSize[1] = scalars.gridSize[1];
    std::copy(scalars.center, scalars.center + 3, mesh.gpu.center);
    mesh.gpu.radius = scalars.radius;
    mesh.pendingFirst = mesh.pendingEnd = 0;
    mesh.chunkLod.assign(mesh.chunks.size(), 0);
    mesh.chunkVisible.assign(mesh.chunks.size(), 1);
    return GroundCacheRead::Used;
}

}  // namespace

GroundCacheRead readGroundBakes(const GroundCacheSettings& settings, const GroundBakeKey& key, int32_t width,
                                int32_t depth, GroundBakes& bakes, const GroundMeshSink& meshSink) {
    bakes = GroundBakes{};
    if (settings.folder.empty()) return GroundCacheRead::Off;
    const std::string path = groundCacheFilePath(settings.folder, key);
    std::error_code   ec;
    if (!fs::is_regular_file(path, ec)) return GroundCacheRead::Missing;
    const uint64_t fileBytes = fs::file_size(path, ec);
    if (ec) return GroundCacheRead::Missing;
    // Never read more than the bound: a hostile size could ask for any amount of memory.
    if (fileBytes > settings.byteLimit) return GroundCacheRead::TooLarge;
    const GroundCacheRead outcome = readFile(path, fileBytes, key, width, depth, bakes, meshSink);
    if (outcome != GroundCacheRead::Used) {
        bakes = GroundBakes{};
        return outcome;
    }
    // A used file is the newest for the bound, so the maps opened often stay.
    fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
    return outcome;
}

//-----------------------------------------------------------------------------
// [SECTION] Writing
//-----------------------------------------------------------------------------

bool writeGroundBakes(const GroundCacheSettings& settings, const GroundBakeKey& key, const GroundBakes& bakes,
                      std::string& error) {
    if (settings.folder.empty()) {
        error = "no cache folder";
        return false;
    }
    GroundScalars scalars;
    scalars.erosionFactor = bakes.erosionFactor;
    scalars.gridSize[0] = bakes.mesh.gridSize[0];
    scalars.gridSize[1] = bakes.mesh.gridSize[1];
    std::copy(bakes.mesh.gpu.center, bakes.mesh.gpu.center + 3, scalars.center);
    scalars.radius = bakes.mesh.gpu.radius;

    SectionView views[kGroundSectionCount];
    views[kSectionScalars]    = {&scalars, sizeof scalars, sizeof scalars};
    views[kSectionBaseRelief] = viewOf(bakes.baseRelief);
    views[kSectionRelief]     = viewOf(bakes.relief);
    views[kSectionErosion]    = viewOf(bakes.erosion);
    views[kSectionBand]       = viewOf(bakes.band);
    views[kSectionCover]      = viewOf(bakes.cover);
    views[kSectionVertices]   = viewOf(bakes.mesh.vertices);
    views[kSectionIndices]    = viewOf(bakes.mesh.indices);
    views[kSectionSkirtOf]    = viewOf(bakes.mesh.skirtOf);
    views[kSectionSkirtDepth] = viewOf(bakes.mesh.skirtDepth);
    views[kSectionChunks]     = viewOf(bakes.mesh.chunks);
    views[kSectionMinimap]    = viewOf(bakes.minimap);
    views[kSectionGrassMask]  = viewOf(bakes.grassMask);

    GroundFileHeader header;
    std::memcpy(header.magic, kGroundFileMagic, sizeof header.magic);
    header.format = kGroundCacheFormat;
    header.sectionCount = kGroundSectionCount;
    header.keyLow = key.low;
    header.keyHigh = key.high;
    ByteHasher checksum(kGroundPayloadSeed);
    for (uint32_t s = 0; s < kGroundSectionCount; ++s) {
        header.sectionBytes[s] = views[s].bytes;
        header.payloadBytes += views[s].bytes;
        checksum.add(views[s].data, views[s].bytes);
    }
    header.payloadChecksum = checksum.finish();
    const uint64_t fileBytes = sizeof header + header.payloadBytes;
    if (fileBytes > settings.byteLimit) {
        error = "the bakes take " + std::to_string(fileBytes >> 20) + " MB, more than the cache's bound of " +
                std::to_string(settings.byteLimit >> 20) + " MB";
        return false;
    }

    std::error_code ec;
    fs::create_directories(settings.folder, ec);
    const std::string path = groundCacheFilePath(settings.folder, key);
    const std::string temporary = path + ".tmp";
    std::string_view pieces[1 + kGroundSectionCount];
    pieces[0] = {reinterpret_cast<const char*>(&header), sizeof header};
    for (uint32_t s = 0; s < kGroundSectionCount; ++s)
        pieces[1 + s] = {static_cast<const char*>(views[s].data), views[s].bytes};
    // The rename replaces any older file whole: a reader sees the old file or the new one. Not synced: a
    // file a crash left short fails its checksum and is baked again.
    std::string reason;
    FileWriteStep step = FileWriteStep::Create;
    if (!replaceFileBytes(path, pieces, {.suffix = ".tmp", .sync = false}, reason, &step)) {
        error = step == FileWriteStep::Replace ? "could not rename " + temporary + " to " + path + ": " + reason
                                               : "could not write " + temporary + " (a full disk, or no permission)";
        return false;
    }
    trimGroundCache(settings.folder, settings.byteLimit, path);
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Size bound
//-----------------------------------------------------------------------------

void trimGroundCache(const std::string& folder, uint64_t byteLimit, const std::string& keep) {
    struct CacheFile {
        fs::path           path;
        uint64_t           bytes = 0;
        fs::file_time_type time;
    };
    std::vector<CacheFile> files;
    uint64_t               total = 0;
    std::error_code        ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (!endsWith(name, kGroundFileEnding) && !endsWith(name, ".aerial")) continue;  // and aerial_cache.h's files
        std::error_code kindEc, sizeEc, timeEc;
        if (!it->is_regular_file(kindEc)) continue;
        CacheFile file{.path = path, .bytes = it->file_size(sizeEc), .time = it->last_write_time(timeEc)};
        if (sizeEc || timeEc) continue;
        total += file.bytes;
        files.push_back(std::move(file));
    }
    // The oldest first; a tie goes by name so that every run removes the same files.
    std::sort(files.begin(), files.end(), [](const CacheFile& a, const CacheFile& b) {
        return a.time != b.time ? a.time < b.time : a.path < b.path;
    });
    const fs::path kept(keep);
    for (const CacheFile& file : files) {
        if (total <= byteLimit) break;
        if (file.path == kept) continue;
        std::error_code removeEc;
        if (fs::remove(file.path, removeEc)) total -= file.bytes;
    }
}

}  // namespace bkn
