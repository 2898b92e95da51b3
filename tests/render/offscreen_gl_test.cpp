// Offscreen pictures: the kept target, the transparent background and the
// model's alpha, what the picture leaves out, and the frame going on as it was.

#include "gl_fixture.h"

#include "render/primitive_meshes.h"
#include "render/renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace bkn::offscreen_gl_test {

using test::GlTest;

// A camera 6 m back on +z looking at the origin, for a picture of the size.
glm::mat4 offscreenCamera(int32_t width, int32_t height) {
    // The field of view is 0.9 rad from bottom to top, so at the origin, 6 away, the picture spans
    // about 5.8 units in height whatever its size. In a picture 64 pixels high one unit there
    // covers about 11 pixels; the width follows from the aspect ratio.
    const glm::mat4 projection =
        glm::perspective(0.9f, static_cast<float>(width) / static_cast<float>(height), 0.5f, 100.0f);
    return projection * glm::lookAt(glm::vec3(0, 0, 6), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
}

// Writes just the size on the diagonal and the centre into elements 12 to 14, the translation
// column of a column-major matrix. The other elements stay as MeshInstance initialises them. The
// box mesh spans -0.5 to 0.5, so size is its full edge length.
MeshInstance offscreenBox(const glm::vec3& centre, float size, const glm::vec4& colour = glm::vec4(1.0f)) {
    MeshInstance box;
    box.model[0] = box.model[5] = box.model[10] = size;
    box.model[12] = centre.x;
    box.model[13] = centre.y;
    box.model[14] = centre.z;
    for (int32_t c = 0; c < 4; ++c) box.color[c] = colour[c];
    return box;
}

// Pixel rectangle x0, y0, x1, y1 (ends inclusive, rows from the bottom) of a
// box of the size at the centre seen through the camera.
struct OffscreenRect {
    // Starts inside out, so the first pixel or corner taken in sets all four bounds through min
    // and max. Testing x alone is enough for empty, because the x and y bounds are always updated
    // together.
    int32_t x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    bool empty() const { return x0 > x1; }
};

// Projects the eight corners and takes their bounds. All corners have to lie in front of the
// camera, as the division by w does not handle points behind it, and the result is not clipped to
// the picture. A box of size 2 at the origin in a 96 x 64 picture gives x 34 to 61 and y 18 to 45.
OffscreenRect projectedBox(const glm::mat4& camera, int32_t width, int32_t height, const glm::vec3& centre,
                           float size) {
    OffscreenRect rect;
    for (int32_t corner = 0; corner < 8; ++corner) {
        // The three bits of corner choose the signs of x, y and z; corner 5, binary 101, is (+, -,
        // +).
        const glm::vec3 offset((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
        const glm::vec4 clip = camera * glm::vec4(centre + offset * size, 1.0f);
        const float x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width);
        const float y = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(height);
        rect.x0 = std::min(rect.x0, static_cast<int32_t>(std::floor(x)));
        // The upper bound is inclusive, hence the - 1: an edge at 61.25 rounds up to 62 and makes
        // 61 the last pixel touched. An edge exactly on 62.0 also ends at 61.
        rect.x1 = std::max(rect.x1, static_cast<int32_t>(std::ceil(x)) - 1);
        rect.y0 = std::min(rect.y0, static_cast<int32_t>(std::floor(y)));
        rect.y1 = std::max(rect.y1, static_cast<int32_t>(std::ceil(y)) - 1);
    }
    return rect;
}

// The rectangle of pixels whose alpha is above 8.
OffscreenRect alphaExtent(const std::vector<uint8_t>& pixels, int32_t width, int32_t height) {
    // Stays empty when no pixel passes the threshold, and callers compare that with an empty
    // expectation. Alpha is the last of the four bytes of a pixel.
    OffscreenRect rect;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (pixels[static_cast<size_t>((y * width + x) * 4 + 3)] <= 8) continue;
            rect.x0 = std::min(rect.x0, x);
            rect.x1 = std::max(rect.x1, x);
            rect.y0 = std::min(rect.y0, y);
            rect.y1 = std::max(rect.y1, y);
        }
    }
    return rect;
}

