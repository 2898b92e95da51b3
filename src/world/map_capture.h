#pragma once
// The map that describes a live world: the map-wide settings from the document,
// everything that can be edited from the world. The editor saves, undoes and
// copies through it.

namespace bkn {

class MatchWorld;
struct MapDef;

// Fills out from the world and the document (the caller's copy: its player count
// set to the world's and its start list emptied) and returns it. It cannot fail.
MapDef& captureMapDef(MapDef& out, const MatchWorld& world, const MapDef& document);

}  // namespace bkn
