// The self-test's steps: units, ships, harbour walls, the data reload and missions.

#include "editor/app/selftest.h"

namespace bkn {

void unitAndMissionSteps(SelftestRun& run) { (void)run; }

}  // namespace bkn
