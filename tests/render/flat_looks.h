/*
 * Fills a Renderer's ground albedo, normal and surface arrays with five single-colour layers each,
 * so a window test has ground to draw without loading pictures.
 */
#pragma once
// Flat-coloured ground looks for window tests that draw a ground.

#include "render/renderer.h"

#include <cstdint>
#include <vector>

namespace bkn::test {

// Flat-coloured looks: grass, dirt, rock, mud, ledge.
inline void loadFlatLooks(Renderer& r) {
    const uint8_t colours[5][4] = {{70, 120, 40, 255}, {130, 95, 60, 255}, {150, 150, 155, 255},
                                   {60, 50, 40, 255}, {110, 110, 100, 255}};
    constexpr int32_t kSize = 4;
    // Sized to five up front: a, n and s keep pointers to these elements, which growing the outer
    // vectors would invalidate.
    std::vector<std::vector<uint8_t>> albedo(5), normal(5), surface(5);
    std::vector<const std::vector<uint8_t>*> a, n, s;
    for (size_t i = 0; i < 5; ++i) {
        for (int32_t p = 0; p < kSize * kSize; ++p) {
            albedo[i].insert(albedo[i].end(), colours[i], colours[i] + 4);
            // In the usual normal map encoding this points straight out of the surface, so the
            // ground gets no bumps.
            normal[i].insert(normal[i].end(), {128, 128, 255, 255});
            surface[i].insert(surface[i].end(), {255, 230, 128, 255});
        }
        a.push_back(&albedo[i]);
        n.push_back(&normal[i]);
        s.push_back(&surface[i]);
    }
    r.groundAlbedo = r.buildTextureArray(a, kSize, true);
    r.groundNormal = r.buildTextureArray(n, kSize, false);
    r.groundSurface = r.buildTextureArray(s, kSize, false);
}

}  // namespace bkn::test
