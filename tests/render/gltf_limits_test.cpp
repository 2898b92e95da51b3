// The model reader's limits: nesting the parser would recurse through,
// geometry past what the file's size allows, embedded pictures past the
// texture bound, numbers that are not finite, and a mesh shared by nodes.
// Every file is made by the test.

#include "render/gltf_json_walk.h"
#include "render/gltf_model.h"
#include "render/tiny_gltf_setup.h"

#include "gltf_files.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

TEST(GltfJsonWalk, NestingIsMeasuredOutsideStringsOnly) {
    struct Case {
        std::string text;
        bool        tooDeep;
    };
    const std::string deepest = std::string(64, '[') + std::string(64, ']');
    const Case cases[] = {
        {"{}", false},
        {deepest, false},
        {"[" + deepest + "]", true},
        {std::string(65, '{'), true},  // unclosed: refused all the same
        {"{\"a\":" + std::string(40, '[') + "{\"b\":" + std::string(24, '[') + "}", true},
        {"{\"a\":\"" + std::string(100, '[') + "\"}", false},           // inside a string
        {"{\"a\":\"\\\"" + std::string(100, '[') + "\"}", false},       // after an escaped quote
        {"{\"a\":\"\\\\\"," + std::string(100, '[') + "}", true},       // after an escaped backslash
        {"]]]]" + deepest, false},                                      // closings never go below the top
        {"\"" + std::string(100, '['), false},                          // an unclosed string
    };
    for (const Case& c : cases) EXPECT_EQ(walkGltfJson(c.text).tooDeep, c.tooDeep) << c.text.substr(0, 80);
}

TEST(GltfJsonWalk, TheEstimateCountsEveryTokenAndTheParsersRecords) {
    const uint64_t token = walkGltfJson("0").parseBytes;
    EXPECT_GT(token, 0u);
    EXPECT_EQ(walkGltfJson("  \"x\" ").parseBytes, token);
    EXPECT_EQ(walkGltfJson("[1.5e3,true,null]").parseBytes, 4 * token);
    // An entry of a root list counts the record tinygltf keeps for it, twice for the list's growth.
    EXPECT_EQ(walkGltfJson("{\"materials\":[{}]}").parseBytes, 4 * token + 2 * sizeof(tinygltf::Material));
    EXPECT_EQ(walkGltfJson("{\"nodes\":[{},{}]}").parseBytes, 5 * token + 4 * sizeof(tinygltf::Node));
    EXPECT_EQ(walkGltfJson("{\"extras\":[{}]}").parseBytes, 4 * token);
    // A primitive two levels inside a mesh.
    const uint64_t mesh = walkGltfJson("{\"meshes\":[{\"primitives\":[]}]}").parseBytes;
    EXPECT_GT(walkGltfJson("{\"meshes\":[{\"primitives\":[{}]}]}").parseBytes,
              mesh + token + 2 * sizeof(tinygltf::Primitive) - 1);
}

enum class Refusal { Unreadable, TooMuchJson, TooMuchGeometry, PictureTooLarge, NotFinite, Bounds };

struct RefusedCase {
    const char* file;
    std::string bytes;
    Refusal     refusal;
    const char* attribute = "";  // for NotFinite
};

// Each file fails with its refusal's message.
void expectRefused(const std::vector<RefusedCase>& cases) {
    test::TempDir dir;
    for (const RefusedCase& c : cases) {
        const std::string path = dir.write(c.file, c.bytes);
        std::string expected;
        switch (c.refusal) {
        case Refusal::Unreadable: expected = "not a readable glTF/GLB file: " + path; break;
        case Refusal::TooMuchJson: expected = "too much JSON for the size of " + path; break;
        case Refusal::TooMuchGeometry: expected = "too much geometry in " + path; break;
        case Refusal::PictureTooLarge: expected = "could not decode texture (embedded): too large"; break;
        case Refusal::NotFinite: expected = std::string("non-finite ") + c.attribute + " values in " + path; break;
        case Refusal::Bounds: expected = "non-finite bounds in " + path; break;
        }
        GltfAsset asset;
        std::string error;
        EXPECT_FALSE(loadGltf(path, asset, error, false)) << c.file;
        EXPECT_EQ(error, expected) << c.file;
    }
}