// Pixels outside the rectangle widened by a margin that are not (0, 0, 0, 0).
int32_t offscreenStrayPixels(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                             const OffscreenRect& rect, int32_t margin) {
    int32_t stray = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // An empty rectangle has no inside, so with nothing drawn every pixel of the picture
            // is checked. The margin leaves room for edge pixels that multisampling covers in
            // part.
            const bool inside = !rect.empty() && x >= rect.x0 - margin && x <= rect.x1 + margin &&
                                y >= rect.y0 - margin && y <= rect.y1 + margin;
            if (inside) continue;
            const uint8_t* p = &pixels[static_cast<size_t>((y * width + x) * 4)];
            if (p[0] != 0 || p[1] != 0 || p[2] != 0 || p[3] != 0) ++stray;
        }
    }
    return stray;
}

// Also serves the enable flags, such as GL_DEPTH_TEST, which this query returns as 0 or 1.
GLint offscreenGlInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// What a frame holds that a picture in its middle must leave as it was.
struct OffscreenFrameState {
    int32_t   renderWidth = 0, renderHeight = 0;
    glm::mat4 viewProj{0.0f}, unjitteredViewProj{0.0f}, lightViewProj{0.0f};
    glm::vec3 eye{0.0f}, sunDir{0.0f};
    glm::vec2 jitter{0.0f};
    bool      taaActive = false, bloomActive = false, aaTargetActive = false, drawingToAaTarget = false;
    bool      offscreen = false;
    GLint     drawFramebuffer = -1, readFramebuffer = -1;
    GLint     viewport[4] = {0, 0, 0, 0};
    GLint     depthTest = -1, cullFace = -1, blend = -1, discard = -1;

    // Copies the renderer's own fields and also asks the GL context for its bindings and switches.
    // It has to run while that context is current, and before a helper such as
    // offscreenWindowPixels binds another framebuffer.
    static OffscreenFrameState of(const Renderer& r) {
        OffscreenFrameState s;
        s.renderWidth = r.renderWidth;
        s.renderHeight = r.renderHeight;
        s.viewProj = r.viewProj;
        s.unjitteredViewProj = r.unjitteredViewProj;
        s.lightViewProj = r.lightViewProj;
        s.eye = r.eye;
        s.sunDir = r.sunDir;
        s.jitter = r.jitter;
        s.taaActive = r.taaActive;
        s.bloomActive = r.bloomActive;
        s.aaTargetActive = r.aaTargetActive;
        s.drawingToAaTarget = r.drawingToAaTarget;
        s.offscreen = r.offscreen;
        s.drawFramebuffer = offscreenGlInteger(GL_DRAW_FRAMEBUFFER_BINDING);
        s.readFramebuffer = offscreenGlInteger(GL_READ_FRAMEBUFFER_BINDING);
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        s.depthTest = offscreenGlInteger(GL_DEPTH_TEST);
        s.cullFace = offscreenGlInteger(GL_CULL_FACE);
        s.blend = offscreenGlInteger(GL_BLEND);
        s.discard = offscreenGlInteger(GL_RASTERIZER_DISCARD);
        return s;
    }
};

// The fields that differ, by name; empty when none.
std::string offscreenStateChanges(const OffscreenFrameState& a, const OffscreenFrameState& b) {
    // Compares floats and matrices exactly, because a picture has to put back the saved values and
    // not compute them anew. Returning names instead of a bool lets a failed expectation say which
    // state was lost, for example "eye, viewport".
    std::string changes;
    const auto note = [&changes](bool same, const char* name) {
        if (!same) changes += std::string(changes.empty() ? "" : ", ") + name;
    };
    note(a.renderWidth == b.renderWidth && a.renderHeight == b.renderHeight, "render size");
    note(a.viewProj == b.viewProj, "view-projection");
    note(a.unjitteredViewProj == b.unjitteredViewProj, "unjittered view-projection");
    note(a.lightViewProj == b.lightViewProj, "light view-projection");
    note(a.eye == b.eye, "eye");
    note(a.sunDir == b.sunDir, "sun direction");
    note(a.jitter == b.jitter, "jitter");
    note(a.taaActive == b.taaActive, "taa");
    note(a.bloomActive == b.bloomActive, "bloom");
    note(a.aaTargetActive == b.aaTargetActive, "aa target");
    note(a.drawingToAaTarget == b.drawingToAaTarget, "drawing to aa target");
    note(a.offscreen == b.offscreen, "offscreen");
    note(a.drawFramebuffer == b.drawFramebuffer, "draw framebuffer");
    note(a.readFramebuffer == b.readFramebuffer, "read framebuffer");
    note(std::equal(a.viewport, a.viewport + 4, b.viewport), "viewport");
    note(a.depthTest == b.depthTest, "depth test");
    note(a.cullFace == b.cullFace, "cull face");
    note(a.blend == b.blend, "blend");
    note(a.discard == b.discard, "rasterizer discard");
    return changes;
}

