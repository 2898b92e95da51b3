// A mission file's text against a small fixed base, read as a data load reads
// it and as the editor reads a document, with and without a known map. Two
// reads of a document give equal records, and reading documents leaves the
// mission tables of the rules as they were.

#include "../tests/mission/mission_base.h"
#include "data/rules.h"
#include "defs/mission_def.h"
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const bkn::Rules& baseRules() {
    static const bkn::Rules* rules = [] {
        auto* made = new bkn::Rules;
        bkn::test::addMissionBase(*made);
        return made;
    }();
    return *rules;
}

// Reads the document twice; the two reads must agree.
void readTwice(const std::vector<bkn::IniSection>& sections, const char* knownMap) {
    bkn::MissionDef first;
    bkn::MissionDef second;
    std::string     firstError;
    std::string     secondError;
    const bool      firstRead  = bkn::Rules::readMissionDoc(baseRules(), sections, first, firstError, knownMap);
    const bool      secondRead = bkn::Rules::readMissionDoc(baseRules(), sections, second, secondError, knownMap);
    if (firstRead != firstError.empty() || firstRead != secondRead || firstError != secondError || !(first == second)) {
        std::fprintf(stderr, "two reads of one document differ: '%s' / '%s'\n", firstError.c_str(),
                     secondError.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<bkn::IniSection> sections;
    if (!bkn::fuzz::parseText(bkn::fuzz::textOf(data, size), "m.ini", sections)) return 0;

    // A load: records are never removed from the tables, so each input gets rules of its own.
    {
        bkn::Rules rules;
        bkn::test::addMissionBase(rules);
        std::string error;
        if (bkn::Rules::readMissionSections(rules, sections, error) != error.empty()) std::abort();
    }

    readTwice(sections, "");
    readTwice(sections, "Fresh");
    const bkn::Rules& base = baseRules();
    if (base.missions.size() != 0 || !base.missionOrder.empty() || base.campaigns.size() != 0 ||
        !base.campaignOrder.empty())
        std::abort();
    return 0;
}