const std::vector<float> kTriangle = {0, 0, 0, 1, 0, 0, 0, 0, 1};
const std::vector<float> kUp = {0, 1, 0, 0, 1, 0, 0, 1, 0};

TEST(GltfLimits, NestingPastTheLimitIsRefusedUnparsed) {
    expectRefused({
        // 15,000 nested arrays in 30 kB: the parser's conversion of extras recursed off the stack.
        {"deep_extras.gltf", test::nestedExtras(15000).gltf(), Refusal::Unreadable},
        {"deep_extras.glb", test::nestedExtras(15000).glb(), Refusal::Unreadable},
        {"just_too_deep.gltf", test::nestedExtras(64).gltf(), Refusal::Unreadable},
        {"deep_objects.gltf",
         test::triangleWith(kTriangle, {}, {},
                            ",\"extras\":" + test::repeated("{\"a\":", 200, "") + "0" + std::string(200, '}')),
         Refusal::Unreadable},
    });
}

TEST(GltfLimits, RecordsAndGeometryPastWhatTheFileMayHoldAreRefused) {
    test::GltfText materials = test::triangleModel();
    materials.extra = ",\"materials\":[" + test::repeated("{}", 333000) + "]";
    expectRefused({
        // 333,000 materials in 1 MB: tinygltf keeps 2 kB for each.
        {"many_materials.gltf", materials.gltf(), Refusal::TooMuchJson},
        // 2,000 primitives naming one accessor of 8,333 vertices in 100 kB: 1.1 GB read.
        {"many_primitives.gltf", test::primitivesNamingOneAccessor(2000, 100000), Refusal::TooMuchGeometry},
        {"more_primitives.gltf", test::primitivesNamingOneAccessor(30000, 1000000), Refusal::TooMuchGeometry},
        // 50,000 nodes in 900 kB: their records alone pass what the file may hold.
        {"many_nodes.gltf", test::nodesNamingOneMesh(50000, 900000), Refusal::TooMuchJson},
        // Read once, the mesh of 75,000 vertices is still placed by each of 20,000 nodes.
        {"more_nodes.gltf", test::nodesNamingOneMesh(20000, 900000), Refusal::TooMuchGeometry},
    });
}

TEST(GltfLimits, PicturesPastTheBoundAreRefusedUndecoded) {
    expectRefused({
        // Past the texture files' bound.
        {"huge_png.glb", test::glbWithPicture(test::pngHeader(20000, 20000)), Refusal::PictureTooLarge},
        {"huge_jpeg.glb", test::glbWithPicture(test::jpegHeader(30000, 30000)), Refusal::PictureTooLarge},
        // Within it, but past what a file of 1 kB may hold.
        {"large_png.glb", test::glbWithPicture(test::pngHeader(8192, 8192)), Refusal::PictureTooLarge},
    });
}

TEST(GltfLimits, NumbersThatAreNotFiniteAreRefused) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    expectRefused({
        {"nan_position.gltf", test::triangleWith({0, 0, 0, kNaN, 0, 0, 0, 0, 1}, {}, {}), Refusal::NotFinite,
         "POSITION"},
        {"infinite_position.gltf", test::triangleWith({0, 0, 0, 1, 0, 0, 0, -kInfinity, 1}, {}, {}),
         Refusal::NotFinite, "POSITION"},
        {"nan_normal.gltf", test::triangleWith(kTriangle, {0, 1, 0, 0, kNaN, 0, 0, 1, 0}, {}), Refusal::NotFinite,
         "NORMAL"},
        {"infinite_uv.gltf", test::triangleWith(kTriangle, kUp, {0, 0, kInfinity, 0, 0, 1}), Refusal::NotFinite,
         "TEXCOORD_0"},
        {"nan_uv.gltf", test::triangleWith(kTriangle, kUp, {0, 0, 1, 0, 0, kNaN}), Refusal::NotFinite,
         "TEXCOORD_0"},
        // Finite positions and scale, whose product passes the float range.
        {"overflowing_bounds.gltf",
         test::triangleWith({0, 0, 0, 3e38f, 0, 0, 0, 0, 1}, {}, {}, ",\"scale\":[10,1,1]"), Refusal::Bounds},
        // Past the float range already in the node.
        {"infinite_scale.gltf", test::triangleWith(kTriangle, {}, {}, ",\"scale\":[1e39,1,1]"), Refusal::Unreadable},
        {"overflowing_matrix.gltf",
         test::triangleWith(kTriangle, {}, {}, ",\"matrix\":[1e400,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]"),
         Refusal::Unreadable},
    });
}

