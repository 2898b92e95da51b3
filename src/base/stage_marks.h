#pragma once
// Named stages of the start-up and of long loads, handed to an observer that
// times them (the benchmarks set one; the program itself none). Nothing is
// logged: a mark without an observer costs one atomic load.

namespace bkn {

// A stage of this name begins now.
void markStage(const char* name);
// Called on the marking thread with each stage's name; null for none.
void setStageObserver(void (*observer)(const char* name));

}  // namespace bkn
