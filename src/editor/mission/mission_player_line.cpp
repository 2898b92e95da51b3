#include "editor/mission/mission_player_line.h"

namespace bkn {

bool MissionPlayerLine::parse(std::string_view value) {
    (void)value;
    return false;
}

std::string MissionPlayerLine::text() const { return faction + " " + kind; }

}  // namespace bkn
