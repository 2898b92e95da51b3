#pragma once
// What the upkeep benchmark's parts share: one line of its table.

namespace bkn::bench {

// The labels of 200 towns on screen, drawn again and again: milliseconds per call.
double townLabelsMilliseconds();
// The same 200 texts and their boxes queued straight with drawText and fillRect: milliseconds per frame.
double townLabelsStraightMilliseconds();

}  // namespace bkn::bench
