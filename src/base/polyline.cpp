#include "base/polyline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace bkn {

namespace {

// Bounds the work a single path can cause, whatever coordinates a map holds.
constexpr float  kMinStep         = 0.01f;
constexpr double kMaxOutputPoints = 4000000.0;
constexpr int    kMaxDenseSamples = 1024;

struct Vec2 {
    float x;
    float z;
};

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.z + b.z}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.z - b.z}; }
Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.z * s}; }
float length(Vec2 a) { return std::sqrt(a.x * a.x + a.z * a.z); }

// Knot spacing of the centripetal variant: square root of the chord, never zero.
float knotGap(Vec2 a, Vec2 b) { return std::max(1e-4f, std::sqrt(length(b - a))); }

// One curve piece from p1 to p2 with its outer neighbours p0 and p3.
struct Piece {
    Vec2  p0, p1, p2, p3;
    float t0, t1, t2, t3;

    Piece(Vec2 a, Vec2 b, Vec2 c, Vec2 d) : p0(a), p1(b), p2(c), p3(d) {
        t0 = 0.0f;
        t1 = t0 + knotGap(p0, p1);
        t2 = t1 + knotGap(p1, p2);
        t3 = t2 + knotGap(p2, p3);
    }

    // s in 0..1 runs from p1 to p2 (Barry-Goldman pyramid).
    Vec2 at(float s) const {
        const float t  = t1 + (t2 - t1) * s;
        const Vec2  a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
        const Vec2  a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
        const Vec2  a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
        const Vec2  b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
        const Vec2  b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
        return b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1));
    }
};

// A count from a non-negative real, safe for huge and non-finite values.
int countFor(double value, int lo, int hi) {
    if (!(value >= static_cast<double>(lo))) return lo;
    if (!(value <= static_cast<double>(hi))) return hi;
    return static_cast<int>(std::ceil(value));
}

// A piece flattened into a short polyline, with its summed lengths.
struct DensePiece {
    std::vector<Vec2>  points;
    std::vector<float> along;  // arc length from the piece's start
};

DensePiece flatten(const Piece& piece, float step) {
    DensePiece dense;
    const int  k = countFor(2.0 * length(piece.p2 - piece.p1) / step, 16, kMaxDenseSamples);
    dense.points.reserve(static_cast<size_t>(k) + 1);
    dense.along.reserve(static_cast<size_t>(k) + 1);
    float total = 0.0f;
    for (int i = 0; i <= k; ++i) {
        const Vec2 p = i == 0 ? piece.p1 : (i == k ? piece.p2 : piece.at(static_cast<float>(i) / k));
        if (i > 0) total += length(p - dense.points.back());
        dense.points.push_back(p);
        dense.along.push_back(total);
    }
    return dense;
}

// Appends the piece's inner points at equal arc spacing (the end point is the
// next piece's start, or the path's last point).
void emitInner(const DensePiece& dense, int count, std::vector<MapPoint>& out) {
    const float total = dense.along.back();
    size_t      k     = 1;
    for (int j = 1; j < count; ++j) {
        const float target = total * static_cast<float>(j) / static_cast<float>(count);
        while (k + 1 < dense.points.size() && dense.along[k] < target) ++k;
        const float span = dense.along[k] - dense.along[k - 1];
        const float f    = span > 0.0f ? std::clamp((target - dense.along[k - 1]) / span, 0.0f, 1.0f) : 0.0f;
        const Vec2  p    = dense.points[k - 1] + (dense.points[k] - dense.points[k - 1]) * f;
        out.push_back({p.x, p.z});
    }
}

}  // namespace

bool isClosedPolyline(const std::vector<MapPoint>& points) {
    if (points.size() < 4) return false;
    const float dx = points.front().x - points.back().x;
    const float dz = points.front().z - points.back().z;
    return std::sqrt(dx * dx + dz * dz) < 0.01f;
}

std::vector<MapPoint> resamplePolyline(const std::vector<MapPoint>& source, float step) {
    if (source.size() < 2) return source;
    if (!(step >= kMinStep)) step = kMinStep;

    const bool closed = isClosedPolyline(source);
    // Coincident neighbours carry no direction; the curve runs through each place once.
    std::vector<Vec2> control;
    const size_t      used = closed ? source.size() - 1 : source.size();
    for (size_t i = 0; i < used; ++i) {
        const Vec2 p{source[i].x, source[i].z};
        if (!control.empty() && length(p - control.back()) < 1e-4f) continue;
        control.push_back(p);
    }
    if (closed && control.size() > 1 && length(control.back() - control.front()) < 1e-4f) control.pop_back();
    const size_t m = control.size();
    if (m < 2) return {source.front(), source.back()};

    std::vector<Piece> pieces;
    const size_t       pieceCount = closed ? m : m - 1;
    pieces.reserve(pieceCount);
    for (size_t i = 0; i < pieceCount; ++i) {
        const Vec2 p1 = control[i];
        const Vec2 p2 = control[(i + 1) % m];
        Vec2       p0, p3;
        if (closed) {
            p0 = control[(i + m - 1) % m];
            p3 = control[(i + 2) % m];
        } else {
            p0 = i > 0 ? control[i - 1] : p1 * 2.0f - p2;
            p3 = i + 2 < m ? control[i + 2] : p2 * 2.0f - p1;
        }
        pieces.emplace_back(p0, p1, p2, p3);
    }

    std::vector<DensePiece> dense;
    dense.reserve(pieceCount);
    double total = 0.0;
    for (const Piece& piece : pieces) {
        dense.push_back(flatten(piece, step));
        const float len = dense.back().along.back();
        if (std::isfinite(len)) total += len;
    }
    // A path far longer than any map would allow is spaced wider rather than
    // exhausting memory.
    const double usedStep = std::max(static_cast<double>(step), total / kMaxOutputPoints);

    std::vector<MapPoint> out;
    out.push_back(source.front());
    for (size_t i = 0; i < pieceCount; ++i) {
        if (i > 0) out.push_back({control[i].x, control[i].z});
        emitInner(dense[i], countFor(dense[i].along.back() / usedStep, 1, 1 << 22), out);
    }
    out.push_back(source.back());
    return out;
}

}  // namespace bkn
