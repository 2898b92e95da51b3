#pragma once
// What the upkeep benchmark's parts share: one line of its table.

#include <string>

namespace bkn::bench {

// The labels of 200 towns on screen, drawn again and again: milliseconds per call.
double townLabelsMilliseconds();

}  // namespace bkn::bench
