// The build identity and the player's name.

#include "game/multiplayer.h"

#include "net/steam_services.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace bkn {

namespace build_identity {

constexpr uint64_t kFnvPrime   = 1099511628211ull;
constexpr size_t   kBlockBytes = 65536;

// The folded hash after the label, as eight lower-case hex digits.
std::string labelled(uint64_t hash) {
    const uint32_t folded = uint32_t(hash ^ (hash >> 32));
    char           text[16];
    std::snprintf(text, sizeof text, "%08x", unsigned(folded));
    return std::string(kBuildLabel) + "+" + text;
}

// A set environment variable that is not empty; null otherwise.
const char* setValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace build_identity

std::string buildIdOf(const std::string& path) {
    using namespace build_identity;
    uint64_t hash = kBuildHashStart;
    // A file that can't be opened hashes no byte: the start value stays.
    std::ifstream file;
    if (!path.empty()) file.open(path, std::ios::binary);
    if (file.is_open()) {
        std::vector<char> block(kBlockBytes);
        while (file) {
            file.read(block.data(), std::streamsize(block.size()));
            const std::streamsize got = file.gcount();
            for (std::streamsize i = 0; i < got; ++i) {
                hash ^= uint64_t(uint8_t(block[size_t(i)]));
                hash *= kFnvPrime;
            }
        }
    }
    return labelled(hash);
}

std::string buildId() { return buildIdOf("/proc/self/exe"); }

std::string cachedBuildId() {
    // A function's static is made once, whichever thread asks first.
    static const std::string id = buildId();
    return id;
}

std::string playerName() {
    using namespace build_identity;
    if (const char* name = setValue("BKN_NAME")) return name;
    if (std::string persona = steamPersonaName(); !persona.empty()) return persona;
    if (const char* name = setValue("USERNAME")) return name;
    if (const char* name = setValue("USER")) return name;
    return "Player";
}

}  // namespace bkn
