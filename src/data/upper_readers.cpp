/*
 * Keeps one process-wide set of reader pointers, filled by the two setters and handed out
 * read-only by upperReaders(); a pointer stays null until its setter has run.
 */
#include "data/upper_readers.h"

namespace bkn {

namespace {

UpperReaders& storage() {
    static UpperReaders readers;
    return readers;
}

}  // namespace

void setMapSectionReaders(MapSectionReader read, MapReferenceCheck check) {
    storage().readMap = read;
    storage().checkMap = check;
}

void setMissionSectionsReader(MissionSectionsReader read, MissionDocReader readDoc) {
    storage().readMissions   = read;
    storage().readMissionDoc = readDoc;
}

const UpperReaders& upperReaders() { return storage(); }

}  // namespace bkn
