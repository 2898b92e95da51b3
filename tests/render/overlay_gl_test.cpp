// Overlay shapes, images and text drawn by the HUD pass, read back from the window.

#include "gl_fixture.h"

#include "render/font.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace bkn::overlay_gl_test {

using test::GlTest;
using test::kGlHeight;
using test::kGlWidth;

using Rgb = std::array<int, 3>;

// The window's pixels after the frame, rows from the top.
std::vector<uint8_t> readWindow() {
    std::vector<uint8_t> bottomUp(size_t(kGlWidth) * kGlHeight * 4);
    // Reads come from whichever framebuffer is bound for reading, so the window's, number 0, is
    // bound here whatever the frame left bound.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kGlWidth, kGlHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t row = size_t(kGlWidth) * 4;
    // OpenGL hands back the bottom row first, while overlay coordinates count down from the top.
    // Row 0 of the result is therefore row kGlHeight - 1 of what was read.
    for (int y = 0; y < kGlHeight; ++y)
        std::copy_n(&bottomUp[size_t(kGlHeight - 1 - y) * row], row, &topDown[size_t(y) * row]);
    return topDown;
}

// The red, green and blue bytes of one pixel; alpha is dropped. x and y must lie inside the
// window, as the index is not checked. Pixel (2, 1) starts at byte (kGlWidth + 2) * 4.
Rgb at(const std::vector<uint8_t>& pixels, int x, int y) {
    const uint8_t* p = &pixels[(size_t(y) * kGlWidth + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

// Allows each channel to be off by up to 8 of 255, so rounding or slight filtering does not fail a
// test, while one full channel in place of another does.
bool near(const Rgb& a, const Rgb& b) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[size_t(i)] - b[size_t(i)]) > 8) return false;
    return true;
}

class OverlayFrame : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(renderer.init());
        renderer.bloomAmount = 0.0f;  // straight to the window
        // A black backdrop over the clear colour; the test's shapes go on top.
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        renderer.fillRect({0.0f, 0.0f}, {float(kGlWidth), float(kGlHeight)}, black);
    }
    void TearDown() override { renderer.releaseWorld(); }

    // The tests queue their shapes before calling this, so they rely on beginFrame keeping what is
    // already queued. endFrame has to run before the window is read, since it closes the frame
    // that draws them.
    std::vector<uint8_t> drawFrame() {
        renderer.beginFrame(kGlWidth, kGlHeight, glm::mat4(1.0f), glm::vec3(0.0f));
        renderer.endFrame();
        return readWindow();
    }

    Renderer renderer;
};

TEST_F(OverlayFrame, RectanglesAndBoxesLandOnTheirPixels) {
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    renderer.fillRect({50.0f, 60.0f}, {10.0f, 20.0f}, red);  // corners in any order
    renderer.drawBox({100.0f, 20.0f}, {140.0f, 50.0f}, none, green);
    renderer.drawLine({200.0f, 100.0f}, {260.0f, 100.0f}, 4.0f, red);
    const std::vector<uint8_t> pixels = drawFrame();
    struct Case {
        int x, y;
        Rgb colour;
    };
    const Rgb R = {255, 0, 0}, G = {0, 255, 0}, K = {0, 0, 0};
    // A pixel is covered when its centre is, so the rectangle from x 10 to 50 fills columns 10 to
    // 49 and leaves 50 black. The box has a clear fill: column 100 is border, 101 is backdrop
    // again. The line, 4 wide around y = 100, covers rows 98 to 101 and ends squarely at columns
    // 200 and 259.
    const Case cases[] = {
        {10, 20, R},  {49, 59, R},  {30, 40, R},  {9, 40, K},   {50, 40, K},  {30, 19, K}, {30, 60, K},
        {100, 20, G}, {139, 49, G}, {120, 20, G}, {120, 49, G}, {100, 35, G}, {139, 35, G},
        {120, 35, K}, {101, 35, K}, {120, 21, K}, {140, 35, K},
        {200, 98, R}, {259, 101, R}, {230, 97, K}, {230, 102, K}, {199, 100, K}, {260, 100, K},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(at(pixels, c.x, c.y), c.colour))
            << c.x << "," << c.y << " is " << at(pixels, c.x, c.y)[0] << " " << at(pixels, c.x, c.y)[1] << " "
            << at(pixels, c.x, c.y)[2];
    // The frame's vertices were drawn and emptied.
    EXPECT_TRUE(renderer.overlayLayers[1].vertices.empty());
    EXPECT_EQ(renderer.overlayLayer, 1);
}

