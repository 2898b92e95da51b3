#pragma once
// What the BC7 encoder's files share: the format's published tables, the tables
// initBc7Tables builds from them, and the encoded subsets that the packing writes.

#include <cstdint>
#include <limits>

namespace bkn::bc7 {

inline constexpr uint64_t kBc7NoError = std::numeric_limits<uint64_t>::max();

// ---- published tables

inline constexpr uint8_t kBc7Weights2[4] = {0, 21, 43, 64};
inline constexpr uint8_t kBc7Weights3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
inline constexpr uint8_t kBc7Weights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

// Subset of each texel, in row order, for the 64 two-subset partitions.
inline constexpr uint8_t kBc7Partitions2[64][16] = {
    {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1},
    {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},
    {0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1},
    {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1},
    {0, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1},
    {0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1},
    {0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1},
    {0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1},
    {0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0},
    {0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0},
    {0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0},
    {0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1},
    {0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0},
    {0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0},
    {0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 0, 0},
    {0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0},
    {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0},
    {0, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0},
    {0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0},
    {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1},
    {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},
    {0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0},
    {0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0},
    {0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0},
    {0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0},
    {0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1},
    {0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1},
    {0, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0},
    {0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0},
    {0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0},
    {0, 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0},
    {0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0},
    {0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1},
    {0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1},
    {0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0},
    {0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0},
    {0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0},
    {0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0},
    {0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1},
    {0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 1},
    {0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0},
    {0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 0},
    {0, 1, 1, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1},
    {0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1},
    {0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1},
    {0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1},
    {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1},
    {0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0},
    {0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0},
    {0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1},
};

// The texel of the second subset whose index is stored without its top bit.
inline constexpr uint8_t kBc7Anchors2[64] = {
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 2,  8,  2,  2,  8,  8,  15, 2,  8,  2,  2,  8,  8,  2,  2,
    15, 15, 6,  8,  2,  8,  15, 15, 2,  8,  2,  2,  2,  15, 15, 6,
    6,  2,  6,  8,  15, 15, 2,  2,  15, 15, 15, 15, 15, 2,  2,  15,
};

// The partitions that win most often come first, so that the early exits bite.
inline constexpr uint8_t kBc7SearchOrder[64] = {
    0,  13, 1,  2,  15, 14, 10, 16, 3,  23, 26, 6,  7,  21, 19, 29, 8,  4,  9,  20, 5,  31,
    22, 17, 18, 11, 12, 30, 24, 25, 28, 27, 32, 33, 34, 45, 46, 51, 49, 50, 48, 38, 39, 37,
    53, 52, 54, 36, 57, 58, 55, 41, 40, 42, 43, 59, 44, 56, 47, 35, 60, 63, 62, 61,
};

// Search positions where the filter applies; the last one also ends the plain search.
inline constexpr uint32_t kBc7FilterFirst = 14;
inline constexpr uint32_t kBc7FilterLast = 34;

// A partition at the filtered positions is tried only when the best of the first
// 14 positions is one of its neighbours in shape.
struct Bc7FilterRule {
    uint8_t partition;
    uint8_t count;
    uint8_t firstBest[6];
};

inline constexpr Bc7FilterRule kBc7FilterRules[] = {
    {19, 3, {13, 15, 21}},          {9, 3, {1, 7, 15}},
    {20, 3, {13, 16, 23}},          {5, 3, {0, 1, 7}},
    {18, 2, {13, 14}},              {12, 3, {7, 13, 15}},
    {30, 4, {13, 14, 15, 16}},      {25, 5, {0, 1, 14, 16, 23}},
    {33, 6, {0, 1, 2, 3, 23, 26}},  {34, 6, {10, 13, 14, 15, 16, 26}},
};

// ---- built tables

struct Bc7SingleEntry {
    uint16_t error;  // squared difference of the decoded value
    uint8_t low;
    uint8_t high;
};

// One index precision: its published weights and the numbers least squares needs.
struct Bc7IndexSet {
    int32_t count = 0;
    const uint8_t* weights = nullptr;
    float ww[16] = {};  // w^2
    float wm[16] = {};  // w (1 - w)
    float mm[16] = {};  // (1 - w)^2
    float w[16] = {};
};

struct Bc7Tables {
    float thresholds5[32][2] = {};  // 5-bit code plus p-bit: round up above this
    float thresholds6[64][2] = {};
    float thresholds7[128] = {};
    Bc7SingleEntry single1[256][2] = {};  // by value and shared p-bit
    Bc7SingleEntry single7[256][4] = {};  // by value and low p-bit + 2 x high p-bit
    uint16_t partitionMasks[64] = {};     // bit n: texel n is in subset 1
    uint64_t filterMasks[64] = {};        // bit n: allowed when partition n led the first positions
    Bc7IndexSet indices2, indices3, indices4;
    bool built = false;
};

extern Bc7Tables gBc7Tables;

// A code with its p-bit appended (bits wide in all) widened to 8 bits by repeating its top bits.
inline constexpr int32_t bc7Expand(int32_t value, int32_t bits) {
    const int32_t shifted = value << (8 - bits);
    return shifted | (shifted >> bits);
}

// ---- encoded subsets

struct Bc7Codes {
    uint8_t low[4] = {};  // without p-bit
    uint8_t high[4] = {};
    uint8_t pbits[2] = {};
};

struct Bc7SubsetResult {
    uint64_t error = kBc7NoError;
    Bc7Codes codes;
    uint8_t selectors[16] = {};  // one per texel of the subset, in its order
};

struct Bc7AlphaResult {
    uint64_t error = kBc7NoError;
    int32_t low = 0;
    int32_t high = 0;
    uint8_t selectors[16] = {};
};

// ---- packing (bc7_packing.cpp)
void bc7PackMode6(uint8_t out[16], const Bc7SubsetResult& result);
// Modes 1 and 7: the subsets' selectors back in block order, anchors fixed, fields written.
void bc7PackTwoSubsets(uint8_t out[16], int32_t mode, uint32_t partition, const Bc7SubsetResult results[2]);
void bc7PackMode5(uint8_t out[16], const Bc7SubsetResult& colour, const Bc7AlphaResult& alpha);

}  // namespace bkn::bc7
