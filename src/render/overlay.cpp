/*
 * Turns rectangles, boxes, lines and images into pairs of triangles at the end of a layer's vertex
 * list. The shapes differ in how they work out their four corners; appendQuad then stores six
 * vertices for each quad. Nothing is drawn here, and the list keeps the order of the calls. Only
 * images touch the layer's runs, because plain vertices carry their marker in u.
 */
#include "render/overlay.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

OverlayVertex vertex(float x, float y, const float* colour, float u = -1.0f, float v = -1.0f) {
    return {x, y, colour[0], colour[1], colour[2], colour[3], u, v};
}

// Two triangles: p0 p1 p2 and p0 p2 p3.
void appendQuad(OverlayLayer& layer, const OverlayVertex& p0, const OverlayVertex& p1, const OverlayVertex& p2,
                const OverlayVertex& p3) {
    layer.vertices.insert(layer.vertices.end(), {p0, p1, p2, p0, p2, p3});
}

}  // namespace

void queueRect(OverlayLayer& layer, glm::vec2 a, glm::vec2 b, const float* colour) {
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    appendQuad(layer, vertex(x0, y0, colour), vertex(x1, y0, colour), vertex(x1, y1, colour), vertex(x0, y1, colour));
}

void queueBox(OverlayLayer& layer, glm::vec2 a, glm::vec2 b, const float* fill, const float* border) {
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    // The fill goes in first so that the border comes after it; a part with zero alpha adds no
    // vertices.
    if (fill[3] > 0.0f) queueRect(layer, {x0, y0}, {x1, y1}, fill);
    if (border[3] > 0.0f) {
        // One pixel inside each edge; the corners are covered twice.
        queueRect(layer, {x0, y0}, {x1, y0 + 1.0f}, border);
        queueRect(layer, {x0, y1 - 1.0f}, {x1, y1}, border);
        queueRect(layer, {x0, y0}, {x0 + 1.0f, y1}, border);
        queueRect(layer, {x1 - 1.0f, y0}, {x1, y1}, border);
    }
}

void queueLine(OverlayLayer& layer, glm::vec2 a, glm::vec2 b, float width, const float* colour) {
    const glm::vec2 d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Too short to have a direction: the division below needs a length well above zero.
    if (length < 0.001f) return;
    const float h = width * 0.5f;
    // The normal, scaled to half the width. From (0, 0) to (10, 0) with width 2 it is (0, 1), so
    // the quad spans y from -1 to 1.
    const glm::vec2 n(-d.y / length * h, d.x / length * h);
    const glm::vec2 a0 = a - n, b0 = b - n, b1 = b + n, a1 = a + n;
    appendQuad(layer, vertex(a0.x, a0.y, colour), vertex(b0.x, b0.y, colour), vertex(b1.x, b1.y, colour),
               vertex(a1.x, a1.y, colour));
}

void queueImage(OverlayLayer& layer, uint32_t texture, glm::vec2 topLeft, glm::vec2 bottomRight, const float* tint,
                glm::vec2 st0, glm::vec2 st1) {
    if (texture == 0) return;
    // Must come before the vertices are added, so that the run's first index is this image's own
    // first vertex. Images in a row with one texture share a run.
    if (layer.runs.empty() || layer.runs.back().texture != texture)
        layer.runs.push_back({uint64_t(layer.vertices.size()), texture});
    // Texture coordinates from 1.5 up mark image vertices.
    const float s0 = st0.x + 2.0f, t0 = st0.y + 2.0f, s1 = st1.x + 2.0f, t1 = st1.y + 2.0f;
    const float x0 = topLeft.x, y0 = topLeft.y, x1 = bottomRight.x, y1 = bottomRight.y;
    appendQuad(layer, vertex(x0, y0, tint, s0, t0), vertex(x1, y0, tint, s1, t0), vertex(x1, y1, tint, s1, t1),
               vertex(x0, y1, tint, s0, t1));
}

}  // namespace bkn