TEST_F(OverlayFrame, ImagesSampleTheirTextureMirroredWhenCornersSwap) {
    // 4 x 4 in quadrants of 2 x 2 texels: red, green on top; blue, white below.
    const uint8_t quadrants[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<uint8_t> texels;
    // Halving the texel position picks the quadrant: x = 1, y = 3 gives 1 * 2 + 0 = 2, blue.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) texels.insert(texels.end(), quadrants[(y / 2) * 2 + x / 2], quadrants[(y / 2) * 2 + x / 2] + 4);
    const uint32_t texture = renderer.createTexture(texels.data(), 4, 4);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    renderer.drawImage(texture, {20.0f, 20.0f}, {60.0f, 60.0f}, white, {0.0f, 0.0f}, {1.0f, 1.0f});
    // The left edge of the texture goes with the first corner, here x = 140. Pixel 135 lies about
    // 0.11 of the way from there and so shows red, and 105 about 0.86 and shows green.
    renderer.drawImage(texture, {140.0f, 20.0f}, {100.0f, 60.0f}, white, {0.0f, 0.0f}, {1.0f, 1.0f});
    const std::vector<uint8_t> pixels = drawFrame();
    struct Case {
        int x, y;
        Rgb colour;
    };
    // At 10 pixels to a texel, the points 5 pixels inside the edges fall near the middle of the
    // outer texels, away from the seams between quadrants where filtering could mix colours.
    const Case cases[] = {
        {25, 25, {255, 0, 0}}, {55, 25, {0, 255, 0}}, {25, 55, {0, 0, 255}}, {55, 55, {255, 255, 255}},
        {135, 25, {255, 0, 0}}, {105, 25, {0, 255, 0}},  // mirrored: red on the right
        {19, 25, {0, 0, 0}}, {25, 60, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(at(pixels, c.x, c.y), c.colour))
            << c.x << "," << c.y << " is " << at(pixels, c.x, c.y)[0] << " " << at(pixels, c.x, c.y)[1] << " "
            << at(pixels, c.x, c.y)[2];
    // The test made the texture and deletes it, but only after the frame, because the queued
    // images refer to it by number until they are drawn.
    deleteTexture(texture);
}

TEST_F(OverlayFrame, TextStandsBelowItsTopWithTheCapitalSevenTimesTheSizeHigh) {
    ASSERT_NE(renderer.fontTexture, 0u);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float size = 2.0f;
    renderer.drawText({40.0f, 50.0f}, "HHHH", size, white);
    const std::vector<uint8_t> pixels = drawFrame();
    const float width = textWidth("HHHH", size);
    // The bounds start inside out, so a frame without any lit pixel leaves bottom and right at -1
    // and fails the checks below.
    int top = kGlHeight, bottom = -1, left = kGlWidth, right = -1;
    for (int y = 0; y < kGlHeight; ++y)
        for (int x = 0; x < kGlWidth; ++x)
            if (at(pixels, x, y)[0] > 128) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    // Capitals from the top to the baseline 14 px lower.
    EXPECT_NEAR(top, 50, 1);
    // Size 2 makes a capital 7 * 2 = 14 pixels high, which from row 50 ends at row 63.
    EXPECT_NEAR(bottom, 63, 1);
    EXPECT_NEAR(left, 41, 2);
    EXPECT_LE(right, 40 + int(width));
    // The last letter may stop up to 5 pixels short of the measured width, but must not run past
    // it.
    EXPECT_GT(right, 40 + int(width) - 6);
}

TEST_F(OverlayFrame, AFrameThatQueuesNothingUploadsNothing) {
    // Drops the backdrop that SetUp queued; its vertices would otherwise be uploaded and the
    // capacity would not stay 0.
    renderer.overlayLayers[1] = {};
    renderer.beginFrame(kGlWidth, kGlHeight, glm::mat4(1.0f), glm::vec3(0.0f));
    renderer.endFrame();
    EXPECT_EQ(renderer.overlayCapacity, 0u);
    renderer.beginFrame(kGlWidth, kGlHeight, glm::mat4(1.0f), glm::vec3(0.0f));
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // One rectangle is two triangles, 6 vertices, so the buffer grows to 12. This one is queued
    // between beginFrame and endFrame, which works as well as queueing ahead of the frame.
    renderer.fillRect({0.0f, 0.0f}, {4.0f, 4.0f}, red);
    renderer.endFrame();
    EXPECT_EQ(renderer.overlayCapacity, 12u);  // twice the need
}

}  // namespace bkn::overlay_gl_test
