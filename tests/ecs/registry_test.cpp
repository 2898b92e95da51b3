/*
 * Tests the entity registry: creation and recycling of entities, component storages, views,
 * listeners, the per-type context and the misuse that ends the program. Two randomised tests run
 * the registry side by side with a slow reference model, feeding both the same operations and
 * comparing handles, component order and views. The other tests fix single rules with hand-traced
 * cases. An entity packs a 20-bit index under a 12-bit version, and much of the checking concerns
 * how versions tell a stale handle from a live one once an index is reused. Operations must reach
 * registry and model in the same order, since recycling and view order depend on it.
 */
#include "ecs/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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
    // Must start non-zero: shifts and xors of zero stay zero, and the rolls would repeat forever.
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
    // Does not look for duplicates: the caller must first make sure that the entity is absent, or
    // find would only see the earlier entry.
    void add(Entity e, int32_t v) {
        packed.push_back(e);
        values.push_back(v);
    }
    bool remove(Entity e) {
        const int i = find(e);
        if (i < 0) return false;
        // The last entry fills the gap, so order changes on removal: taking B out of A B C D
        // leaves A D C. The registry's storages are compared against this exact order. Removing
        // the last entry copies it onto itself and then pops it.
        packed[i] = packed.back();
        values[i] = values.back();
        packed.pop_back();
        values.pop_back();
        return true;
    }
};

// The reference for entity lifetimes and for three component stores, numbered 0 Alpha, 1 Beta and
// 2 Gamma to match the helpers below.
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
            // The version was already raised when the index was freed, so it is used as it stands.
            return makeEntity(i, versions[i]);
        }
        versions.push_back(0);
        alive.push_back(true);
        return makeEntity(static_cast<uint32_t>(versions.size() - 1), 0);
    }
    // Expects a live entity. It does not check, and a second call with the same handle would push
    // the index twice and later hand it out to two entities.
    void destroy(Entity e) {
        for (auto& s : stores) s.remove(e);
        const uint32_t i = entityIndex(e);
        alive[i]         = false;
        // Twelve bits of version: 4095 is followed by 0.
        versions[i]      = (versions[i] + 1) % 4096;
        freed.push_back(i);
    }
    bool valid(Entity e) const {
        const uint32_t i = entityIndex(e);
        // The alive flag is needed besides the version: a freed index already carries its next
        // version, and after a wrap that can equal the version of an old handle.
        return i < versions.size() && alive[i] && versions[i] == entityVersion(e);
    }
    // View over stores a and b: the smaller leads (a on a tie), last to first.
    std::vector<Entity> view(int a, int b) const {
        // A negative b means a view of one store. It is tested first, so stores[b] is not indexed
        // with it.
        const ModelStorage& lead  = stores[b < 0 || stores[a].packed.size() <= stores[b].packed.size() ? a : b];
        // The store that does not lead acts as the filter. For a single store the filter is the
        // lead itself, so nothing is dropped.
        const ModelStorage& other = stores[&lead == &stores[a] ? (b < 0 ? a : b) : a];
        std::vector<Entity> out;
        // The decrement sits in the condition, so the unsigned index runs from size - 1 down to 0
        // and an empty store is skipped.
        for (size_t i = lead.packed.size(); i-- > 0;)
            if (other.find(lead.packed[i]) >= 0) out.push_back(lead.packed[i]);
        return out;
    }
};

// Brings the three component types back to the integer they were made from. The values stay below
// 1000, so the trip through float is exact.
int32_t valueOf(Registry& r, int store, Entity e) {
    if (store == 0) return r.get<Alpha>(e).value;
    if (store == 1) return static_cast<int32_t>(r.get<Beta>(e).value);
    return std::stoi(r.get<Gamma>(e).text);
}

