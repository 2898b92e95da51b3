#include "ecs/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bkn {
namespace {

struct Alpha {
    int32_t value = 0;
};
struct Beta {
    float value = 0.0f;
};
struct Gamma {
    std::string text;  // not trivially movable: swap-and-pop must move it properly
};

// xorshift32: the test's own deterministic rolls.
struct Roll {
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

// The semantics written out the slow, obvious way.
struct ModelStorage {
    std::vector<Entity>  packed;
    std::vector<int32_t> values;

    int find(Entity e) const {
        for (size_t i = 0; i < packed.size(); ++i)
            if (packed[i] == e) return static_cast<int>(i);
        return -1;
    }
    void add(Entity e, int32_t v) {
        packed.push_back(e);
        values.push_back(v);
    }
    bool remove(Entity e) {
        const int i = find(e);
        if (i < 0) return false;
        packed[i] = packed.back();
        values[i] = values.back();
        packed.pop_back();
        values.pop_back();
        return true;
    }
};

struct ModelRegistry {
    std::vector<uint32_t> versions;  // version the index carries now, or will carry when reused
    std::vector<bool>     alive;
    std::vector<uint32_t> freed;     // stack
    ModelStorage          stores[3];

    Entity create() {
        if (!freed.empty()) {
            const uint32_t i = freed.back();
            freed.pop_back();
            alive[i] = true;
            return makeEntity(i, versions[i]);
        }
        versions.push_back(0);
        alive.push_back(true);
        return makeEntity(static_cast<uint32_t>(versions.size() - 1), 0);
    }
    void destroy(Entity e) {
        for (auto& s : stores) s.remove(e);
        const uint32_t i = entityIndex(e);
        alive[i]         = false;
        versions[i]      = (versions[i] + 1) % 4096;
        freed.push_back(i);
    }
    bool valid(Entity e) const {
        const uint32_t i = entityIndex(e);
        return i < versions.size() && alive[i] && versions[i] == entityVersion(e);
    }
    // View over stores a and b: the smaller leads (a on a tie), last to first.
    std::vector<Entity> view(int a, int b) const {
        const ModelStorage& lead  = stores[b < 0 || stores[a].packed.size() <= stores[b].packed.size() ? a : b];
        const ModelStorage& other = stores[&lead == &stores[a] ? (b < 0 ? a : b) : a];
        std::vector<Entity> out;
        for (size_t i = lead.packed.size(); i-- > 0;)
            if (other.find(lead.packed[i]) >= 0) out.push_back(lead.packed[i]);
        return out;
    }
};

int32_t valueOf(Registry& r, int store, Entity e) {
    if (store == 0) return r.get<Alpha>(e).value;
    if (store == 1) return static_cast<int32_t>(r.get<Beta>(e).value);
    return std::stoi(r.get<Gamma>(e).text);
}

const std::vector<Entity>& packedOf(Registry& r, int store) {
    if (store == 0) return r.storage<Alpha>().entities();
    if (store == 1) return r.storage<Beta>().entities();
    return r.storage<Gamma>().entities();
}

TEST(Registry, RandomSequencesMatchTheReferenceModel) {
    struct Case {
        uint32_t seed;
        int      steps;
        int      createWeight;  // of 10: the rest destroys, emplaces and removes
    };
    const Case cases[] = {{1u, 4000, 4}, {77u, 4000, 2}, {9001u, 6000, 3}, {123456u, 3000, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        Registry            r;
        ModelRegistry       m;
        Roll                roll{c.seed};
        std::vector<Entity> handles;  // every handle ever made, stale ones included
        for (int step = 0; step < c.steps; ++step) {
            const uint32_t op = roll.below(10);
            std::vector<Entity> live;
            for (const Entity e : handles)
                if (m.valid(e)) live.push_back(e);
            if (op < static_cast<uint32_t>(c.createWeight) || live.empty()) {
                const Entity e = r.create();
                ASSERT_EQ(e, m.create());
                handles.push_back(e);
                continue;
            }
            const Entity e     = live[roll.below(static_cast<uint32_t>(live.size()))];
            const int    store = static_cast<int>(roll.below(3));
            const int32_t v    = static_cast<int32_t>(roll.below(1000));
            if (op == 9) {
                r.destroy(e);
                m.destroy(e);
            } else if (op % 2 == 0) {
                if (m.stores[store].find(e) >= 0) continue;
                if (store == 0) r.emplace<Alpha>(e, v);
                if (store == 1) r.emplace<Beta>(e, static_cast<float>(v));
                if (store == 2) r.emplace<Gamma>(e, std::to_string(v));
                m.stores[store].add(e, v);
            } else {
                size_t removed = 0;
                if (store == 0) removed = r.remove<Alpha>(e);
                if (store == 1) removed = r.remove<Beta>(e);
                if (store == 2) removed = r.remove<Gamma>(e);
                ASSERT_EQ(removed == 1, m.stores[store].remove(e));
            }
            if (step % 50 != 0) continue;
            ASSERT_EQ(r.aliveCount(), live.size() - (op == 9 ? 1u : 0u));
            for (const Entity h : handles) ASSERT_EQ(r.valid(h), m.valid(h)) << entityBits(h);
            for (int s = 0; s < 3; ++s) {
                ASSERT_EQ(packedOf(r, s), m.stores[s].packed) << "store " << s << " step " << step;
                for (size_t i = 0; i < m.stores[s].packed.size(); ++i)
                    ASSERT_EQ(valueOf(r, s, m.stores[s].packed[i]), m.stores[s].values[i]);
            }
            ASSERT_EQ((r.view<Alpha, Beta>().entities()), m.view(0, 1));
            ASSERT_EQ((r.view<Beta, Alpha>().entities()), m.view(1, 0));
            ASSERT_EQ((r.view<Gamma, Alpha>().entities()), m.view(2, 0));
            ASSERT_EQ(r.view<Gamma>().entities(), m.view(2, -1));
            const Registry& reader = r;
            ASSERT_EQ((reader.view<Alpha, Beta>().entities()), m.view(0, 1));
            ASSERT_EQ((reader.view<Gamma, Alpha>().entities()), m.view(2, 0));
            ASSERT_EQ(reader.view<Gamma>().entities(), m.view(2, -1));
        }
    }
}

TEST(Registry, IdsVersionsAndRecyclingOrder) {
    Registry     r;
    const Entity a = r.create(), b = r.create(), c = r.create();
    EXPECT_EQ(entityBits(a), 0u);
    EXPECT_EQ(entityBits(b), 1u);
    EXPECT_EQ(entityBits(c), 2u);
    r.destroy(a);
    r.destroy(c);
    EXPECT_FALSE(r.valid(a));
    EXPECT_FALSE(r.valid(c));
    EXPECT_FALSE(r.valid(kNullEntity));
    EXPECT_EQ(entityBits(kNullEntity), 0xFFFFFFFFu);
    // Last destroyed first, one version up.
    const Entity c2 = r.create();
    const Entity a2 = r.create();
    EXPECT_EQ(c2, makeEntity(2, 1));
    EXPECT_EQ(a2, makeEntity(0, 1));
    EXPECT_EQ(entityBits(c2), (1u << 20) | 2u);
    EXPECT_TRUE(r.valid(c2));
    EXPECT_EQ(r.create(), makeEntity(3, 0));
}

TEST(Registry, VersionWrapsWithinTwelveBits) {
    Registry r;
    Entity   e = r.create();
    for (int i = 0; i < 4095; ++i) {
        r.destroy(e);
        e = r.create();
    }
    EXPECT_EQ(entityVersion(e), 4095u);
    EXPECT_NE(e, kNullEntity);
    r.destroy(e);
    const Entity wrapped = r.create();
    EXPECT_EQ(wrapped, makeEntity(0, 0));
    EXPECT_TRUE(r.valid(wrapped));
    EXPECT_FALSE(r.valid(e));
}

TEST(Registry, SignalsRunAfterConstructionAndBeforeDestruction) {
    Registry                 r;
    std::vector<std::string> log;
    r.onConstruct<Alpha>().push_back([&](Registry& reg, Entity e) {
        log.push_back("make " + std::to_string(entityIndex(e)) + " " + std::to_string(reg.get<Alpha>(e).value));
    });
    r.onDestroy<Alpha>().push_back([&](Registry& reg, Entity e) {
        log.push_back("drop " + std::to_string(entityIndex(e)) + " " + std::to_string(reg.get<Alpha>(e).value));
    });
    const Entity a = r.create(), b = r.create();
    r.emplace<Alpha>(a, 5);
    r.emplace<Alpha>(b, 6);
    r.emplaceOrReplace<Alpha>(b, 7);  // a replacement is not a construction
    r.remove<Alpha>(a);
    r.emplace<Beta>(b, 1.0f);
    r.destroy(b);
    EXPECT_EQ(log, (std::vector<std::string>{"make 0 5", "make 1 6", "drop 0 5", "drop 1 7"}));
    EXPECT_FALSE(r.allOf<Beta>(b));
}

TEST(Registry, RemovingTheVisitedEntityDuringAViewVisitsEveryOther) {
    Registry            r;
    std::vector<Entity> made;
    for (int i = 0; i < 10; ++i) {
        made.push_back(r.create());
        r.emplace<Alpha>(made.back(), i);
        if (i % 3 != 0) r.emplace<Beta>(made.back(), 0.0f);
    }
    std::vector<int32_t> seen;
    r.view<Alpha>().each([&](Entity e, Alpha& a) {
        seen.push_back(a.value);
        r.destroy(e);
    });
    EXPECT_EQ(seen, (std::vector<int32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_TRUE(r.storage<Alpha>().empty());
    EXPECT_TRUE(r.storage<Beta>().empty());
}

TEST(Registry, ContextHoldsOneValuePerType) {
    Registry r;
    EXPECT_EQ(r.ctx().find<Alpha>(), nullptr);
    r.ctx().emplace<Alpha>(3);
    EXPECT_EQ(r.ctx().emplace<Alpha>(4).value, 3);  // emplace keeps what is there
    r.ctx().insertOrAssign(Alpha{9});
    EXPECT_EQ(r.ctx().get<Alpha>().value, 9);
    r.ctx().emplace<Gamma>("x");
    EXPECT_TRUE(r.ctx().contains<Gamma>());
    EXPECT_TRUE(r.ctx().erase<Alpha>());
    EXPECT_FALSE(r.ctx().contains<Alpha>());
    EXPECT_FALSE(r.ctx().erase<Alpha>());
    EXPECT_EQ(r.ctx().get<Gamma>().text, "x");
}

TEST(Registry, ComponentReferencesSurviveGrowth) {
    Registry     r;
    const Entity first = r.create();
    Alpha&       held  = r.emplace<Alpha>(first, 42);
    for (int i = 0; i < 5000; ++i) r.emplace<Alpha>(r.create(), i);
    EXPECT_EQ(&held, &r.get<Alpha>(first));
    EXPECT_EQ(held.value, 42);
}

TEST(Registry, ConstViewsReadTheStoragesThereAreAndMakeNone) {
    struct Unused {
        int32_t value = 0;
    };
    Registry r;
    Roll     roll{5u};
    for (int32_t i = 0; i < 300; ++i) {
        const Entity e = r.create();
        if (roll.below(3) != 0) r.emplace<Alpha>(e, i);
        if (roll.below(2) != 0) r.emplace<Beta>(e, static_cast<float>(i));
        if (roll.below(4) == 0) r.emplace<Gamma>(e, std::to_string(i));
    }
    for (uint32_t i = 0; i < 300; i += 7) r.destroy(makeEntity(i, 0));  // swap-and-pop reorders the storages
    const Registry& reader = r;
    const Entity    some   = r.storage<Alpha>().entities().front();

    // A type never used empties the view, alone or beside others, and gets no storage.
    EXPECT_TRUE(reader.view<Unused>().entities().empty());
    EXPECT_TRUE((reader.view<Alpha, Unused>().entities().empty()));
    EXPECT_FALSE((reader.view<Unused, Alpha>().contains(some)));
    EXPECT_EQ((reader.view<Alpha, Unused>().sizeHint()), 0u);
    EXPECT_FALSE(reader.view<Unused>().findIf([](Entity, const Unused&) { return true; }));
    EXPECT_EQ(reader.findStorage<Unused>(), nullptr);

    // The same entities in the same order, with the same components, as the views that may write.
    struct Visit {
        Entity       e;
        const Alpha* alpha;
        const Gamma* gamma;
        bool operator==(const Visit&) const = default;
    };
    std::vector<Visit> written, read;
    r.view<Alpha, Gamma>().each([&](Entity e, Alpha& a, Gamma& g) { written.push_back({e, &a, &g}); });
    reader.view<Alpha, Gamma>().each([&](Entity e, const Alpha& a, const Gamma& g) { read.push_back({e, &a, &g}); });
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(read, written);
    EXPECT_EQ((reader.view<Beta, Alpha>().entities()), (r.view<Beta, Alpha>().entities()));
    EXPECT_EQ(&(reader.view<Alpha, Beta>().get<Alpha>(some)), &r.get<Alpha>(some));
    EXPECT_EQ(reader.findStorage<Unused>(), nullptr);
}

TEST(Registry, EveryIndexBelowTheNullEntitysIsHandedOut) {
    Registry r;
    Entity   last = kNullEntity;
    for (uint32_t i = 0; i < kEntityIndexMask; ++i) last = r.create();
    EXPECT_EQ(last, makeEntity(0xFFFFEu, 0));
    EXPECT_EQ(r.aliveCount(), size_t{0xFFFFF});
    // With every index taken, a freed one is still reused.
    r.destroy(makeEntity(7, 0));
    EXPECT_EQ(r.create(), makeEntity(7, 1));
}

// ---- misuse that ends the program

TEST(RegistryDeathTest, CreatingPastTheLastIndexEndsTheProgram) {
    EXPECT_DEATH(
        {
            Registry r;
            for (uint32_t i = 0; i < kEntityIndexMask; ++i) r.create();
            r.create();
        },
        "Registry: create past the last entity index");
}

TEST(RegistryDeathTest, EmplacingTwiceOrGettingAMissingComponentEndsTheProgram) {
    const std::string emplaceTwice = "Registry: emplace of a component the entity already has: ";
    const std::string getMissing   = "Registry: get of a component the entity does not have: ";
    struct Case {
        const char*                            name;
        std::string                            message;    // up to the component's name
        const char*                            component;
        std::function<void(Registry&, Entity)> misuse;     // on entity index 1 version 0, made with no components
    };
    const Case cases[] = {
        {"emplace twice", emplaceTwice, "Alpha",
         [](Registry& r, Entity e) {
             r.emplace<Alpha>(e, 1);
             r.emplace<Alpha>(e, 2);
         }},
        {"emplace after a replacement", emplaceTwice, "Beta",
         [](Registry& r, Entity e) {
             r.emplaceOrReplace<Beta>(e, 1.0f);
             r.emplace<Beta>(e, 2.0f);
         }},
        {"emplace twice on the storage", emplaceTwice, "Gamma",
         [](Registry& r, Entity e) {
             r.storage<Gamma>().emplace(e, "a");
             r.storage<Gamma>().emplace(e, "b");
         }},
        {"get of a type the entity never had", getMissing, "Alpha",
         [](Registry& r, Entity e) {
             r.emplace<Alpha>(r.create(), 3);
             r.get<Alpha>(e);
         }},
        {"get of a type with no storage yet", getMissing, "Beta", [](Registry& r, Entity e) { r.get<Beta>(e); }},
        {"get on a const registry with no storage", getMissing, "Beta",
         [](Registry& r, Entity e) { std::as_const(r).get<Beta>(e); }},
        {"get after a removal", getMissing, "Gamma",
         [](Registry& r, Entity e) {
             r.emplace<Gamma>(e, "x");
             r.remove<Gamma>(e);
             r.get<Gamma>(e);
         }},
        {"get through a stale handle whose index holds a new entity", getMissing, "Alpha",
         [](Registry& r, Entity e) {
             r.destroy(e);
             r.emplace<Alpha>(r.create(), 4);  // index 1 again, version 1
             r.get<Alpha>(e);
         }},
        {"get through a view", getMissing, "Beta",
         [](Registry& r, Entity e) {
             r.emplace<Alpha>(e, 5);
             r.view<Alpha, Beta>().get<Beta>(e);
         }},
        {"get through a const view of a type with no storage", getMissing, "Beta",
         [](Registry& r, Entity e) {
             r.emplace<Alpha>(e, 6);
             std::as_const(r).view<Alpha, Beta>().get<Beta>(e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                Registry r;
                r.create();
                c.misuse(r, r.create());
            },
            c.message + ".*" + c.component + ", entity index 1 version 0");
    }
}

}  // namespace
}  // namespace bkn
