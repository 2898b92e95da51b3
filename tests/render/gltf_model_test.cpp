// glTF and GLB files read into assets: pictures, materials, the node walk,
// normals and colours, and every broken file refused with its step's message.
// The fixtures come from tests/fixtures/models/make_gltf_fixtures.py.

#include "render/gltf_model.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace bkn {
namespace {

// The trailing slash matters: gltfFixture appends file names straight to this string, and the
// image tests append relative picture paths to it. Those expected paths are compared as text, so a
// change in how the folder is spelled fails them even if it names the same place.
std::string gltfFolder() { return test::sourceDir() + "/tests/fixtures/models/gltf/"; }
std::string gltfFixture(const std::string& name) { return gltfFolder() + name; }

// A failed load is recorded with EXPECT, since gtest's ASSERT macros need a function returning
// void. The caller then still receives whatever the asset holds, which is why the tests ASSERT
// sizes before they index into it.
GltfAsset loadFixture(const std::string& name, bool decodeImages = false) {
    GltfAsset asset;
    std::string error;
    EXPECT_TRUE(loadGltf(gltfFixture(name), asset, error, decodeImages)) << name << ": " << error;
    return asset;
}

// Reads three consecutive floats, so one helper serves a glm vector, a matrix column and a
// vertex's own arrays. The tolerance is absolute, and a NaN in any component fails because it is
// near nothing.
void expectVec3(const float* actual, float x, float y, float z, const std::string& what) {
    EXPECT_NEAR(actual[0], x, 1e-5f) << what;
    EXPECT_NEAR(actual[1], y, 1e-5f) << what;
    EXPECT_NEAR(actual[2], z, 1e-5f) << what;
}

TEST(GltfLoad, EmbeddedPicturesAreDecodedEvenWhenImageFilesAreNot) {
    // The false is spelled out because it is the point of the test: the flag holds back only
    // pictures in files of their own. One inside the GLB has no path to be found by later, so its
    // pixels must be there after the load.
    const GltfAsset asset = loadFixture("embedded_png.glb", false);
    ASSERT_EQ(asset.images.size(), 1u);
    const RgbaImage& image = asset.images[0];
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
    // Three channels in the file, four in memory.
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
    EXPECT_EQ(image.path, "");
    ASSERT_EQ(asset.materials.size(), 1u);
    // An index into asset.images; materials without a picture hold -1 instead.
    EXPECT_EQ(asset.materials[0].baseColorImage, 0);
}

TEST(GltfLoad, ImageFilesAreLocatedBesideTheModelAndDecodedOnlyWhenAsked) {
    const GltfAsset located = loadFixture("materials.gltf", false);
    ASSERT_EQ(located.images.size(), 3u);
    // Percent-decoded and joined to the model's folder.
    EXPECT_EQ(located.images[0].path, gltfFolder() + "tex a.png");
    EXPECT_EQ(located.images[2].path, gltfFolder() + "sub/nor.png");
    // With decoding off an image still takes its slot, holding a path and no pixels, so the
    // materials' image indices mean the same in both modes.
    for (const RgbaImage& image : located.images) EXPECT_TRUE(image.pixels.empty()) << image.path;

    const GltfAsset decoded = loadFixture("materials.gltf", true);
    ASSERT_EQ(decoded.images.size(), 3u);
    EXPECT_EQ(decoded.images[0].width, 2);
    EXPECT_EQ(decoded.images[0].height, 2);
    // Sixteen bytes are 2 x 2 texels of four channels; the first texel is 10, 20, 30 with alpha
    // 40. The next image has four bytes, so its size is pinned to a single texel without checking
    // width and height.
    EXPECT_EQ(decoded.images[0].pixels, (std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 70, 80, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(decoded.images[1].pixels, (std::vector<uint8_t>{255, 128, 0, 255}));

    // A missing picture file matters only when it is to be decoded.
    const GltfAsset missing = loadFixture("missing_image.gltf", false);
    // The load inside loadFixture has to succeed although the picture does not exist, and the path
    // is still filled in. OnlyRegularFilesServeAsBuffersAndPictures loads the same model with
    // decoding on and expects it to fail.
    ASSERT_EQ(missing.images.size(), 1u);
    EXPECT_EQ(missing.images[0].path, gltfFolder() + "nothere.png");
}

TEST(GltfLoad, MaterialNamesSwitchTheirBehaviours) {
    struct Case {
        const char* name;
        bool        team, glow, glass, lit;
        int32_t     glassKind;
        float       alphaCutoff;
    };
    // Each row states every flag, so a name that turns one behaviour on must also leave the others
    // off: "Glasswindow_front" is glass but not lit, though "lit_window" is. Rows that are not cut
    // out expect a cutoff of 0, so passing Masked's 0 through unchanged would make it look like
    // Plain; it has to come back as 0.5.
    const Case cases[] = {
        {"Glasswindow_front", false, false, true, false, 1, 0.0f},
        {"GlassShop_sign", false, false, true, false, 2, 0.0f},
        {"TeamPaint", true, false, false, false, 0, 0.0f},
        {"cutout_leaves", false, false, false, false, 0, 0.5f},  // blend mode, cut out by name
        {"Masked", false, false, false, false, 0, 0.5f},         // MASK with a cutoff of 0
        {"Clipped", false, false, false, false, 0, 0.3f},        // MASK with its own cutoff
        {"GLOW_lamp", false, true, false, false, 0, 0.0f},
        {"lit_window", false, false, false, true, 0, 0.0f},
        {"Plain", false, false, false, false, 0, 0.0f},
    };
    const GltfAsset asset = loadFixture("materials.gltf");
    for (const Case& c : cases) {
        const GltfMaterial* found = nullptr;
        // There is no early exit, so the last material of that name wins. The pointer refers into
        // asset.materials and stays valid because the asset is const and outlives the loop.
        for (const GltfMaterial& m : asset.materials) found = m.name == c.name ? &m : found;
        // This has to be an ASSERT, since the lines below dereference the pointer. It ends the
        // whole test, so the cases after a missing name are not run.
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->team, c.team) << c.name;
        EXPECT_EQ(found->glow, c.glow) << c.name;
        EXPECT_EQ(found->glass, c.glass) << c.name;
        EXPECT_EQ(found->lit, c.lit) << c.name;
        EXPECT_EQ(found->glassKind, c.glassKind) << c.name;
        EXPECT_FLOAT_EQ(found->alphaCutoff, c.alphaCutoff) << c.name;
    }
}

TEST(GltfLoad, MaterialsTakeFactorsAndTheImagesOfTheirTextures) {
    const GltfAsset asset = loadFixture("materials.gltf");
    // Guards the fixed indices 8 and 9 used below. The name checks that follow them catch a
    // fixture whose materials were reordered, before its values are compared with the wrong
    // expectations.
    ASSERT_EQ(asset.materials.size(), 10u);
    const GltfMaterial& pbr = asset.materials[8];
    ASSERT_EQ(pbr.name, "Pbr");
    // Exact comparison works here because 0.5, 0.25, 1 and 0.75 are all representable in binary.
    // Roughness 0.6 and metallic 0.3 are not, hence the tolerant check for those.
    EXPECT_EQ(pbr.baseColor, glm::vec4(0.5f, 0.25f, 1.0f, 0.75f));
    EXPECT_EQ(pbr.baseColorImage, 0);
    EXPECT_EQ(pbr.armImage, 1);
    EXPECT_EQ(pbr.normalImage, 2);
    EXPECT_FLOAT_EQ(pbr.normalScale, 0.5f);
    EXPECT_FLOAT_EQ(pbr.roughness, 0.6f);
    EXPECT_FLOAT_EQ(pbr.metallic, 0.3f);
    EXPECT_TRUE(pbr.occlusionInArm);

    // Without a metallic-roughness block: white, rough, not metallic, no textures.
    const GltfMaterial& plain = asset.materials[9];
    ASSERT_EQ(plain.name, "Plain");
    EXPECT_EQ(plain.baseColor, glm::vec4(1.0f));
    EXPECT_EQ(plain.baseColorImage, -1);
    EXPECT_EQ(plain.armImage, -1);
    EXPECT_EQ(plain.normalImage, -1);
    EXPECT_FLOAT_EQ(plain.normalScale, 1.0f);
    EXPECT_FLOAT_EQ(plain.roughness, 1.0f);
    // glTF's own default for metallicFactor is 1, so this 0 is the reader's choice for a material
    // without the block. Falling back to the format's default would turn such materials into
    // metal.
    EXPECT_FLOAT_EQ(plain.metallic, 0.0f);
    EXPECT_FALSE(plain.occlusionInArm);
}

TEST(GltfLoad, NodesComeDepthFirstFromTheDefaultSceneWithTheirTransforms) {
    const GltfAsset asset = loadFixture("hierarchy.gltf");
    // File order: turret2, Gun_barrel, hull, tail, turret; scene 1 lists hull and tail.
    const std::vector<std::string> names = {"hull", "turret", "Gun_barrel", "turret2", "tail"};
    // Parents are positions in the asset's node list, not in the file. Gun_barrel has parent 1,
    // the turret's place here, while the turret is entry 4 in the file. Depth-first order puts
    // Gun_barrel before turret2, the turret's sibling, and keeps each parent ahead of its
    // children.
    const std::vector<int32_t> parents = {-1, 0, 1, 0, -1};
    ASSERT_EQ(asset.nodes.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(asset.nodes[i].name, names[i]);
        EXPECT_EQ(asset.nodes[i].parent, parents[i]) << names[i];
    }
    // glm matrices are column-major: column 3 is the translation, and columns 0 to 2 are where the
    // x, y and z axes go. The axis checks below rely on this by passing the address of a column's
    // first float.
    EXPECT_EQ(asset.nodes[0].local[3], glm::vec4(1.0f, 2.0f, 3.0f, 1.0f));
    // A quarter turn about y from the rotation: x goes to -z, z to x.
    const glm::mat4& turn = asset.nodes[1].local;
    expectVec3(&turn[0][0], 0.0f, 0.0f, -1.0f, "turret x axis");
    expectVec3(&turn[2][0], 1.0f, 0.0f, 0.0f, "turret z axis");
    // From the matrix.
    EXPECT_EQ(asset.nodes[2].local, glm::mat4(glm::vec4(2, 0, 0, 0), glm::vec4(0, 2, 0, 0), glm::vec4(0, 0, 2, 0),
                                              glm::vec4(0, 0, 5, 1)));
    ASSERT_EQ(asset.meshes.size(), 1u);
    EXPECT_EQ(asset.nodes[2].meshIndices, std::vector<int32_t>{0});
    EXPECT_TRUE(asset.nodes[0].meshIndices.empty());
    EXPECT_EQ(asset.triangleCount, 1u);
    // The triangle (0,0,0), (1,0,0), (0,0,1) through the gun, turret and hull transforms.
    expectVec3(&asset.boundsMin[0], 6.0f, 2.0f, 1.0f, "bounds min");
    // Worked through: the gun doubles and moves by 5 in z, giving (0,0,5), (2,0,5), (0,0,7). The
    // turret's turn maps (x,y,z) to (z,y,-x), giving (5,0,0), (5,0,-2), (7,0,0). The hull adds
    // (1,2,3), giving (6,2,3), (6,2,1), (8,2,3). Applying the transforms in another order would
    // give other bounds.
    expectVec3(&asset.boundsMax[0], 8.0f, 2.0f, 3.0f, "bounds max");
    // Vertices stay in the node's own space.
    expectVec3(asset.meshes[0].vertices[1].pos, 1.0f, 0.0f, 0.0f, "vertex 1");

    // Without scenes, every node without a parent is a root, in file order.
    const GltfAsset loose = loadFixture("no_scene.gltf");
    ASSERT_EQ(loose.nodes.size(), 3u);
    EXPECT_EQ(loose.nodes[0].name, "a_root");
    EXPECT_EQ(loose.nodes[1].name, "b_child");
    EXPECT_EQ(loose.nodes[1].parent, 0);
    EXPECT_EQ(loose.nodes[2].name, "c_root");
    // b_child and c_root name one mesh: it is read once and both name its part.
    EXPECT_EQ(loose.meshes.size(), 1u);
    EXPECT_EQ(loose.nodes[1].meshIndices, std::vector<int32_t>{0});
    EXPECT_EQ(loose.nodes[2].meshIndices, std::vector<int32_t>{0});
}

TEST(GltfLoad, FindNodeByPrefixTakesTheFirstInNodeOrderWithoutRegardToCase) {
    const GltfAsset asset = loadFixture("hierarchy.gltf");  // hull, turret, Gun_barrel, turret2, tail
    struct Case {
        const char* prefix;
        int32_t     expected;
    };
    // "turret" also begins turret2, so it shows that the earlier node wins. An empty prefix
    // matches the first node, and "gun_barrel_long" must fail because the node's name ends before
    // the prefix does.
    const Case cases[] = {
        {"gun", 2},     {"turret", 1}, {"TURRET2", 3}, {"Tail", 4},
        {"", 0},        {"wheel", -1}, {"gun_barrel_long", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(findNodeByPrefix(asset.nodes, c.prefix), c.expected) << c.prefix;
    // An empty prefix matches any name, but with no nodes there is nothing to return, so the
    // result is -1 and not 0.
    EXPECT_EQ(findNodeByPrefix({}, ""), -1);
}

TEST(GltfLoad, TrianglePrimitivesGetTheirOwnMeshesNormalsAndColours) {
    const GltfAsset asset = loadFixture("primitives.gltf");
    ASSERT_EQ(asset.nodes.size(), 1u);
    // Five primitives: the points and the lines are skipped.
    ASSERT_EQ(asset.nodes[0].meshIndices, (std::vector<int32_t>{0, 1, 2}));
    ASSERT_EQ(asset.meshes.size(), 3u);
    EXPECT_EQ(asset.meshes[0].material, 0);
    EXPECT_EQ(asset.meshes[1].material, 1);
    EXPECT_EQ(asset.meshes[2].material, -1);
    // Two triangles from the first mesh's six indices and one from each of the other two. The
    // degenerate triangle is counted although it has no area.
    EXPECT_EQ(asset.triangleCount, 4u);

    // Vertex 0 lies in a face of weight 4 along +y and one of weight 1 along +z.
    const GltfMesh& smooth = asset.meshes[0];
    EXPECT_EQ(smooth.indices, (std::vector<uint32_t>{0, 1, 2, 0, 3, 4}));
    // The weighted sum is (0, 4, 1), whose length is the root of 17, so the normal is about (0,
    // 0.970, 0.243). Averaging the two faces without weights would give 0.707 for both components.
    const float shared = 1.0f / std::sqrt(17.0f);
    expectVec3(smooth.vertices[0].normal, 0.0f, 4.0f * shared, shared, "shared corner");
    expectVec3(smooth.vertices[1].normal, 0.0f, 1.0f, 0.0f, "large face");
    expectVec3(smooth.vertices[4].normal, 0.0f, 0.0f, 1.0f, "small face");

    const GltfMesh& degenerate = asset.meshes[1];
    ASSERT_EQ(degenerate.vertices.size(), 3u);
    // A triangle without area has no direction of its own, and normalising a zero vector would
    // yield NaN. Straight up is the expected fallback for each of its corners.
    for (const Vertex& v : degenerate.vertices) expectVec3(v.normal, 0.0f, 1.0f, 0.0f, "degenerate");
    // Linear 0.25 shows as 0.25 ^ (1 / 2.2); alpha stays.
    const Vertex& coloured = degenerate.vertices[2];
    EXPECT_NEAR(coloured.color[0], 0.53252f, 1e-4f);
    EXPECT_FLOAT_EQ(coloured.color[1], 0.0f);
    EXPECT_FLOAT_EQ(coloured.color[2], 1.0f);
    // Put through the colour curve, an alpha of 0.5 would come out near 0.73, so this check tells
    // the two treatments apart. The 0 and 1 in the channels above are the same before and after
    // the curve.
    EXPECT_FLOAT_EQ(coloured.color[3], 0.5f);
    EXPECT_FLOAT_EQ(coloured.uv[0], 0.5f);
    EXPECT_FLOAT_EQ(coloured.uv[1], 0.75f);

    // Normals from the file are kept as they are; no index list counts the vertices.
    const GltfMesh& unindexed = asset.meshes[2];
    EXPECT_EQ(unindexed.indices, (std::vector<uint32_t>{0, 1, 2}));
    // The length of 2 is deliberate: a reader that normalised the file's normals would return 1
    // here.
    expectVec3(unindexed.vertices[0].normal, 0.0f, 2.0f, 0.0f, "file normal");
    EXPECT_EQ(glm::vec4(unindexed.vertices[0].color[0], unindexed.vertices[0].color[1], unindexed.vertices[0].color[2],
                        unindexed.vertices[0].color[3]),
              glm::vec4(1.0f));
}

// Percent escapes are decoded in a URI, but a plus sign stands for itself; reading it as a space
// belongs to form encoding and would look for a file that is not there.
TEST(GltfLoad, BufferFilesAreReadByTheirOwnUriBesideTheModel) {
    // "external%20buffer.bin" is longer than its byteLength; "plus+sign.bin" keeps its '+'.
    const GltfAsset asset = loadFixture("external_buffers.gltf");
    ASSERT_EQ(asset.meshes.size(), 1u);
    EXPECT_EQ(asset.meshes[0].indices, (std::vector<uint32_t>{0, 1, 2}));
    expectVec3(asset.meshes[0].vertices[2].pos, 0.0f, 0.0f, 1.0f, "vertex 2");
}

TEST(GltfLoad, BrokenFilesFailWithTheirStepsMessage) {
    enum Step { File, Buffers, NoTriangles, Picture };
    // The defaults let most rows give only a file and a step; label and reason are read for
    // Picture alone. No row turns decodeImages on, so the data URI and embedded picture failures
    // must occur even when image files are merely located.
    struct Case {
        const char* file;
        Step        step;
        const char* label = "";  // for Picture: the image's name, else its URI
        const char* reason = "unsupported";
        bool        decodeImages = false;
    };
    const Case cases[] = {
        {"no_such_model.glb", File},
        {"sub", File},  // a folder
        {"not_json.gltf", File},
        {"truncated.glb", File},
        {"index_past_vertices.gltf", File},
        {"short_normals.gltf", File},
        {"accessor_past_view.gltf", File},
        {"stride_past_view.gltf", File},
        {"view_past_buffer.gltf", File},
        {"indices_past_view.gltf", File},
        {"huge_viewless_count.gltf", File},
        {"image_view_past_buffer.glb", File},
        {"bad_scene_node.gltf", File},
        {"bad_child.gltf", File},
        {"bad_mesh.gltf", File},
        {"negative_mesh.gltf", File},
        {"bad_default_scene.gltf", File},
        {"bad_material.gltf", File},
        {"bad_attribute_accessor.gltf", File},
        {"bad_texture_source.gltf", File},
        {"bad_matrix.gltf", File},
        {"shared_child.gltf", File},
        {"scene_lists_twice.gltf", File},
        {"cycle.gltf", File},
        {"short_buffer.gltf", Buffers},
        {"missing_buffer.gltf", Buffers},
        {"remote_buffer.gltf", Buffers},
        {"data_buffer_short.gltf", Buffers},
        {"short_bin_chunk.glb", Buffers},
        {"empty_glb_buffer.glb", Buffers},
        {"lines_only.gltf", NoTriangles},
        {"data_image.gltf", Picture, "Decal"},
        {"data_image_unnamed.gltf", Picture, "data:image/png;base64,AAAA"},
        {"data_image_webp.gltf", Picture, "Odd"},
        {"data_image_empty.gltf", Picture, "Empty"},
        {"broken_embedded.glb", Picture, "(embedded)", "unknown image type"},
        // The images fail in file order: the broken one before the data URI.
        {"broken_then_data.glb", Picture, "(embedded)", "unknown image type"},
    };
    for (const Case& c : cases) {
        const std::string path = gltfFixture(c.file);
        std::string expected;
        // The expected text is compared whole, so the wording and the path as passed in are part
        // of what callers can rely on.
        switch (c.step) {
        case File: expected = "not a readable glTF/GLB file: " + path; break;
        case Buffers: expected = "could not load the buffers of " + path; break;
        case NoTriangles: expected = "no triangle meshes in " + path; break;
        case Picture: expected = std::string("could not decode texture ") + c.label + ": " + c.reason; break;
        }
        GltfAsset asset;
        // Leaves stale nodes in the asset, as a caller reusing one would, so the failure must come
        // out the same with old contents present.
        asset.nodes.resize(4);
        std::string error;
        EXPECT_FALSE(loadGltf(path, asset, error, c.decodeImages)) << c.file;
        EXPECT_EQ(error, expected) << c.file;
    }
    // Every load starts from an empty asset.
    GltfAsset asset = loadFixture("primitives.gltf");
    std::string error;
    // The asset holds one node, three meshes and four triangles at this point, so the zeros below
    // can only come from a reset, made even when the file cannot be parsed.
    EXPECT_FALSE(loadGltf(gltfFixture("not_json.gltf"), asset, error, false));
    EXPECT_TRUE(asset.nodes.empty());
    EXPECT_TRUE(asset.meshes.empty());
    EXPECT_EQ(asset.triangleCount, 0u);
}

TEST(GltfLoad, OnlyRegularFilesServeAsBuffersAndPictures) {
    const std::string missing = gltfFixture("nothere.png");
    GltfAsset asset;
    std::string error;
    EXPECT_FALSE(loadGltf(gltfFixture("missing_image.gltf"), asset, error, true));
    EXPECT_EQ(error, "could not decode texture nothere.png: cannot open " + missing);

    // The first pass puts folders at the special names, the second named pipes. Opening a pipe for
    // reading blocks until a writer appears, and none ever does here, so a reader that opened the
    // path before checking its type would hang the test.
    for (const bool fifo : {false, true}) {
        // Created inside the loop so that each pass has its own folder; mkfifo fails on a name
        // that already exists.
        test::TempDir dir;
        for (const char* file : {"buffer_special.gltf", "image_special.gltf"})
            std::filesystem::copy_file(gltfFixture(file), dir.path() / file);
        for (const char* special : {"special.bin", "special.png"}) {
            const std::string path = (dir.path() / special).string();
            if (fifo) {
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
            } else {
                std::filesystem::create_directory(path);
            }
        }
        const std::string bufferModel = (dir.path() / "buffer_special.gltf").string();
        // Buffers are needed whatever the image flag says, so this fails with decoding off, unlike
        // the picture model below.
        EXPECT_FALSE(loadGltf(bufferModel, asset, error, false));
        EXPECT_EQ(error, "could not load the buffers of " + bufferModel);

        const std::string imageModel = (dir.path() / "image_special.gltf").string();
        EXPECT_FALSE(loadGltf(imageModel, asset, error, true));
        // The suffix separates a path that exists but is the wrong kind from the missing file
        // above, whose message ends at the path.
        EXPECT_EQ(error, "could not decode texture special.png: cannot open " + (dir.path() / "special.png").string() +
                             ": not a regular file");
        // Not decoded, the picture is only located.
        EXPECT_TRUE(loadGltf(imageModel, asset, error, false)) << error;
    }
}

}  // namespace
}  // namespace bkn
