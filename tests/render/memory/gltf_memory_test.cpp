// What the model reader holds: a hostile file of 1 MB never takes more than
// 256 MB, and an allocation that fails comes back as the load's error.
//
// This program counts what is allocated while a CountedAllocations is alive,
// and refuses what would pass its cap as a machine out of memory would;
// otherwise its allocations are the usual ones. The program's own `new`
// (base/huge_pages.cpp) takes malloc, so malloc is what is counted, pictures
// decoded by stb_image included. The sanitizer builds keep the sanitizer's
// malloc and have no `new` of their own: there `new` is what is counted, and
// the pictures' pixels only in their copy into the image.

#include "render/gltf_model.h"

#include "render/gltf_files.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define BKN_COUNT_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BKN_COUNT_NEW 1
#endif
#endif
#ifndef BKN_COUNT_NEW
#define BKN_COUNT_NEW 0
#endif

namespace {

// Requests from this size on are large: a machine out of memory refuses those
// first, while small ones still find room in pages already held.
constexpr std::size_t kLargeRequest = std::size_t(16) << 10;

struct AllocationCount {
    bool    on = false;
    int64_t cap = 0;           // bytes held at most; an allocation past it fails
    int64_t failLarge = -1;    // the large request that fails, counting from 0; -1 none
    int64_t held = 0;          // goes below 0 when blocks made before counting are freed
    int64_t peak = 0;
    int64_t largeRequests = 0;
};
AllocationCount gCount;

// Whether a request of size bytes may be tried: the request alone may be larger than the machine.
bool mayTry(std::size_t size) {
    if (!gCount.on) return true;
    if (size >= kLargeRequest && gCount.largeRequests++ == gCount.failLarge) return false;
    return int64_t(std::min<std::size_t>(size, INT64_MAX)) <= gCount.cap - gCount.held;
}

// Counts a block made; false, and nothing counted, when it passes the cap.
bool counted(void* block) {
    if (!gCount.on || block == nullptr) return true;
    const int64_t bytes = int64_t(malloc_usable_size(block));
    if (bytes > gCount.cap - gCount.held) return false;
    gCount.held += bytes;
    gCount.peak = std::max(gCount.peak, gCount.held);
    return true;
}

void uncounted(void* block) {
    if (gCount.on && block != nullptr) gCount.held -= int64_t(malloc_usable_size(block));
}

}  // namespace

#if BKN_COUNT_NEW

