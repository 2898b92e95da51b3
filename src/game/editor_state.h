#pragma once
// The editor half of the Game: the map document being edited and the
// editor's working state. The Game holds one; the editor's tools and panels
// read and write it.

#include "defs/map_def.h"

namespace bkn {

struct EditorState {
    bool   active = false;  // the Game is the editor's document view; drawing takes the map from doc
    MapDef doc;             // the document being edited
};

}  // namespace bkn