// Binds the window's framebuffer for drawing and reading and leaves it bound, so it belongs after
// endFrame and not in the middle of a frame.
std::vector<uint8_t> offscreenWindowPixels() {
    std::vector<uint8_t> rgba(static_cast<size_t>(test::kGlWidth * test::kGlHeight * 4));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, test::kGlWidth, test::kGlHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// Holds a renderer that is ready to draw and the helper that takes a picture. Googletest builds a
// new fixture for each test, so no queue or kept target carries over from one test to the next.
class Offscreen : public GlTest {
protected:
    // The base class goes first, since renderer.init() makes GL objects and needs the context. A
    // failed assertion here keeps the test body from running.
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(renderer.init());
        setUpFrameLooks(renderer);
    }
    // Also runs after a test that has already released the renderer itself, so releaseWorld has to
    // stand being called twice.
    void TearDown() override { renderer.releaseWorld(); }

    // Static and given the renderer, so that a second renderer in a test can get exactly the same
    // looks as the fixture's own.
    static void setUpFrameLooks(Renderer& r) {
        r.bloomAmount = 0.0f;
        r.featureOff = 1u << kFeatureSkyDome;
    }

    // One picture of a box (none when size is 0) at the centre.
    std::vector<uint8_t> picture(int32_t width, int32_t height, const glm::vec3& centre, float size) {
        // Joins whatever the test has queued already, in the opaque category of the first
        // primitive. Size 0 adds nothing, which lets a test photograph its own queues.
        if (size > 0.0f) renderer.primitiveInstances[0][0].push_back(offscreenBox(centre, size));
        // The order is fixed: beginOffscreen redirects the drawing, drawWorld draws the queues
        // into the target, and readOffscreen fetches the pixels and gives the frame its state
        // back.
        renderer.beginOffscreen(width, height, offscreenCamera(width, height), glm::vec3(0, 0, 6),
                                glm::vec3(0.3f, 2.0f, 1.0f));
        renderer.drawWorld();
        std::vector<uint8_t> pixels;
        renderer.readOffscreen(pixels);
        return pixels;
    }

    Renderer renderer;
};

