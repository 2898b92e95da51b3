#pragma once
// A map's ground bakes kept on disk between opens: one file per key in a
// folder of the preference folder, written through a temporary file and a
// rename, read back only when its key matches and it is whole, the oldest
// files removed first when the folder outgrows its bound.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/ground_bake_key.h"
#include "terrain/ground_cover.h"
#include "terrain/terrain_mesh.h"

namespace bkn {

// Bumped whenever the file's layout or the meaning of a stored value changes.
constexpr uint32_t kGroundCacheFormat = 1;

struct GroundCacheSettings {
    std::string folder;                       // empty: nothing is kept
    uint64_t    byteLimit = uint64_t(512) << 20;  // all files together; a larger file is never read
};

// What the five bakes of the lie of the land make.
struct GroundBakes {
    std::vector<float>        baseRelief;         // the relief before its detail: the editor keeps walks by it
    std::vector<float>        relief;             // drawn height per vertex, with detail and the edge band
    std::vector<float>        erosion;            // (w * factor + 1) x (h * factor + 1)
    int32_t                   erosionFactor = 1;
    std::vector<float>        band;               // the outside band's mask per vertex
    std::vector<CoverWeights> cover;              // per vertex, leaning to grass in the band
    TerrainMesh               mesh;               // vertex and index lists, chunks and skirts; no GL objects
    std::vector<uint8_t>      minimap;            // four bytes per vertex
    std::vector<uint8_t>      grassMask;          // per vertex
};

enum class GroundCacheRead {
    Used,      // the bakes came from the file
    Off,       // no folder
    Missing,   // no file for the key
    Damaged,   // not whole, or not a cache file of this format
    Foreign,   // a whole file of another key
    TooLarge,  // larger than the bound
};

// The log's sentence for a read's outcome ("Ground: ...").
const char* groundCacheReadText(GroundCacheRead outcome);

// The key's file in the folder: "<32 hex digits>.ground".
std::string groundCacheFilePath(const std::string& folder, const GroundBakeKey& key);

// Storage a read also copies the mesh's vertex and index lists into (a GL upload's
// mapped buffers), asked for on the calling thread once the file's sizes are
// known and filled on the read's threads; a null pointer takes no copy.
using GroundMeshSink =
    std::function<void(size_t vertexCount, size_t indexCount, Vertex*& vertices, uint32_t*& indices)>;

// Reads the key's bakes of a width x depth cell map; anything but Used leaves
// bakes empty, and what the sink gave holds nothing to use. A used file counts
// as new for the bound.
GroundCacheRead readGroundBakes(const GroundCacheSettings& settings, const GroundBakeKey& key, int32_t width,
                                int32_t depth, GroundBakes& bakes, const GroundMeshSink& meshSink = {});

// Writes the bakes under the key through "<file>.tmp" and a rename, then trims
// the folder to its bound; false with the reason, and no file left, on a failure.
bool writeGroundBakes(const GroundCacheSettings& settings, const GroundBakeKey& key, const GroundBakes& bakes,
                      std::string& error);

// Removes the folder's cache files (the ground's and the aerial pictures'), the
// oldest first, until they fit the bound; the file `keep` stays.
void trimGroundCache(const std::string& folder, uint64_t byteLimit, const std::string& keep);

}  // namespace bkn
