// Gathering a match's statistics and writing its summary.

#include "records/match_stats.h"

#include "sim/match_world.h"

namespace bkn {

void MatchStats::begin(const MatchWorld&, const MatchSpec&) { active = true; }

void MatchStats::sample(const MatchWorld&) {}

std::string MatchStats::toSummaryJson(const MatchWorld&, const MatchSummaryInfo&) const { return {}; }

std::string jsonEscape(std::string_view) { return "\"\""; }

std::string oneDecimalText(float) { return {}; }

std::string tickSecondsText(uint64_t) { return {}; }

}  // namespace bkn
