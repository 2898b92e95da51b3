/*
 * Builds models node by node in memory and reads back what a renderer queued for them.
 * addModelNode fills the node list, the mesh parts and the stock slots together; partOf then gives
 * the address of a node's part, which is the key queuedFor looks up. assignModelRoles has to run
 * after the last node is added, since it rebuilds the stock slots for the nodes present at that
 * moment. The comparisons return a result that names the first element out of tolerance, for use
 * inside EXPECT_TRUE.
 */
#pragma once
// Models made in code for the drawing and posing tests: a loaded GpuModel
// with one mesh part per node, and matrix comparisons.

#include "render/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace bkn::test {

// Adds a node; with a mesh it gets a mesh part of its own. Returns its index.
inline int32_t addModelNode(GpuModel& model, const std::string& name, int32_t parent,
                            const glm::mat4& local = glm::mat4(1.0f), bool mesh = true) {
    GltfNode node;
    node.name = name;
    node.parent = parent;
    node.local = local;
    if (mesh) {
        // The size before the push is the index the new part will have. These indices point into
        // model.parts; asset.meshes stays empty.
        node.meshIndices.push_back(static_cast<int32_t>(model.parts.size()));
        model.parts.push_back(std::make_unique<GpuPrimitive>());
    }
    model.asset.nodes.push_back(node);
    // Keeps stockSlots as long as the node list, with -1 for a node that is no stock slot.
    model.stockSlots.push_back(-1);
    model.loaded = true;
    return static_cast<int32_t>(model.asset.nodes.size() - 1);
}

// The mesh part of a node made by addModelNode.
inline GpuPrimitive* partOf(const GpuModel& model, int32_t node) {
    // A node added without a mesh makes at() throw. The pointer stays good while more nodes are
    // added, because each part is allocated on its own.
    return model.parts[static_cast<size_t>(model.asset.nodes[static_cast<size_t>(node)].meshIndices.at(0))].get();
}

// The node roles and stock slots as the model cache finds them by name.
inline void assignModelRoles(GpuModel& model) {
    const std::vector<GltfNode>& nodes = model.asset.nodes;
    model.turretNode = findNodeByPrefix(nodes, "turret");
    model.gunNode = findNodeByPrefix(nodes, "gun");
    model.cargoNode = findNodeByPrefix(nodes, "cargo");
    model.rotorNode = findNodeByPrefix(nodes, "rotor");
    model.tailrotorNode = findNodeByPrefix(nodes, "tailrotor");
    model.gearNode = findNodeByPrefix(nodes, "gear");
    model.hipsNode = findNodeByPrefix(nodes, "hips");
    model.legLNode = findNodeByPrefix(nodes, "leg_l");
    model.legRNode = findNodeByPrefix(nodes, "leg_r");
    model.shinLNode = findNodeByPrefix(nodes, "shin_l");
    model.shinRNode = findNodeByPrefix(nodes, "shin_r");
    std::vector<int32_t> stock;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].name.size() >= 5 && nodes[i].name.compare(0, 5, "stock") == 0) stock.push_back(int32_t(i));
    }
    // Slots follow the names, not the node order; the stable sort keeps nodes of equal name in
    // node order. Names compare as text, so stock_10 comes before stock_2.
    std::stable_sort(stock.begin(), stock.end(),
                     [&](int32_t a, int32_t b) { return nodes[size_t(a)].name < nodes[size_t(b)].name; });
    model.stockSlots.assign(nodes.size(), -1);
    // Turns the sorted list round into a slot per node: nodes stock_b, stock_a get slots 1 and 0.
    for (size_t k = 0; k < stock.size(); ++k) model.stockSlots[size_t(stock[k])] = int32_t(k);
    model.stockCount = int32_t(stock.size());
}

// The instances queued for a mesh part in a category; empty when none.
inline std::vector<MeshInstance> queuedFor(const Renderer& renderer, int32_t category, GpuPrimitive* part) {
    const auto found = renderer.meshInstances[category].find(part);
    return found == renderer.meshInstances[category].end() ? std::vector<MeshInstance>{} : found->second;
}

// Takes 16 floats column by column, so values[12] to values[14] are the translation.
inline glm::mat4 matrixOf(const float* values) {
    glm::mat4 m;
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t r = 0; r < 4; ++r) m[c][r] = values[c * 4 + r];
    return m;
}

inline ::testing::AssertionResult matricesNear(const glm::mat4& actual, const glm::mat4& expected,
                                               float tolerance = 1e-5f) {
    for (int32_t c = 0; c < 4; ++c) {
        for (int32_t r = 0; r < 4; ++r) {
            // Written as a negated <= so that a NaN, which fails each comparison, counts as a
            // mismatch.
            if (!(std::abs(actual[c][r] - expected[c][r]) <= tolerance)) {
                return ::testing::AssertionFailure() << "column " << c << " row " << r << ": " << actual[c][r]
                                                     << " against " << expected[c][r];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult matricesNear(const float* actual, const glm::mat4& expected,
                                               float tolerance = 1e-5f) {
    return matricesNear(matrixOf(actual), expected, tolerance);
}

inline ::testing::AssertionResult coloursNear(const float* actual, const glm::vec4& expected,
                                              float tolerance = 1e-5f) {
    for (int32_t i = 0; i < 4; ++i) {
        if (!(std::abs(actual[i] - expected[i]) <= tolerance)) {
            return ::testing::AssertionFailure() << "channel " << i << ": " << actual[i] << " against "
                                                 << expected[i];
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace bkn::test