// Asking for the same size again must reuse all five GL objects, and a change of width or height
// must replace them. Creation is counted as well as the names compared, because GL may hand out a
// deleted name again.
TEST_F(Offscreen, TheTargetIsKeptForOneSizeAndRemadeForAnother) {
    // Fetched at run time through SDL and kept in a static, so the lookup happens once.
    static auto levelParameter =
        reinterpret_cast<PFNGLGETTEXLEVELPARAMETERIVPROC>(SDL_GL_GetProcAddress("glGetTexLevelParameteriv"));
    struct Case {
        int32_t width, height;
        bool remade;
    };
    // The order matters, as each row is judged against the size before it. 32 x 48 changes the
    // height alone. The last row is remade although 64 x 48 was used earlier, because one target
    // is kept and not one per size.
    const Case cases[] = {
        {64, 48, true}, {64, 48, false}, {32, 32, true}, {32, 32, false}, {32, 48, true}, {64, 48, true},
    };
    // Counts live framebuffers and renderbuffers but not textures, so of the five objects of an
    // offscreen target it sees four.
    const auto liveTargets = []() {
        int32_t count = 0;
        for (const auto& [object, alive] : test::liveObjects())
            count += object.first == test::GlKind::Framebuffer || object.first == test::GlKind::Renderbuffer ? 1 : 0;
        return count;
    };
    // Taken before the first picture, so that targets the renderer already owns are left out of
    // the final count.
    const int32_t targetsBefore = liveTargets();
    uint32_t names[5] = {};
    for (const Case& c : cases) {
        const int created = test::createdCount();
        const std::vector<uint8_t> pixels = picture(c.width, c.height, glm::vec3(0.0f), 2.0f);
        const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height);
        const uint32_t now[5] = {renderer.offscreenMsFramebuffer, renderer.offscreenMsColour, renderer.offscreenMsDepth,
                                 renderer.offscreenFramebuffer, renderer.offscreenTexture};
        // Remade: two framebuffers, two renderbuffers and the texture again.
        EXPECT_EQ(test::createdCount() - created, c.remade ? 5 : 0) << name;
        // Names are compared only when the target should have been kept. After a remake they may
        // differ or not, so nothing is said about them.
        if (!c.remade) {
            EXPECT_TRUE(std::equal(now, now + 5, names)) << name;
        }
        std::copy(now, now + 5, names);
        for (const uint32_t n : now) EXPECT_NE(n, 0u) << name;
        EXPECT_EQ(pixels.size(), static_cast<size_t>(c.width * c.height * 4)) << name;
        GLint w = 0, h = 0;
        // Asks GL for the real size of the texture, which the byte count alone would not prove.
        // The binding is cleared again before the next picture.
        glBindTexture(GL_TEXTURE_2D, renderer.offscreenTexture);
        levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(w, c.width) << name;
        EXPECT_EQ(h, c.height) << name;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
    }
    // The old targets were deleted: one pair of framebuffers and renderbuffers is alive.
    EXPECT_EQ(liveTargets() - targetsBefore, 4);
    // Releasing has to drop the kept target along with everything else: its size goes back to 0
    // and no GL object stays alive.
    renderer.releaseWorld();
    EXPECT_EQ(renderer.offscreenSize[0], 0);
    EXPECT_EQ(renderer.offscreenMsFramebuffer, 0u);
    EXPECT_TRUE(test::liveObjects().empty()) << test::liveObjects().size() << " left";
}

