#pragma once
// What the world tests share: the game's own data folder loaded once into the
// program's rules, a shipped map built as the editor builds it, and a byte hash
// of what a world holds.

#include "data/rules.h"
#include "sim/jets.h"
#include "sim/match_world.h"
#include "test_support.h"
#include "world/world_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bkn::test {

inline const Rules& shippedRules() {
    static const bool loaded = [] {
        std::string error;
        const bool  ok = Rules::loadAll(rules(), shippedDataDir(), error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }();
    EXPECT_TRUE(loaded);
    return rules();
}

// Built as the editor builds a document: the map's own seat count, ground not levelled.
inline std::unique_ptr<MatchWorld> buildForEditor(const MapDef& map) {
    auto world          = std::make_unique<MatchWorld>(shippedRules());
    world->playerCount  = std::clamp(map.starts.empty() ? map.players : static_cast<int32_t>(map.starts.size()), 2, 8);
    world->levelsGround = false;
    buildMatchWorld(*world, map.seed, false, map.widthCells, &map);
    return world;
}

// FNV-1a over the bytes of values, lists and texts.
struct ByteHash {
    uint32_t h = 2166136261u;
    void     bytes(const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
    }
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof(v));
    }
    template <class T>
    void list(const std::vector<T>& v) {
        value(v.size());
        bytes(v.data(), v.size() * sizeof(T));
    }
    void text(const std::string& s) {
        value(s.size());
        bytes(s.data(), s.size());
    }
};

// A jet put on its slot of `base` as production leaves a new one: PrevTransform the same.
inline void parkJetOnSlot(MatchWorld& world, Entity base, Entity e) {
    Registry&       r    = world.registry;
    Jet&            jet  = r.get<Jet>(e);
    Transform&      t    = r.get<Transform>(e);
    const glm::vec2 slot = world.jetSlotPosition(jet);
    jet.mode             = JetParked;
    t = Transform{slot.x, standingHeight(r, world.terrain, base, slot), slot.y, world.jetSlotYaw(jet)};
    parkAtSlot(r, e, jet);
    r.get<PrevTransform>(e) = PrevTransform{t.x, t.y, t.z, t.yaw};
}

}  // namespace bkn::test
