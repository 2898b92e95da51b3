// The ground bakes' key: the stripe hash, the program's identity and the
// inputs hashed in a fixed order.
//
// Index
//   [SECTION] Stripe hash
//   [SECTION] Program identity
//   [SECTION] Key

#include "game/ground_bake_key.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

#if defined(__linux__)
#include <elf.h>
#include <link.h>
#endif

#include "data/scenery_defs.h"
#include "game/game.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Stripe hash
//-----------------------------------------------------------------------------

namespace {

// Large odd multipliers with well-mixed bits, as the common 64-bit stream hashes use.
constexpr uint64_t kHashPrime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kHashPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kHashPrime3 = 0x165667B19E3779F9ULL;
constexpr uint64_t kHashPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr uint64_t kHashPrime5 = 0x27D4EB2F165667C5ULL;

// Takes bits from 1 to 63 only: with 0 the right shift would be by 64, which is undefined. The
// callers here pass fixed counts between 1 and 31.
constexpr uint64_t rotateLeft(uint64_t v, int bits) { return (v << bits) | (v >> (64 - bits)); }

// Copied rather than read through a cast pointer, because p may lie at any address. The word takes
// the machine's byte order, so the same bytes hash differently on little-endian and big-endian
// machines.
uint64_t readWord(const uint8_t* p) {
    uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint32_t readHalfWord(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The multiplication carries low bits upwards and the rotation brings high bits down again, so
// repeated rounds spread a word over the whole lane. Overflow wraps, as unsigned arithmetic does.
uint64_t stripeRound(uint64_t lane, uint64_t word) {
    lane += word * kHashPrime2;
    return rotateLeft(lane, 31) * kHashPrime1;
}

uint64_t mergeLane(uint64_t h, uint64_t lane) {
    h ^= stripeRound(0, lane);
    return h * kHashPrime1 + kHashPrime4;
}

// Reads exactly 32 bytes: lane 0 takes bytes 0 to 7, lane 3 takes bytes 24 to 31. The caller must
// have them all.
void hashStripe(uint64_t lanes[4], const uint8_t* p) {
    for (int i = 0; i < 4; ++i) lanes[i] = stripeRound(lanes[i], readWord(p + 8 * i));
}

}  // namespace

ByteHasher::ByteHasher(uint64_t seed) {
    lanes[0] = seed + kHashPrime1 + kHashPrime2;
    lanes[1] = seed + kHashPrime2;
    lanes[2] = seed;
    lanes[3] = seed - kHashPrime1;
}

// Whole stripes go straight from the caller's memory into the lanes; only the remainder waits in
// tail. Between calls tailBytes is 0 to 31. Adding 20 bytes twice keeps 20, then takes 12 to
// complete a stripe and keeps the last 8, just as one call with 40 bytes would.
void ByteHasher::add(const void* data, size_t bytes) {
    if (bytes == 0) return;  // an empty list may have no storage at all
    const uint8_t* p = static_cast<const uint8_t*>(data);
    total += bytes;
    if (tailBytes > 0) {
        const size_t take = std::min(bytes, sizeof tail - tailBytes);
        std::memcpy(tail + tailBytes, p, take);
        tailBytes += take;
        p += take;
        bytes -= take;
        // The input is used up here. Going on would reach the last assignment and set tailBytes to
        // 0, losing what was gathered.
        if (tailBytes < sizeof tail) return;
        hashStripe(lanes, tail);
        tailBytes = 0;
    }
    for (; bytes >= sizeof tail; p += sizeof tail, bytes -= sizeof tail) hashStripe(lanes, p);
    if (bytes > 0) std::memcpy(tail, p, bytes);
    tailBytes = bytes;
}

// Changes no member, so more bytes may be added afterwards and finish called again. A stream
// shorter than 32 bytes leaves the lanes at their seeded start and enters through the tail alone.
uint64_t ByteHasher::finish() const {
    uint64_t h = rotateLeft(lanes[0], 1) + rotateLeft(lanes[1], 7) + rotateLeft(lanes[2], 12) +
                 rotateLeft(lanes[3], 18);
    for (const uint64_t lane : lanes) h = mergeLane(h, lane);
    h += total;
    const uint8_t* p = tail;
    size_t         left = tailBytes;
    // The rest goes in by falling sizes: 15 bytes make one word of 8, one of 4 and three single
    // bytes.
    for (; left >= 8; p += 8, left -= 8) h = rotateLeft(h ^ stripeRound(0, readWord(p)), 27) * kHashPrime1 + kHashPrime4;
    if (left >= 4) {
        h = rotateLeft(h ^ (uint64_t(readHalfWord(p)) * kHashPrime1), 23) * kHashPrime2 + kHashPrime3;
        p += 4;
        left -= 4;
    }
    for (; left > 0; ++p, --left) h = rotateLeft(h ^ (uint64_t(*p) * kHashPrime5), 11) * kHashPrime1;
    // The shifts fold the high bits into the low ones, which multiplication alone never does, so
    // late input reaches the whole result.
    h ^= h >> 33;
    h *= kHashPrime2;
    h ^= h >> 29;
    h *= kHashPrime3;
    h ^= h >> 32;
    return h;
}

uint64_t hashBytes(const void* data, size_t bytes, uint64_t seed) {
    ByteHasher hasher(seed);
    hasher.add(data, bytes);
    return hasher.finish();
}

//-----------------------------------------------------------------------------
// [SECTION] Program identity
//-----------------------------------------------------------------------------

namespace {

#if defined(__linux__)
// The GNU build id of the program itself (the first object the loader lists).
int noteBuildId(dl_phdr_info* info, size_t, void* out) {
    std::string& id = *static_cast<std::string*>(out);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE) continue;
        // The header's address is relative to where the object was loaded, so the load base is
        // added.
        const uint8_t* p = reinterpret_cast<const uint8_t*>(info->dlpi_addr + segment.p_vaddr);
        const uint8_t* end = p + segment.p_memsz;
        while (p + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            std::memcpy(&note, p, sizeof note);
            const uint8_t* name = p + sizeof note;
            // Name and descriptor are each padded to a multiple of four: a size of 4 stays 4, a
            // size of 5 takes 8.
            const uint8_t* desc = name + ((note.n_namesz + 3u) & ~3u);
            const uint8_t* next = desc + ((note.n_descsz + 3u) & ~3u);
            if (next > end) break;
            // The name's size of 4 counts its closing zero, and the comparison covers that zero
            // too.
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                for (uint32_t b = 0; b < note.n_descsz; ++b) {
                    char hex[3];
                    std::snprintf(hex, sizeof hex, "%02x", unsigned(desc[b]));
                    id += hex;
                }
                // A non-zero return ends dl_iterate_phdr, so no shared library's id is appended.
                return 1;
            }
            p = next;
        }
    }
    return 1;  // only the program itself is asked
}
#endif

}  // namespace

