// Two steps of a match start: the model files the match will show, loaded
// ahead of its first frames, and a showcase's arsenal lined up on its ground.
//
// Index
//   [SECTION] Model preload
//   [SECTION] Showcase line-up

#include "game/game.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/model_def.h"
#include "data/rules.h"
#include "data/unit_def.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Model preload
//-----------------------------------------------------------------------------

namespace {

// A definition of a faction list may be had by the faction: every faction when
// the list is empty, and anything by a seat of no faction.
bool factionMayHave(const std::vector<FactionDef*>& factions, const FactionDef* faction) {
    return factions.empty() || faction == nullptr ||
           std::find(factions.begin(), factions.end(), faction) != factions.end();
}

}  // namespace

void collectModelNames(std::set<std::string>& names, const ModelDef* model) {
    if (model == nullptr || model->file.empty()) return;
    names.insert(model->file);
    names.insert(model->variants.begin(), model->variants.end());
}

void Game::preloadModels() {
    const auto   started = std::chrono::steady_clock::now();
    const Rules& data = currentRules();
    std::set<std::string> names;

    if (world != nullptr) {
        for (int32_t seat = 0; seat < world->seatsInPlay(); ++seat) {
            const FactionDef* faction = world->seats[static_cast<size_t>(seat)].faction;
            for (const UnitDef& unit : data.units) {
                if (!data.units.loaded(unit) || !factionMayHave(unit.Faction, faction)) continue;
                collectModelNames(names, modelForFaction(unit, faction));
            }
            for (const BuildingDef& building : data.buildings) {
                if (!data.buildings.loaded(building) || building.Civilian ||
                    !factionMayHave(building.Faction, faction))
                    continue;
                collectModelNames(names, modelForFaction(building, faction));
            }
        }
        // The map's own civilian buildings.
        world->registry.view<Building>().each([&](Entity, const Building& building) {
            if (building.def != nullptr && building.def->Civilian) collectModelNames(names, building.def->Model);
        });
    }
    for (const SceneryProp& prop : sceneryProps) collectModelNames(names, prop.model);
    for (const SceneryProp& prop : roadsideProps) collectModelNames(names, prop.model);
    collectModelNames(names, data.findModel("SupplyCache"));

    // The set's order makes the loads the same from one start to the next.
    for (const std::string& path : names) renderer.modelFor(path);

    const double seconds =
        static_cast<double>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count()) *
        1e-9;
    SDL_Log("Preloaded %zu models in %.2f s", names.size(), seconds);
}

//-----------------------------------------------------------------------------
// [SECTION] Showcase line-up
//-----------------------------------------------------------------------------

namespace {

// Room left between neighbouring structures of the row, metres.
constexpr float kStructureGap = 4.0f;
// The row of structures stands this far short of the centre, metres.
constexpr float kStructureRow = 18.0f;
// The supply pile: where it stands from the centre and what it holds.
constexpr float   kPileX = 30.0f, kPileZ = 8.0f;
constexpr int32_t kPileAmount = 6000;
// Units stand four abreast, this far apart, the first row this far past the centre.
constexpr int32_t kUnitColumns = 4;
constexpr float   kUnitSpacing = 9.0f;
constexpr float   kUnitRow = 2.0f;
constexpr int32_t kShowcaseMoney = 100000;

}  // namespace

void Game::lineUpShowcase() {
    if (world == nullptr || localSeat < 0 || localSeat >= kSeatCount) return;
    MatchWorld&       w = *world;
    const Rules&      data = w.rules;
    const int32_t     seat = localSeat;
    SeatState&        seatState = w.seats[static_cast<size_t>(seat)];
    const FactionDef* faction = seatState.faction;
    const Terrain&    t = w.terrain;
    const glm::vec2   centre(static_cast<float>(t.width) * t.cellSize / 2.0f,
                             static_cast<float>(t.depth) * t.cellSize / 2.0f);
    w.starts[static_cast<size_t>(seat)] = centre;

    std::vector<const BuildingDef*> structures;
    if (const BuildingDef* first = data.startBuildingFor(faction)) structures.push_back(first);
    for (const BuildingDef& building : data.buildings) {
        if (!data.buildings.loaded(building) || !factionMayHave(building.Faction, faction)) continue;
        if (std::find(structures.begin(), structures.end(), &building) == structures.end())
            structures.push_back(&building);
    }

    float total = 0.0f;
    for (const BuildingDef* building : structures) total += building->Size.x + kStructureGap;
    float x = centre.x - total / 2.0f;
    for (const BuildingDef* building : structures) {
        const float     width = building->Size.x;
        const glm::vec2 spot =
            w.snapStructurePosition(*building, {x + width / 2.0f, centre.y - kStructureRow}, 0.0f);
        w.createStructure(seat, *building, spot, true, 0);
        x += width + kStructureGap;
    }
    // Power plants to run the row wait for the power bookkeeping: none are added yet.

    const Entity pile = w.registry.create();
    const float  pileX = centre.x + kPileX, pileZ = centre.y + kPileZ;
    w.registry.emplace<Transform>(pile, Transform{pileX, t.heightAt(pileX, pileZ), pileZ, 0.0f});
    w.registry.emplace<SupplyPile>(pile, SupplyPile{kPileAmount, kPileAmount});

    int32_t unitIndex = 0;
    for (const UnitDef& unit : data.units) {
        if (!data.units.loaded(unit) || !factionMayHave(unit.Faction, faction)) continue;
        const float column = static_cast<float>(unitIndex % kUnitColumns) - (kUnitColumns - 1) / 2.0f;
        const float row = static_cast<float>(unitIndex / kUnitColumns);
        const glm::vec2 aim(centre.x + column * kUnitSpacing, centre.y + kUnitRow + row * kUnitSpacing);
        w.createUnit(unit, seat, w.navGrid.nearestPassable(aim, MoveGround), 0.0f);
        ++unitIndex;
    }

    seatState.money = kShowcaseMoney;
    w.registry.view<Building, SuperCharge>().each([](Entity, const Building& building, SuperCharge& charge) {
        if (building.def != nullptr && building.def->Superweapon != nullptr)
            charge.charge = building.def->Superweapon->ChargeTime;
    });
    revealAll = true;
}

}  // namespace bkn
