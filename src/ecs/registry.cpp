#include "ecs/registry.h"

// Index:
// [SECTION] Misuse
// [SECTION] Storage
// [SECTION] Registry

#include <algorithm>
#include <cstdint>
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

void Registry::destroyChecked(Entity e) {
    if (!valid(e)) return;
    // The registry has pools, or destroy would have released the entity itself.
    // By position: a listener may make the first storage of a type, which grows poolOrder.
    for (size_t i = 0; i < poolOrder.size(); ++i) {
        StorageBase& pool = *pools[poolOrder[i]];
        if (!pool.empty() && pool.contains(e)) pool.removeEntity(*this, e);
    }
    // A destruction listener may have destroyed it already.
    if (valid(e)) release(e);
}

Entity Registry::createFresh() {
    const uint32_t index = static_cast<uint32_t>(slots.size());
    // Index 0xFFFFF with version 0xFFF would read as the null entity: the last index is never handed out.
    if (index >= kEntityIndexMask) [[unlikely]]
        registryMisuse(RegistryMisuse::CreatePastLastIndex, nullptr, kNullEntity);
    if (slots.size() == slots.capacity()) growSlots();
    const Entity e = makeEntity(index, 0);
    slots.push_back(e);
    if (poolOrder.empty()) bareSlots = static_cast<uint32_t>(slots.size());
    return e;
}

void Registry::growSlots() {
    slots.reserve(std::max<size_t>(64, 2 * slots.capacity()));
    // A load and an earlier store whose addresses share the low 12 bits wait on each other.
    // Stack and slots walk in step (a run of creates pops the stack as it fills the slots), so
    // the stack starts half a page off the slots' start. Not value-initialised: pages of the
    // stack are touched only as indices are freed.
    constexpr size_t          kPage = 4096 / sizeof(Entity);
    std::unique_ptr<Entity[]> block = std::make_unique_for_overwrite<Entity[]>(slots.capacity() + kPage);
    const size_t slotsAt = (reinterpret_cast<uintptr_t>(slots.data()) / sizeof(Entity)) % kPage;
    const size_t blockAt = (reinterpret_cast<uintptr_t>(block.get()) / sizeof(Entity)) % kPage;
    Entity* const stack  = block.get() + (slotsAt + kPage / 2 + kPage - blockAt) % kPage;
    std::copy(freeEntities, freeEntities + freeCount, stack);
    freeEntities = stack;
    freeBlock    = std::move(block);
}

}  // namespace bkn
