#pragma once
// The first position of each name of a list, found in any letter case with no
// allocation per lookup. The list keeps the names; the index keeps their hashes
// and positions and asks the list (nameAt) for a name to tell equal hashes apart.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/ini.h"

namespace bkn {

// FNV-1a of the text with ASCII letters lowered: equal for names equal in any letter case.
uint64_t hashNoCase(std::string_view text);

class NoCaseIndex {
public:
    void   clear();
    size_t size() const { return count_; }
    // Room for this many names without growing again.
    void   reserve(size_t names);

    // The position of the first added name equal to name in any letter case, or -1.
    template <class NameAt>
    int32_t find(std::string_view name, NameAt nameAt) const {
        return findHashed(hashNoCase(name), name, nameAt);
    }
    // Adds the name at position; a name already there keeps its first position.
    template <class NameAt>
    void add(int32_t position, NameAt nameAt) {
        const std::string_view name = nameAt(position);
        const uint64_t         hash = hashNoCase(name);
        if (findHashed(hash, name, nameAt) < 0) insert(hash, position);
    }

private:
    struct Slot {
        uint64_t hash     = 0;
        int32_t  position = -1;  // -1: empty
    };

    template <class NameAt>
    int32_t findHashed(uint64_t hash, std::string_view name, NameAt nameAt) const {
        if (slots_.empty()) return -1;
        const size_t mask = slots_.size() - 1;
        for (size_t i = slotOf(hash);; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.position < 0) return -1;
            if (slot.hash == hash && equalsNoCase(nameAt(slot.position), name)) return slot.position;
        }
    }
    void insert(uint64_t hash, int32_t position);
    // The top bits of the hash spread by a multiply: FNV's low bits vary little between similar names.
    size_t slotOf(uint64_t hash) const { return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ull) >> shift_); }

    std::vector<Slot> slots_;  // a power of two long, never more than half full
    size_t            count_ = 0;
    int               shift_ = 64;  // 64 less the bits of a slot number
};

}  // namespace bkn
