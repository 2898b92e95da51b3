// The parts of a model the game animates, found before upload: wheels folded
// into their parents, tracks, node roles, stock slots and the skeleton.

#include "render/gpu_model.h"

#include <gtest/gtest.h>

#include <glm/ext/matrix_transform.hpp>

#include <string>
#include <vector>

namespace bkn {
namespace {

// Normal and wheel data keep their defaults, which the tests below rely on: a normal along +y and
// four zeros for the wheel.
Vertex partVertex(float x, float y, float z) {
    Vertex v;
    v.pos[0] = x;
    v.pos[1] = y;
    v.pos[2] = z;
    return v;
}

// Four vertices at most 0.4 m from the x axis, two triangles.
GltfMesh wheelMesh(int32_t material) {
    // The distances from the x axis are 0.4, 0.4, 0.3 and 0.2; the largest is the wheel radius
    // expected below.
    GltfMesh mesh;
    mesh.vertices = {partVertex(0.0f, 0.4f, 0.0f), partVertex(0.0f, 0.0f, 0.4f), partVertex(0.1f, -0.3f, 0.0f),
                     partVertex(-0.1f, 0.0f, -0.2f)};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.material = material;
    return mesh;
}

GltfNode partNode(const std::string& name, int32_t parent, const glm::mat4& local, std::vector<int32_t> meshes) {
    GltfNode node;
    node.name = name;
    node.parent = parent;
    node.local = local;
    node.meshIndices = std::move(meshes);
    return node;
}

glm::mat4 moved(float x, float y, float z) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)); }

void expectFloats(const float* actual, const std::vector<float>& expected, const std::string& what) {
    for (size_t c = 0; c < expected.size(); ++c) EXPECT_NEAR(actual[c], expected[c], 1e-5f) << what << " [" << c << "]";
}

