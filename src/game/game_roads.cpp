// The road build: the road meshes, lamps, poles and wires from the world's
// roads, uploaded in map chunks.
//
// Index
//   [SECTION] Road build
//   [SECTION] Roadside props
//   [SECTION] Upload and release

#include "game/game.h"

#include "data/rules.h"
#include "render/gpu_primitive.h"
#include "town/road_junctions.h"
#include "town/road_mesh_build.h"
#include "town/roadside_props.h"

#include <cstdlib>

#include <SDL3/SDL_log.h>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Road build
//-----------------------------------------------------------------------------

void Game::buildRoadMeshes() {
    if (!world) {
        roadsideProps.clear();
        releaseRoadMeshes();
        return;
    }
    const RoadMeshSet set = buildRoadMeshSet();
    // The lamps may have changed: the lights are gathered again.
    nightLightStamp = ~uint64_t(0);
    uploadRoadChunks(chunkRoadMeshes(set, roadChunksPerSide(world->terrain)));
}

RoadMeshSet Game::buildRoadMeshSet() {
    RoadMeshSet set;
    if (!world) {
        roadsideProps.clear();
        return set;
    }
    // The junctions of the world's own roads, before any welding.
    if (std::getenv("BKN_ROADLOG") != nullptr)
        for (const RoadJunction& junction : classifyJunctions(world->roads))
            SDL_Log("%s", roadNodeLogLine(junction).c_str());
    const std::vector<MapPoint>  towns = townBuildingPoints(world->townBuildings);
    const std::vector<RoadPiece> pieces = roadPiecesForMeshing(world->roads);
    bkn::buildRoadMeshes(set, world->terrain, reliefLayer, pieces, towns);
    const std::vector<OverheadWire> wires = buildRoadsideProps();
    addOverheadWires(set, wires);
    return set;
}

//-----------------------------------------------------------------------------
// [SECTION] Roadside props
//-----------------------------------------------------------------------------

std::vector<OverheadWire> Game::buildRoadsideProps() {
    roadsideProps.clear();
    if (!world) return {};
    const Rules&        data = rules();
    const RoadsideProps props = placeRoadsideProps({.terrain = world->terrain,
                                                    .relief = reliefLayer,
                                                    .roads = world->roads,
                                                    .powerLines = world->powerLines,
                                                    .streetLights = data.streetLights,
                                                    .powerLineDefs = data.powerLines});
    roadsideProps.reserve(props.models.size());
    for (const RoadsideModel& model : props.models) roadsideProps.push_back({model.model, model.matrix});
    return props.wires;
}

//-----------------------------------------------------------------------------
// [SECTION] Upload and release
//-----------------------------------------------------------------------------

void Game::uploadRoadChunks(const std::vector<RoadKindChunks>& kinds) {
    releaseRoadMeshes();
    // Without a context nothing is drawn: a headless Game keeps the props only.
    if (window.glContext == nullptr) return;
    const std::string& folder = rules().dataFolder;
    for (const RoadKindChunks& kind : kinds) {
        const std::string file = roadTextureFile(kind.kind);
        const uint32_t    texture = file.empty() ? 0 : renderer.textureByName(folder + "/" + file);
        const float       groundRibbon = isGroundRibbonKind(kind.kind) ? 0.5f : 0.0f;
        for (const RoadChunk& chunk : kind.chunks) {
            auto* primitive = new GpuPrimitive;
            primitive->mesh.upload(chunk.vertices.data(), chunk.vertices.size(), chunk.indices.data(),
                                   chunk.indices.size());
            primitive->albedo = texture;
            roadMeshes.push_back({primitive, chunk.boxMin, chunk.boxMax, groundRibbon});
        }
    }
}

void Game::releaseRoadMeshes() {
    for (RoadMesh& item : roadMeshes) {
        if (item.mesh == nullptr) continue;
        item.mesh->mesh.release();
        delete item.mesh;
    }
    roadMeshes.clear();
}

}  // namespace bkn
