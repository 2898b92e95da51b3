#pragma once
// Clutter, cliffs, landform, outskirts, shore and scenery settings.

namespace bkn {

struct ClutterDef {};
struct CliffSettings {};
struct LandformSettings {};
struct OutskirtsSettings {};
struct ShoreSettings {};
struct ScenerySettings {};

}  // namespace bkn
