// When lines.

#include "mission/mission_lines.h"

#include "data/rules.h"

namespace bkn {

bool MissionLineReader::readCondition(MissionCondition& condition) {
    (void)condition;
    return fail("expected a condition");
}

}  // namespace bkn
