#include "editor/mission/mission_file.h"

#include "editor/mission/trigger_line.h"

namespace bkn {

int MissionFile::renameReferences(std::string_view oldName, std::string_view newName, ReferenceKind kind) {
    (void)oldName, (void)newName, (void)kind;
    return 0;
}

}  // namespace bkn
