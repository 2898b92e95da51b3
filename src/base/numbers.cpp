#include "base/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bkn {

namespace {

// A float beyond the 32-bit range has no integer value to convert to: hold it at the limit.
int32_t clampToInt(double whole) {
    if (whole <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (whole >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(whole);
}

}  // namespace

int32_t truncateToInt(float value) {
    if (std::isnan(value)) return 0;
    return clampToInt(std::trunc(double(value)));
}

int32_t roundToInt(float value) {
    if (std::isnan(value)) return 0;
    return clampToInt(std::round(double(value)));
}

int32_t truncateHeld(float value) {
    if (!(value > -1.0e9f)) return -1000000000;
    if (value > 1.0e9f) return 1000000000;
    return int32_t(value);
}

namespace {

// Compares as floats first, so a huge or NaN value never reaches the conversion.
int32_t holdIndex(float whole, int32_t hi) {
    if (!(whole >= 0.0f)) return 0;
    if (!(whole < float(hi))) return std::max(0, hi);
    return int32_t(whole);
}

}  // namespace

int32_t floorToIndex(float value, int32_t hi) { return holdIndex(std::floor(value), hi); }

int32_t roundToIndex(float value, int32_t hi) { return holdIndex(std::round(value), hi); }

int32_t leadingInt(const std::string& word) {
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
    int64_t v = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
        v = std::min<int64_t>(v * 10 + (word[i] - '0'), int64_t(1) << 32);
    if (negative) v = -v;
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace bkn
