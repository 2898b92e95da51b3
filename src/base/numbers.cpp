#include "base/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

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

// std::from_chars ignores the process's locale, so "2.5" is 2.5 even where the
// decimal mark is a comma.
float leadingFloat(const std::string& text, size_t& used) {
    used = 0;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '+' || *p == '-')) ++p;
    if (p == end || *p == '+' || *p == '-') return 0.0f;  // from_chars would take a second sign
    float v = 0.0f;
    const char* digits = p;
    std::chars_format format = std::chars_format::general;
    std::from_chars_result r{p, std::errc::invalid_argument};
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && p[2] != '+' && p[2] != '-') {
        r = std::from_chars(p + 2, end, v, std::chars_format::hex);
        if (r.ec != std::errc::invalid_argument) digits = p + 2, format = std::chars_format::hex;
    }
    if (r.ec == std::errc::invalid_argument) r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return 0.0f;
    if (r.ec == std::errc::result_out_of_range) {
        // Too large for a float is infinite; too small rounds to zero.
        double d = 0.0;
        const auto rd = std::from_chars(digits, r.ptr, d, format);
        const bool tiny = rd.ec == std::errc() ? std::fabs(d) < 1.0
                                               : std::string_view(digits, size_t(r.ptr - digits)).find('-') !=
                                                     std::string_view::npos;
        v = tiny ? 0.0f : std::numeric_limits<float>::infinity();
    }
    used = size_t(r.ptr - begin);
    return negative ? -v : v;
}

float lerpAngle(float a, float b, float t) {
    float d = std::fmod(b - a + kPi, kTwoPi);
    if (d < 0.0f) d += kTwoPi;
    return a + (d - kPi) * t;
}

}  // namespace bkn
