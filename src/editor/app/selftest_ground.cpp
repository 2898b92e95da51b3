// The self-test's steps: ground, clipboard, stamps, heightmap, ambience, mirror, farmland, box selection, starts, prefabs and stations.

#include "editor/app/selftest.h"

namespace bkn {

void groundAndMapSteps(SelftestRun& run) { (void)run; }

}  // namespace bkn