// Folding moves the wheels' geometry into one new mesh on the parent, so they draw with it, and
// stores axle and radius per vertex to tell them apart. The hull's own mesh has material 0 and the
// wheels material 1, so the result is a separate mesh, number 6, added to the hull. A node is
// folded only if it has a parent, a mesh and a radius above zero, which leaves three of the six
// wheel nodes.
TEST(ModelParts, WheelsUnderAParentFoldIntoItsMeshPerMaterial) {
    GpuModel model;
    GltfAsset& asset = model.asset;
    asset.meshes = {wheelMesh(0), wheelMesh(1), wheelMesh(1), wheelMesh(1), wheelMesh(1), wheelMesh(1)};
    // These vertices all lie on the x axis, so the radius comes out as zero.
    asset.meshes[5].vertices = {partVertex(1.0f, 0.0f, 0.0f), partVertex(-1.0f, 0.0f, 0.0f), partVertex(0.0f, 0.0f, 0.0f)};
    asset.meshes[5].indices = {0, 1, 2};
    // Steering wheel: moved and turned a quarter about x.
    const glm::mat4 steerLocal = glm::rotate(moved(-1.2f, 0.5f, -2.0f), glm::radians(90.0f), glm::vec3(1, 0, 0));
    asset.nodes = {
        partNode("hull", -1, moved(0.5f, 0.0f, 0.0f), {0}),
        partNode("wheel_fl", 0, moved(-1.0f, 0.5f, 2.0f), {1}),
        partNode("wheel_fr", 0, moved(1.0f, 0.5f, 2.0f), {2}),
        partNode("steer_fl", 0, steerLocal, {3}),
        partNode("wheel_x", -1, moved(5.0f, 0.0f, 0.0f), {4}),   // a root: not folded
        partNode("wheel_bare", 0, moved(3.0f, 0.0f, 0.0f), {}),  // no mesh: not folded
        partNode("wheel_flat", 0, moved(4.0f, 0.0f, 0.0f), {5}),  // all on its axis: not folded
    };
    prepareModelParts(model);

    EXPECT_EQ(model.wheelCount, 3);
    // The largest |x| of a folded wheel's model-space origin: wheel_fr at 0.5 + 1.
    EXPECT_FLOAT_EQ(model.wheelHalfTrack, 1.5f);
    ASSERT_EQ(asset.meshes.size(), 7u);
    EXPECT_EQ(asset.nodes[0].meshIndices, (std::vector<int32_t>{0, 6}));
    for (const size_t wheel : {1u, 2u, 3u}) {
        EXPECT_TRUE(asset.nodes[wheel].meshIndices.empty()) << asset.nodes[wheel].name;
        // A folded wheel's mesh is emptied but keeps its place in the list, so the mesh numbers
        // held by other nodes still fit.
        const GltfMesh& emptied = asset.meshes[wheel];
        EXPECT_TRUE(emptied.vertices.empty());
        EXPECT_TRUE(emptied.indices.empty());
        EXPECT_EQ(emptied.material, -1);
    }
    EXPECT_EQ(asset.nodes[4].meshIndices, std::vector<int32_t>{4});
    EXPECT_EQ(asset.meshes[4].vertices.size(), 4u);
    EXPECT_EQ(asset.nodes[6].meshIndices, std::vector<int32_t>{5});

    const GltfMesh& merged = asset.meshes[6];
    EXPECT_EQ(merged.material, 1);
    ASSERT_EQ(merged.vertices.size(), 12u);
    // Each wheel's indices are raised by the vertices already merged: 0, 1, 2 of the second wheel
    // become 4, 5, 6.
    EXPECT_EQ(merged.indices,
              (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
    // Each vertex carries its axle centre and radius; the steering wheel's radius is negative.
    expectFloats(merged.vertices[0].wheel, {-1.0f, 0.5f, 2.0f, 0.4f}, "wheel_fl");
    // Axle centres are in the hull's space, so x is 1.0 here, without the hull's own 0.5 that
    // wheelHalfTrack includes.
    expectFloats(merged.vertices[5].wheel, {1.0f, 0.5f, 2.0f, 0.4f}, "wheel_fr");
    expectFloats(merged.vertices[8].wheel, {-1.2f, 0.5f, -2.0f, -0.4f}, "steer_fl");
    // Positions and normals go through the wheel's local transform.
    expectFloats(merged.vertices[0].pos, {-1.0f, 0.9f, 2.0f}, "wheel_fl vertex");
    // The quarter turn about x takes (0, 0.4, 0) to (0, 0, 0.4); adding the wheel's position gives
    // z -2 + 0.4 = -1.6. The normal turns from +y to +z in the same way.
    expectFloats(merged.vertices[8].pos, {-1.2f, 0.5f, -1.6f}, "steer_fl vertex");
    expectFloats(merged.vertices[8].normal, {0.0f, 0.0f, 1.0f}, "steer_fl normal");
    // Unfolded meshes keep their vertices without wheel data.
    expectFloats(asset.meshes[4].vertices[0].wheel, {0.0f, 0.0f, 0.0f, 0.0f}, "wheel_x");
}

// Wheels are counted and copied per node, not per mesh: one mesh used by two wheels gives eight
// merged vertices, each four with their own axle. The shared mesh may be emptied only when no node
// still draws it.
TEST(ModelParts, WheelsSharingAMeshEachFoldTheirOwnCopy) {
    // The reader gives nodes naming one mesh the same parts.
    GpuModel model;
    GltfAsset& asset = model.asset;
    asset.meshes = {wheelMesh(0), wheelMesh(1)};
    asset.nodes = {
        partNode("hull", -1, glm::mat4(1.0f), {0}),
        partNode("wheel_l", 0, moved(-1.0f, 0.5f, 0.0f), {1}),
        partNode("wheel_r", 0, moved(1.0f, 0.5f, 0.0f), {1}),
        partNode("spare", 0, moved(0.0f, 1.0f, -2.0f), {1}),  // not a wheel: keeps drawing the mesh
    };
    prepareModelParts(model);

    EXPECT_EQ(model.wheelCount, 2);
    ASSERT_EQ(asset.meshes.size(), 3u);
    EXPECT_EQ(asset.nodes[0].meshIndices, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(asset.nodes[3].meshIndices, std::vector<int32_t>{1});
    // The spare still uses this mesh, so it keeps its vertices and material.
    EXPECT_EQ(asset.meshes[1].vertices.size(), 4u);
    EXPECT_EQ(asset.meshes[1].material, 1);
    const GltfMesh& merged = asset.meshes[2];
    ASSERT_EQ(merged.vertices.size(), 8u);
    EXPECT_EQ(merged.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    expectFloats(merged.vertices[0].wheel, {-1.0f, 0.5f, 0.0f, 0.4f}, "wheel_l");
    expectFloats(merged.vertices[4].wheel, {1.0f, 0.5f, 0.0f, 0.4f}, "wheel_r");

    // Without another user the shared mesh is let go once both wheels took their copies.
    GpuModel pair;
    pair.asset.meshes = {wheelMesh(0), wheelMesh(1)};
    pair.asset.nodes = {
        partNode("hull", -1, glm::mat4(1.0f), {0}),
        partNode("wheel_l", 0, moved(-1.0f, 0.5f, 0.0f), {1}),
        partNode("wheel_r", 0, moved(1.0f, 0.5f, 0.0f), {1}),
    };
    prepareModelParts(pair);
    ASSERT_EQ(pair.asset.meshes.size(), 3u);
    EXPECT_TRUE(pair.asset.meshes[1].vertices.empty());
    EXPECT_EQ(pair.asset.meshes[1].material, -1);
    // Eight vertices show that the mesh was still full when the second wheel copied it.
    EXPECT_EQ(pair.asset.meshes[2].vertices.size(), 8u);
}

// A track is a node whose name begins with track_l or track_r in lower case, so track_left counts
// too. Its side is the x of its origin in model space: 0.25 - 1.7 = -1.45 for the last left track
// and 0.25 + 1.5 = 1.75 for the right. The width is the widest strip's extent in x, here 2 x 0.4 =
// 0.8 from the right track.
TEST(ModelParts, TrackNodesGiveTheirSidesAndTheWidestExtent) {
    GpuModel model;
    GltfAsset& asset = model.asset;
    auto strip = [](float halfWidth) {
        GltfMesh mesh;
        mesh.vertices = {partVertex(-halfWidth, 0.0f, -2.0f), partVertex(halfWidth, 0.0f, -2.0f),
                         partVertex(0.0f, 0.0f, 2.0f)};
        mesh.indices = {0, 1, 2};
        return mesh;
    };
    // The last two strips are 4 m wide, so the width would show it if either of their nodes were
    // taken for a track.
    asset.meshes = {strip(0.3f), strip(0.4f), strip(0.1f), strip(2.0f), strip(2.0f)};
    asset.nodes = {
        partNode("body", -1, moved(0.25f, 1.0f, 0.0f), {}),
        partNode("track_left", 0, moved(-1.5f, 0.0f, 0.0f), {0}),
        partNode("track_r", 0, moved(1.5f, 0.0f, 0.0f), {1}),
        partNode("track_l2", 0, moved(-1.7f, 0.0f, 0.0f), {2}),  // a later left track replaces the first
        partNode("Track_l", 0, moved(-9.0f, 0.0f, 0.0f), {3}),  // case as written: not a track
        partNode("track", 0, moved(9.0f, 0.0f, 0.0f), {4}),     // too short
    };
    prepareModelParts(model);
    EXPECT_EQ(model.trackLNode, 3);
    EXPECT_EQ(model.trackRNode, 2);
    EXPECT_FLOAT_EQ(model.trackLX, -1.45f);
    EXPECT_FLOAT_EQ(model.trackRX, 1.75f);
    EXPECT_FLOAT_EQ(model.trackWidth, 0.8f);
    // Unlike wheels, track nodes keep their meshes.
    EXPECT_EQ(asset.nodes[1].meshIndices, std::vector<int32_t>{0});
    EXPECT_EQ(asset.meshes[0].vertices.size(), 3u);

    // A model without nodes must pass through and come out with no tracks and no wheels.
    GpuModel bare;
    prepareModelParts(bare);
    EXPECT_EQ(bare.trackLNode, -1);
    EXPECT_EQ(bare.trackRNode, -1);
    EXPECT_FLOAT_EQ(bare.trackWidth, 0.0f);
    EXPECT_EQ(bare.wheelCount, 0);
    EXPECT_FLOAT_EQ(bare.wheelHalfTrack, 0.0f);
}

// Role names match at the start of a node's name and ignore case, so Turret, HIPS and Cargo_bay
// count. The first match wins: turret_gun does not replace node 0, and it is no gun either, as
// "gun" is not at its start. For the same reason tailrotor is not taken for the rotor. Stock names
// do depend on case, which leaves Stock_z out.
TEST(ModelParts, RolesStockSlotsAndSkeletonComeFromNodeNames) {
    GpuModel model;
    for (const char* name : {"Turret", "stock_b", "turret_gun", "stock_a", "Stock_z", "stock_c", "HIPS", "leg_L",
                             "shin_r", "Cargo_bay", "rotor", "tailrotor", "gear_front"})
        model.asset.nodes.push_back(partNode(name, -1, glm::mat4(1.0f), {}));
    assignNodeRoles(model);
    EXPECT_EQ(model.turretNode, 0);
    EXPECT_EQ(model.gunNode, -1);  // no name begins with "gun"
    EXPECT_EQ(model.cargoNode, 9);
    EXPECT_EQ(model.rotorNode, 10);
    EXPECT_EQ(model.tailrotorNode, 11);
    EXPECT_EQ(model.gearNode, 12);
    EXPECT_EQ(model.stockCount, 3);
    // Slots go by name: stock_a at node 3 gets 0, stock_b at node 1 gets 1 and stock_c at node 5
    // gets 2.
    EXPECT_EQ(model.stockSlots, (std::vector<int32_t>{-1, 1, -1, 0, -1, 2, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(model.hipsNode, 6);
    EXPECT_EQ(model.legLNode, 7);
    EXPECT_EQ(model.legRNode, -1);
    EXPECT_EQ(model.shinLNode, -1);
    EXPECT_EQ(model.shinRNode, 8);
}

// The suffix goes in front of the last dot, so tank.v2.jpg becomes tank.v2_nor.jpg; folder and
// extension are kept.
TEST(ModelParts, CompanionTexturesLieBesideTheBaseColourFile) {
    struct Case {
        const char* path;
        const char* suffix;
        const char* expected;
    };
    const Case cases[] = {
        {"data/models/tank.png", "_nor", "data/models/tank_nor.png"},
        {"tank.png", "_arm", "tank_arm.png"},
        {"/abs/a.b/tank.v2.jpg", "_nor", "/abs/a.b/tank.v2_nor.jpg"},
    };
    for (const Case& c : cases) EXPECT_EQ(companionTexturePath(c.path, c.suffix), c.expected) << c.path;
}

}  // namespace
}  // namespace bkn
