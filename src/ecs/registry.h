#pragma once
// The entity registry of the match: 32-bit entities (20 bits of index, 12 of
// version), one sparse-set storage per component type made on first use,
// views driven by their smallest storage, construction and destruction
// signals per type, and one context value per type.
//
// Misuse that would corrupt it (creating past the last index, emplacing a
// component twice, getting a missing one) ends the program in every build.
//
// Orders the simulation relies on (every "first in registry order" choice and
// the state digest read them):
//   - a destroyed index is reused last-destroyed-first, its version raised by one;
//   - a storage keeps its entities packed; removal moves the last one into the gap;
//   - storages and views are walked from the last packed element to the first,
//     so removing the entity being visited is safe.
//
// [SECTION] Entities
// [SECTION] Misuse
// [SECTION] Storage
// [SECTION] Context values
// [SECTION] Registry
// [SECTION] Views

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Entities
// ---------------------------------------------------------------------------

enum class Entity : uint32_t {};

constexpr uint32_t kEntityIndexBits   = 20;
constexpr uint32_t kEntityIndexMask   = (1u << kEntityIndexBits) - 1u;  // 0xFFFFF
constexpr uint32_t kEntityVersionMask = 0xFFFu;                          // 12 bits
constexpr Entity   kNullEntity        = Entity{0xFFFFFFFFu};

constexpr uint32_t entityBits(Entity e) { return static_cast<uint32_t>(e); }
constexpr uint32_t entityIndex(Entity e) { return entityBits(e) & kEntityIndexMask; }
constexpr uint32_t entityVersion(Entity e) { return entityBits(e) >> kEntityIndexBits; }
constexpr Entity   makeEntity(uint32_t index, uint32_t version) {
    return Entity{(index & kEntityIndexMask) | ((version & kEntityVersionMask) << kEntityIndexBits)};
}

class Registry;

// ---------------------------------------------------------------------------
// [SECTION] Misuse
// ---------------------------------------------------------------------------

// Programming errors, never data: carrying on would corrupt the registry.
enum class RegistryMisuse : uint8_t { CreatePastLastIndex, EmplaceTwice, GetMissing };

// Writes the misuse, the component named by `signature` (componentSignature<T>(),
// or null) and the entity to standard error, then aborts.
[[noreturn, gnu::cold]] void registryMisuse(RegistryMisuse what, const char* signature, Entity e);

// A text that names T, read back by registryMisuse; no RTTI needed.
template <class T>
constexpr const char* componentSignature() { return __PRETTY_FUNCTION__; }

// One id per component or context type, handed out on first use in this process.
uint32_t nextTypeSlot();
template <class T>
uint32_t typeSlot() {
    static const uint32_t slot = nextTypeSlot();
    return slot;
}

// ---------------------------------------------------------------------------
// [SECTION] Storage
// ---------------------------------------------------------------------------

class StorageBase {
public:
    using Listener = std::function<void(Registry&, Entity)>;

    virtual ~StorageBase() = default;

    bool   contains(Entity e) const { return e != kNullEntity && slotOf(e) != kAbsent; }
    size_t size() const { return packed.size(); }
    bool   empty() const { return packed.empty(); }
    // Packed entities, first to last; iteration runs from the back.
    const std::vector<Entity>& entities() const { return packed; }
    // Position of a contained entity in the packed array.
    size_t indexOf(Entity e) const { return sparseSlot(entityIndex(e)) & kEntityIndexMask; }

    // Runs the destruction listeners, then removes by swap-and-pop; false when absent.
    virtual bool removeEntity(Registry& registry, Entity e) = 0;

    std::vector<Listener> constructListeners;
    std::vector<Listener> destroyListeners;

protected:
    static constexpr uint32_t kAbsent   = 0xFFFFFFFFu;
    static constexpr uint32_t kPageBits = 12;  // 4096 slots a page: sparse ids stay in few pages
    static constexpr uint32_t kPageSize = 1u << kPageBits;