void* operator new(std::size_t size) {
    if (!mayTry(size)) throw std::bad_alloc();
    void* const block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    if (!counted(block)) {
        std::free(block);
        throw std::bad_alloc();
    }
    return block;
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* block) noexcept {
    uncounted(block);
    std::free(block);
}
void operator delete[](void* block) noexcept { ::operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { ::operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { ::operator delete(block); }

#else

// The C library's own allocator under its other names.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void  __libc_free(void* block);
}

namespace {

void* keptOrRefused(void* block) {
    if (counted(block)) return block;
    __libc_free(block);
    errno = ENOMEM;
    return nullptr;
}

}  // namespace

extern "C" void* malloc(std::size_t size) {
    if (!mayTry(size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return keptOrRefused(__libc_malloc(size));
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    if (!mayTry(count * size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return keptOrRefused(__libc_calloc(count, size));
}

extern "C" void* realloc(void* block, std::size_t size) {
    if (!mayTry(size)) {
        errno = ENOMEM;
        return nullptr;
    }
    const size_t before = block != nullptr ? malloc_usable_size(block) : 0;
    void* const moved = __libc_realloc(block, size);
    if (moved == nullptr || !gCount.on) return moved;
    // The request was within the cap; the old block is gone, so the new one is kept.
    gCount.held += int64_t(malloc_usable_size(moved)) - int64_t(before);
    gCount.peak = std::max(gCount.peak, gCount.held);
    return moved;
}

extern "C" void free(void* block) {
    uncounted(block);
    __libc_free(block);
}

extern "C" void* memalign(std::size_t alignment, std::size_t size) {
    if (!mayTry(size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return keptOrRefused(__libc_memalign(alignment, size));
}

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* const block = memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    *out = block;
    return 0;
}

#endif

namespace bkn {
namespace {

constexpr int64_t kMegabyte = int64_t(1) << 20;

// Counts from its making to its end; the peak is of the bytes made meanwhile.
class CountedAllocations {
public:
    explicit CountedAllocations(int64_t cap, int64_t failLarge = -1) {
        gCount = {.on = true, .cap = cap, .failLarge = failLarge};
    }
    ~CountedAllocations() { gCount.on = false; }
    CountedAllocations(const CountedAllocations&) = delete;
    CountedAllocations& operator=(const CountedAllocations&) = delete;
    int64_t peak() const { return gCount.peak; }
    int64_t largeRequests() const { return gCount.largeRequests; }
};

// A model of vertices with a position, a normal and texture coordinates, and
// triangles over them: 16,000 and 40,000 make about 1 MB.
test::GltfText denseModel(uint32_t vertices, uint32_t triangles) {
    test::GltfText model;
    std::vector<float> positions, normals, uvs;
    for (uint32_t i = 0; i < vertices; ++i) {
        positions.insert(positions.end(), {float(i % 100), float(i / 100), 0.0f});
        normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
        uvs.insert(uvs.end(), {float(i % 100) / 100.0f, float(i / 100) / 160.0f});
    }
    std::string indices;
    for (uint32_t t = 0; t < triangles; ++t) {
        for (const uint32_t corner : {t % vertices, (t + 1) % vertices, (t + 100) % vertices})
            test::appendLittle32(indices, corner);
    }
    const int32_t view = model.view(indices);
    const int32_t index = model.accessor("{\"bufferView\":" + std::to_string(view) +
                                         ",\"componentType\":5125,\"count\":" + std::to_string(3 * triangles) +
                                         ",\"type\":\"SCALAR\"}");
    model.meshes.push_back("{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(model.vec3s(positions)) +
                           ",\"NORMAL\":" + std::to_string(model.vec3s(normals)) +
                           ",\"TEXCOORD_0\":" + std::to_string(model.vec2s(uvs)) +
                           "},\"indices\":" + std::to_string(index) + "}]}");
    model.nodes.push_back("{\"mesh\":0}");
    return model;
}

constexpr size_t kFileBytes = 1000000;

enum class Outcome { Loads, Unreadable, TooMuchJson, TooMuchGeometry, PictureTooLarge, NotFinite };

struct BoundedCase {
    const char* file;
    std::string bytes;
    Outcome     outcome;
};

// Each file of at most 1 MB loads or fails as the case says, and holds at
// most 256 MB meanwhile; an allocation past that throws, which before the
// reader's limits left loadGltf as std::bad_alloc.
void expectBounded(const std::vector<BoundedCase>& cases) {
    test::TempDir dir;
    for (const BoundedCase& c : cases) {
        const std::string path = dir.write(c.file, c.bytes);
        EXPECT_LE(c.bytes.size(), size_t(1) << 20) << c.file;
        std::string expected;
        switch (c.outcome) {
        case Outcome::Loads: break;
        case Outcome::Unreadable: expected = "not a readable glTF/GLB file: " + path; break;
        case Outcome::TooMuchJson: expected = "too much JSON for the size of " + path; break;
        case Outcome::TooMuchGeometry: expected = "too much geometry in " + path; break;
        case Outcome::PictureTooLarge: expected = "could not decode texture (embedded): too large"; break;
        case Outcome::NotFinite: expected = "non-finite POSITION values in " + path; break;
        }
        GltfAsset asset;
        std::string error;
        bool loaded = false;
        int64_t peak = 0;
        {
            CountedAllocations count(256 * kMegabyte);
            loaded = loadGltf(path, asset, error, false);
            peak = count.peak();
        }
        EXPECT_EQ(loaded, c.outcome == Outcome::Loads) << c.file;
        EXPECT_EQ(error, expected) << c.file;
        EXPECT_LE(peak, 256 * kMegabyte) << c.file;
        std::printf("%-22s %8zu bytes, peak %6.1f MB\n", c.file, c.bytes.size(), double(peak) / double(kMegabyte));
    }
}

std::string withRootMember(const std::string& member) {
    test::GltfText model = test::triangleModel();
    model.extra = "," + member;
    return model.gltf();
}

TEST(GltfMemory, NestingAndOneAccessorOrMeshNamedManyTimesTakeLittle) {
    expectBounded({
        {"deep.gltf", test::nestedExtras(kFileBytes / 2).gltf(), Outcome::Unreadable},
        {"primitives.gltf", test::primitivesNamingOneAccessor(33000, kFileBytes), Outcome::TooMuchGeometry},
        {"nodes.gltf", test::nodesNamingOneMesh(90000, kFileBytes), Outcome::TooMuchJson},
        {"fewer_nodes.gltf", test::nodesNamingOneMesh(30000, kFileBytes), Outcome::TooMuchGeometry},
    });
}

TEST(GltfMemory, ManyRecordsAreRefusedUnparsed) {
    // Entries tinygltf keeps a large record for, and extras it copies value by value.
    const size_t entries = kFileBytes / 3;
    test::GltfText emptyNodes = test::triangleModel();
    emptyNodes.nodes.insert(emptyNodes.nodes.end(), entries, "{}");
    expectBounded({
        {"materials.gltf", withRootMember("\"materials\":[" + test::repeated("{}", entries) + "]"),
         Outcome::TooMuchJson},
        {"cameras.gltf", withRootMember("\"cameras\":[" + test::repeated("{}", entries) + "]"), Outcome::TooMuchJson},
        {"empty_nodes.gltf", emptyNodes.gltf(), Outcome::TooMuchJson},
        {"samplers.gltf", withRootMember("\"samplers\":[" + test::repeated("{}", entries) + "]"), Outcome::TooMuchJson},
        {"textures.gltf", withRootMember("\"textures\":[" + test::repeated("{\"source\":-1}", kFileBytes / 14) + "]"),
         Outcome::TooMuchJson},
        {"extras_numbers.gltf", withRootMember("\"extras\":[" + test::repeated("0", kFileBytes / 2) + "]"),
         Outcome::TooMuchJson},
    });
}

// Extras within what the estimate lets through, which tinygltf copies value
// by value: a test each, as each takes seconds under the sanitizers.
struct ExtrasCase {
    const char* file;
    std::string (*extras)();
};

// Named by its file in the test's name.
void PrintTo(const ExtrasCase& c, std::ostream* out) { *out << c.file; }

std::string emptyStrings() { return "[" + test::repeated("\"\"", kFileBytes / 3) + "]"; }
std::string emptyArrays() { return "[" + test::repeated("[]", kFileBytes / 3) + "]"; }
std::string manyMembers() {
    std::string members;
    for (size_t i = 0; members.size() < kFileBytes; ++i) members += (i > 0 ? ",\"" : "\"") + std::to_string(i) + "\":0";
    return "{" + members + "}";
}

class GltfMemoryExtras : public ::testing::TestWithParam<ExtrasCase> {};

TEST_P(GltfMemoryExtras, StayBounded) {
    const ExtrasCase& c = GetParam();
    expectBounded({{c.file, withRootMember("\"extras\":" + c.extras()), Outcome::Loads}});
}

INSTANTIATE_TEST_SUITE_P(Kinds, GltfMemoryExtras,
                         ::testing::Values(ExtrasCase{"extras_strings.gltf", emptyStrings},
                                           ExtrasCase{"extras_arrays.gltf", emptyArrays},
                                           ExtrasCase{"extras_members.gltf", manyMembers}));

TEST(GltfMemory, PicturesNumbersAndFilesWithinTheLimits) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    test::GltfText shared = test::triangleModel();
    shared.nodes.assign(25000, "{\"mesh\":0}");
    expectBounded({
        // A picture within the texture bound, 1 GB decoded.
        {"picture.glb", test::glbWithPicture(test::pngHeader(16384, 16384), kFileBytes), Outcome::PictureTooLarge},
        {"nan.gltf", test::triangleWith(std::vector<float>(kFileBytes / 6, kNaN), {}, {}), Outcome::NotFinite},
        // Within every limit: a dense model, and 25,000 nodes naming one triangle.
        {"dense.glb", denseModel(16000, 40000).glb(), Outcome::Loads},
        {"shared_mesh.gltf", test::paddedTo(shared.gltf(), kFileBytes), Outcome::Loads},
    });
}

TEST(GltfMemory, AnAllocationThatFailsIsTheLoadsError) {
    // Each large request of a load fails in turn: the file's bytes, the
    // parser's buffers, the vertex and index lists.
    test::TempDir dir;
    const std::pair<const char*, std::string> files[] = {{"dense.glb", denseModel(2000, 5000).glb()},
                                                         {"dense.gltf", denseModel(2000, 5000).gltf()}};
    for (const auto& [file, bytes] : files) {
        const std::string path = dir.write(file, bytes);
        int64_t requests = 0;
        {
            CountedAllocations count(std::numeric_limits<int64_t>::max());
            GltfAsset asset;
            std::string error;
            ASSERT_TRUE(loadGltf(path, asset, error, false)) << error;
            requests = count.largeRequests();
        }
        EXPECT_GE(requests, 4) << file;
        for (int64_t failing = 0; failing < requests; ++failing) {
            GltfAsset asset;
            std::string error;
            bool loaded = true;
            {
                CountedAllocations count(std::numeric_limits<int64_t>::max(), failing);
                loaded = loadGltf(path, asset, error, false);
            }
            EXPECT_FALSE(loaded) << file << ", large request " << failing;
            EXPECT_EQ(error, "not enough memory to load " + path) << file << ", large request " << failing;
            EXPECT_TRUE(asset.meshes.empty() && asset.nodes.empty()) << file;
        }
    }
}

}  // namespace
}  // namespace bkn
