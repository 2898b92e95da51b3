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
constexpr std::size_t kLargeRequest = std::size_t(64) << 10;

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

// A model of 16,000 vertices with a position, a normal and texture
// coordinates, and 40,000 triangles over them: about 1 MB.
test::GltfText denseModel() {
    test::GltfText model;
    constexpr uint32_t kVertices = 16000;
    std::vector<float> positions, normals, uvs;
    for (uint32_t i = 0; i < kVertices; ++i) {
        positions.insert(positions.end(), {float(i % 100), float(i / 100), 0.0f});
        normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
        uvs.insert(uvs.end(), {float(i % 100) / 100.0f, float(i / 100) / 160.0f});
    }
    std::string indices;
    for (uint32_t t = 0; t < 40000; ++t) {
        for (const uint32_t corner : {t % kVertices, (t + 1) % kVertices, (t + 100) % kVertices})
            test::appendLittle32(indices, corner);
    }
    const int32_t view = model.view(indices);
    const int32_t index = model.accessor("{\"bufferView\":" + std::to_string(view) +
                                         ",\"componentType\":5125,\"count\":120000,\"type\":\"SCALAR\"}");
    model.meshes.push_back("{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(model.vec3s(positions)) +
                           ",\"NORMAL\":" + std::to_string(model.vec3s(normals)) +
                           ",\"TEXCOORD_0\":" + std::to_string(model.vec2s(uvs)) +
                           "},\"indices\":" + std::to_string(index) + "}]}");
    model.nodes.push_back("{\"mesh\":0}");
    return model;
}

TEST(GltfMemory, HostileFilesOfAMegabyteTakeLessThan256MB) {
    constexpr size_t kBytes = 1000000;
    enum Outcome { Loads, Unreadable, TooMuchJson, TooMuchGeometry, PictureTooLarge, NonFinite };
    struct Case {
        const char* file;
        std::string bytes;
        Outcome     outcome;
    };
    auto rootMember = [](const std::string& member) {
        test::GltfText model = test::triangleModel();
        model.extra = "," + member;
        return model.gltf();
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"deep.gltf", test::nestedExtras(kBytes / 2).gltf(), Unreadable},
        {"primitives.gltf", test::primitivesNamingOneAccessor(33000, kBytes), TooMuchGeometry},
        {"nodes.gltf", test::nodesNamingOneMesh(90000, kBytes), TooMuchJson},
        {"fewer_nodes.gltf", test::nodesNamingOneMesh(30000, kBytes), TooMuchGeometry},
        {"materials.gltf", rootMember("\"materials\":[" + test::repeated("{}", kBytes / 3) + "]"), TooMuchJson},
        {"cameras.gltf", rootMember("\"cameras\":[" + test::repeated("{}", kBytes / 3) + "]"), TooMuchJson},
        {"empty_nodes.gltf",
         [] {
             test::GltfText model = test::triangleModel();
             model.nodes.insert(model.nodes.end(), kBytes / 3, "{}");
             return model.gltf();
         }(),
         TooMuchJson},
        {"samplers.gltf", rootMember("\"samplers\":[" + test::repeated("{}", kBytes / 3) + "]"), TooMuchJson},
        {"textures.gltf",
         rootMember("\"textures\":[" + test::repeated("{\"source\":-1}", kBytes / 14) + "]"), TooMuchJson},
        {"extras_numbers.gltf", rootMember("\"extras\":[" + test::repeated("0", kBytes / 2) + "]"), TooMuchJson},
        {"extras_strings.gltf", rootMember("\"extras\":[" + test::repeated("\"\"", kBytes / 3) + "]"), Loads},
        {"extras_arrays.gltf", rootMember("\"extras\":[" + test::repeated("[]", kBytes / 3) + "]"), Loads},
        {"extras_members.gltf",
         rootMember("\"extras\":{" + [&] {
             std::string members;
             for (size_t i = 0; members.size() < kBytes; ++i) members += (i > 0 ? ",\"" : "\"") + std::to_string(i) + "\":0";
             return members;
         }() + "}"),
         Loads},
        {"picture.glb", test::glbWithPicture(test::pngHeader(16384, 16384), kBytes), PictureTooLarge},
        {"nan.gltf", test::triangleWith(std::vector<float>(kBytes / 6, nan), {}, {}), NonFinite},
        {"dense.glb", denseModel().glb(), Loads},
        // Within every limit: 25,000 nodes naming one triangle.
        {"shared_mesh.gltf",
         [] {
             test::GltfText model = test::triangleModel();
             model.nodes.assign(25000, "{\"mesh\":0}");
             return test::paddedTo(model.gltf(), kBytes);
         }(),
         Loads},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.write(c.file, c.bytes);
        EXPECT_LE(c.bytes.size(), size_t(1) << 20) << c.file;
        std::string expected;
        switch (c.outcome) {
        case Loads: break;
        case Unreadable: expected = "not a readable glTF/GLB file: " + path; break;
        case TooMuchJson: expected = "too much JSON for the size of " + path; break;
        case TooMuchGeometry: expected = "too much geometry in " + path; break;
        case PictureTooLarge: expected = "could not decode texture (embedded): too large"; break;
        case NonFinite: expected = "non-finite POSITION values in " + path; break;
        }
        GltfAsset asset;
        std::string error;
        bool loaded = false;
        int64_t peak = 0;
        {
            // An allocation past 256 MB throws: before the limits it left loadGltf as std::bad_alloc.
            CountedAllocations count(256 * kMegabyte);
            loaded = loadGltf(path, asset, error, false);
            peak = count.peak();
        }
        EXPECT_EQ(loaded, c.outcome == Loads) << c.file;
        EXPECT_EQ(error, expected) << c.file;
        EXPECT_LE(peak, 256 * kMegabyte) << c.file;
        std::printf("%-22s %8zu bytes, peak %6.1f MB\n", c.file, c.bytes.size(), double(peak) / double(kMegabyte));
    }
}

TEST(GltfMemory, AnAllocationThatFailsIsTheLoadsError) {
    // Each large request of a load fails in turn: the file's bytes, the
    // parser's buffers, the vertex and index lists.
    test::TempDir dir;
    for (const auto& [file, bytes] : {std::pair{"dense.glb", denseModel().glb()}, {"dense.gltf", denseModel().gltf()}}) {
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
