// The menu kit's widgets on the queued overlay: what each draws where, in
// which colour, and which click each takes, with the click sound counted.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/rules.h"
#include "data/sound_def.h"
#include "frontend/widget_kit.h"
#include "game/game.h"
#include "render/font.h"
#include "sim/match_world.h"

namespace bkn {
namespace {

// One queued quad: its bounds and its colour.
struct KitQuad {
    // x0, y0 is the top left and x1, y1 the bottom right, whatever order the six vertices were
    // queued in, because kitQuads takes the smallest and largest value on each axis.
    float     x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    glm::vec4 colour{0.0f};
};

// Reads only the layer that overlayLayer selects at the moment. The reference goes into the game's
// own vector, so a later draw or clearQueue() changes what it shows, and it must not outlive the
// game.
const std::vector<OverlayVertex>& kitQueued(const Game& game) {
    return game.renderer.overlayLayers[game.renderer.overlayLayer].vertices;
}

// Cuts the queue into groups of six vertices from index 0, text included, so the result is right
// only while everything queued comes in multiples of six.
std::vector<KitQuad> kitQuads(const Game& game) {
    const std::vector<OverlayVertex>& v = kitQueued(game);
    std::vector<KitQuad>              quads;
    // Adding to i instead of subtracting from the unsigned size keeps an empty queue from wrapping
    // round. With 14 vertices the loop reads the quads at 0 and 6 and leaves the last two alone.
    for (size_t i = 0; i + 6 <= v.size(); i += 6) {
        // The box starts as a point at the first vertex, so the zero defaults never stretch it to
        // the origin. The colour is that of the first vertex alone and stands for the whole quad.
        KitQuad q{v[i].x, v[i].y, v[i].x, v[i].y, {v[i].r, v[i].g, v[i].b, v[i].a}};
        for (size_t k = i; k < i + 6; ++k) {
            q.x0 = std::min(q.x0, v[k].x), q.x1 = std::max(q.x1, v[k].x);
            q.y0 = std::min(q.y0, v[k].y), q.y1 = std::max(q.y1, v[k].y);
        }
        quads.push_back(q);
    }
    return quads;
}

// Widget positions come out of float arithmetic, so they are compared with a fixed tolerance. For
// colours it is still finer than one 8-bit step, which is about 0.0039.
bool kitNear(float a, float b) { return std::abs(a - b) < 1e-3f; }
bool kitNear(const glm::vec4& a, const glm::vec4& b) {
    return kitNear(a.r, b.r) && kitNear(a.g, b.g) && kitNear(a.b, b.b) && kitNear(a.a, b.a);
}

// The quads of exactly these bounds, in queue order.
std::vector<KitQuad> kitQuadsAt(const Game& game, glm::vec2 a, glm::vec2 b) {
    std::vector<KitQuad> found;
    for (const KitQuad& q : kitQuads(game))
        if (kitNear(q.x0, a.x) && kitNear(q.y0, a.y) && kitNear(q.x1, b.x) && kitNear(q.y1, b.y)) found.push_back(q);
    return found;
}

// One match is enough: other quads of the same bounds, such as a second fill laid over the first,
// may have other colours without failing the check.
bool kitHasQuad(const Game& game, glm::vec2 a, glm::vec2 b, const glm::vec4& colour) {
    for (const KitQuad& q : kitQuadsAt(game, a, b))
        if (kitNear(q.colour, colour)) return true;
    return false;
}

// Counts by colour wherever the quads lie, which lets a test show that a part was not drawn at
// some unexpected place either.
int32_t kitQuadsOf(const Game& game, const glm::vec4& colour) {
    int32_t count = 0;
    for (const KitQuad& q : kitQuads(game)) count += kitNear(q.colour, colour) ? 1 : 0;
    return count;
}

// Whether the game queued, in one run, what the draw queues on a renderer of its own:
// a text found where and in the colour it should stand.
bool kitQueuedLike(const Game& game, const std::function<void(Renderer&)>& draw) {
    // The scratch game supplies an empty queue of its own, so the expected vertices never mix with
    // those under test.
    Game scratch;
    draw(scratch.renderer);
    const std::vector<OverlayVertex>& run = kitQueued(scratch);
    const std::vector<OverlayVertex>& all = kitQueued(game);
    // An empty run would match at the first position of any queue, and a draw that queued nothing
    // would then pass as found.
    if (run.empty()) return false;
    // The run may begin at any vertex, since other quads can be queued before it. The sum in the
    // condition also covers a run longer than the whole queue, where an unsigned subtraction would
    // wrap.
    for (size_t start = 0; start + run.size() <= all.size(); ++start) {
        bool same = true;
        // Stops at the first vertex that differs. Position and colour are all that is compared.
        for (size_t k = 0; k < run.size() && same; ++k) {
            const OverlayVertex &a = all[start + k], &b = run[k];
            same = kitNear(a.x, b.x) && kitNear(a.y, b.y) &&
                   kitNear(glm::vec4(a.r, a.g, a.b, a.a), glm::vec4(b.r, b.g, b.b, b.a));
        }
        if (same) return true;
    }
    return false;
}

const glm::vec4 kKitAccent = menu_palette::kAccent;
const glm::vec4 kKitBright = menu_palette::kBrightAccent;

// A headless 1600 x 900 game whose data has a Click sound, every request to
// play counted.
struct KitGame {
    // The rules and the sound are declared before the game so that they are destroyed after it:
    // the world is made from data, and data.audio points at click.
    Rules    data;
    SoundDef click;
    Game     game;
    // Counts only requests for the Click sound without a position and at full volume. Any other
    // request, even Click at half volume, goes to otherSounds.
    int32_t  clicks = 0;
    int32_t  otherSounds = 0;

