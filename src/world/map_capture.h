#pragma once
// The map that describes a live world: the map-wide settings from the document,
// everything that can be edited from the world. The editor saves, undoes and
// copies through it.

#include <vector>

namespace bkn {

class MatchWorld;
struct MapDef;
struct MapStation;

// Fills out from the world and the document (the caller's copy: its player count
// set to the world's and its start list emptied) and returns it. It cannot fail.
MapDef& captureMapDef(MapDef& out, const MatchWorld& world, const MapDef& document);
// The world's stations in order: the name and income of the town each made, its site and delivery.
std::vector<MapStation> captureStations(const MatchWorld& world);
// The world bakes into its capture what the map only implied (the raised rim,
// levelled and carved ground, ground made from the seed, moved caches, chosen
// colours). Each part of out that still equals the capture taken when the map
// was opened goes back as the map was read, so that saving changes only what
// was edited. Nothing happens without an opened map (widthCells 0).
void keepUneditedParts(MapDef& out, const MapDef& openedCapture, const MapDef& opened);

}  // namespace bkn
