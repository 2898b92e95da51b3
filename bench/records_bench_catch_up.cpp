// The catch-up of a recorded scripted match beside the bare ticks of the same commands.

#include "records_bench_catch_up.h"

namespace bkn {

bool reportCatchUp(const Rules&) { return true; }

}  // namespace bkn