// The raw packed order matters here, not just the set of entities: views walk it, so a different
// order would change what callers see.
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
    // Different weights favour different states: a weight of 2 leaves more rolls to emplaces and
    // removes, and 6 grows the registry faster.
    const Case cases[] = {{1u, 4000, 4}, {77u, 4000, 2}, {9001u, 6000, 3}, {123456u, 3000, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        Registry            r;
        ModelRegistry       m;
        Roll                roll{c.seed};
        std::vector<Entity> handles;  // every handle ever made, stale ones included
        for (int step = 0; step < c.steps; ++step) {
            const uint32_t op = roll.below(10);
            // Collected before the operation, which matters for the alive count checked further
            // down.
            std::vector<Entity> live;
            for (const Entity e : handles)
                if (m.valid(e)) live.push_back(e);
            // With nothing alive there is no entity to operate on, so any roll turns into a
            // create. Rolls below the weight create as well; of the remaining ones 9 destroys,
            // even rolls emplace and odd rolls remove.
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
                // A second emplace of the same component ends the program, so the step is skipped.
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
                // Removing an absent component is allowed and reports 0, and the model has to
                // agree on whether there was anything to remove.
                ASSERT_EQ(removed == 1, m.stores[store].remove(e));
            }
            // The full comparison scans every handle, so it runs only when a step divisible by 50
            // gets this far; creates and skipped emplaces have already moved on.
            if (step % 50 != 0) continue;
            // The live list predates the step, so a destroy leaves one fewer than it holds.
            ASSERT_EQ(r.aliveCount(), live.size() - (op == 9 ? 1u : 0u));
            for (const Entity h : handles) ASSERT_EQ(r.valid(h), m.valid(h)) << entityBits(h);
            for (int s = 0; s < 3; ++s) {
                ASSERT_EQ(packedOf(r, s), m.stores[s].packed) << "store " << s << " step " << step;
                for (size_t i = 0; i < m.stores[s].packed.size(); ++i)
                    ASSERT_EQ(valueOf(r, s, m.stores[s].packed[i]), m.stores[s].values[i]);
            }
            // Both type orders are compared because the first type leads on a tie, so swapping
            // them can change the visiting order.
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
    // The version sits above the 20 index bits, so index 2 at version 1 reads as 0x100002.
    EXPECT_EQ(entityBits(c2), (1u << 20) | 2u);
    EXPECT_TRUE(r.valid(c2));
    // Both freed indices are used up by now, so a fresh index starts at version 0.
    EXPECT_EQ(r.create(), makeEntity(3, 0));
}

TEST(Registry, VersionWrapsWithinTwelveBits) {
    Registry r;
    Entity   e = r.create();
    // Each round raises the version of index 0 by one, and 4095 rounds bring it to the highest
    // value twelve bits hold.
    for (int i = 0; i < 4095; ++i) {
        r.destroy(e);
        e = r.create();
    }
    EXPECT_EQ(entityVersion(e), 4095u);
    // The version alone does not make a null entity: that one also has all index bits set, and
    // here the index is 0.
    EXPECT_NE(e, kNullEntity);
    r.destroy(e);
    const Entity wrapped = r.create();
    // The version after 4095 is 0, which gives the very first handle's bits again.
    EXPECT_EQ(wrapped, makeEntity(0, 0));
    EXPECT_TRUE(r.valid(wrapped));
    EXPECT_FALSE(r.valid(e));
}

TEST(Registry, SignalsRunAfterConstructionAndBeforeDestruction) {
    Registry                 r;
    std::vector<std::string> log;
    // Both listeners read the component through the registry, which works only if it is already
    // stored when the first runs and not yet removed when the second does.
    r.onConstruct<Alpha>().push_back([&](Registry& reg, Entity e) {
        log.push_back("make " + std::to_string(entityIndex(e)) + " " + std::to_string(reg.get<Alpha>(e).value));
    });
    r.onDestroy<Alpha>().push_back([&](Registry& reg, Entity e) {
        log.push_back("drop " + std::to_string(entityIndex(e)) + " " + std::to_string(reg.get<Alpha>(e).value));
    });
    const Entity a = r.create(), b = r.create();
    r.emplace<Alpha>(a, 5);
    r.emplace<Alpha>(b, 6);
    // The new value is still seen later: the destroy of this entity logs 7, not 6.
    r.emplaceOrReplace<Alpha>(b, 7);  // a replacement is not a construction
    r.remove<Alpha>(a);
    r.emplace<Beta>(b, 1.0f);
    // Destroying an entity drops its components through the same listeners as a single remove.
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
        // Entities 0, 3, 6 and 9 get no Beta, so the destroys below meet entities with one
        // component and with two.
        if (i % 3 != 0) r.emplace<Beta>(made.back(), 0.0f);
    }
    std::vector<int32_t> seen;
    r.view<Alpha>().each([&](Entity e, Alpha& a) {
        seen.push_back(a.value);
        // Views run from the last packed entity to the first, so the visited one is at the back
        // here and its removal moves no unvisited entity. A forward walk would skip the entity
        // swapped into the gap.
        r.destroy(e);
    });
    EXPECT_EQ(seen, (std::vector<int32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_TRUE(r.storage<Alpha>().empty());
    EXPECT_TRUE(r.storage<Beta>().empty());
}

TEST(Registry, ContextHoldsOneValuePerType) {
    Registry r;
    // Looking up an absent value gives null instead of making one.
    EXPECT_EQ(r.ctx().find<Alpha>(), nullptr);
    r.ctx().emplace<Alpha>(3);
    EXPECT_EQ(r.ctx().emplace<Alpha>(4).value, 3);  // emplace keeps what is there
    // Unlike emplace, this overwrites the value that is already there.
    r.ctx().insertOrAssign(Alpha{9});
    EXPECT_EQ(r.ctx().get<Alpha>().value, 9);
    r.ctx().emplace<Gamma>("x");
    EXPECT_TRUE(r.ctx().contains<Gamma>());
    EXPECT_TRUE(r.ctx().erase<Alpha>());
    EXPECT_FALSE(r.ctx().contains<Alpha>());
    // A second erase finds nothing and reports that with false.
    EXPECT_FALSE(r.ctx().erase<Alpha>());
    EXPECT_EQ(r.ctx().get<Gamma>().text, "x");
}

TEST(Registry, ComponentReferencesSurviveGrowth) {
    Registry     r;
    const Entity first = r.create();
    Alpha&       held  = r.emplace<Alpha>(first, 42);
    // Enough growth that a single contiguous array would have had to reallocate and move its
    // elements. The storage must keep the address of the first component, since callers hold
    // references across later emplaces.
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
        // About two in three entities get an Alpha, half a Beta and a quarter a Gamma, so the
        // storages differ in size and overlap only partly.
        if (roll.below(3) != 0) r.emplace<Alpha>(e, i);
        if (roll.below(2) != 0) r.emplace<Beta>(e, static_cast<float>(i));
        if (roll.below(4) == 0) r.emplace<Gamma>(e, std::to_string(i));
    }
    // No index has been reused yet, so version 0 names the live entity at each of these indices.
    for (uint32_t i = 0; i < 300; i += 7) r.destroy(makeEntity(i, 0));  // swap-and-pop reorders the storages
    const Registry& reader = r;
    // An entity known to have an Alpha, so contains can only be false below because of the type
    // without a storage.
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
    // Guards against a vacuous pass, where two empty lists would compare equal.
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(read, written);
    EXPECT_EQ((reader.view<Beta, Alpha>().entities()), (r.view<Beta, Alpha>().entities()));
    EXPECT_EQ(&(reader.view<Alpha, Beta>().get<Alpha>(some)), &r.get<Alpha>(some));
    // Asked once more at the end, since one of the const calls above could have made the storage.
    EXPECT_EQ(reader.findStorage<Unused>(), nullptr);
}

TEST(Registry, EveryIndexBelowTheNullEntitysIsHandedOut) {
    Registry r;
    Entity   last = kNullEntity;
    // The index with all 20 bits set belongs to the null entity, so the mask's value is also the
    // number of usable indices: 0 to 0xFFFFE.
    for (uint32_t i = 0; i < kEntityIndexMask; ++i) last = r.create();
    EXPECT_EQ(last, makeEntity(0xFFFFEu, 0));
    EXPECT_EQ(r.aliveCount(), size_t{0xFFFFF});
    // With every index taken, a freed one is still reused.
    r.destroy(makeEntity(7, 0));
    EXPECT_EQ(r.create(), makeEntity(7, 1));
}

TEST(Registry, CreatesReuseIndicesLastDestroyedFirst) {
    // Each step destroys the latest entity at an index, destroys again every handle of an index
    // that is not alive (stale ones, or all of them once it is freed), destroys the null entity
    // and a never-made one, or creates and expects the index and version.
    struct Step {
        char     op;  // 'd', 's', 'n' or 'c' as above
        uint32_t index;
        uint32_t version;  // a create's
    };
    struct Case {
        const char*       name;
        uint32_t          made;  // entities made first, indices 0 up
        std::vector<Step> steps;
    };
    // In the first case 1, 3 and 0 are freed in that order, so creates return 0, 3 and 1, each at
    // version 1. The free list is then empty and the next create takes the new index 5.
    const Case cases[] = {
        {"last destroyed first", 5,
         {{'d', 1, 0}, {'d', 3, 0}, {'d', 0, 0}, {'c', 0, 1}, {'c', 3, 1}, {'c', 1, 1}, {'c', 5, 0}}},
        {"destroyed from the last index down", 4,
         {{'d', 3, 0}, {'d', 2, 0}, {'d', 1, 0}, {'d', 0, 0}, {'c', 0, 1}, {'c', 1, 1}, {'c', 2, 1}, {'c', 3, 1},
          {'c', 4, 0}}},
        {"interleaved", 4,
         {{'d', 2, 0}, {'c', 2, 1}, {'d', 0, 0}, {'d', 2, 0}, {'c', 2, 2}, {'d', 3, 0}, {'c', 3, 1}, {'c', 0, 1},
          {'c', 4, 0}}},
        {"stale, freed and null handles change nothing", 3,
         {{'d', 1, 0}, {'s', 1, 0}, {'n', 0, 0}, {'d', 0, 0}, {'s', 1, 0}, {'s', 0, 0}, {'c', 0, 1}, {'s', 0, 0},
          {'c', 1, 1}, {'s', 1, 0}, {'n', 0, 0}, {'c', 3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Registry                         r;
        // Row i belongs to index i, and its last handle is the newest, the only one that can be
        // valid.
        std::vector<std::vector<Entity>> made;  // per index, every handle in order
        std::vector<bool>                alive;
        for (uint32_t i = 0; i < c.made; ++i) {
            made.push_back({r.create()});
            alive.push_back(true);
        }
        for (size_t s = 0; s < c.steps.size(); ++s) {
            SCOPED_TRACE("step " + std::to_string(s));
            const Step& step = c.steps[s];
            if (step.op == 'c') {
                const Entity e = r.create();
                ASSERT_EQ(e, makeEntity(step.index, step.version));
                // A create past the known indices opens a new row. It is filled just below, so the
                // checks can rely on each row having a last handle.
                if (step.index == made.size()) {
                    made.emplace_back();
                    alive.push_back(false);
                }
                made[step.index].push_back(e);
                alive[step.index] = true;
            } else if (step.op == 'd') {
                r.destroy(made[step.index].back());
                alive[step.index] = false;
            } else if (step.op == 's') {
                // While the index is alive its newest handle is spared, because destroying that
                // one would be a real destroy. If a stale handle freed the index again, later
                // creates would return it twice.
                for (size_t h = 0; h < made[step.index].size(); ++h)
                    if (!alive[step.index] || h + 1 < made[step.index].size()) r.destroy(made[step.index][h]);
            } else {
                r.destroy(kNullEntity);
                // The highest usable index, far beyond the few entities made here, so the registry
                // must reject it by range.
                r.destroy(makeEntity(0xFFFFEu, 0));
            }
            size_t aliveNow = 0;
            for (size_t i = 0; i < made.size(); ++i) {
                aliveNow += alive[i] ? 1 : 0;
                for (size_t h = 0; h < made[i].size(); ++h)
                    EXPECT_EQ(r.valid(made[i][h]), alive[i] && h + 1 == made[i].size()) << "index " << i;
                // An alive index reports its newest handle's version; a freed one already reports
                // the next, wrapped to twelve bits.
                EXPECT_EQ(r.currentVersion(static_cast<uint32_t>(i)),
                          (entityVersion(made[i].back()) + (alive[i] ? 0u : 1u)) & kEntityVersionMask);
            }
            EXPECT_EQ(r.aliveCount(), aliveNow);
        }
    }
}

TEST(Registry, StaleHandlesStayInvalidAcrossTheVersionWrap) {
    struct Case {
        const char* name;
        bool        otherFreed;  // index 0 lies freed under index 1 in the free list
    };
    for (const Case& c : {Case{"alone in the free list", false}, Case{"above another freed index", true}}) {
        SCOPED_TRACE(c.name);
        Registry     r;
        const Entity a = r.create(), first = r.create(), last = r.create();
        // Puts index 0 at the bottom of the free list, so index 1 is freed and reused above
        // another entry.
        if (c.otherFreed) r.destroy(a);
        // 4095 reuses take index 1 to version 4095; freeing it then leaves the next version at 0,
        // the version of the first handle made there.
        Entity e = first;
        for (int i = 0; i < 4095; ++i) {
            r.destroy(e);
            ASSERT_FALSE(r.valid(e));
            e = r.create();
            ASSERT_EQ(entityIndex(e), 1u);
        }
        EXPECT_EQ(entityVersion(e), 4095u);
        EXPECT_FALSE(r.valid(first));
        r.destroy(e);
        EXPECT_EQ(r.currentVersion(1), 0u);
        // The index's next version now equals this handle's version, so comparing versions alone
        // would wrongly accept it; a freed index must be recognised as such.
        EXPECT_FALSE(r.valid(first));
        EXPECT_FALSE(r.valid(e));
        EXPECT_EQ(r.valid(a), !c.otherFreed);
        // Nobody has been given this handle yet. If index 0 was freed, 1 is its next version, and
        // that still must not count as alive.
        EXPECT_FALSE(r.valid(makeEntity(0, 1)));
        EXPECT_TRUE(r.valid(last));
        EXPECT_EQ(r.aliveCount(), c.otherFreed ? 1u : 2u);
        // Twelve bits of version: the next entity at index 1 has the first handle's bits again.
        EXPECT_EQ(r.create(), first);
        EXPECT_TRUE(r.valid(first));
        if (c.otherFreed) {
            // Index 0 lay underneath through all the reuses and must still be linked after index 1
            // is taken.
            EXPECT_EQ(r.create(), makeEntity(0, 1));
        }
        EXPECT_EQ(r.create(), makeEntity(3, 0));
    }
}

TEST(Registry, LongChurnOnFewIndicesMatchesTheReferenceModel) {
    // At most eight alive at once, so the same eight indices are reused until every version has
    // wrapped several times.
    Registry              r;
    ModelRegistry         m;
    Roll                  roll{31337u};
    std::vector<Entity>   live, handles;  // handles: one in seven made, stale ones included
    // Counts the creates per index, the first one included, to show at the end that the versions
    // really wrapped.
    std::vector<uint32_t> reuses(8, 0);
    for (int step = 0; step < 300000; ++step) {
        // Below eight entities the step creates or destroys at even odds; an empty list forces a
        // create, since there is nothing to pick for a destroy.
        if (live.size() < 8 && (live.empty() || roll.below(2) == 0)) {
            const Entity e = r.create();
            ASSERT_EQ(e, m.create()) << "step " << step;
            live.push_back(e);
            ++reuses[entityIndex(e)];
            if (roll.below(7) == 0) handles.push_back(e);
        } else {
            const size_t pick = roll.below(static_cast<uint32_t>(live.size()));
            r.destroy(live[pick]);
            m.destroy(live[pick]);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        if (step % 5000 != 0) continue;
        ASSERT_EQ(r.aliveCount(), live.size());
        // Index 8 is never made, because at most eight entities live at once, and an unknown index
        // has to report version 0.
        for (uint32_t i = 0; i < 9; ++i)
            ASSERT_EQ(r.currentVersion(i), i < m.versions.size() ? m.versions[i] : 0u) << "index " << i;
        for (const Entity h : handles) ASSERT_EQ(r.valid(h), m.valid(h)) << entityBits(h) << " step " << step;
    }
    // The nth create of an index has version (n - 1) mod 4096, so more than 12288 creates mean at
    // least three wraps for each of the eight.
    for (const uint32_t n : reuses) EXPECT_GT(n, 3u * 4096u);
}

TEST(Registry, DestructionListenersMayDestroyTheEntityOrMakeStorages) {
    struct Case {
        const char* name;
        bool        destroyAgain;  // a one-shot listener destroys the entity being destroyed
        bool        addLate;       // a listener gives it a component of a type with no storage yet
    };
    const Case cases[] = {{"destroyed again by a listener", true, false},
                          {"given a component of a new type by a listener", false, true},
                          {"both", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Registry     r;
        const Entity keep = r.create(), e = r.create();
        r.emplace<Alpha>(e, 1);
        r.emplace<Beta>(e, 2.0f);
        r.emplace<Alpha>(keep, 3);
        r.onDestroy<Alpha>().push_back([&](Registry& reg, Entity gone) {
            // The component arrives while the entity is being destroyed, possibly after the
            // registry has begun walking its storages. It must not outlive the entity, as the
            // empty Gamma storage checks below.
            if (c.addLate && gone == e) reg.emplace<Gamma>(gone, "late");
        });
        bool fired = false;
        r.onDestroy<Beta>().push_back([&](Registry& reg, Entity gone) {
            // Acts once only: the entity still has its Beta while this runs, so an unconditional
            // destroy could call the listener again without end.
            if (!c.destroyAgain || fired) return;
            fired = true;
            reg.destroy(gone);
        });
        r.destroy(e);
        EXPECT_FALSE(r.valid(e));
        EXPECT_TRUE(r.valid(keep));
        // A nested destroy must not lower the count a second time.
        EXPECT_EQ(r.aliveCount(), 1u);
        EXPECT_EQ(r.storage<Alpha>().entities(), std::vector<Entity>{keep});
        EXPECT_TRUE(r.storage<Beta>().empty());
        EXPECT_TRUE(r.storage<Gamma>().empty());
        // The index was freed once: the next two entities get two different ones.
        EXPECT_EQ(r.create(), makeEntity(1, 1));
        EXPECT_EQ(r.create(), makeEntity(2, 0));
    }
}

TEST(Registry, DestroyRunsTheListenersOfThePoolsHoldingTheEntityOnlyAndKeepsTheReuseOrder) {
    // Alpha's and Beta's pools each have a destruction listener that logs; a pool that holds
    // nothing, or only other entities, must not call it, and a listener that destroys another
    // entity frees that index first, so the destroyed entity's index comes back before it.
    struct Case {
        const char*           name;
        bool                  alpha, beta;   // components the destroyed entity holds
        bool                  otherHolds;    // another entity holds an Alpha
        bool                  emptiedBefore; // the entity's Beta was removed before the destroy
        bool                  chainDestroy;  // Alpha's listener destroys the other entity
        std::vector<char>     log;           // listener calls, in order
        std::vector<uint32_t> reuse;         // indices of the next two creates
    };
    const Case cases[] = {
        {"no component", false, false, true, false, false, {}, {1, 2}},
        {"pools that hold nothing", false, false, false, false, false, {}, {1, 2}},
        {"one of two pools", true, false, false, false, false, {'a'}, {1, 2}},
        {"a pool emptied before", false, false, false, true, false, {}, {1, 2}},
        {"both pools", true, true, true, false, false, {'a', 'b'}, {1, 2}},
        {"a listener destroys the other", true, false, true, false, true, {'a', 'a'}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Registry          r;
        std::vector<char> log;
        // The other entity takes index 0 and the destroyed one index 1, which is what the expected
        // reuse lists refer to.
        const Entity      other = r.create(), e = r.create();
        r.onDestroy<Alpha>().push_back([&](Registry& reg, Entity gone) {
            log.push_back('a');
            // The test on the entity ends the chain: the nested destroy calls this listener again
            // if the other holds an Alpha, and that call only logs. Index 0 is freed inside the
            // destroy of index 1, so index 1 is on top of the free list and comes back first.
            if (c.chainDestroy && gone == e) reg.destroy(other);
        });
        r.onDestroy<Beta>().push_back([&](Registry&, Entity) { log.push_back('b'); });
        if (c.otherHolds) r.emplace<Alpha>(other, 1);
        if (c.alpha) r.emplace<Alpha>(e, 2);
        if (c.beta || c.emptiedBefore) r.emplace<Beta>(e, 3.0f);
        if (c.emptiedBefore) {
            // The remove is a destruction too and would log a 'b'. The listener is taken off for
            // it and put back afterwards, so that a wrong call during the destroy itself would
            // still be caught.
            r.storage<Beta>().destroyListeners.clear();
            r.remove<Beta>(e);
            r.onDestroy<Beta>().push_back([&](Registry&, Entity) { log.push_back('b'); });
        }
        r.destroy(e);
        EXPECT_EQ(log, c.log);
        EXPECT_FALSE(r.valid(e));
        EXPECT_EQ(r.valid(other), !c.chainDestroy);
        // The other entity stays alive unless the listener destroyed it.
        EXPECT_EQ(r.aliveCount(), c.chainDestroy ? 0u : 1u);
        EXPECT_EQ(entityIndex(r.create()), c.reuse[0]);
        EXPECT_EQ(entityIndex(r.create()), c.reuse[1]);
    }
}

// ---- misuse that ends the program

TEST(RegistryDeathTest, CreatingPastTheLastIndexEndsTheProgram) {
    // The statement runs in a child process that has to die with this message on its error output.
    // The loop takes every usable index, so only the last create is one too many.
    EXPECT_DEATH(
        {
            Registry r;
            for (uint32_t i = 0; i < kEntityIndexMask; ++i) r.create();
            r.create();
        },
        "Registry: create past the last entity index");
}

TEST(RegistryDeathTest, EmplacingTwiceOrGettingAMissingComponentEndsTheProgram) {
    // These prefixes stop before the component's name; the check adds the name and the entity
    // separately, so one text serves several types.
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
             // Gives the Alpha to another entity, so the storage exists and only this entity is
             // missing from it.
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
             // The view itself can be built without trouble; it is the get of a component the
             // entity lacks that ends the program.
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
        // The registry is built inside the statement, so each misuse starts from a fresh one. A
        // first entity takes index 0, which makes the tested one index 1 and shows that the
        // message names the real entity. The pattern allows any text before the component's name,
        // such as a namespace.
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
