// Mist at the foot of the waterfalls near the camera's focus, as the frame emits it.

#include <gtest/gtest.h>

#include <cstddef>

#include "game/game.h"

namespace bkn {
namespace {

TEST(WaterfallSpray, FallsWithinReachOfTheFocusMist) {
    struct Case {
        const char* name;
        float       distance;  // the camera's
        bool        farMists;
    };
    const Case cases[] = {
        {"close camera: 250 m", 80.0f, false},
        {"pulled back: three times the distance", 150.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        game.camera.focus = {0.0f, 0.0f};
        game.camera.distance = c.distance;
        game.dt = 1.0f;
        // A fall flowing along +x 100 m away; one whose ends meet, 400 m away, falls along +x too.
        game.waterfalls = {
            Waterfall{.upperX = 90.0f, .upperZ = 0.0f, .lowerX = 100.0f, .lowerZ = 0.0f, .upperLevel = 20.0f,
                      .lowerLevel = 10.0f, .width = 4.0f},
            Waterfall{.upperX = 0.0f, .upperZ = 400.0f, .lowerX = 0.0f, .lowerZ = 400.0f, .upperLevel = 20.0f,
                      .lowerLevel = 10.0f, .width = 4.0f},
        };
        game.emitWaterfallSpray();
        size_t nearFall = 0, farFall = 0;
        for (const Particle& p : game.effects.particles) {
            EXPECT_GT(p.velocity.x, 0.0f);
            EXPECT_EQ(p.velocity.z, 0.0f);
            EXPECT_GE(p.position.y, 10.2f);
            ++(p.position.z > 200.0f ? farFall : nearFall);
        }
        // 0.35 x 4 m x 10 m: 14 a second at least.
        EXPECT_GE(nearFall, 14u);
        EXPECT_LE(nearFall, 15u);
        if (c.farMists) {
            EXPECT_GE(farFall, 14u);
        } else {
            EXPECT_EQ(farFall, 0u);
        }
    }
}

}  // namespace
}  // namespace bkn
