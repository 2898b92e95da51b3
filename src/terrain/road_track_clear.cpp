#include "terrain/terrain.h"

namespace bkn {

void Terrain::clearRoadTrack(const RoadPath&) {}

}  // namespace bkn
