// The Inspector's sections of a lot area, a drawn boundary and a town
// building's generated lot.

#include "editor/panels/lot_sections.h"

#include "editor/app/editor_app.h"

namespace bkn {

bool drawPropKindChecks(uint32_t& /*mask*/, bool /*gardens*/, bool /*carParks*/) { return false; }

void drawLotSideLabels(const Camera& /*camera*/, const Terrain& /*terrain*/, const std::vector<MapPoint>& /*corners*/,
                       const std::vector<const char*>& /*labels*/, int32_t /*highlighted*/) {}

void MapEditorApp::inspectLotArea(size_t /*area*/) {}
void MapEditorApp::inspectBoundary(size_t /*boundary*/) {}
void MapEditorApp::inspectBuildingLot(size_t /*building*/) {}

}  // namespace bkn
