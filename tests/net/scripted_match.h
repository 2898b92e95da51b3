#pragma once
// A scripted match for the turn driver: small generated ground, the seats'
// start forces, and per seat a fixed script of orders by turn: a barracks,
// infantry trained from it, gathering moves near home and attack waves on the
// next seat's base.

#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/command.h"
#include "sim/match_record.h"
#include "sim/match_world.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn::test {

// Small enough that 3,000 ticks of a few seats stay quick under the sanitizers.
constexpr int32_t kScriptedGroundCells = 128;
// Turns of the script, at 6 ticks a turn: the barracks early, infantry every
// 8 turns once it can stand, a gathering move every 30 until the attacks, then
// an attack every 60 that the new infantry joins.
constexpr int64_t kScriptedBarracksTurn = 2;
constexpr int64_t kScriptedFirstTrain   = 40;
constexpr int64_t kScriptedFirstAttack  = 120;

// A match of human seats on generated ground, factions alternating.
inline MatchSpec scriptedMatchSpec(const int32_t players) {
    MatchSpec spec;
    spec.terrainSeed  = 7;
    spec.terrainCells = kScriptedGroundCells;
    spec.aiSeed       = 11;
    spec.players      = players;
    for (int32_t i = 0; i < players && i < kSeatCount; ++i)
        spec.seats[size_t(i)].faction = i % 2 == 0 ? "AtlanticCompact" : "RedDirectorate";
    return spec;
}

// A free spot for the building near the wanted point, searched in rings as the
// staging does; the wanted point itself when there is none.
inline glm::vec2 scriptedSpot(MatchWorld& world, const int32_t seat, const BuildingDef& def, const glm::vec2 wanted) {
    for (float r = 0.0f; r <= 40.0f; r += 4.0f)
        for (float a = 0.0f; a < 6.2831855f; a += r > 0.0f ? 4.0f / r : 7.0f) {
            const glm::vec2 snapped =
                world.snapStructurePosition(def, {wanted.x + std::cos(a) * r, wanted.y + std::sin(a) * r}, 0.0f);
            if (world.chooseRotation(seat, def, snapped, false) >= 0) return snapped;
        }
    return wanted;
}

// The seat's armed units, in registry order (the same on every machine in step).
inline std::vector<Entity> scriptedArmy(const MatchWorld& world, const int32_t seat) {
    std::vector<Entity> army;
    world.registry.view<Unit, Owner>().each([&](const Entity e, const Unit& unit, const Owner& owner) {
        if (owner.seat == seat && unit.def && unit.def->primaryWeapon && !unit.def->Builder) army.push_back(e);
    });
    return army;
}

// The seat's orders for the turn; reads the world only.
inline std::vector<Command> scriptedOrders(MatchWorld& world, const int32_t seat, const int64_t turn) {
    std::vector<Command> orders;
    const Rules&    data   = world.rules;
    const int32_t   seats  = world.seatsInPlay();
    const glm::vec2 home   = world.starts[size_t(seat)];
    const glm::vec2 enemy  = world.starts[size_t((seat + 1) % seats)];
    const glm::vec2 centre(float(world.terrain.width) * world.terrain.cellSize * 0.5f,
                           float(world.terrain.depth) * world.terrain.cellSize * 0.5f);
    const glm::vec2 inward = glm::length(centre - home) > 1.0f ? glm::normalize(centre - home) : glm::vec2(1.0f, 0.0f);

    if (turn == kScriptedBarracksTurn) {
        if (const BuildingDef* barracks = data.findBuilding("Barracks")) {
            Command place;
            place.kind     = CommandKind::PlaceBuilding;
            place.building = barracks;
            place.point    = scriptedSpot(world, seat, *barracks, home + inward * 24.0f);
            orders.push_back(place);
        }
    }
    if (turn >= kScriptedFirstTrain && turn % 8 == 0) {
        if (const UnitDef* rifles = data.findUnit("RifleInfantry")) {
            Command train;
            train.kind = CommandKind::QueueUnit;
            train.unit = rifles;
            orders.push_back(train);
        }
    }
    const std::vector<Entity> army = scriptedArmy(world, seat);
    if (!army.empty() && turn % 60 == 0 && turn >= kScriptedFirstAttack) {
        Command attack;
        attack.kind  = CommandKind::AttackMove;
        attack.units = army;
        attack.point = enemy;
        orders.push_back(attack);
    } else if (!army.empty() && turn % 30 == 10 && turn < kScriptedFirstAttack) {
        // A gathering point that swings round the base from move to move.
        const float     swing = float(turn / 30) * 1.3f;
        const glm::vec2 side(-inward.y, inward.x);
        Command         move;
        move.kind  = CommandKind::Move;
        move.units = army;
        move.point = home + inward * 40.0f + side * (std::sin(swing) * 20.0f);
        orders.push_back(move);
    }
    return orders;
}

}  // namespace bkn::test
