#pragma once
// What stands along roads and power lines: street lamps by the roads' [StreetLight]
// definitions, the poles of every power line and the wires between them.

#include "data/def_table.h"
#include "data/railway_defs.h"
#include "defs/map_def.h"
#include "town/road_mesh_set.h"

#include <vector>

#include <glm/mat4x4.hpp>

namespace bkn {

struct ModelDef;
struct Terrain;

// What the props are placed from; nothing is changed.
struct RoadsideSources {
    const Terrain&                   terrain;
    const std::vector<float>&        relief;  // drawn ground height per vertex
    const std::vector<RoadPath>&     roads;
    const std::vector<MapPowerLine>& powerLines;
    const DefTable<StreetLightDef>&  streetLights;
    const DefTable<PowerLineDef>&    powerLineDefs;
};

// One placed model: translation x rotation about +y (x uniform scale for poles).
struct RoadsideModel {
    const ModelDef* model = nullptr;
    glm::mat4       matrix{1.0f};
};

struct RoadsideProps {
    std::vector<RoadsideModel> models;  // the lamps road by road, then the poles line by line
    std::vector<OverheadWire>  wires;
};

// Lamps along every lit road that is not a railway, poles and wires along every power line.
RoadsideProps placeRoadsideProps(const RoadsideSources& sources);

}  // namespace bkn