    // A sparse entry is the packed slot in the low 20 bits and the entity's
    // version above, so a lookup needs no second read of the packed array.
    // No slot reaches 0xFFFFF (that index is never made), so kAbsent is no entry.
    uint32_t sparseSlot(uint32_t index) const {
        const uint32_t page = index >> kPageBits;
        if (page >= sparse.size() || !sparse[page]) return kAbsent;
        return sparse[page][index & (kPageSize - 1)];
    }
    // The packed slot of a contained entity, else kAbsent.
    uint32_t slotOf(Entity e) const {
        const uint32_t entry = sparseSlot(entityIndex(e));
        return entry != kAbsent && (entry >> kEntityIndexBits) == entityVersion(e) ? entry & kEntityIndexMask : kAbsent;
    }
    void     setSparse(uint32_t index, uint32_t slot);
    uint32_t pushEntity(Entity e);     // appends to the packed array, returns its slot
    void     swapPopEntity(Entity e);  // the last entity takes e's slot

    std::vector<std::unique_ptr<uint32_t[]>> sparse;
    std::vector<Entity>                      packed;
};

// Components in pages of fixed size, so a reference stays valid while others are added.
template <class T>
class Storage final : public StorageBase {
public:
    ~Storage() override { clearComponents(); }

    // The entity must have the component.
    T&       get(Entity e) { return at(checkedSlot(e)); }
    const T& get(Entity e) const { return at(checkedSlot(e)); }
    T*       tryGet(Entity e) {
        const uint32_t slot = slotOf(e);
        return slot != kAbsent ? &at(slot) : nullptr;
    }
    const T* tryGet(Entity e) const {
        const uint32_t slot = slotOf(e);
        return slot != kAbsent ? &at(slot) : nullptr;
    }
    T&       at(size_t slot) { return pages[slot >> kComponentPageBits].get()[slot & (kComponentPageSize - 1)]; }
    const T& at(size_t slot) const { return pages[slot >> kComponentPageBits].get()[slot & (kComponentPageSize - 1)]; }

    // The entity must not have the component yet.
    template <class... Args>
    T& emplace(Entity e, Args&&... args) {
        if (slotOf(e) != kAbsent) [[unlikely]]
            registryMisuse(RegistryMisuse::EmplaceTwice, componentSignature<T>(), e);
        const uint32_t slot = static_cast<uint32_t>(packed.size());
        reserveSlot(slot);
        T* place = &at(slot);
        if constexpr (std::is_aggregate_v<T>)
            ::new (place) T{std::forward<Args>(args)...};
        else
            ::new (place) T(std::forward<Args>(args)...);
        pushEntity(e);
        return *place;
    }

    bool removeEntity(Registry& registry, Entity e) override;

private:
    static constexpr uint32_t kComponentPageBits = 10;
    static constexpr uint32_t kComponentPageSize = 1u << kComponentPageBits;

    uint32_t checkedSlot(Entity e) const {
        const uint32_t slot = slotOf(e);
        if (slot == kAbsent) [[unlikely]]
            registryMisuse(RegistryMisuse::GetMissing, componentSignature<T>(), e);
        return slot;
    }

    struct PageDeleter {
        void operator()(T* p) const { ::operator delete(p, std::align_val_t(alignof(T))); }
    };

    void reserveSlot(uint32_t slot) {
        const uint32_t page = slot >> kComponentPageBits;
        while (pages.size() <= page)
            pages.emplace_back(static_cast<T*>(::operator new(sizeof(T) * kComponentPageSize, std::align_val_t(alignof(T)))));
    }
    void clearComponents() {
        for (size_t i = 0; i < packed.size(); ++i) at(i).~T();
        packed.clear();
    }

    std::vector<std::unique_ptr<T, PageDeleter>> pages;
    friend class Registry;
};

// ---------------------------------------------------------------------------
// [SECTION] Context values
// ---------------------------------------------------------------------------

