#pragma once
// One pass over a glTF file's JSON text before the parser reads it. The parser
// converts extras and extensions by recursion and holds a large record for
// every entry, so the nesting and what the parse would hold are bounded here.

#include <cstdint>
#include <string_view>

namespace bkn {

// glTF itself nests about eight deep; anything deeper is refused unread.
constexpr int32_t kMaxGltfJsonDepth = 64;

struct GltfJsonShape {
    bool     tooDeep = false;  // arrays and objects nested past kMaxGltfJsonDepth; the walk stopped there
    uint64_t parseBytes = 0;   // what the parse would hold at most, estimated from the text
};

// Strings are skipped with their escapes, as the parser reads them; broken
// text is walked all the same and left for the parser to refuse.
GltfJsonShape walkGltfJson(std::string_view json);

}  // namespace bkn
