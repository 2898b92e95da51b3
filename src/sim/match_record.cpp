// A match record's end mark; its text and writer come with the replay format.

#include "sim/later_records.h"

#include "sim/match_world.h"
#include "sim/state_digest.h"

namespace bkn {

std::string MatchRecord::metaValue(const std::string& key) const {
    for (const auto& [name, value] : meta)
        if (name == key) return value;
    return {};
}

void MatchRecord::markEnd(const MatchWorld& world) {
    endTick = world.tickCount;
    endDigest = stateDigest(world);
}

bool MatchRecord::save(const std::string&, std::string& error) const {
    error = "replay writing is not available yet";
    return false;
}

std::string MatchRecord::toText() const { return {}; }

}  // namespace bkn
