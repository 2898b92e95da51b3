#pragma once
// GLSL texts of the effect programs (sprites, decals, shockwave ring and dome)
// and the splicing of the shared chunks into a fragment text.

#include <string>

namespace bkn {

extern const char* const kSpriteVertexSource;
extern const char* const kSpriteFragmentSource;     // needs litSource
extern const char* const kDecalVertexSource;
extern const char* const kDecalFragmentSource;      // needs withSharedChunk
extern const char* const kShockwaveVertexSource;
extern const char* const kShockwaveFragmentSource;
extern const char* const kShockdomeVertexSource;
extern const char* const kShockdomeFragmentSource;

// The source with the shared atmosphere chunk right after its first line.
std::string withSharedChunk(const char* source);
// The same with the point-light chunk after the shared chunk.
std::string litSource(const char* source);

}  // namespace bkn