    KitGame() {
        data.audio.Click = &click;
        game.world = std::make_unique<MatchWorld>(data);
        // The expected coordinates in the tests rest on this window size, for example the tooltip
        // kept off the right edge at 1600. Tests that need another size overwrite it before they
        // draw.
        game.input.pixelWidth = 1600;
        game.input.pixelHeight = 900;
        // The probe captures this object's address to reach the counters, so a KitGame has to stay
        // where it was constructed.
        game.audio.requestProbe = [this](const SoundDef* sound, const glm::vec3* position, float volume) {
            if (sound == &click && position == nullptr && volume == 1.0f)
                ++clicks;
            else
                ++otherSounds;
        };
    }
    // The pointer at (x, y) with this button gone down this frame (0: none); nothing taken yet.
    void pointer(float x, float y, int32_t button) {
        game.input.mouseX = x;
        game.input.mouseY = y;
        // Clears every button first, so a press from an earlier call cannot linger beside the new
        // one.
        std::fill(std::begin(game.input.mousePressed), std::end(game.input.mousePressed), uint8_t(0));
        if (button > 0) game.input.mousePressed[button] = 1;
        // This also resets the taken flag, so a case that starts with the click already taken must
        // set the flag after calling pointer().
        game.hud.clickTaken = false;
    }
    // Empties the vertices and nothing else. State kept in the hud, such as a pending tooltip,
    // survives, and a test can look at the next draw by itself.
    void clearQueue() { game.renderer.overlayLayers[game.renderer.overlayLayer].vertices.clear(); }
};

TEST(MenuKit, TakeClickOncePerFrameForAButtonThatWentDown) {
    struct Case {
        int32_t     pressed;  // 0: none
        bool        takenBefore;
        int32_t     asked;
        bool        expected;
        const char* name;
    };
    // The last two cases ask for the indices just outside the button table, one past its end and
    // one before its start. Both must answer false even though a button did go down.
    const Case cases[] = {
        {1, false, 1, true, "left"},
        {3, false, 3, true, "right"},
        {1, false, 3, false, "the other button"},
        {0, false, 1, false, "nothing went down"},
        {1, true, 1, false, "already taken"},
        {1, false, kMouseButtonCount, false, "past the table"},
        {1, false, -1, false, "below the table"},
    };
    for (const Case& c : cases) {
        KitGame k;
        k.pointer(10.0f, 10.0f, c.pressed);
        k.game.hud.clickTaken = c.takenBefore;
        EXPECT_EQ(k.game.takeClick(c.asked), c.expected) << c.name;
        EXPECT_EQ(k.clicks, c.expected ? 1 : 0) << c.name;
        // A refused question must not use up the click: asking for button 3 after a left press
        // leaves the flag false, so a later widget can still take it.
        EXPECT_EQ(k.game.hud.clickTaken, c.takenBefore || c.expected) << c.name;
        // The same click is not taken twice.
        EXPECT_FALSE(k.game.takeClick(c.asked)) << c.name;
        EXPECT_EQ(k.clicks, c.expected ? 1 : 0) << c.name;
        EXPECT_EQ(k.otherSounds, 0) << c.name;
    }
}

// The pointer at (250, 120) lies in both buttons, which overlap from x 200 to 300 and y 110 to
// 140. Draw order decides between them, because the first enabled button sets the taken flag that
// the second one then sees.
TEST(MenuKit, OverlappingButtonsReportOneClickWithOneSound) {
    struct Case {
        bool        firstEnabled;
        int32_t     pressed;
        bool        first, second;
        int32_t     clicks;
        const char* name;
    };
    const Case cases[] = {
        {true, 1, true, false, 1, "the first drawn takes it"},
        {false, 1, false, true, 1, "a disabled button lets it through"},
        {true, 3, false, false, 0, "a right click is no button's"},
        {true, 0, false, false, 0, "no click"},
    };
    for (const Case& c : cases) {
        KitGame k;
        k.pointer(250.0f, 120.0f, c.pressed);
        EXPECT_EQ(k.game.drawButton({100.0f, 100.0f}, {300.0f, 140.0f}, "Start", c.firstEnabled, true), c.first)
            << c.name;
        // This button is enabled in every case, so when it reports nothing the reason is the first
        // button's claim or the lack of a left press.
        EXPECT_EQ(k.game.drawButton({200.0f, 110.0f}, {400.0f, 150.0f}, "Back", true, false), c.second) << c.name;
        EXPECT_EQ(k.clicks, c.clicks) << c.name;
        EXPECT_EQ(k.otherSounds, 0) << c.name;
    }
}

// Drawn without a press, so only the enabled, filled and hover states choose the colours. A
// disabled button looks the same with the pointer on it as it would without.
TEST(MenuKit, ButtonLooks) {
    const glm::vec2 a(100.0f, 100.0f), b(300.0f, 140.0f);
    struct Case {
        bool        filled, enabled, inside;
        glm::vec4   fill, label;
        const char* name;
    };
    const glm::vec4 dark(0.07f, 0.06f, 0.04f, 1.0f);
    const Case      cases[] = {
        {true, true, true, kKitBright, dark, "filled, hovered"},
        {true, true, false, kKitAccent, dark, "filled"},
        {true, false, true, {0.3f, 0.26f, 0.16f, 0.7f}, {0.58f, 0.52f, 0.4f, 1.0f}, "filled, disabled"},
        {false, true, true, {0.0f, 0.0f, 0.0f, 0.6f}, kKitAccent, "outlined, hovered"},
        {false, true, false, {0.0f, 0.0f, 0.0f, 0.42f}, menu_palette::kText, "outlined"},
        {false, false, true, {0.0f, 0.0f, 0.0f, 0.42f}, menu_palette::kDisabledText, "outlined, disabled"},
    };
    for (const Case& c : cases) {
        KitGame k;
        // x 200 is the middle of the button, which spans 100 to 300, and x 500 is well outside it.
        k.pointer(c.inside ? 200.0f : 500.0f, 120.0f, 0);
        k.game.drawButton(a, b, "Keep sharing", c.enabled, c.filled);
        EXPECT_TRUE(kitHasQuad(k.game, a, b, c.fill)) << c.name;
        // The label upper-cased, letter-spaced and centred.
        const std::string label = "KEEP SHARING";
        // Half the spaced width is taken off the centre at x 200. Vertically the text starts 6.3
        // above the centre at 120, half of its height of 7 x 1.8.
        const float       x = 200.0f - spacedTextWidth(label, 1.8f, 2.6f) / 2.0f;
        EXPECT_TRUE(kitQueuedLike(k.game, [&](Renderer& r) {
            drawSpacedText(r, {x, 120.0f - 6.3f}, label, 1.8f, 2.6f, c.label);
        })) << c.name;
        // Only the outlined look has these edges: a one-pixel top line whose strength follows the
        // state, and a three-pixel bar on the left that needs the button both enabled and hovered.
        if (!c.filled) {
            const float alpha = c.enabled ? (c.inside ? 1.0f : 0.45f) : 0.2f;
            EXPECT_TRUE(kitHasQuad(k.game, a, {b.x, a.y + 1.0f}, accentAt(alpha))) << c.name;
            EXPECT_EQ(kitHasQuad(k.game, a, {a.x + 3.0f, b.y}, kKitAccent), c.enabled && c.inside) << c.name;
        }
    }
}

// A stepper row from (100, 200) to (700, 240): its value area is 320 wide from V = 380,
// its ten segments 17 apart from 416, 14 wide, from y 213 to 227.
TEST(MenuKit, StepperLightsSegmentsByFraction) {
    const glm::vec2 a(100.0f, 200.0f), b(700.0f, 240.0f);
    const glm::vec4 unlit(1.0f, 1.0f, 1.0f, 0.1f);
    struct Case {
        float   fraction;
        bool    hovered;
        int32_t lit;
    };
    // The fractions probe the rounding. 0.3 must light exactly three segments despite float error,
    // 0.05 already lights the first, and 0.0005 lights none.
    const Case cases[] = {{0.5f, false, 5}, {1.0f, false, 10}, {0.0f, false, 0}, {0.5f, true, 5},
                          {0.3f, false, 3}, {0.05f, false, 1}, {0.0005f, false, 0}};
    for (const Case& c : cases) {
        KitGame k;
        k.pointer(c.hovered ? 500.0f : 900.0f, 220.0f, 0);
        EXPECT_EQ(k.game.drawStepper(a, b, "Volume", "50%", c.fraction), 0);
        for (int32_t i = 0; i < 10; ++i) {
            // For i = 9 this gives 569, so the last segment runs from 569 to 583 and the gap
            // between neighbours is 3 pixels.
            const float left = 416.0f + 17.0f * static_cast<float>(i);
            const glm::vec4 colour = i < c.lit ? (c.hovered ? kKitBright : kKitAccent) : unlit;
            EXPECT_TRUE(kitHasQuad(k.game, {left, 213.0f}, {left + 14.0f, 227.0f}, colour))
                << c.fraction << " segment " << i;
        }
        // The value is right-aligned to x 666, which is 34 in from the row's end. Its top is the
        // row's middle, 220, less half of 7 x 1.9, which gives 213.35.
        const glm::vec4 value = c.hovered ? kKitBright : menu_palette::kText;
        EXPECT_TRUE(kitQueuedLike(k.game, [&](Renderer& r) {
            r.drawText({666.0f - textWidth("50%", 1.9f), 213.35f}, "50%", 1.9f, &value.r);
        })) << c.fraction;
        EXPECT_TRUE(kitQueuedLike(k.game, [&](Renderer& r) {
            drawSpacedText(r, {116.0f, 214.4f}, "VOLUME", 1.6f, 2.6f, c.hovered ? menu_palette::kText
                                                                                : menu_palette::kMutedText);
        })) << c.fraction;
    }

    // Without a fraction: no bar, the value centred in the value area.
    KitGame k;
    // A negative fraction is what selects the form without a bar. The value is then centred on
    // 540, the middle of the area from 380 to 700.
    k.pointer(900.0f, 220.0f, 0);
    k.game.drawStepper(a, b, "Faction", "Atlantic", -1.0f);
    EXPECT_TRUE(kitQuadsAt(k.game, {416.0f, 213.0f}, {430.0f, 227.0f}).empty());
    // The check before this one looks only where the first segment would stand. This one rules out
    // an unlit segment anywhere in the queue.
    EXPECT_EQ(kitQuadsOf(k.game, unlit), 0);
    EXPECT_TRUE(kitQueuedLike(k.game, [&](Renderer& r) {
        r.drawText({540.0f - textWidth("Atlantic", 2.0f) / 2.0f, 213.0f}, "Atlantic", 2.0f, &menu_palette::kText.r);
    }));
}

TEST(MenuKit, StepperStepsByWhereAndHowItIsClicked) {
    const glm::vec2 a(100.0f, 200.0f), b(700.0f, 240.0f);
    struct Case {
        float       x, y;
        int32_t     button;
        bool        takenBefore;
        int32_t     step;
        const char* name;
    };
    // The left button steps down to the left of x 412 and up from 412 on, so the label counts as
    // part of the < side. The right button steps down wherever it lands in the row, and the row's
    // edges belong to it.
    const Case cases[] = {
        {411.9f, 220.0f, 1, false, -1, "left of V + 32: on the <"},
        {412.0f, 220.0f, 1, false, 1, "at V + 32"},
        {120.0f, 220.0f, 1, false, -1, "on the label"},
        {650.0f, 220.0f, 1, false, 1, "on the >"},
        {650.0f, 220.0f, 3, false, -1, "a right click on the right"},
        {120.0f, 220.0f, 3, false, -1, "a right click on the label"},
        {700.0f, 240.0f, 1, false, 1, "the corner counts"},
        {650.0f, 220.0f, 0, false, 0, "no click"},
        {650.0f, 260.0f, 1, false, 0, "below the row"},
        {650.0f, 220.0f, 1, true, 0, "taken by a widget before"},
    };
    for (const Case& c : cases) {
        KitGame k;
        k.pointer(c.x, c.y, c.button);
        k.game.hud.clickTaken = c.takenBefore;
        EXPECT_EQ(k.game.drawStepper(a, b, "Volume", "50%", 0.5f), c.step) << c.name;
        // A click outside the row or one already taken makes no sound, so the sound and the
        // returned step always go together.
        EXPECT_EQ(k.clicks, c.step != 0 ? 1 : 0) << c.name;
        EXPECT_EQ(k.game.hud.clickTaken, c.takenBefore || c.step != 0) << c.name;
    }
}

// The return value is the step to apply: 1 for a left click, -1 for a right click and 0 otherwise.
// An inactive cell ignores the pointer and leaves the click for others.
TEST(MenuKit, ChoiceCellStepsOnlyWhileActive) {
    const glm::vec2 a(100.0f, 100.0f), b(260.0f, 130.0f);
    struct Case {
        bool        active, inside;
        int32_t     button, step;
        glm::vec4   fill;  // alpha 0: none
        const char* name;
    };
    const Case cases[] = {
        {true, true, 1, 1, accentAt(0.16f), "left click"},
        {true, true, 3, -1, accentAt(0.16f), "right click"},
        {true, true, 0, 0, accentAt(0.16f), "hovered"},
        {true, false, 1, 0, {1.0f, 1.0f, 1.0f, 0.045f}, "elsewhere"},
        {false, true, 1, 0, {0.0f, 0.0f, 0.0f, 0.0f}, "inactive"},
    };
    for (const Case& c : cases) {
        KitGame k;
        k.pointer(c.inside ? 180.0f : 20.0f, 115.0f, c.button);
        EXPECT_EQ(k.game.drawChoiceCell(a, b, "Computer (Hard)", c.active), c.step) << c.name;
        EXPECT_EQ(k.clicks, c.step != 0 ? 1 : 0) << c.name;
        if (c.fill.a > 0.0f) {
            EXPECT_TRUE(kitHasQuad(k.game, a, b, c.fill)) << c.name;
        } else {
            // An inactive cell must queue no background at all. A transparent quad of these bounds
            // would fail here too.
            EXPECT_TRUE(kitQuadsAt(k.game, a, b).empty()) << c.name;
        }
        // Hover needs an active cell, so the inactive case, with the pointer inside, expects the
        // plain look without the underline.
        const bool hovered = c.active && c.inside;
        EXPECT_EQ(kitHasQuad(k.game, {a.x, b.y - 2.0f}, b, kKitAccent), hovered) << c.name;
        // The text shortened to the cell less the arrows' room while hovered.
        const std::string shown = fitTextWithEllipsis("Computer (Hard)", 1.8f, 160.0f - (hovered ? 40.0f : 12.0f));
        const glm::vec4   colour = !c.active ? menu_palette::kMutedText : hovered ? kKitBright : menu_palette::kText;
        EXPECT_TRUE(kitQueuedLike(k.game, [&](Renderer& r) {
            r.drawText({180.0f - textWidth(shown.c_str(), 1.8f) / 2.0f, 108.7f}, shown.c_str(), 1.8f, &colour.r);
        })) << c.name;
    }
}

// A note turns the entry off: the pointer stands inside the box and the left button went down, yet
// nothing is reported, no sound plays and the click stays free.
TEST(MenuKit, MenuEntryWithANoteIsNeverClicked) {
    struct Case {
        const char* note;
        float       x, y;
        bool        clicked;
        const char* name;
    };
    // The entry at (200, 300): its hover box runs from (166, 277) to (630, 323).
    const Case cases[] = {
        {nullptr, 620.0f, 300.0f, true, "the far end of its box"},
        {nullptr, 166.0f, 277.0f, true, "its corner"},
        {nullptr, 640.0f, 300.0f, false, "past its box"},
        {"COMING SOON", 300.0f, 300.0f, false, "with a note"},
    };
    for (const Case& c : cases) {
        KitGame k;
        k.pointer(c.x, c.y, 1);
        EXPECT_EQ(k.game.drawMenuEntry(200.0f, 300.0f, "01", "CAMPAIGN", c.note), c.clicked) << c.name;
        EXPECT_EQ(k.clicks, c.clicked ? 1 : 0) << c.name;
        EXPECT_EQ(k.game.hud.clickTaken, c.clicked) << c.name;
        // Looking at x alone is enough, because every case has a y inside the box. The result is
        // used only for entries without a note.
        const bool hovered = c.x <= 630.0f;
        if (c.note != nullptr) {
            // The title starts at 208, 8 right of the entry's x. The note follows 22 after the end
            // of the title, so its place depends on the measured title width.
            const float noteX = 208.0f + spacedTextWidth("CAMPAIGN", 2.6f, 3.0f) + 22.0f;
            EXPECT_TRUE(kitQueuedLike(k.game, [&](Renderer& r) {
                drawSpacedText(r, {noteX, 294.4f}, "COMING SOON", 1.6f, 2.6f, kKitAccent);
            })) << c.name;
            EXPECT_TRUE(kitQueuedLike(k.game, [&](Renderer& r) {
                drawSpacedText(r, {208.0f, 290.9f}, "CAMPAIGN", 2.6f, 3.0f, menu_palette::kDisabledText);
            })) << c.name;
        } else {
            EXPECT_EQ(kitHasQuad(k.game, {166.0f, 277.0f}, {170.0f, 323.0f}, kKitAccent), hovered) << c.name;
            EXPECT_TRUE(kitQueuedLike(k.game, [&](Renderer& r) {
                drawSpacedText(r, {208.0f, 290.9f}, "CAMPAIGN", 2.6f, 3.0f, hovered ? kKitAccent : menu_palette::kText);
            })) << c.name;
        }
    }
}

// The counts add up from the parts: a selected row has a fill and a bar, a hovered one twelve
// slices and a bar. Both together give 1 + 12 + 1 = 14, so the bar is drawn once, in the selected
// colour.
TEST(MenuKit, RowHighlightMarksSelectedAndHovered) {
    const glm::vec2 a(100.0f, 100.0f), b(340.0f, 130.0f);
    struct Case {
        bool      hovered, selected;
        int32_t   quads;
        glm::vec4 bar;  // the left bar's colour; alpha 0: none
    };
    const Case cases[] = {
        {false, false, 0, {0.0f, 0.0f, 0.0f, 0.0f}},
        {false, true, 2, kKitAccent},
        {true, false, 13, accentAt(0.7f)},
        {true, true, 14, kKitAccent},
    };
    for (const Case& c : cases) {
        KitGame k;
        k.game.drawRowHighlight(a, b, c.hovered, c.selected);
        EXPECT_EQ(kitQuads(k.game).size(), static_cast<size_t>(c.quads)) << c.hovered << c.selected;
        if (c.bar.a > 0.0f) {
            EXPECT_TRUE(kitHasQuad(k.game, a, {103.0f, 130.0f}, c.bar)) << c.hovered << c.selected;
        }
        if (c.selected) { EXPECT_TRUE(kitHasQuad(k.game, a, b, accentAt(0.13f))); }
        // The slices fade from the left: the first at 0.12, the last at 0.01.
        EXPECT_EQ(kitHasQuad(k.game, a, {120.0f, 130.0f}, accentAt(0.12f)), c.hovered);
        // Twelve slices across 240 pixels are 20 wide each, so the last one runs from 320 to 340.
        // The alpha drops by 0.01 from one slice to the next.
        EXPECT_EQ(kitHasQuad(k.game, {320.0f, 100.0f}, b, accentAt(0.01f)), c.hovered);
    }
}

TEST(MenuKit, TooltipOpensAboveAButtonNearTheBottom) {
    const std::string longText(
        "Fog of war hides what your units cannot see. Turned off, the whole map shows from the start, for every "
        "side alike, and the radar shows every unit.");
    struct Case {
        glm::vec2   button;
        std::string text;
        float       x, y;  // the box's top left
        const char* name;
    };
    // A line takes 16.5 and the padding 22 in all, so the box for a single line is 38.5 high.
    const float oneLine = 16.5f + 22.0f;
    const float lines = 16.5f * static_cast<float>(wrapText(longText, 1.5f, 420.0f).size()) + 22.0f;
    // Below the button the box starts 30 under the button's top. At y 860 it would end at 890 +
    // 38.5 = 928.5, past the window's 900, so it moves up to 813.5 and ends at 852, 8 above the
    // button. At the right it stops at 1600 - 448 - 8 = 1144.
    const Case  cases[] = {
        {{100.0f, 100.0f}, "Short", 100.0f, 130.0f, "below the button"},
        {{100.0f, 860.0f}, "Short", 100.0f, 890.0f - oneLine - 38.0f, "near the bottom: above it"},
        {{100.0f, 700.0f}, longText, 100.0f, 730.0f, "long, still room below"},
        {{100.0f, 840.0f}, longText, 100.0f, 870.0f - lines - 38.0f, "long, no room below"},
        {{1500.0f, 100.0f}, "Short", 1144.0f, 130.0f, "kept off the right edge"},
    };
    const glm::vec4 fill(0.03f, 0.035f, 0.03f, 0.96f);
    for (const Case& c : cases) {
        KitGame k;
        // The button is 22 wide and high, so an offset of 11 puts the pointer in its middle.
        // Drawing it there is what leaves the text and anchor for drawTooltip.
        k.pointer(c.button.x + 11.0f, c.button.y + 11.0f, 0);
        k.game.drawInfoButton(c.button, c.text);
        // Removes the info button's own quads, so that whatever is found next was queued by
        // drawTooltip.
        k.clearQueue();
        k.game.drawTooltip();
        const float height = c.text == "Short" ? oneLine : lines;
        EXPECT_TRUE(kitHasQuad(k.game, {c.x, c.y}, {c.x + 448.0f, c.y + height}, fill)) << c.name;
        EXPECT_TRUE(kitQueuedLike(k.game, [&](Renderer& r) {
            const std::string first = wrapText(c.text, 1.5f, 420.0f).front();
            r.drawText({c.x + 14.0f, c.y + 14.0f}, first.c_str(), 1.5f, &menu_palette::kText.r);
        })) << c.name;
        if (c.y < c.button.y) { EXPECT_FLOAT_EQ(c.y + height, c.button.y - 8.0f) << c.name; }
        // Shown for the frame only.
        EXPECT_TRUE(k.game.hud.tooltipText.empty()) << c.name;
        // A second call without a new hover must queue nothing, which shows that the first call
        // consumed the text.
        k.clearQueue();
        k.game.drawTooltip();
        EXPECT_TRUE(kitQueued(k.game).empty()) << c.name;
    }
}

TEST(MenuKit, InfoButtonTakesClicksSilently) {
    struct Case {
        float       x, y;
        int32_t     button;
        bool        taken, tooltip;
        const char* name;
    };
    // The box from (400, 400) to (422, 422) answers 4 px around it.
    const Case cases[] = {
        {411.0f, 411.0f, 1, true, true, "left"},
        {396.0f, 426.0f, 3, true, true, "right, at the grown corner"},
        {411.0f, 411.0f, 0, false, true, "hovered"},
        {395.0f, 411.0f, 1, false, false, "outside"},
    };
    for (const Case& c : cases) {
        KitGame k;
        k.pointer(c.x, c.y, c.button);
        k.game.drawInfoButton({400.0f, 400.0f}, "Explains");
        EXPECT_EQ(k.game.hud.clickTaken, c.taken) << c.name;
        // The info button marks the click as taken but does not ask for the Click sound, unlike
        // the kit's other widgets.
        EXPECT_EQ(k.clicks + k.otherSounds, 0) << c.name;
        EXPECT_EQ(k.game.hud.tooltipText, c.tooltip ? "Explains" : "") << c.name;
        // The anchor is the button's left edge and 8 below its bottom: 400 + 22 + 8 = 430.
        if (c.tooltip) { EXPECT_EQ(k.game.hud.tooltipAnchor, glm::vec2(400.0f, 430.0f)) << c.name; }
        const glm::vec4 fill = c.tooltip ? accentAt(0.25f) : glm::vec4(0.0f, 0.0f, 0.0f, 0.3f);
        EXPECT_TRUE(kitHasQuad(k.game, {400.0f, 400.0f}, {422.0f, 422.0f}, fill)) << c.name;
        // A button under the info button gets nothing of a click it took.
        EXPECT_EQ(k.game.drawButton({380.0f, 380.0f}, {440.0f, 440.0f}, "Under", true, false),
                  c.button == 1 && !c.taken && c.x >= 380.0f)
            << c.name;
    }
}

TEST(MenuKit, BackdropLightAndDark) {
    struct Case {
        int32_t width, height;
        bool    dark;
        float   dim, band, bandAlpha, scanRight, scanAlpha;
    };
    // The light band is 0.48 of the width, so 768 at 1600, but never under 620: at 1000 the share
    // would be only 480. Its scan lines reach 0.7 of the band, 537.6 and 434. The dark band takes
    // 0.8 of the width and its scan lines cross the whole window.
    const Case cases[] = {
        {1600, 900, false, 0.18f, 768.0f, 0.86f, 537.6f, 0.1f},
        {1000, 700, false, 0.18f, 620.0f, 0.86f, 434.0f, 0.1f},  // the band keeps 620 px
        {1600, 900, true, 0.52f, 1280.0f, 0.5f, 1600.0f, 0.08f},
    };
    for (const Case& c : cases) {
        KitGame k;
        k.game.input.pixelWidth = c.width;
        k.game.input.pixelHeight = c.height;
        const float W = static_cast<float>(c.width), H = static_cast<float>(c.height);
        k.game.drawMenuBackdrop(c.dark);
        const std::vector<KitQuad> quads = kitQuads(k.game);
        ASSERT_FALSE(quads.empty());
        EXPECT_TRUE(kitHasQuad(k.game, {0.0f, 0.0f}, {W, H}, {0.0f, 0.0f, 0.0f, c.dim})) << c.dark;
        // The band is made of 32 slices, each 24 wide at 1600 in the light form. The first has the
        // full alpha.
        EXPECT_TRUE(kitHasQuad(k.game, {0.0f, 0.0f}, {c.band / 32.0f, H}, {0.02f, 0.025f, 0.02f, c.bandAlpha}));
        // The alpha falls with the square of the distance across the band, so the last slice keeps
        // 1/1024 of the first one's.
        const float last = (1.0f - 31.0f / 32.0f) * (1.0f - 31.0f / 32.0f) * c.bandAlpha;
        EXPECT_TRUE(kitHasQuad(k.game, {c.band * 31.0f / 32.0f, 0.0f}, {c.band, H}, {0.02f, 0.025f, 0.02f, last}));
        EXPECT_TRUE(kitHasQuad(k.game, {0.0f, 0.0f}, {W, 6.0f}, {0.0f, 0.0f, 0.0f, 0.55f}));
        EXPECT_TRUE(kitHasQuad(k.game, {0.0f, H - 6.0f}, {W, H}, {0.0f, 0.0f, 0.0f, 0.55f}));
        // The bottom shade is twelve strips of 6 pixels, 72 in all. This is the innermost one,
        // with a twelfth of the alpha at the window's edge.
        EXPECT_TRUE(kitHasQuad(k.game, {0.0f, H - 72.0f}, {W, H - 66.0f}, {0.0f, 0.0f, 0.0f, 0.55f / 12.0f}));
        EXPECT_TRUE(kitHasQuad(k.game, {0.0f, 3.0f}, {c.scanRight, 4.0f}, {0.0f, 0.0f, 0.0f, c.scanAlpha}));
        // The corner marks come last: the bottom right's vertical arm.
        EXPECT_TRUE(kitHasQuad(k.game, {W - 24.0f, H - 68.0f}, {W - 22.0f, H - 22.0f}, accentAt(0.55f)));
    }
}

TEST(MenuKit, ScreenTitleAndPanelReturnWhereContentStarts) {
    struct Case {
        int32_t height;
        float   y, size, rule;
    };
    // The rule at y + 30 + 7 x size + 22; low windows shrink the title to 0.8.
    const Case cases[] = {{900, 40.0f, 6.0f, 134.0f}, {800, 40.0f, 6.0f, 134.0f}, {720, 40.0f, 6.0f, 125.6f}};
    // At height 900 the rule lies at 40 + 30 + 42 + 22 = 134. At 720 the size drops to 4.8, the
    // title is 33.6 high and the rule moves up to 125.6. Height 800 still gets the full size.
    for (const Case& c : cases) {
        KitGame k;
        k.game.input.pixelHeight = c.height;
        EXPECT_FLOAT_EQ(k.game.drawScreenTitle(150.0f, c.y, "SECTION 01", "MATCH DATA", c.size, 0.0f), c.rule + 24.0f)
            << c.height;
        // A short accent piece, 70 wide and 3 high, straddles the one-pixel rule at its left end.
        EXPECT_TRUE(kitHasQuad(k.game, {150.0f, c.rule - 1.0f}, {220.0f, c.rule + 2.0f}, kKitAccent)) << c.height;
        // To the default right edge, the width less the margin (88 px at 1600).
        EXPECT_TRUE(kitHasQuad(k.game, {150.0f, c.rule}, {1512.0f, c.rule + 1.0f}, accentAt(0.18f))) << c.height;
    }

    KitGame k;
    const std::string value = "A very long value that cannot fit in the panel's heading line at all";
    // The content starts 46 below the panel's top. The heading's rule lies at 236, inset by 16 on
    // both sides.
    EXPECT_FLOAT_EQ(k.game.drawLabelledRow({100.0f, 200.0f}, {400.0f, 500.0f}, "BRIEFING", value), 246.0f);
    EXPECT_TRUE(kitHasQuad(k.game, {100.0f, 200.0f}, {400.0f, 500.0f}, {0.025f, 0.03f, 0.025f, 0.8f}));
    EXPECT_TRUE(kitHasQuad(k.game, {116.0f, 236.0f}, {384.0f, 237.0f}, accentAt(0.12f)));
    const std::string shown = fitTextWithEllipsis(value, 1.5f, 180.0f);
    // Makes sure the value really was too long. Otherwise the check below would pass without any
    // shortening having taken place.
    EXPECT_NE(shown, value);
    EXPECT_TRUE(kitQueuedLike(k.game, [&](Renderer& r) {
        r.drawText({384.0f - textWidth(shown.c_str(), 1.5f), 212.0f}, shown.c_str(), 1.5f, &menu_palette::kMutedText.r);
    }));
}

}  // namespace
}  // namespace bkn
