#pragma once
// The 2-D overlay's vertex format and the shapes queued into a layer, in
// window pixels (origin top-left, y down). The renderer uploads and draws a
// layer once per frame and then empties it.

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

// 32 bytes; u below 0 is plain colour, u from 1.5 an image sampled at
// (u - 2, v - 2), anything between a glyph of the font atlas.
struct OverlayVertex {
    float x = 0.0f, y = 0.0f;
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    float u = -1.0f, v = -1.0f;
};
static_assert(sizeof(OverlayVertex) == 32);

// From vertex `first` on, images sample `texture`.
struct OverlayRun {
    uint64_t first   = 0;
    uint32_t texture = 0;
};

struct OverlayLayer {
    std::vector<OverlayVertex> vertices;
    std::vector<OverlayRun>    runs;
};

// One text call as queued, kept only while a caller asks for the list.
struct OverlayText {
    glm::vec2   position{0.0f};
    std::string text;
    float       size = 1.0f;
    float       colour[4] = {};
    int32_t     layer = 1;
};

// Colours point to four floats (red, green, blue, alpha).
void queueRect(OverlayLayer& layer, glm::vec2 a, glm::vec2 b, const float* colour);
void queueBox(OverlayLayer& layer, glm::vec2 a, glm::vec2 b, const float* fill, const float* border);
void queueLine(OverlayLayer& layer, glm::vec2 a, glm::vec2 b, float width, const float* colour);
// Corners unsorted: swapped corners mirror the image. Texture 0 queues nothing.
void queueImage(OverlayLayer& layer, uint32_t texture, glm::vec2 topLeft, glm::vec2 bottomRight, const float* tint,
                glm::vec2 st0, glm::vec2 st1);

}  // namespace bkn
