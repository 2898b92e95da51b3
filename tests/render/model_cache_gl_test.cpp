// The renderer's model cache: one load per path, failures remembered, the
// textures of each part with their companions, and the cache emptied with the
// world. Fixtures: tests/fixtures/models/gltf/cache, made by make_gltf_fixtures.py.

#include "gl_fixture.h"

#include "render/renderer.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn::model_cache_gl_test {

using test::GlTest;

std::string cacheFolder() { return test::sourceDir() + "/tests/fixtures/models/gltf/cache/"; }

class ModelCache : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(renderer.init());
        test::logLines().clear();
    }
    void TearDown() override { renderer.releaseWorld(); }
    Renderer renderer;
};

TEST_F(ModelCache, APathLoadsOnceAndAFailureIsRemembered) {
    const std::string path = cacheFolder() + "crate.gltf";
    GpuModel& first = renderer.modelFor(path);
    ASSERT_TRUE(first.loaded) << first.error;
    EXPECT_EQ(&renderer.modelFor(path), &first);
    // Its textures are compressed on the way, each with a line of its own.
    std::vector<std::string> modelLines;
    for (const std::string& line : test::logLines())
        if (line.rfind("Model ", 0) == 0) modelLines.push_back(line);
    EXPECT_EQ(modelLines, std::vector<std::string>{"Model " + path + ": 1 nodes, 2 triangles, 1 textures"});

    const std::string missing = cacheFolder() + "no_such_model.glb";
    GpuModel& failed = renderer.modelFor(missing);
    EXPECT_FALSE(failed.loaded);
    EXPECT_EQ(failed.error, "not a readable glTF/GLB file: " + missing);
    EXPECT_EQ(&renderer.modelFor(missing), &failed);
    EXPECT_EQ(&renderer.modelFor(missing), &failed);
    EXPECT_EQ(loggedCount("Model " + missing + ": "), 1);
    EXPECT_TRUE(logged("Model " + missing + ": not a readable glTF/GLB file: " + missing));
    EXPECT_EQ(renderer.models.size(), 2u);
}

TEST_F(ModelCache, PartsTakeTheirMaterialsTexturesAndCompanions) {
    const std::string path = cacheFolder() + "crate.gltf";
    const GpuModel& model = renderer.modelFor(path);
    ASSERT_TRUE(model.loaded) << model.error;
    ASSERT_EQ(model.parts.size(), 2u);
    const uint32_t colour = renderer.texturesByName.at(cacheFolder() + "crate.png");
    const uint32_t normal = renderer.texturesByName.at(cacheFolder() + "crate_nor.png#normal");
    EXPECT_NE(colour, 0u);
    EXPECT_NE(normal, 0u);
    // No crate_arm.png: no ARM map, and the material's factors are not used.
    EXPECT_EQ(renderer.texturesByName.count(cacheFolder() + "crate_arm.png#data"), 0u);

    const GpuPrimitive& hull = *model.parts[0];
    EXPECT_EQ(hull.albedo, colour);
    EXPECT_EQ(hull.normalMap, normal);
    EXPECT_EQ(hull.armMap, 0u);
    EXPECT_FLOAT_EQ(hull.roughness, 0.8f);
    EXPECT_FLOAT_EQ(hull.metallic, 0.0f);
    EXPECT_GT(hull.mesh.indexCount, 0);

    const GpuPrimitive& glass = *model.parts[1];
    EXPECT_TRUE(glass.glass);
    EXPECT_EQ(glass.albedo, colour);
    EXPECT_EQ(glass.normalMap, 0u);
    EXPECT_EQ(glass.armMap, 0u);
    // The file's textures are the renderer's, not the model's.
    EXPECT_TRUE(model.textures.empty());

    // The CPU copies go once uploaded; nodes, materials and image paths stay.
    for (const GltfMesh& mesh : model.asset.meshes) {
        EXPECT_TRUE(mesh.vertices.empty());
        EXPECT_TRUE(mesh.indices.empty());
    }
    EXPECT_EQ(model.asset.images.at(0).path, cacheFolder() + "crate.png");
    EXPECT_EQ(model.asset.materials.size(), 2u);

    // With an ARM map the material's factors hold; a missing "_nor" companion is no message.
    const GpuModel& armed = renderer.modelFor(cacheFolder() + "armed.gltf");
    ASSERT_TRUE(armed.loaded) << armed.error;
    const GpuPrimitive& part = *armed.parts.at(0);
    EXPECT_EQ(part.armMap, renderer.texturesByName.at(cacheFolder() + "armed_mr.png#data"));
    EXPECT_NE(part.armMap, 0u);
    EXPECT_EQ(part.normalMap, 0u);
    EXPECT_FLOAT_EQ(part.roughness, 0.3f);
    EXPECT_FLOAT_EQ(part.metallic, 0.9f);
    EXPECT_EQ(loggedCount("Model " + cacheFolder() + "armed.gltf: "), 1);
}

TEST_F(ModelCache, AnUnreadableTextureFileIsNamedWithItsModel) {
    const std::string path = cacheFolder() + "bad_texture.gltf";
    const GpuModel& model = renderer.modelFor(path);
    ASSERT_TRUE(model.loaded) << model.error;
    EXPECT_EQ(model.parts.at(0)->albedo, 0u);
    EXPECT_TRUE(logged("Model " + path + ": could not decode texture " + cacheFolder() + "bad.png: "));
    EXPECT_EQ(renderer.texturesByName.at(cacheFolder() + "bad.png"), 0u);
}

TEST_F(ModelCache, EmbeddedTexturesAreMadeOncePerKindAndGoWithTheWorld) {
    const GpuModel& model = renderer.modelFor(cacheFolder() + "embedded.glb");
    ASSERT_TRUE(model.loaded) << model.error;
    ASSERT_EQ(model.parts.size(), 2u);
    // One picture: a colour texture shared by both parts and a normal map.
    ASSERT_EQ(model.textures.size(), 2u);
    EXPECT_EQ(model.parts[0]->albedo, model.textures[0]);
    EXPECT_EQ(model.parts[1]->albedo, model.textures[0]);
    EXPECT_EQ(model.parts[1]->normalMap, model.textures[1]);
    EXPECT_TRUE(model.asset.images.at(0).pixels.empty());

    const std::vector<uint32_t> textures = model.textures;
    const uint32_t vertexArray = model.parts[0]->mesh.vertexArray;
    ASSERT_EQ(test::liveObjects().count({test::GlKind::VertexArray, vertexArray}), 1u);
    renderer.modelFor(cacheFolder() + "crate.gltf");
    renderer.releaseWorld();
    EXPECT_TRUE(renderer.models.empty());
    for (const uint32_t texture : textures) EXPECT_EQ(test::liveObjects().count({test::GlKind::Texture, texture}), 0u);
    EXPECT_EQ(test::liveObjects().count({test::GlKind::VertexArray, vertexArray}), 0u);

    // A new world loads the model again.
    ASSERT_TRUE(renderer.init());
    test::logLines().clear();
    EXPECT_TRUE(renderer.modelFor(cacheFolder() + "embedded.glb").loaded);
    EXPECT_EQ(loggedCount("Model " + cacheFolder() + "embedded.glb: "), 1);
}

}  // namespace bkn::model_cache_gl_test
