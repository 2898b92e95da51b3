// The upkeep benchmark's town labels.

#include "upkeep_bench.h"

namespace bkn::bench {

double townLabelsMilliseconds() { return 0.0; }

}  // namespace bkn::bench
