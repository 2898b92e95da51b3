#include "base/det_math.h"

#include "base/numbers.h"

#include <cmath>
#include <limits>

// Index
// Index of this file:
// [SECTION] Sine and cosine
// [SECTION] Arc tangent
// [SECTION] Exponential and hyperbolic tangent
// [SECTION] Logarithm

namespace bkn {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kHalfPi = kPiDouble / 2.0;  // exact: a halving

// Polynomials in Horner form, coefficients from the highest power down.
template <int N>
double horner(const double (&c)[N], double x) {
    double p = c[0];
    for (int i = 1; i < N; ++i) p = p * x + c[i];
    return p;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Sine and cosine
// ---------------------------------------------------------------------------

namespace {

// pi/2 split in three so that k * part is exact for the k a reduction meets
// (Cody and Waite); past kMaxReduced the quadrant is lost anyway in a float.
constexpr double kHalfPi1 = 1.5707963267341256e+00;
constexpr double kHalfPi2 = 6.0771005065061922e-11;
constexpr double kHalfPi3 = 2.0222662487959506e-21;
constexpr double kMaxReduced = 1.0e9;

// Taylor series on [-pi/4, pi/4]: the first left-out term is below 1e-11.
double sinKernel(double r) {
    static constexpr double c[] = {-1.0 / 39916800.0, 1.0 / 362880.0, -1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0};
    const double r2 = r * r;
    return r + r * r2 * horner(c, r2);
}

double cosKernel(double r) {
    static constexpr double c[] = {1.0 / 479001600.0, -1.0 / 3628800.0, 1.0 / 40320.0, -1.0 / 720.0,
                                   1.0 / 24.0,        -0.5};
    const double r2 = r * r;
    return 1.0 + r2 * horner(c, r2);
}

// x = k * pi/2 + r with |r| <= pi/4; returns the quadrant k mod 4.
int reduceQuadrant(double x, double& r) {
    const double k = std::nearbyint(x / kHalfPi);
    r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
    const double q = k - 4.0 * std::floor(k / 4.0);
    return int(q);
}

}  // namespace

double detSin(double x) {
    if (!std::isfinite(x) || std::fabs(x) > kMaxReduced) return std::isnan(x) || std::isinf(x) ? kNaN : 0.0;
    double r = 0.0;
    switch (reduceQuadrant(x, r)) {
    case 0: return sinKernel(r);
    case 1: return cosKernel(r);
    case 2: return -sinKernel(r);
    default: return -cosKernel(r);
    }
}

double detCos(double x) {
    if (!std::isfinite(x) || std::fabs(x) > kMaxReduced) return std::isnan(x) || std::isinf(x) ? kNaN : 1.0;
    double r = 0.0;
    switch (reduceQuadrant(x, r)) {
    case 0: return cosKernel(r);
    case 1: return -sinKernel(r);
    case 2: return -cosKernel(r);
    default: return sinKernel(r);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Arc tangent
// ---------------------------------------------------------------------------

double detAtan(double x) {
    if (std::isnan(x)) return kNaN;
    if (std::isinf(x)) return x > 0.0 ? kHalfPi : -kHalfPi;
    const bool negative = x < 0.0;
    double t = std::fabs(x);
    const bool inverted = t > 1.0;
    if (inverted) t = 1.0 / t;
    // Two halvings, atan(t) = 2 atan(t / (1 + sqrt(1 + t^2))), bring t below
    // tan(pi/16) = 0.199, where the series' first left-out term is below 1e-17.
    for (int i = 0; i < 2; ++i) t = t / (1.0 + std::sqrt(1.0 + t * t));
    static constexpr double c[] = {-1.0 / 19.0, 1.0 / 17.0, -1.0 / 15.0, 1.0 / 13.0, -1.0 / 11.0,
                                   1.0 / 9.0,   -1.0 / 7.0, 1.0 / 5.0,   -1.0 / 3.0};
    const double t2 = t * t;
    double a = 4.0 * (t + t * t2 * horner(c, t2));
    if (inverted) a = kHalfPi - a;
    return negative ? -a : a;
}

double detAtan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return kNaN;
    if (x == 0.0 && y == 0.0) return std::signbit(x) ? (std::signbit(y) ? -kPiDouble : kPiDouble) : y;
    if (std::isinf(x) && std::isinf(y)) {
        const double a = x > 0.0 ? kPiDouble / 4.0 : 3.0 * kPiDouble / 4.0;
        return y > 0.0 ? a : -a;
    }
    if (std::fabs(x) >= std::fabs(y)) {
        const double a = detAtan(y / x);
        if (x > 0.0) return a;
        return std::signbit(y) ? a - kPiDouble : a + kPiDouble;
    }
    const double a = detAtan(x / y);
    return y > 0.0 ? kHalfPi - a : -kHalfPi - a;
}

// ---------------------------------------------------------------------------
// [SECTION] Exponential and hyperbolic tangent
// ---------------------------------------------------------------------------

namespace {

constexpr double kLn2Hi = 6.93147180369123816490e-01;  // ln 2 with its low bits cut, so k * kLn2Hi is exact
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kLn2 = 0.6931471805599453;

}  // namespace

double detExp(double x) {
    if (std::isnan(x)) return kNaN;
    if (x > 709.0) return kInf;
    if (x < -745.0) return 0.0;
    // x = k ln 2 + r with |r| <= ln2/2; the series to r^13 is exact to a double's last bits.
    const double k = std::nearbyint(x / kLn2);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;
    static constexpr double c[] = {1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0,
                                   1.0 / 362880.0,     1.0 / 40320.0,     1.0 / 5040.0,     1.0 / 720.0,
                                   1.0 / 120.0,        1.0 / 24.0,        1.0 / 6.0,        0.5,
                                   1.0,                1.0};
    return std::ldexp(horner(c, r), int(k));
}

double detTanh(double x) {
    if (std::isnan(x)) return kNaN;
    const double a = std::fabs(x);
    double t;
    if (a > 20.0) {
        t = 1.0;  // 1 - tanh(20) is below a double's resolution near 1
    } else if (a < 1e-3) {
        t = a - a * a * a / 3.0;  // avoids the cancellation of (e - 1) near 0
    } else {
        const double e = detExp(2.0 * a);
        t = (e - 1.0) / (e + 1.0);
    }
    return x < 0.0 ? -t : t;
}

// ---------------------------------------------------------------------------
// [SECTION] Logarithm
// ---------------------------------------------------------------------------

double detLog2(double x) {
    if (std::isnan(x) || x < 0.0) return kNaN;
    if (x == 0.0) return -kInf;
    if (std::isinf(x)) return kInf;
    int e = 0;
    double m = std::frexp(x, &e);  // x = m 2^e, m in [0.5, 1)
    if (m < 0.7071067811865476) {
        m *= 2.0;
        --e;
    }
    // ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| <= 0.172: the series to s^19 suffices.
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    static constexpr double c[] = {1.0 / 19.0, 1.0 / 17.0, 1.0 / 15.0, 1.0 / 13.0, 1.0 / 11.0,
                                   1.0 / 9.0,  1.0 / 7.0,  1.0 / 5.0,  1.0 / 3.0};
    const double lnM = 2.0 * (s + s * s2 * horner(c, s2));
    return double(e) + lnM / kLn2;
}

}  // namespace bkn
