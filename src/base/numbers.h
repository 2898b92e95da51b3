#pragma once
// Number helpers shared by every reader and builder.

#include <cstdint>
#include <string>

namespace bkn {

// Pi in double for the deterministic math, and the float nearest it for everything
// else; both are the one definition of pi in the program.
constexpr double kPiDouble = 3.141592653589793;
constexpr float  kPi       = static_cast<float>(kPiDouble);
constexpr float  kTwoPi    = 2.0f * kPi;

// Single-precision pi / 180, the factor every reader turns degrees into radians with.
constexpr float kDegreesToRadians = 0.017453292f;

constexpr float degreesToRadians(float degrees) { return degrees * kDegreesToRadians; }

// lo <= v <= hi; false for NaN.
constexpr bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }

// v held within 0..1; NaN gives 0.
constexpr float clampUnit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// The angle t of the way from a to b along the shorter way, radians.
float lerpAngle(float a, float b, float t);

// A float truncated toward zero, clamped to the 32-bit range; NaN gives 0.
int32_t truncateToInt(float value);

// A float rounded half away from zero, clamped to the 32-bit range; NaN gives 0.
int32_t roundToInt(float value);

// A float truncated toward zero and held within +-1e9, so that index sums and a +1
// cannot overflow; NaN gives -1e9.
int32_t truncateHeld(float value);

// The whole number at or below value, held within 0..hi; NaN gives 0.
int32_t floorToIndex(float value, int32_t hi);

// The nearest whole number (halves away from zero), held within 0..hi; NaN gives 0.
int32_t roundToIndex(float value, int32_t hi);

// Optional sign and digits at the front of a word, clamped to 32 bits; 0 when there are none.
int32_t leadingInt(const std::string& word);

// The number at the front of a word after an optional sign: decimal with an optional
// exponent, "0x" hexadecimal with an optional power-of-two exponent, or inf, infinity,
// nan in any case; too large for a float is infinite, too small is zero. used: bytes
// read, 0 (and the value 0) when the word does not begin with a number.
float leadingFloat(const std::string& word, size_t& used);

}  // namespace bkn