// Compares the picture with a rectangle worked out on the CPU. Outside it the pixels must be
// exactly zero, and inside the alpha must reach the box's edges to within a pixel.
TEST_F(Offscreen, TheBackgroundIsClearAndAlphaShowsTheModel) {
    struct Case {
        const char* name;
        int32_t     width, height;
        glm::vec3   centre;
        float       size;  // 0: nothing queued
    };
    // The boxes off the middle would show a picture that is mirrored or upside down, and the tall
    // format one with a wrong aspect ratio. The last row expects a picture that is transparent
    // throughout.
    const Case cases[] = {
        {"box in the middle", 96, 64, {0.0f, 0.0f, 0.0f}, 2.0f},
        {"box up and left", 96, 64, {-1.5f, 0.8f, 0.0f}, 1.0f},
        {"box down and right, tall picture", 48, 80, {0.6f, -1.4f, 0.0f}, 1.0f},
        {"nothing queued", 40, 30, {0.0f, 0.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> pixels = picture(c.width, c.height, c.centre, c.size);
        // The size is asserted because the checks below index into the buffer.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(c.width * c.height * 4)) << c.name;
        const OffscreenRect expected =
            c.size > 0.0f ? projectedBox(offscreenCamera(c.width, c.height), c.width, c.height, c.centre, c.size)
                          : OffscreenRect{};
        const OffscreenRect found = alphaExtent(pixels, c.width, c.height);
        // Every pixel away from the box is exactly transparent black.
        EXPECT_EQ(offscreenStrayPixels(pixels, c.width, c.height, expected, 1), 0) << c.name;
        EXPECT_EQ(found.empty(), expected.empty()) << c.name;
        // An empty rectangle still holds its INT_MAX and INT_MIN bounds, which give no sensible
        // edges or middle to compare.
        if (expected.empty()) continue;
        // The alpha extent is the box's own, rows counted from the bottom.
        EXPECT_LE(std::abs(found.x0 - expected.x0), 1) << c.name;
        EXPECT_LE(std::abs(found.x1 - expected.x1), 1) << c.name;
        EXPECT_LE(std::abs(found.y0 - expected.y0), 1) << c.name;
        EXPECT_LE(std::abs(found.y1 - expected.y1), 1) << c.name;
        // The middle of the rectangle must be fully opaque. For the first case that is the pixel
        // (47, 31), from the bounds 34 to 61 and 18 to 45.
        const int32_t cx = (expected.x0 + expected.x1) / 2, cy = (expected.y0 + expected.y1) / 2;
        EXPECT_EQ(pixels[static_cast<size_t>((cy * c.width + cx) * 4 + 3)], 255) << c.name;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Fills nearly every queue of the renderer and then takes one picture. Three things are checked:
// what appears in it, which queues it empties, and which ones it leaves for the frame.
TEST_F(Offscreen, OnlyTheOpaqueInstancesAreDrawnAndTheFramesOwnQueuesWait) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    buildBoxMesh(vertices, indices);
    // The mesh queues are keyed by a part's address, so this one part serves as the key for all of
    // them. It has to outlive its entries.
    GpuPrimitive part;
    part.mesh.upload(vertices.data(), vertices.size(), indices.data(), indices.size());
    TerrainMesh terrain;

    const int32_t width = 96, height = 64;
    // The opaque box in the middle, everything else to its left, right or above.
    renderer.primitiveInstances[0][0].push_back(offscreenBox({0.0f, 0.0f, 0.0f}, 1.0f));
    // In these queues the second index is the category, here blended and additive. The boxes are
    // set 2 units aside so they can't hide behind the middle one: its rectangle ends near column
    // 54, while a box at x = 2 would start near column 63.
    renderer.primitiveInstances[0][1].push_back(offscreenBox({-2.0f, 0.0f, 0.0f}, 1.0f, {1, 0, 0, 0.8f}));
    renderer.primitiveInstances[1][2].push_back(offscreenBox({2.0f, 0.0f, 0.0f}, 1.0f));
    renderer.meshInstances[1][&part].push_back(offscreenBox({-2.0f, 1.0f, 0.0f}, 1.0f, {0, 1, 0, 0.5f}));
    renderer.meshInstances[2][&part].push_back(offscreenBox({2.0f, 1.0f, 0.0f}, 1.0f));
    renderer.ringInstances.push_back(offscreenBox({0.0f, 1.5f, 0.0f}, 1.0f));
    renderer.staticInstances[&part].push_back(offscreenBox({-2.0f, -1.0f, 0.0f}, 1.0f));
    renderer.pendingInstances[&part].push_back(offscreenBox({2.0f, -1.0f, 0.0f}, 1.0f));
    renderer.particles.push_back({.posSize = {0, 1, 0, 20}, .params = {0, 0, 4, 0}});
    renderer.decals.push_back({.posSize = {0, 0, 0, 20}, .params = {0, 0, 1, 0}});
    renderer.shockwaves.push_back({.posRadius = {0, 0, 0, 10}, .params = {2, 1, 0, 0}});
    renderer.pendingLights.push_back({.z = 1.0f, .red = 5.0f, .radius = 4.0f});
    // The renderer keeps only the address of this local mesh, so the pointer has to be cleared
    // before the test ends.
    renderer.terrainMesh = &terrain;

    // Size 0 means that no further box is added and the picture shows what was queued above.
    const std::vector<uint8_t> pixels = picture(width, height, glm::vec3(0.0f), 0.0f);
    const OffscreenRect expected = projectedBox(offscreenCamera(width, height), width, height, {}, 1.0f);
    EXPECT_EQ(offscreenStrayPixels(pixels, width, height, expected, 1), 0);
    // Without this an entirely blank picture would pass the check for stray pixels.
    EXPECT_FALSE(alphaExtent(pixels, width, height).empty());

    // The picture's leftovers are dropped with it.
    for (int32_t p = 0; p < 3; ++p) {
        for (int32_t category = 0; category < 3; ++category)
            EXPECT_TRUE(renderer.primitiveInstances[p][category].empty()) << p << " " << category;
    }
    EXPECT_TRUE(renderer.meshInstances[1].empty());
    EXPECT_TRUE(renderer.meshInstances[2].empty());
    EXPECT_TRUE(renderer.ringInstances.empty());
    EXPECT_TRUE(renderer.particles.empty());
    EXPECT_TRUE(renderer.decals.empty());
    EXPECT_TRUE(renderer.shockwaves.empty());
    // The frame's kept scenery, ground clutter, lights and terrain are left for it.
    EXPECT_EQ(renderer.staticInstances[&part].size(), 1u);
    EXPECT_EQ(renderer.pendingInstances[&part].size(), 1u);
    EXPECT_EQ(renderer.pendingLights.size(), 1u);
    EXPECT_EQ(renderer.terrainMesh, &terrain);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // TearDown releases the renderer after the locals of this test are gone. The terrain pointer
    // and the entries keyed by the part must go first, and the mesh is released while the context
    // still exists.
    renderer.terrainMesh = nullptr;
    renderer.staticInstances.clear();
    renderer.pendingInstances.clear();
    renderer.meshInstances[0].clear();
    renderer.pendingLights.clear();
    part.mesh.release();
}

// Takes the same picture under conditions that would change the frame itself and expects the
// colour of the middle pixel to stay the same.
TEST_F(Offscreen, FogCloudsAndTheFramesLightsStayOutOfThePicture) {
    const int32_t width = 64, height = 64;
    // Reads the four bytes of the middle pixel, which the box of size 2 covers. In a 64 x 64
    // picture they start at (32 * 64 + 32) * 4 = 8320.
    const auto centreColour = [&]() {
        const std::vector<uint8_t> pixels = picture(width, height, glm::vec3(0.0f), 2.0f);
        const size_t at = static_cast<size_t>(((height / 2) * width + width / 2) * 4);
        return std::vector<uint8_t>(pixels.begin() + static_cast<std::ptrdiff_t>(at),
                                    pixels.begin() + static_cast<std::ptrdiff_t>(at + 4));
    };
    // Taken before any case is applied. The two assertions make sure that the pixel shows a lit
    // box, since two black pictures would also agree with each other.
    const std::vector<uint8_t> plain = centreColour();
    ASSERT_EQ(plain[3], 255);
    ASSERT_GT(int(plain[0]) + int(plain[1]) + int(plain[2]), 30);  // lit, not black

    struct Case {
        const char* name;
        void (*set)(Renderer&);
    };
    // The fog texture stays set for the later cases, while cloud and lights are put back after
    // each one. The comparison holds all the same, because every case is measured against the
    // plain picture taken first.
    const Case cases[] = {
        {"everything hidden by the fog of war",
         [](Renderer& r) { r.setFogOfWarTexture({0, 0, 0, 0}, 2, 2); }},
        {"full cloud shadow overhead",
         [](Renderer& r) {
             r.cloudCover = 1.0f;
             r.cloudShadow = 1.0f;
         }},
        {"a strong red light by the box",
         [](Renderer& r) { r.pendingLights.push_back({.z = 1.5f, .red = 20.0f, .radius = 6.0f}); }},
    };
    for (const Case& c : cases) {
        Renderer& r = renderer;
        const float cover = r.cloudCover, shadow = r.cloudShadow;
        c.set(r);
        const std::vector<uint8_t> seen = centreColour();
        // A difference of 2 in 255 is allowed for rounding; each of the conditions would shift the
        // colour much further if it reached the box.
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(int(seen[i]), int(plain[i]), 2) << c.name << " channel " << i;
        r.cloudCover = cover;
        r.cloudShadow = shadow;
        // A picture leaves the frame's lights in their queue, so the case has to remove its own
        // light.
        r.pendingLights.clear();
    }
}

// Runs three frames on two renderers with the same input, one of them interrupted by a picture.
// The state is compared around the picture and the window pixels after each frame, so an effect
// that shows up a frame late is found too.
TEST_F(Offscreen, TheFrameGoesOnAsItWasAroundAPicture) {
    Renderer twin;  // the same frames without the picture
    ASSERT_TRUE(twin.init());
    setUpFrameLooks(twin);

    struct Case {
        const char* name;
        bool    taa;
        float   bloom;
        float   scale;
        int32_t samples;
        bool    beforeWorld;  // the picture before the frame's drawWorld, not after it
    };
    // Between them the cases cover drawing straight to the window, the temporal and bloom targets,
    // a scaled target and another sample count. The picture is taken on both sides of drawWorld
    // because the frame has different targets bound at those points.
    const Case cases[] = {
        {"window, after the world", false, 0.0f, 1.0f, 4, false},
        {"taa and bloom, after the world", true, 0.35f, 1.0f, 4, false},
        {"scaled target, after the world", false, 0.0f, 0.5f, 4, false},
        {"taa and bloom, before the world", true, 0.35f, 1.0f, 4, true},
        {"two samples, before the world", false, 0.0f, 1.0f, 2, true},
    };
    const glm::mat4 camera = offscreenCamera(test::kGlWidth, test::kGlHeight);
    for (const Case& c : cases) {
        std::vector<uint8_t> seen[2][3];  // [with the picture, without][frame]
        for (int32_t which = 0; which < 2; ++which) {
            Renderer& r = which == 0 ? renderer : twin;
            r.taaAllowed = c.taa;
            r.bloomAmount = c.bloom;
            r.renderScale = c.scale;
            r.msaaSamples = c.samples;
            // Both renderers start each case with no history and the same jitter sequence.
            // Otherwise what the case before left behind could blend into the first frame.
            r.historyValid = false;
            r.jitterCounter = 0;
            r.sunDir = glm::normalize(glm::vec3(-0.45f, 0.8f, -0.35f));
            for (int32_t frame = 0; frame < 3; ++frame) {
                r.beginFrame(test::kGlWidth, test::kGlHeight, camera, glm::vec3(0, 0, 6));
                // A light of the frame, by its box.
                r.pendingLights.push_back({.x = 1.0f, .y = 0.5f, .z = 1.5f, .red = 3.0f, .radius = 4.0f});
                // The picture falls in the middle frame: frame 0 shows that the two agree without
                // it, and frame 2 that nothing of it lingers, for instance in the temporal
                // history.
                const bool withPicture = which == 0 && frame == 1;
                if (withPicture && c.beforeWorld) {
                    const OffscreenFrameState before = OffscreenFrameState::of(r);
                    picture(48, 32, glm::vec3(0.0f), 2.0f);
                    EXPECT_EQ(offscreenStateChanges(before, OffscreenFrameState::of(r)), "") << c.name;
                }
                // Queued after an early picture on purpose, since a picture draws and drops the
                // opaque boxes waiting at that moment. The light above is queued before it and has
                // to survive until drawWorld.
                r.primitiveInstances[0][0].push_back(offscreenBox({0.5f, 0.0f, 0.0f}, 1.5f, {0.8f, 0.6f, 0.3f, 1}));
                r.drawWorld();
                if (withPicture && !c.beforeWorld) {
                    // Taken afresh after drawWorld, which may itself change bindings and switches;
                    // only changes made by the picture should count.
                    const OffscreenFrameState before = OffscreenFrameState::of(r);
                    picture(48, 32, glm::vec3(0.0f), 2.0f);
                    EXPECT_EQ(offscreenStateChanges(before, OffscreenFrameState::of(r)), "") << c.name;
                }
                r.endFrame();
                seen[which][frame] = offscreenWindowPixels();
            }
        }
        // The pixels must match byte for byte. Both sides run the same commands on the same
        // context, so no tolerance is needed.
        for (int32_t frame = 0; frame < 3; ++frame)
            EXPECT_TRUE(seen[0][frame] == seen[1][frame]) << c.name << ", frame " << frame;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
    }
    // The fixture's TearDown releases its own renderer only.
    twin.releaseWorld();
}

// When the target can't be made, the calls must still pair up: the drawing goes nowhere, the read
// gives zeros of the size asked for, and the frame carries on.
TEST_F(Offscreen, ATargetThatCannotBeMadeReadsZerosAndLeavesTheFrameAlone) {
    // One more than the largest renderbuffer the context offers, so making the target is bound to
    // fail on any driver.
    const int32_t tooWide = offscreenGlInteger(GL_MAX_RENDERBUFFER_SIZE) + 1;
    struct Case {
        const char* name;
        int32_t     width, height;
        bool        logs;
    };
    // The second row depends on the first: a size that has just failed is not reported again,
    // while each new bad size is.
    const Case cases[] = {
        {"wider than the context allows", tooWide, 2, true},
        {"the same size again", tooWide, 2, false},
        {"no width", 0, 16, true},
        {"negative width", -3, 5, true},
        {"no height", 16, 0, true},
    };
    const glm::mat4 camera = offscreenCamera(test::kGlWidth, test::kGlHeight);
    for (const Case& c : cases) {
        // Emptied for each case, so that a message from the one before can't count for this one.
        test::logLines().clear();
        const int created = test::createdCount();
        renderer.beginFrame(test::kGlWidth, test::kGlHeight, camera, glm::vec3(0, 0, 6));
        const OffscreenFrameState before = OffscreenFrameState::of(renderer);
        renderer.primitiveInstances[0][0].push_back(offscreenBox({0.0f, 0.0f, 0.0f}, 2.0f));
        renderer.beginOffscreen(c.width, c.height, camera, glm::vec3(0, 0, 6), glm::vec3(0, 1, 0));
        renderer.drawWorld();
        // Starts with seven bytes of 9, so a read that left the buffer alone or merely resized it
        // would be noticed.
        std::vector<uint8_t> pixels(7, 9);
        renderer.readOffscreen(pixels);
        EXPECT_EQ(offscreenStateChanges(before, OffscreenFrameState::of(renderer)), "") << c.name;
        // Sides of zero or less count as 0 and give an empty buffer. The sides are widened to
        // size_t before multiplying. With a limit of 16384 the first case would ask for 16385 * 2
        // * 4 = 131080 bytes.
        const size_t size = static_cast<size_t>(std::max(0, c.width)) * static_cast<size_t>(std::max(0, c.height)) * 4;
        ASSERT_EQ(pixels.size(), size) << c.name;
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), static_cast<std::ptrdiff_t>(size)) << c.name;
        // A failed attempt must not leave half a target behind, neither as a kept name nor as an
        // object created along the way.
        EXPECT_EQ(renderer.offscreenMsFramebuffer, 0u) << c.name;
        EXPECT_EQ(test::createdCount(), created) << c.name;  // the frame makes nothing new here
        EXPECT_EQ(logged("Offscreen: "), c.logs) << c.name;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;

        // The picture's box never reached the frame, and the frame draws its own.
        renderer.endFrame();
        const std::vector<uint8_t> empty = offscreenWindowPixels();
        renderer.beginFrame(test::kGlWidth, test::kGlHeight, camera, glm::vec3(0, 0, 6));
        renderer.drawWorld();
        renderer.endFrame();
        EXPECT_TRUE(empty == offscreenWindowPixels()) << c.name;
        renderer.beginFrame(test::kGlWidth, test::kGlHeight, camera, glm::vec3(0, 0, 6));
        // The same box queued for the frame itself must change the window. This shows that the
        // equality above means the box was absent, and not that boxes never reach the window here.
        renderer.primitiveInstances[0][0].push_back(offscreenBox({0.0f, 0.0f, 0.0f}, 2.0f));
        renderer.drawWorld();
        renderer.endFrame();
        EXPECT_FALSE(empty == offscreenWindowPixels()) << c.name;
    }
}

// Unlike a picture whose target failed, which reads as zeros, a read with no begin has no size to
// go by. It empties the buffer it is given and leaves the renderer out of offscreen mode.
TEST_F(Offscreen, AReadWithoutABeginHasNoPicture) {
    std::vector<uint8_t> pixels(12, 1);
    renderer.readOffscreen(pixels);
    EXPECT_TRUE(pixels.empty());
    EXPECT_FALSE(renderer.offscreen);
}

}  // namespace bkn::offscreen_gl_test
