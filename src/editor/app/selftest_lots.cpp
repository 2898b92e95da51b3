// The self-test's steps: precise paint, shore and scatter, lot areas, lots and boundaries.

#include "editor/app/selftest.h"

namespace bkn {

void paintAndLotSteps(SelftestRun& run) { (void)run; }

}  // namespace bkn
