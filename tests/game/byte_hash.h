#pragma once
// FNV-1a over bytes, for the golden hashes of built meshes.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace bkn::test {

struct ByteHash {
    uint64_t value = 14695981039346656037ull;

    void bytes(const void* data, size_t size) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void add(const T& item) {
        bytes(&item, sizeof(item));
    }
};

// A shipped map's expected hash.
struct GoldenHash {
    std::string id;
    uint64_t    hash = 0;
};

// Checks a map's hash against its entry, or fails naming the hash to add.
inline void expectGoldenHash(std::span<const GoldenHash> golden, const std::string& id, uint64_t hash) {
    for (const GoldenHash& g : golden)
        if (g.id == id) {
            EXPECT_EQ(hash, g.hash) << id;
            return;
        }
    ADD_FAILURE() << "no golden hash for " << id << ": " << hash << "ull";
}

}  // namespace bkn::test
