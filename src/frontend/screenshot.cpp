/*
 * Reads the window's pixels back from OpenGL, puts them top row first, makes them opaque and
 * stores them as a PNG. saveScreenshotPng does the OpenGL part and logs failures; writePngFile
 * needs no GL context, encodes in memory and reports through its error string.
 */
#include "frontend/screenshot.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include <SDL3/SDL_log.h>

#include "base/file_write.h"
#include "base/stage_marks.h"
#include "render/gl_api.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace bkn {

bool writePngFile(const std::string& path, int32_t width, int32_t height, const uint8_t* rgba, std::string& error) {
    if (width <= 0 || height <= 0 || rgba == nullptr) {
        error = "no pixels to write";
        return false;
    }
    int encodedSize = 0;
    unsigned char* encoded = stbi_write_png_to_mem(rgba, width * 4, width, height, 4, &encodedSize);
    if (encoded == nullptr) {
        error = "the PNG could not be encoded";
        return false;
    }
    // Used only in the messages; it must match the suffix handed to replaceFileBytes.
    const std::string temporary = path + ".tmp";
    std::string reason;
    FileWriteStep step = FileWriteStep::Create;
    const std::string_view bytes(reinterpret_cast<const char*>(encoded), static_cast<size_t>(encodedSize));
    const bool written = replaceFileBytes(path, bytes, {.suffix = ".tmp"}, reason, &step);
    // Freed before the result is looked at, so success and failure both release it; bytes dangles
    // from here on.
    STBIW_FREE(encoded);
    if (written) return true;
    switch (step) {
    case FileWriteStep::Create: error = "cannot create " + temporary; break;
    case FileWriteStep::Write: error = "cannot write " + temporary; break;
    case FileWriteStep::Replace: error = "cannot rename " + temporary + " to " + path + ": " + reason; break;
    }
    return false;
}

bool saveScreenshotPng(int32_t width, int32_t height, const std::string& path) {
    if (width <= 0 || height <= 0) {
        SDL_Log("Screenshot %s: the window has no pixels", path.c_str());
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(height), 0);
    // Rows arrive without padding, as rowBytes assumes. The setting stays in the GL context
    // afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    markStage("Screenshot file");  // the read-back waited for the frame
    // OpenGL's first row is the bottom of the window.
    for (int32_t row = 0; row < height / 2; ++row) {
        // Swaps mirrored rows: with height 5, 0 and 4, then 1 and 3, while row 2 stays.
        uint8_t* a = pixels.data() + rowBytes * static_cast<size_t>(row);
        uint8_t* b = pixels.data() + rowBytes * static_cast<size_t>(height - 1 - row);
        std::swap_ranges(a, a + rowBytes, b);
    }
    // Every fourth byte is alpha; whatever the frame left there would show as transparency in the
    // PNG.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    std::string error;
    if (!writePngFile(path, width, height, pixels.data(), error)) {
        SDL_Log("Screenshot %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace bkn
