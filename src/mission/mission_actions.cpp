// Do and Start lines.

#include "mission/mission_lines.h"

#include "data/rules.h"

namespace bkn {

bool MissionLineReader::readAction(MissionAction& action) {
    (void)action;
    return fail("expected an action");
}

bool MissionLineReader::readOptions(MissionAction& action, size_t first) {
    (void)action, (void)first;
    return true;
}

}  // namespace bkn
