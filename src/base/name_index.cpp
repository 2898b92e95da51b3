/*
 * Keeps list positions in an open-addressing hash table. insert and reserve call each other:
 * insert grows the table before it would pass half full, and reserve puts the old slots back
 * through insert, which then has room and does not grow again.
 */
#include "base/name_index.h"

#include <algorithm>
#include <bit>

namespace bkn {

uint64_t hashNoCase(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        const auto lowered = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        hash = (hash ^ lowered) * 1099511628211ull;
    }
    return hash;
}

void NoCaseIndex::clear() {
    slots_.clear();
    count_ = 0;
    shift_ = 64;
}

void NoCaseIndex::reserve(size_t names) {
    if (names * 2 <= slots_.size()) return;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(16, std::bit_ceil(names * 2)), Slot{});
    // 16 slots give a shift of 60, leaving a 4-bit slot number, 0..15.
    shift_ = 64 - std::countr_zero(slots_.size());
    count_ = 0;
    for (const Slot& slot : old)
        if (slot.position >= 0) insert(slot.hash, slot.position);
}

void NoCaseIndex::insert(uint64_t hash, int32_t position) {
    if ((count_ + 1) * 2 > slots_.size()) reserve(std::max<size_t>(8, (count_ + 1) * 2));
    const size_t mask = slots_.size() - 1;
    size_t       i    = slotOf(hash);
    while (slots_[i].position >= 0) i = (i + 1) & mask;
    slots_[i] = {hash, position};
    ++count_;
}

}  // namespace bkn
