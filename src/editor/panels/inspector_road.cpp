// The Inspector's section of a picked road or railway: its kind and lanes,
// direction, street lights and bridges.

#include "editor/panels/road_section.h"

#include <cstddef>
#include <cstdint>

#include "editor/app/editor_app.h"
#include "editor/tools/tools_table.h"

namespace bkn {

std::string roadKindLabel(const RoadPath& road) {
    const int32_t kind = static_cast<int32_t>(road.kind);
    // A row of lanes 0 takes any lane count, except for the kinds whose lanes it names.
    const bool lanesNamed = road.kind == RoadKind::OneWay || road.kind == RoadKind::Dual ||
                            road.kind == RoadKind::Roundabout;
    for (const RoadKindChoice& row : kRoadKindTable)
        if (row.roadKind == kind && (row.roadVariant == road.lanes || (row.roadVariant == 0 && !lanesNamed)))
            return row.label;
    return kind >= 0 && kind < 9 ? kRoadKinds[kind] : "?";
}

void MapEditorApp::inspectRoad(size_t /*road*/) {}

}  // namespace bkn