class Context {
public:
    template <class T, class... Args>
    T& emplace(Args&&... args) {  // keeps an existing value
        if (T* found = find<T>()) return *found;
        return insertOrAssign<T>(T{std::forward<Args>(args)...});
    }
    template <class T>
    T& insertOrAssign(T value) {
        auto& slot = slotFor(typeSlot<T>());
        slot = std::shared_ptr<void>(new T(std::move(value)), [](void* p) { delete static_cast<T*>(p); });
        return *static_cast<T*>(slot.get());
    }
    template <class T>
    T* find() {
        const uint32_t id = typeSlot<T>();
        return id < values.size() ? static_cast<T*>(values[id].get()) : nullptr;
    }
    template <class T>
    const T* find() const {
        const uint32_t id = typeSlot<T>();
        return id < values.size() ? static_cast<const T*>(values[id].get()) : nullptr;
    }
    template <class T>
    T& get() { return *find<T>(); }
    template <class T>
    bool contains() const { return find<T>() != nullptr; }
    template <class T>
    bool erase() {
        const uint32_t id = typeSlot<T>();
        if (id >= values.size() || !values[id]) return false;
        values[id].reset();
        return true;
    }

private:
    std::shared_ptr<void>& slotFor(uint32_t id) {
        if (values.size() <= id) values.resize(id + 1);
        return values[id];
    }
    std::vector<std::shared_ptr<void>> values;  // by type slot; empty: none
};

// ---------------------------------------------------------------------------
// [SECTION] Registry
// ---------------------------------------------------------------------------

template <class... S>
class ViewOver;
template <class... T>
using View = ViewOver<Storage<T>...>;
template <class... T>
using ConstView = ViewOver<const Storage<T>...>;

class Registry {
public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // ---- entities (inline below: a match makes and drops them by the thousand)
    Entity create();
    // Removes every component (destruction listeners run), then frees the index;
    // an entity that is not valid is left alone.
    void   destroy(Entity e);
    bool   valid(Entity e) const;
    size_t aliveCount() const { return slots.size() - freeCount; }
    // The version the next entity made at this index would carry.
    uint32_t currentVersion(uint32_t index) const;

    // ---- components
    template <class T>
    Storage<T>& storage() {
        const uint32_t id = typeSlot<T>();
        if (pools.size() <= id) pools.resize(id + 1);
        if (!pools[id]) {
            pools[id] = std::make_unique<Storage<T>>();
            poolOrder.push_back(id);
            bareSlots = 0;
        }
        return static_cast<Storage<T>&>(*pools[id]);
    }
    // Null while the type has no storage; never makes one.
    template <class T>
    const Storage<T>* findStorage() const {
        const uint32_t id = typeSlot<T>();
        return id < pools.size() ? static_cast<const Storage<T>*>(pools[id].get()) : nullptr;
    }

    // Adds a component the entity does not have yet; construction listeners run after.
    template <class T, class... Args>
    T& emplace(Entity e, Args&&... args) {
        Storage<T>& s = storage<T>();
        T& value = s.emplace(e, std::forward<Args>(args)...);
        if (!s.constructListeners.empty()) {
            const size_t slot = s.size() - 1;
            for (const auto& listener : s.constructListeners) listener(*this, e);
            return s.at(slot);
        }
        return value;
    }
    // Replaces the component in place when present (no signal), else emplaces it.
    template <class T, class... Args>
    T& emplaceOrReplace(Entity e, Args&&... args) {
        if (T* found = storage<T>().tryGet(e)) {
            if constexpr (std::is_aggregate_v<T>)
                *found = T{std::forward<Args>(args)...};
            else
                *found = T(std::forward<Args>(args)...);
            return *found;
        }
        return emplace<T>(e, std::forward<Args>(args)...);
    }
    // Removes the components given; returns how many were present.
    template <class... T>
    size_t remove(Entity e) {
        return (size_t(0) + ... + size_t(storage<T>().removeEntity(*this, e)));
    }
    template <class T>
    T& get(Entity e) { return storage<T>().get(e); }
    template <class T>
    const T& get(Entity e) const {
        const Storage<T>* s = findStorage<T>();
        if (!s) [[unlikely]]
            registryMisuse(RegistryMisuse::GetMissing, componentSignature<T>(), e);
        return s->get(e);
    }
    template <class T>
    T* tryGet(Entity e) { return storage<T>().tryGet(e); }
    template <class T>
    const T* tryGet(Entity e) const {
        const Storage<T>* s = findStorage<T>();
        return s ? s->tryGet(e) : nullptr;
    }
    template <class... T>
    bool allOf(Entity e) const { return (... && hasComponent<T>(e)); }
    template <class... T>
    bool anyOf(Entity e) const { return (... || hasComponent<T>(e)); }