TEST(GltfLimits, ABufferFileIsReadOncePerLoad) {
    // A small model naming one large file in many buffers would hold it many times over.
    test::TempDir dir;
    const std::string triangle = test::floatBytes(kTriangle);
    dir.write("body.bin", triangle);
    dir.write("copy.bin", triangle);
    std::filesystem::create_directory(dir.path() / "sub");
    std::filesystem::create_hard_link(dir.path() / "body.bin", dir.path() / "linked.bin");
    struct Case {
        const char*              file;
        std::vector<std::string> uris;
        bool                     loads;
    };
    const Case cases[] = {
        {"once.gltf", {"body.bin"}, true},
        {"two_files.gltf", {"body.bin", "copy.bin"}, true},
        {"twice.gltf", {"body.bin", "body.bin"}, false},
        {"other_name.gltf", {"body.bin", "./body.bin"}, false},
        {"through_folder.gltf", {"copy.bin", "sub/../body.bin", "body.bin"}, false},
        {"hard_link.gltf", {"linked.bin", "body.bin"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> buffers;
        for (const std::string& uri : c.uris) buffers.push_back("{\"uri\":\"" + uri + "\",\"byteLength\":36}");
        const std::string text =
            "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[" + test::GltfText::joined(buffers) +
            "],\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],\"accessors\":[{\"bufferView\":0,"
            "\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"}],\"meshes\":[{\"primitives\":[{\"attributes\":"
            "{\"POSITION\":0}}]}],\"nodes\":[{\"mesh\":0}]}";
        const std::string path = dir.write(c.file, text);
        GltfAsset asset;
        std::string error;
        EXPECT_EQ(loadGltf(path, asset, error, false), c.loads) << c.file << ": " << error;
        EXPECT_EQ(error, c.loads ? "" : "could not load the buffers of " + path) << c.file;
    }
}

TEST(GltfLimits, FilesJustWithinTheLimitsLoad) {
    struct Case {
        const char* file;
        std::string bytes;
    };
    const Case cases[] = {
        // The root object and 63 arrays in its extras: 64 levels.
        {"deepest_extras.gltf", test::nestedExtras(63).gltf()},
        {"deepest_extras.glb", test::nestedExtras(63).glb()},
        // Positions at the float range's edge, placed without scaling.
        {"wide.gltf", test::triangleWith({-3e38f, 0, 0, 3e38f, 0, 0, 0, 0, 3e38f}, {}, {})},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.write(c.file, c.bytes);
        GltfAsset asset;
        std::string error;
        EXPECT_TRUE(loadGltf(path, asset, error, false)) << c.file << ": " << error;
    }
}

TEST(GltfLimits, AMeshNamedByManyNodesIsReadOnce) {
    test::GltfText model;
    const int32_t positions = model.vec3s({0, 0, 0, 1, 0, 0, 0, 0, 1});
    model.meshes.push_back("{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(positions) +
                           "}},{\"attributes\":{\"POSITION\":" + std::to_string(positions) + "}}]}");
    constexpr int32_t kNodes = 2000;
    for (int32_t i = 0; i < kNodes; ++i)
        model.nodes.push_back("{\"mesh\":0,\"translation\":[" + std::to_string(i) + ",0,0]}");
    test::TempDir dir;
    const std::string path = dir.write("shared.gltf", model.gltf());
    GltfAsset asset;
    std::string error;
    ASSERT_TRUE(loadGltf(path, asset, error, false)) << error;
    // One part per primitive, held once; every node names both.
    ASSERT_EQ(asset.meshes.size(), 2u);
    ASSERT_EQ(asset.nodes.size(), size_t(kNodes));
    for (const GltfNode& node : asset.nodes) ASSERT_EQ(node.meshIndices, (std::vector<int32_t>{0, 1}));
    // Placed by every node: counted and bounded for each.
    EXPECT_EQ(asset.triangleCount, uint64_t(2 * kNodes));
    EXPECT_EQ(asset.boundsMin, glm::vec3(0.0f));
    EXPECT_EQ(asset.boundsMax, glm::vec3(float(kNodes), 0.0f, 1.0f));
}

}  // namespace
}  // namespace bkn
