#pragma once
// A town body rig for the tests: one tile's mesh lists, a mesh builder and a
// build context for one building on flat or sampled ground, with small town
// settings the test fills in.

#include "data/town_defs.h"
#include "sim/town_records.h"
#include "town/town_build_context.h"
#include "town/town_mesh_builder.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace bkn::test {

// One triangle read back, in the building's frame (world less its origin and base).
struct MeshFace {
    std::array<glm::vec3, 3> p;
    std::array<uint32_t, 3>  index;
    bool                     detail = false;

    glm::vec3 normal() const { return glm::normalize(glm::cross(p[1] - p[0], p[2] - p[0])); }
    glm::vec3 centre() const { return (p[0] + p[1] + p[2]) / 3.0f; }
};

struct FaceBounds {
    glm::vec3 lo{std::numeric_limits<float>::max()};
    glm::vec3 hi{-std::numeric_limits<float>::max()};
};

inline FaceBounds boundsOf(const std::vector<MeshFace>& faces) {
    FaceBounds b;
    for (const MeshFace& f : faces)
        for (const glm::vec3& p : f.p) {
            b.lo = glm::min(b.lo, p);
            b.hi = glm::max(b.hi, p);
        }
    return b;
}

struct TownMeshRig {
    TownTileMesh           tile;
    std::vector<glm::vec3> positions;
    std::vector<uint32_t>  mainIndices;
    std::vector<uint32_t>  detailIndices;
    TownMeshBuilder        builder;

    // 65 x 65 samples of 2 m: 128 m of ground at `groundHeight` unless a test changes them.
    std::vector<float> heights = std::vector<float>(65u * 65u, 0.0f);
    TownHeightSampler  sampler;

    TownSettings                 settings;
    TownKitDef                   kit;
    PlotDef                      plot;
    TownBuilding                 building;
    std::vector<ClutterInstance> props;
    std::vector<int32_t>         propOwners;
    TownBuildContext             context;

    TownMeshRig() {
        sampler = {heights, 65, 65, 2.0f};
        builder.mesh = &tile;
        builder.positions = &positions;
        builder.mainIndices = &mainIndices;
        builder.detailIndices = &detailIndices;
        plot.colours = {{0.8f, 0.7f, 0.6f}};
        building.x = 64.0f;
        building.z = 64.0f;
        building.width = 10.0f;
        building.depth = 8.0f;
        building.eaves = 6.0f;
        building.plot = &plot;
        place();
    }

    // A facade of the settings, its index returned.
    int32_t addFacade(const std::string& id, std::vector<glm::vec3> colours = {glm::vec3(1.0f)}) {
        FacadeDef& facade = settings.facades.add(id);
        facade.colours = std::move(colours);
        return int32_t(settings.facades.size() - 1);
    }

    // Points the builder and the context at the building as it now stands.
    void place() {
        builder.originX = building.x;
        builder.originZ = building.z;
        builder.baseHeight = building.base;
        builder.cosYaw = std::cos(building.yaw);
        builder.sinYaw = std::sin(building.yaw);
        context.builder = &builder;
        context.sampler = &sampler;
        context.settings = &settings;
        context.kit = &kit;
        context.building = &building;
        context.plot = &plot;
        context.W = building.width / 2.0f;
        context.D = building.depth / 2.0f;
        context.E = building.eaves;
        context.L = 1.0f;
        context.props = &props;
        context.propOwners = &propOwners;
        context.index = 0;
    }

    // Every triangle's indices, main then detail.
    size_t triangles() const { return (mainIndices.size() + detailIndices.size()) / 3; }

    // A vertex in the building's frame, its turn undone.
    glm::vec3 local(uint32_t i) const {
        const glm::vec2 p = builder.toLocal(positions[i].x, positions[i].z);
        return {p.x, positions[i].y - building.base, p.y};
    }

    // The main triangles, then the detail ones; only those whose first vertex
    // has this colour and layer (as a layered builder packs them) when one is given.
    std::vector<MeshFace> faces(const glm::vec3* colour = nullptr, int32_t layer = -1) const {
        const uint32_t        word = colour ? packRgba8(colour->r, colour->g, colour->b, float(layer) / 255.0f) : 0u;
        std::vector<MeshFace> out;
        const auto            scan = [&](const std::vector<uint32_t>& list, bool detail) {
            for (size_t t = 0; t + 2 < list.size(); t += 3) {
                if (colour != nullptr && tile.vertices[list[t]].color != word) continue;
                out.push_back({{local(list[t]), local(list[t + 1]), local(list[t + 2])},
                               {list[t], list[t + 1], list[t + 2]},
                               detail});
            }
        };
        scan(mainIndices, false);
        scan(detailIndices, true);
        return out;
    }
    std::vector<MeshFace> faces(glm::vec3 colour, int32_t layer) const { return faces(&colour, layer); }
};

}  // namespace bkn::test
