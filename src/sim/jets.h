#pragma once
// Jets: their flight through the take-off, sortie and landing cycle, the home
// bases that hold their slots, and the carrier decks they launch from and land on.
//   jet_flight.cpp     flight, airfield layout, standing height, runway conflicts
//   jet_bases.cpp      slots, homing, rearming and the per-tick base decisions
//   carrier_decks.cpp  the ground phases on a carrier's moving deck

#include "ecs/registry.h"
#include "sim/components.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

class MatchWorld;
struct Terrain;
struct UnitDef;

// The geometry of a jet's home in world coordinates, from the home's pose now.
struct AirfieldLayout {
    glm::vec2 runwayStart  = glm::vec2(0.0f);        // a carrier's landing lane start
    glm::vec2 runwayDir    = glm::vec2(1.0f, 0.0f);  // unit, towards the second point
    float     runwayLength = 0.0f;
    bool      hasRunway    = false;
    glm::vec2 slotPos      = glm::vec2(0.0f);
    float     slotYaw      = 0.0f;
    float     slotAlong    = 0.0f;  // the slot's projection on the runway, 0..length
    glm::vec2 abeamSlot    = glm::vec2(0.0f);
    glm::vec2 slotExit     = glm::vec2(0.0f);  // 5 m from the slot towards abeamSlot
    bool      hasTaxiway   = false;
    glm::vec2 taxiwayA     = glm::vec2(0.0f);
    glm::vec2 taxiwayB     = glm::vec2(0.0f);
    bool      onCarrier    = false;
    float     deckLevel    = 0.0f;  // carrier: its height plus DeckHeight
};

// Registry context value while the movement phase runs: every jet that has a
// home, grouped by home (view order within a home), so that a jet's questions
// about the others of its base walk those only. Homes do not change during the
// phase; outside it there is no index and the questions walk every jet.
struct JetsByHome {
    std::vector<std::pair<uint32_t, Entity>> entries;  // (home's bits, jet), ordered by home
};
void indexJetsByHome(Registry& registry);
void dropJetsByHome(Registry& registry);

// Calls f(jet entity, its Jet) for the jets homed at `home` until f returns true;
// says whether it stopped early.
template <class F>
bool anyJetOfHome(const Registry& registry, Entity home, F&& f) {
    if (home == kNullEntity) return false;
    const JetsByHome* index = registry.ctx().find<JetsByHome>();
    if (!index) {
        return registry.view<Jet>().findIf([&](Entity e, const Jet& jet) { return jet.home == home && f(e, jet); });
    }
    const uint32_t key   = entityBits(home);
    auto           first = std::lower_bound(index->entries.begin(), index->entries.end(), key,
                                            [](const std::pair<uint32_t, Entity>& a, uint32_t k) { return a.first < k; });
    for (; first != index->entries.end() && first->first == key; ++first) {
        const Jet* jet = registry.tryGet<Jet>(first->second);
        if (jet && jet->home == home && f(first->second, *jet)) return true;
    }
    return false;
}

// ---- flight (jet_flight.cpp)
// Fills the layout of the jet's home and slot; false (layout untouched) without
// a home, for a home that is no jet base, or for a slot outside its slots.
bool  airfieldLayoutOf(const Registry& registry, const Jet& jet, AirfieldLayout& layout);
// The height a unit stands at on the point: a carrier host's deck inside its
// rectangle, a structure host's top inside its footprint, else the ground (decks included).
float standingHeight(const Registry& registry, const Terrain& terrain, Entity host, glm::vec2 point);
// One tick of a jet's motion through its cycle; on a carrier's deck the deck operations.
void  moveJet(Registry& registry, const Terrain& terrain, Entity jet, Transform& transform, Unit& unit, Jet& state,
              float dt);
// A jet of the base returning (mode 4; step 0 unless the base has a taxiway) within 360 m of it.
bool  inboundJetNear(const Registry& registry, Entity base, Entity self);

// ---- home bases (jet_bases.cpp; the slot queries are MatchWorld members)
void    updateJetBases(MatchWorld& world, float dt);
// One of the jet's weapons can fire; a jet without weapons counts as armed.
bool    jetArmed(const Jet& jet, const UnitDef& def);
// The stores a jet holds when full: Ammo, at most SkiJumpAmmo at a ski-jump carrier.
int32_t jetStoreLimit(const Registry& registry, const Jet& jet, const UnitDef& def);
// Stores below the limit, or a weapon short of its rounds.
bool    jetNeedsRearming(const Registry& registry, const Jet& jet, const UnitDef& def);

// ---- carrier decks (carrier_decks.cpp)
// The definition of a live unit base with jet slots and a pose (a carrier); null otherwise.
const UnitDef* carrierDefOf(const Registry& registry, Entity base);
void    moveJetOnDeck(Registry& registry, const Terrain& terrain, Entity jet, Transform& transform, Unit& unit,
                      Jet& state, float dt);
// The jet's world pose from its deck pose and the carrier's pose.
void    placeOnDeck(const Registry& registry, Transform& transform, const Jet& state);
// The deck's height under the jet: the carrier's height plus DeckHeight, rising
// over a ski jump's last 25 m for a jet launching.
float   deckHeightAt(const Registry& registry, const Jet& state);
// The launch lane with the lowest cost (distance to its start plus 1000 per jet on it).
int32_t chooseLaunchLane(const Registry& registry, Entity jet, const Jet& state);
// Every jet on the ground at a carrier, placed again after the carriers moved.
void    placeJetsOnDecks(Registry& registry);
// A jet homed on a carrier parked on its slot, Transform and PrevTransform alike.
void    parkAtSlot(Registry& registry, Entity jet, Jet& state);

}  // namespace bkn
