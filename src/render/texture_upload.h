#pragma once
// A new 2-D texture from bytes: linear filtering, clamped to the edge.

#include "render/gl_api.h"

#include <cstdint>

namespace bkn {

// Creates and binds the texture; leaves the unpack alignment at 1.
uint32_t uploadTexture2D(GLenum internalFormat, GLenum format, const void* pixels, int32_t width, int32_t height);

}  // namespace bkn