// Built on the first call and kept for the life of the program; the language makes that first call
// safe from several threads at once. Without a build id the text is the version label alone.
const std::string& programIdentity() {
    static const std::string identity = [] {
        std::string text = kVersionLabel;
#if defined(__linux__)
        std::string buildId;
        dl_iterate_phdr(noteBuildId, &buildId);
        if (!buildId.empty()) text += " build " + buildId;
#endif
        return text;
    }();
    return identity;
}

//-----------------------------------------------------------------------------
// [SECTION] Key
//-----------------------------------------------------------------------------

namespace {

// Two seeds: the key's halves are hashes of the same stream that share nothing.
constexpr uint64_t kKeySeedLow  = 0x51756C6D6F6F7231ULL;
constexpr uint64_t kKeySeedHigh = 0x47726F756E643232ULL;

struct KeyHasher {
    ByteHasher low{kKeySeedLow}, high{kKeySeedHigh};

    void add(const void* data, size_t bytes) {
        low.add(data, bytes);
        high.add(data, bytes);
    }
    template <typename T>
    void addValue(const T& value) {
        // The raw bytes are hashed, padding included, so a value type should have none: equal
        // values could otherwise give different keys.
        static_assert(std::is_trivially_copyable_v<T>);
        add(&value, sizeof value);
    }
    // The length first, so that neighbouring layers cannot trade bytes.
    template <typename T>
    void addList(const std::vector<T>& list) {
        static_assert(std::is_trivially_copyable_v<T>);
        // Without lengths the lists {1, 2}, {3} and {1}, {2, 3} would hash alike.
        addValue(uint64_t(list.size()));
        add(list.data(), list.size() * sizeof(T));
    }
};

}  // namespace

// The order of the calls is part of the key, so moving one changes every key. The inputs' pointers
// are followed without a test and must all be set.
GroundBakeKey groundBakeKeyOf(const GroundBakeInputs& inputs, uint32_t formatVersion) {
    static_assert(sizeof(CliffSettings) == 6 * sizeof(float), "every cliff setting is in the key");
    static_assert(sizeof(GroundColours) == 15 * sizeof(float), "the colours have no padding");
    KeyHasher h;
    const std::string& program = programIdentity();
    h.addValue(uint64_t(program.size()));
    h.add(program.data(), program.size());
    h.addValue(formatVersion);

    const Terrain& t = *inputs.terrain;
    h.addValue(t.width);
    h.addValue(t.depth);
    h.addValue(t.cellSize);
    h.addList(t.heights);
    for (const std::vector<uint32_t>& layer : t.paintLayers) h.addList(layer);
    h.addList(t.surfaceHeights);
    h.addList(t.deckMask);
    h.addList(t.deckEdge);
    h.addList(t.waterLevels);
    h.addList(*inputs.blocked);
    h.addList(*inputs.reachable);
    h.addValue(*inputs.cliffs);
    h.addValue(*inputs.colours);
    return {.low = h.low.finish(), .high = h.high.finish()};
}

std::string groundBakeKeyText(const GroundBakeKey& key) {
    char text[33];
    // Each half is padded with zeros to 16 digits, which gives 32 characters and the closing zero.
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(key.high),
                  static_cast<unsigned long long>(key.low));
    return text;
}

}  // namespace bkn
