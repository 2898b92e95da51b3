// The self-test's steps: fences, power lines, street lights, towns and roads.

#include "editor/app/selftest.h"

namespace bkn {

void townAndRoadSteps(SelftestRun& run) { (void)run; }

}  // namespace bkn
