// Index of this file:
// [SECTION] Textures for the overlay
// [SECTION] Queuing shapes
// [SECTION] Drawing a layer
// [SECTION] Text and font texture

#include "render/font.h"
#include "render/renderer.h"
#include "render/texture_upload.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Textures for the overlay
//-----------------------------------------------------------------------------

uint32_t uploadTexture2D(GLenum internalFormat, GLenum format, const void* pixels, int32_t width, int32_t height) {
    uint32_t texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are read tightly packed. At the default alignment of 4, a one-byte-per-texel row of
    // width 5 would be read as 8 bytes and the image would shear. This is global state left at 1
    // here; both callers in this file put 4 back.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    // Only level 0 exists, and GL's default minifying filter expects mipmaps, so without this line
    // the texture would be incomplete and would not sample its pixels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

uint32_t Renderer::createTexture(const uint8_t* pixels, int32_t width, int32_t height) {
    const uint32_t texture = uploadTexture2D(GL_RGBA8, GL_RGBA, pixels, width, height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return texture;
}

//-----------------------------------------------------------------------------
// [SECTION] Queuing shapes
//-----------------------------------------------------------------------------

void Renderer::fillRect(glm::vec2 a, glm::vec2 b, const float* colour) {
    // The shape joins the layer that overlayLayer selects at the time of the call; drawOverlay
    // later draws that layer's vertices in the order they were queued.
    queueRect(overlayLayers[overlayLayer], a, b, colour);
}

void Renderer::drawBox(glm::vec2 a, glm::vec2 b, const float* fill, const float* border) {
    queueBox(overlayLayers[overlayLayer], a, b, fill, border);
}

void Renderer::drawLine(glm::vec2 a, glm::vec2 b, float width, const float* colour) {
    queueLine(overlayLayers[overlayLayer], a, b, width, colour);
}

void Renderer::drawImage(uint32_t texture, glm::vec2 topLeft, glm::vec2 bottomRight, const float* tint, glm::vec2 st0,
                         glm::vec2 st1) {
    // drawOverlay binds image textures run by run, so an image needs an entry in the layer's runs
    // as well as its vertices.
    queueImage(overlayLayers[overlayLayer], texture, topLeft, bottomRight, tint, st0, st1);
}

//-----------------------------------------------------------------------------
// [SECTION] Drawing a layer
//-----------------------------------------------------------------------------

void Renderer::makeOverlayObjects() {
    glGenVertexArrays(1, &overlayVertexArray);
    glGenBuffers(1, &overlayVertexBuffer);
    glBindVertexArray(overlayVertexArray);
    // The buffer must be bound before the attribute calls, since each glVertexAttribPointer
    // records the buffer bound at that moment in the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, overlayVertexBuffer);
    // The offsets follow the vertex layout: two position floats end at byte 8, four colour floats
    // at 24, then two uv floats. Locations 0 to 2 match the overlay's vertex shader, so a change
    // to OverlayVertex must reach both.
    constexpr GLsizei kStride = sizeof(OverlayVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(24));
    glBindVertexArray(0);
}

void Renderer::releaseOverlayObjects() {
    if (overlayVertexArray != 0) glDeleteVertexArrays(1, &overlayVertexArray);
    if (overlayVertexBuffer != 0) glDeleteBuffers(1, &overlayVertexBuffer);
    overlayVertexArray = 0;
    overlayVertexBuffer = 0;
    // With the capacity at 0, the next drawOverlay that has vertices sizes the new buffer from its
    // own count.
    overlayCapacity = 0;
}

void Renderer::drawOverlay(int32_t layer) {
    OverlayLayer& l = overlayLayers[layer];
    if (l.vertices.empty()) {
        // Runs left over here would point at wrong vertices once the layer is filled again.
        l.runs.clear();
        return;
    }
    overlayProgram.use();
    overlayProgram.setVec2("u_screen", float(screenWidth), float(screenHeight));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    overlayProgram.setInt("u_font", 0);
    overlayProgram.setInt("u_image", 1);

    glBindVertexArray(overlayVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVertexBuffer);
    const uint64_t count = l.vertices.size();
    // Doubling leaves room to grow: 600 vertices against a capacity of 500 raise it to 1200. It
    // shrinks only through releaseOverlayObjects.
    if (count > overlayCapacity) overlayCapacity = count * 2;
    // Re-specified every frame so the driver never waits on last frame's draw.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(overlayCapacity * sizeof(OverlayVertex)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(OverlayVertex)), l.vertices.data());

    // One draw per run of vertices sharing an image texture; shapes and text
    // before the first image get the white texture, which they never sample.
    uint32_t image = whiteTexture;
    uint64_t start = 0;
    // The extra turn at i == size draws the tail after the last run. With 30 vertices and runs
    // starting at 6 (A) and 18 (B), it draws 0 to 6 in white, 6 to 18 with A and 18 to 30 with B.
    // Runs must be in ascending order of first.
    for (size_t i = 0; i <= l.runs.size(); ++i) {
        const uint64_t end = i < l.runs.size() ? l.runs[i].first : count;
        // A layer that opens with an image has its first run at 0, which leaves nothing to draw
        // before it.
        if (end > start) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, image);
            glDrawArrays(GL_TRIANGLES, GLint(start), GLsizei(end - start));
        }
        if (i < l.runs.size()) image = l.runs[i].texture;
        start = end;
    }
    // uploadTexture2D binds on whichever unit is active, so unit 0 is selected again for code that
    // does not choose one.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    l.vertices.clear();
    l.runs.clear();
}

//-----------------------------------------------------------------------------
// [SECTION] Text and font texture
//-----------------------------------------------------------------------------

void Renderer::createFontTexture() {
    const Font& font = loadFont();
    // Without a usable font, fontTexture stays as it was; drawText passes on whether it is
    // nonzero.
    if (!font.usable) return;
    // One channel is enough, because the overlay's fragment shader reads red as the glyph's
    // coverage and multiplies it into alpha.
    fontTexture = uploadTexture2D(GL_R8, GL_RED, font.atlas.data(), kFontAtlasSize, kFontAtlasSize);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void Renderer::releaseFontTexture() {
    deleteTexture(fontTexture);
    fontTexture = 0;
}

void Renderer::drawText(glm::vec2 position, const char* text, float size, const float* colour) {
    appendText(overlayLayers[overlayLayer], loadFont(), fontTexture != 0, position, text, size, colour);
    // The entry is made even when there is no font texture, so the log holds the text asked for,
    // not the text shown.
    if (textLog != nullptr)
        textLog->push_back({position, text, size, {colour[0], colour[1], colour[2], colour[3]}, overlayLayer});
}

}  // namespace bkn