    // Removes every component of one type (destruction listeners run).
    template <class T>
    void clearComponents() {
        Storage<T>& s = storage<T>();
        while (!s.empty()) s.removeEntity(*this, s.entities().back());
    }

    // ---- views and signals
    template <class... T>
    View<T...> view();
    // Reads the storages there are: a type with no storage yet makes the view empty.
    template <class... T>
    ConstView<T...> view() const;
    template <class T>
    std::vector<StorageBase::Listener>& onConstruct() { return storage<T>().constructListeners; }
    template <class T>
    std::vector<StorageBase::Listener>& onDestroy() { return storage<T>().destroyListeners; }

    // ---- context values
    Context&       ctx() { return context; }
    const Context& ctx() const { return context; }

private:
    template <class T>
    bool hasComponent(Entity e) const {
        const Storage<T>* s = findStorage<T>();
        return s && s->contains(e);
    }

    // The index part of a freed slot: never handed out, so no handle equals a freed slot,
    // however often the version has wrapped.
    static constexpr uint32_t kFreedIndex = kEntityIndexMask;

    void   destroyChecked(Entity e);  // any entity: checks it, removes its components, then releases
    void   release(Entity e);         // frees a valid entity's index
    Entity createFresh();             // at a new index: out of line, so that create stays small
    void   growSlots();               // room for more slots, and as much on the free stack

    // Per index: the live entity; once freed, kFreedIndex and the version its next entity will carry.
    std::vector<Entity>                        slots;
    // The entities the freed indices will next carry, the last freed on top: reused first, and
    // made without a read of their slot. It holds as many as the slots can, so that a destroy
    // pushes without a test. It lies in freeBlock half a page off the slots (see growSlots).
    std::unique_ptr<Entity[]>                  freeBlock;
    Entity*                                    freeEntities = nullptr;
    uint32_t                                   freeCount = 0;
    // The slot count while no storage exists, else 0: below it a destroy that finds its entity
    // live has no pool to walk, so one test stands for both.
    uint32_t                                   bareSlots = 0;
    std::vector<std::unique_ptr<StorageBase>>  pools;     // by type slot
    std::vector<uint32_t>                      poolOrder; // type slots in order of first use
    Context                                    context;
};

// A recycled index comes off the top of the free stack: nothing waits on the entity made
// before, as it would on a list threaded through the slots.
inline Entity Registry::create() {
    if (freeCount == 0) return createFresh();
    const Entity e = freeEntities[--freeCount];
    slots[entityIndex(e)] = e;
    return e;
}

inline void Registry::destroy(Entity e) {
    // The checks and the walk over the pools are out of line, so that the bare path keeps
    // nothing across a call.
    const uint32_t index = entityIndex(e);
    if (index < bareSlots && slots[index] == e) [[likely]]
        release(e);
    else
        destroyChecked(e);
}

inline void Registry::release(Entity e) {
    // The entity its index will next carry: the version one up, wrapping within 12 bits as
    // the sum overflows the top of the word. The freed slot keeps that version.
    const Entity next{entityBits(e) + (1u << kEntityIndexBits)};
    slots[entityIndex(e)]     = Entity{entityBits(next) | kFreedIndex};
    freeEntities[freeCount++] = next;
}

inline bool Registry::valid(Entity e) const {
    // The null entity's index is past every slot.
    const uint32_t index = entityIndex(e);
    return index < slots.size() && slots[index] == e;
}

inline uint32_t Registry::currentVersion(uint32_t index) const {
    return index < slots.size() ? entityVersion(slots[index]) : 0;
}

