// The texture cache's .dds reader on fuzzed files: whatever the header claims,
// it reads nothing past the file's end and sizes no level the file lacks.

#include "fuzz_support.h"
#include "render/texture_cache.h"

#include <cstdlib>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bkn;
    static const std::string path = fuzz::scratchFolder() + "/cache-c-0000000000000000.dds";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    CompressedTexture texture;
    if (!readDdsFile(path, texture)) return 0;
    // An accepted file holds its whole chain, so its levels fit in its bytes.
    size_t levelBytes = 0;
    for (const auto& level : texture.levels) levelBytes += level.size();
    const auto levels = int32_t(texture.levels.size());
    if (kDdsHeaderBytes + levelBytes > size || levels != mipChainLength(texture.width, texture.height)) std::abort();
    return 0;
}
