#pragma once
// The searches' open list: keys of (f, index) in a 4-ary heap, and the bucketed list
// over it that keeps only the lowest bucket of f in the heap.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bkn {

// Open-list key: least f first, then the smaller index. f is never negative, so its
// bits order like the float itself and one 64-bit compare does both.
inline uint64_t openKey(float f, int32_t index) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return (static_cast<uint64_t>(bits) << 32) | static_cast<uint32_t>(index);
}

// The open list is a 4-ary min-heap of keys: half the levels of a binary heap, and the
// four children of a node share one cache line. Any exact heap pops the same order.
inline void heapPush(std::vector<uint64_t>& heap, uint64_t key) {
    size_t at = heap.size();
    heap.push_back(key);
    uint64_t* h = heap.data();
    while (at > 0) {
        const size_t up = (at - 1) / 4;
        if (h[up] <= key) break;
        h[at] = h[up];
        at    = up;
    }
    h[at] = key;
}

// Where the least of the four keys from `first` sits. The comparisons become
// flags added to indices: which child wins cannot be foreseen, so a branch on it
// would be mispredicted half the time.
[[gnu::always_inline]] inline size_t leastOfFour(const uint64_t* h, size_t first) {
    const size_t a = first + static_cast<size_t>(h[first + 1] < h[first]);
    const size_t b = first + 2 + static_cast<size_t>(h[first + 3] < h[first + 2]);
    return a + (b - a) * static_cast<size_t>(h[b] < h[a]);
}

// Moves `key` down from `at` in a heap of n keys to where it belongs.
inline void siftDown(uint64_t* h, size_t n, size_t at, uint64_t key) {
    for (;;) {
        const size_t first = 4 * at + 1;
        if (first >= n) break;
        size_t best = first;
        if (first + 4 <= n) {
            // Full families (nearly all): the least of four without branches.
            best = leastOfFour(h, first);
        } else {
            for (size_t c = first + 1; c < n; ++c)
                if (h[c] < h[best]) best = c;
        }
        if (key <= h[best]) break;
        h[at] = h[best];
        at    = best;
    }
    h[at] = key;
}

// Takes the least key. The hole left at the top walks down along the lesser children
// to the bottom and the last key climbs back from there: it nearly always belongs low,
// so this costs fewer unforeseeable branches than sifting it down from the top.
inline int32_t heapPop(std::vector<uint64_t>& heap) {
    const uint64_t top  = heap[0];
    const uint64_t last = heap.back();
    heap.pop_back();
    const size_t n = heap.size();
    if (n == 0) return static_cast<int32_t>(top & 0xFFFFFFFFu);
    uint64_t* h  = heap.data();
    size_t    at = 0;
    for (;;) {
        const size_t first = 4 * at + 1;
        if (first + 4 > n) break;
        const size_t best = leastOfFour(h, first);
        h[at]             = h[best];
        at                = best;
    }
    // A last family of fewer than four, then the climb.
    const size_t first = 4 * at + 1;
    if (first < n) {
        size_t best = first;
        for (size_t c = first + 1; c < n; ++c)
            if (h[c] < h[best]) best = c;
        h[at] = h[best];
        at    = best;
    }
    while (at > 0) {
        const size_t up = (at - 1) / 4;
        if (h[up] <= last) break;
        h[at] = h[up];
        at    = up;
    }
    h[at] = last;
    return static_cast<int32_t>(top & 0xFFFFFFFFu);
}

// Turns a list of keys into a heap, from the last parent up.
inline void heapify(std::vector<uint64_t>& heap) {
    const size_t n = heap.size();
    if (n < 2) return;
    for (size_t at = (n - 2) / 4 + 1; at-- > 0;) siftDown(heap.data(), n, at, heap[at]);
}

// One open-list key waiting in a later bucket, chained to the bucket's previous one.
struct OpenEntry {
    uint64_t key;
    int32_t  next;  // index in the entries, or -1
};

// The open list: entries are spread by f into buckets of 1/16 of a cell of cost, and
// only the lowest bucket is kept as a heap. Every key of that heap is below every key
// of a later bucket, so entries leave in exactly the (f, index) order of one heap over
// them all, while the heap stays small. Keys at or below the current bucket (rounding)
// join the heap; far keys share the last bucket. A bucket drops the entries of nodes
// closed meanwhile as it becomes the heap: they would only be popped and skipped.
// Its memory is kept from search to search.
struct OpenBuckets {
    static constexpr float   kBucketsPerCost = 16.0f;
    static constexpr int32_t kMaxBuckets     = 1 << 16;

    std::vector<uint64_t>  heap;        // the lowest bucket
    std::vector<int32_t>   bucketHead;  // the later buckets, by f: the last entry put in each, or -1
    std::vector<OpenEntry> entries;     // every entry of those buckets, in the order they came
    float                  base    = 0.0f;  // f of the first entry
    int32_t                current = 0;     // bucket of the heap
    int32_t                highest = 0;     // highest bucket written in this search
    size_t                 waiting = 0;     // entries in later buckets

    // Empties the list for a search whose first entry has f firstF.
    void begin(float firstF) {
        const int32_t last = std::min<int32_t>(highest, static_cast<int32_t>(bucketHead.size()) - 1);
        std::fill(bucketHead.begin(), bucketHead.begin() + (last + 1), -1);
        entries.clear();
        heap.clear();
        base    = firstF;
        current = highest = 0;
        waiting = 0;
    }
    bool empty() const { return heap.empty() && waiting == 0; }
    int32_t bucketOf(float f) const {
        const float x = (f - base) * kBucketsPerCost;
        if (!(x < static_cast<float>(kMaxBuckets - 1))) return kMaxBuckets - 1;
        return x > 0.0f ? static_cast<int32_t>(x) : 0;
    }
    [[gnu::always_inline]] void push(float f, int32_t index) {
        const uint64_t key    = openKey(f, index);
        const int32_t  bucket = bucketOf(f);
        if (bucket <= current) {
            heapPush(heap, key);
            return;
        }
        if (static_cast<size_t>(bucket) >= bucketHead.size()) bucketHead.resize(static_cast<size_t>(bucket) + 1, -1);
        int32_t& head = bucketHead[static_cast<size_t>(bucket)];
        entries.push_back({key, head});
        head    = static_cast<int32_t>(entries.size()) - 1;
        highest = std::max(highest, bucket);
        ++waiting;
    }
    // The open node of least (f, index), or -1 when none is left; closed(index) tells
    // the nodes closed since they were put in a later bucket.
    template <class Closed>
    int32_t pop(Closed&& closed) {
        while (heap.empty()) {
            if (waiting == 0) return -1;
            const int32_t head = bucketHead[static_cast<size_t>(++current)];
            for (int32_t e = head; e >= 0; e = entries[static_cast<size_t>(e)].next) {
                --waiting;
                const uint64_t key = entries[static_cast<size_t>(e)].key;
                if (!closed(static_cast<int32_t>(key & 0xFFFFFFFFu))) heap.push_back(key);
            }
            heapify(heap);
        }
        return heapPop(heap);
    }
};

}  // namespace bkn
