#pragma once
// Which model a seat's faction draws a unit or structure with, and the files a model loads.

#include <set>
#include <string>

namespace bkn {

struct BuildingDef;
struct FactionDef;
struct ModelDef;
struct UnitDef;

// Adds a model definition's File, then each Variant file; nothing for none or an empty File.
void collectModelNames(std::set<std::string>& names, const ModelDef* model);
// The model of the first per-faction entry of the faction, else the definition's own (may be none).
const ModelDef* modelForFaction(const UnitDef& def, const FactionDef* faction);
const ModelDef* modelForFaction(const BuildingDef& def, const FactionDef* faction);

}  // namespace bkn
