#pragma once
// Stamps: copies kept as small map folders beside the maps, apart from them.

#include <string>

namespace bkn {

// The user folder's "stamps", else the data folder's; the writer creates it when it saves.
std::string stampsFolder();

}  // namespace bkn