template <class T>
bool Storage<T>::removeEntity(Registry& registry, Entity e) {
    if (!contains(e)) return false;
    for (const auto& listener : destroyListeners) listener(registry, e);
    if (!contains(e)) return true;  // a listener removed it already
    const size_t slot = indexOf(e);
    const size_t last = packed.size() - 1;
    if (slot != last) at(slot) = std::move(at(last));
    at(last).~T();
    swapPopEntity(e);
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Views
// ---------------------------------------------------------------------------

// Entities holding every listed component, visited from the last packed
// element of the smallest storage to the first (on equal sizes, the first
// type named leads). S are the storages, all const in a view of a const
// registry; there a null storage (a type never used) leaves the view empty.
template <class... S>
class ViewOver {
    // T, or const T for a const storage.
    template <class Pool>
    using ComponentOf = std::remove_reference_t<decltype(std::declval<Pool&>().at(0))>;
    static constexpr bool kReadOnly = (... && std::is_const_v<S>);
    template <class C>
    using StorageOf = std::conditional_t<kReadOnly, const Storage<C>, Storage<C>>;

public:
    explicit ViewOver(S*... s) : pools(s...) {
        if ((... || !s)) return;
        const StorageBase* bases[] = {s...};
        lead                       = bases[0];
        for (const StorageBase* b : bases)
            if (b->size() < lead->size()) lead = b;
    }

    // f(entity, components...) or f(entity).
    template <class F>
    void each(F&& f) {
        if (!lead) return;
        const std::vector<Entity>& order = lead->entities();
        for (size_t i = order.size(); i-- > 0;) {
            if (i >= order.size()) continue;  // the visitor removed more than itself
            const Entity                        e = order[i];
            const std::tuple<ComponentOf<S>*...> found{componentOf<S>(e, i)...};
            if ((... || !std::get<ComponentOf<S>*>(found))) continue;
            if constexpr (std::is_invocable_v<F, Entity, ComponentOf<S>&...>)
                f(e, *std::get<ComponentOf<S>*>(found)...);
            else
                f(e);
        }
    }
    // Visits like each() until f returns true; returns whether it stopped early.
    template <class F>
    bool findIf(F&& f) {
        if (!lead) return false;
        const std::vector<Entity>& order = lead->entities();
        for (size_t i = order.size(); i-- > 0;) {
            if (i >= order.size()) continue;
            const Entity                        e = order[i];
            const std::tuple<ComponentOf<S>*...> found{componentOf<S>(e, i)...};
            if ((... || !std::get<ComponentOf<S>*>(found))) continue;
            if (f(e, *std::get<ComponentOf<S>*>(found)...)) return true;
        }
        return false;
    }
    // The entities in visiting order.
    std::vector<Entity> entities() {
        std::vector<Entity> out;
        each([&](Entity e) { out.push_back(e); });
        return out;
    }
    bool contains(Entity e) const {
        return lead && (... && (static_cast<const StorageBase*>(std::get<S*>(pools)) == lead ||
                                std::get<S*>(pools)->contains(e)));
    }
    // The entity must have the component.
    template <class C>
    ComponentOf<StorageOf<C>>& get(Entity e) {
        StorageOf<C>* s = std::get<StorageOf<C>*>(pools);
        if (kReadOnly && !s) [[unlikely]]
            registryMisuse(RegistryMisuse::GetMissing, componentSignature<C>(), e);
        return s->get(e);
    }
    // The number of entities of the leading storage: an upper bound.
    size_t sizeHint() const { return lead ? lead->size() : 0; }

private:
    // The leading storage's component sits at the visited slot; the others are looked up.
    template <class Pool>
    ComponentOf<Pool>* componentOf(Entity e, size_t leadSlot) const {
        Pool* s = std::get<Pool*>(pools);
        return static_cast<const StorageBase*>(s) == lead ? &s->at(leadSlot) : s->tryGet(e);
    }

    std::tuple<S*...>  pools;
    const StorageBase* lead = nullptr;
};

template <class... T>
View<T...> Registry::view() {
    return View<T...>(&storage<T>()...);
}

template <class... T>
ConstView<T...> Registry::view() const {
    return ConstView<T...>(findStorage<T>()...);
}

}  // namespace bkn
