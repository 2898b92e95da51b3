#include "ecs/registry.h"

// Index:
// [SECTION] Misuse
// [SECTION] Storage
// [SECTION] Registry

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace bkn {

uint32_t nextTypeSlot() {
    static uint32_t next = 0;
    return next++;
}

// ---------------------------------------------------------------------------
// [SECTION] Misuse
// ---------------------------------------------------------------------------

namespace {

// The T of componentSignature<T>'s text: "... [with T = bkn::Unit]" from g++,
// "... [T = bkn::Unit]" from clang; the whole text when neither fits.
std::string_view componentNameIn(std::string_view signature) {
    const size_t start = signature.find("T = ");
    const size_t end   = signature.rfind(']');
    if (start == std::string_view::npos || end == std::string_view::npos || end < start) return signature;
    return signature.substr(start + 4, end - start - 4);
}

}  // namespace

void registryMisuse(RegistryMisuse what, const char* signature, Entity e) {
    if (what == RegistryMisuse::CreatePastLastIndex) {
        std::fprintf(stderr, "Registry: create past the last entity index: all %u indices are in use\n",
                     kEntityIndexMask);
    } else {
        const char* text = what == RegistryMisuse::EmplaceTwice ? "emplace of a component the entity already has"
                                                                : "get of a component the entity does not have";
        const std::string_view name = componentNameIn(signature ? signature : "");
        std::fprintf(stderr, "Registry: %s: %.*s, entity index %u version %u\n", text, static_cast<int>(name.size()),
                     name.data(), entityIndex(e), entityVersion(e));
    }
    std::abort();
}

// ---------------------------------------------------------------------------
// [SECTION] Storage
// ---------------------------------------------------------------------------

bool StorageBase::contains(Entity e) const { return e != kNullEntity && slotOf(e) != kAbsent; }

void StorageBase::setSparse(uint32_t index, uint32_t slot) {
    const uint32_t page = index >> kPageBits;
    if (sparse.size() <= page) sparse.resize(page + 1);
    if (!sparse[page]) {
        sparse[page] = std::make_unique<uint32_t[]>(kPageSize);
        for (uint32_t i = 0; i < kPageSize; ++i) sparse[page][i] = kAbsent;
    }
    sparse[page][index & (kPageSize - 1)] = slot;
}

uint32_t StorageBase::pushEntity(Entity e) {
    const uint32_t slot = static_cast<uint32_t>(packed.size());
    packed.push_back(e);
    setSparse(entityIndex(e), entityBits(makeEntity(slot, entityVersion(e))));
    return slot;
}

void StorageBase::swapPopEntity(Entity e) {
    const uint32_t slot = slotOf(e);
    const Entity   last = packed.back();
    packed[slot]        = last;
    setSparse(entityIndex(last), entityBits(makeEntity(slot, entityVersion(last))));
    packed.pop_back();
    setSparse(entityIndex(e), kAbsent);
}

// ---------------------------------------------------------------------------
// [SECTION] Registry
// ---------------------------------------------------------------------------

Entity Registry::create() {
    ++alive;
    if (!freeList.empty()) {
        const uint32_t index = freeList.back();
        freeList.pop_back();
        const Entity e = makeEntity(index, entityVersion(slots[index]));
        slots[index]   = e;
        live[index]    = 1;
        return e;
    }
    const uint32_t index = static_cast<uint32_t>(slots.size());
    // Index 0xFFFFF with version 0xFFF would read as the null entity: the last index is never handed out.
    if (index >= kEntityIndexMask) [[unlikely]]
        registryMisuse(RegistryMisuse::CreatePastLastIndex, nullptr, kNullEntity);
    const Entity e = makeEntity(index, 0);
    slots.push_back(e);
    live.push_back(1);
    return e;
}

void Registry::destroy(Entity e) {
    if (!valid(e)) return;
    for (const uint32_t id : poolOrder) pools[id]->removeEntity(*this, e);
    const uint32_t index = entityIndex(e);
    // The freed slot keeps the version its next entity will carry (wrapping within 12 bits).
    slots[index] = makeEntity(index, (entityVersion(e) + 1) & kEntityVersionMask);
    live[index]  = 0;
    freeList.push_back(index);
    --alive;
}

bool Registry::valid(Entity e) const {
    if (e == kNullEntity) return false;
    const uint32_t index = entityIndex(e);
    // A freed slot holds the next version, which a stale handle can equal
    // after 4096 reuses: the live flag decides.
    return index < slots.size() && slots[index] == e && live[index];
}

uint32_t Registry::currentVersion(uint32_t index) const {
    return index < slots.size() ? entityVersion(slots[index]) : 0;
}

}  // namespace bkn
