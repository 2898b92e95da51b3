#pragma once
// The catch-up part of bkn_records_bench.

namespace bkn {

struct Rules;

// Prints a save's catch-up beside its bare ticks; false when the match could not be played.
bool reportCatchUp(const Rules& data);

}  // namespace bkn
