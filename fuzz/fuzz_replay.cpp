// Replay text against a few hand-made definitions. A text that reads is
// written out again, and that text must read to the same text: whatever the
// reader takes in, the writer can carry.

#include "data/rules.h"
#include "sim/match_record.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const bkn::Rules& replayRules() {
    static const bkn::Rules* rules = [] {
        auto* made = new bkn::Rules;
        for (const char* id : {"Barracks", "Refinery", "Wall"}) made->buildings.findOrAdd(id);
        for (const char* id : {"Rifleman", "Tank", "Harvester"}) made->units.findOrAdd(id);
        return made;
    }();
    return *rules;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bkn::MatchRecord       record;
    std::string            error;
    if (!record.parse(replayRules(), text, error)) {
        if (error.rfind("replay line ", 0) != 0) {
            std::fprintf(stderr, "a refusal without its line: '%s'\n", error.c_str());
            std::abort();
        }
        return 0;
    }
    const std::string written = record.toText();
    bkn::MatchRecord  again;
    if (!again.parse(replayRules(), written, error)) {
        std::fprintf(stderr, "the written text does not read: %s\n%s", error.c_str(), written.c_str());
        std::abort();
    }
    if (again.toText() != written) {
        std::fprintf(stderr, "the written text reads differently:\n%s---\n%s", written.c_str(), again.toText().c_str());
        std::abort();
    }
    return 0;
}
