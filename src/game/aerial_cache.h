#pragma once
// The aerial picture's texture kept in the ground cache's folder: its levels as
// the driver made them, keyed by the picture's bytes and the driver, so that
// opening a map again decodes nothing and has the driver generate no mipmaps.
// The folder's size bound counts these files with the ground files.

#include <string>

#include "game/ground_bake_cache.h"
#include "game/ground_bake_key.h"
#include "render/world_textures.h"

namespace bkn {

// Bumped whenever the file's layout changes.
constexpr uint32_t kAerialCacheFormat = 1;

// The key of a picture file's bytes as a driver (its renderer and version text) uploads them.
GroundBakeKey aerialKeyOf(const std::string& pictureBytes, const std::string& driver);

// The key's file in the folder: "<32 hex digits>.aerial".
std::string aerialCacheFilePath(const std::string& folder, const GroundBakeKey& key);

// Reads the key's levels; anything but Used leaves levels empty. The levels'
// sizes are checked to be a full chain of an allowed picture.
GroundCacheRead readAerialLevels(const GroundCacheSettings& settings, const GroundBakeKey& key,
                                 AerialLevels& levels);

// Writes the levels under the key through a temporary file and a rename, then
// trims the folder to its bound; false with the reason on a failure.
bool writeAerialLevels(const GroundCacheSettings& settings, const GroundBakeKey& key, const AerialLevels& levels,
                       std::string& error);

}  // namespace bkn
