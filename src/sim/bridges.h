#pragma once
// The bridges of a match: one per raised span of the world's roads, with its
// deck line, hit points and the road points beside its two ends.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bkn {

struct ArmorDef;

struct Bridge {
    int32_t                road           = 0;  // index in the world's roads
    int32_t                span           = 0;  // index in that road's spans
    std::vector<glm::vec3> deck;                // centre line (x, height, z), at most 4 m apart
    float                  halfWidth      = 0.0f;
    float                  hitPoints      = 0.0f;
    float                  maxHitPoints   = 0.0f;
    bool                   down           = false;
    bool                   indestructible = false;  // Fixed roads and railways
    float                  workProgress   = 0.0f;   // engineers' current job, 0..1
    glm::vec2              endA           = glm::vec2(0.0f);  // road point 6 m before the span
    glm::vec2              endB           = glm::vec2(0.0f);  // road point 6 m after it

    // Ground distance from the point to the deck line, and the deck's height at the nearest point.
    struct DeckDistance {
        float distance = 0.0f;
        float height   = 0.0f;
    };
    DeckDistance deckDistance(float x, float z) const;
    // From a point to the deck as a slab halfWidth wide and 1.5 m up and down.
    float        distanceToDeck(float x, float y, float z) const;
};

// Registry context value: every bridge of the world, in road order, then span order.
struct BridgeState {
    std::vector<Bridge>  bridges;
    std::vector<int32_t> fallen;    // to bring down at the next bridge update
    std::vector<int32_t> reopened;  // to restore at the next bridge update
    const ArmorDef*      armor = nullptr;

    // Damages the standing destructible bridges within the radius of an impact;
    // a bridge brought to 0 is appended to fallen.
    void applyDamage(float x, float y, float z, float radius, float damage, int32_t damageType, bool superweapon);
    // No range check: callers pass the index of an existing bridge.
    Bridge&       bridgeAt(int32_t index) { return bridges[static_cast<size_t>(index)]; }
    const Bridge& bridgeAt(int32_t index) const { return bridges[static_cast<size_t>(index)]; }
    // The bridge whose deck line passes nearest the point within margin + halfWidth,
    // fallen ones included; -1 none.
    int32_t       nearestBridge(float x, float z, float margin) const;
};

// The deck point at count / 2; (0, 0) for an empty deck.
glm::vec2 midPoint(const std::vector<glm::vec3>& deck);

}  // namespace bkn
