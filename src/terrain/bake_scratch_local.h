#pragma once
// Scratch arrays of the ground bakes. The allocation leaves them unwritten and
// the worker threads write them first, so that a large array's pages are
// faulted in on every core instead of one.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/parallel.h"

namespace bkn {

template <typename T>
struct Scratch {
    std::unique_ptr<T[]> data;
    size_t               size = 0;

    Scratch() = default;
    explicit Scratch(size_t n) : data(new T[n]), size(n) {}
    T&       operator[](size_t i) { return data[i]; }
    const T& operator[](size_t i) const { return data[i]; }
    T*       get() { return data.get(); }
    const T* get() const { return data.get(); }
};

// Items per band when a scratch array is filled: large enough that handing out
// a band costs little beside writing it.
constexpr int32_t kScratchBand = 1 << 16;

template <typename T>
void fillScratch(Scratch<T>& s, T value, int threads) {
    parallelForBands(0, int32_t(s.size), kScratchBand, threads, [&](int32_t begin, int32_t end) {
        for (size_t i = size_t(begin); i < size_t(end); ++i) s.data[i] = value;
    });
}

}  // namespace bkn
