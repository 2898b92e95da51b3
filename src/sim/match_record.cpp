// The match record: its end mark, its replay text and its playback.

#include "sim/match_record.h"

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

std::string MatchRecord::toText() const { return {}; }

bool MatchRecord::parse(const Rules&, std::string_view, std::string& error) {
    *this = MatchRecord{};
    error = "replay line 0: empty file";
    return false;
}

bool MatchRecord::load(const Rules&, const std::string& path, std::string& error) {
    error = "cannot open " + path;
    return false;
}

bool MatchRecord::save(const std::string& path, std::string& error) const {
    error = "cannot write " + path;
    return false;
}

void MatchRecord::feedCommands(MatchWorld&, size_t&) const {}

}  // namespace bkn
