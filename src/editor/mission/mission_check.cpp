#include "editor/mission/mission_file.h"

#include "defs/mission_def.h"

namespace bkn {

bool MissionFile::check(MissionDef& mission, std::string& error, int& faultSection, int& faultLine,
                        std::string_view knownMap) const {
    (void)mission, (void)knownMap;
    faultSection = faultLine = -1;
    error = "not checked";
    return false;
}

}  // namespace bkn
