#include "render/program_cache.h"

#include "base/file_write.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

// Index
//   [SECTION] Keys
//   [SECTION] Files
//   [SECTION] Cache

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Keys
// ---------------------------------------------------------------------------

namespace {

namespace fs = std::filesystem;

// File layout, all numbers in the machine's own order (the files never leave it):
// magic, driver length and text, sources hash and length, binary format, length
// and hash, then the binary.
constexpr char     kMagic[8] = {'B', 'K', 'N', 'P', 'R', 'G', '0', '1'};
constexpr size_t   kMostFileBytes = 64u << 20;  // far beyond any program's binary
constexpr uint64_t kFnvStart = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

void hashBytes(uint64_t& hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * kFnvPrime;
}

// Each stage as its tag, its length and its text, so that no two different
// sets of sources run together into the same bytes.
struct SourcesKey {
    uint64_t hash   = kFnvStart;
    uint64_t length = 0;
};

SourcesKey sourcesKey(const ProgramSources& sources) {
    SourcesKey key;
    const char* stages[4] = {sources.vertex, sources.tessControl, sources.tessEvaluation, sources.fragment};
    for (uint8_t tag = 0; tag < 4; ++tag) {
        const char* text = stages[tag];
        const uint64_t size = text != nullptr ? std::strlen(text) : 0;
        const uint8_t present = text != nullptr ? 1 : 0;
        hashBytes(key.hash, &tag, 1);
        hashBytes(key.hash, &present, 1);
        hashBytes(key.hash, &size, sizeof(size));
        if (text != nullptr) hashBytes(key.hash, text, size);
        key.length += size;
    }
    return key;
}

uint64_t binaryHash(const std::vector<char>& binary) {
    uint64_t hash = kFnvStart;
    hashBytes(hash, binary.data(), binary.size());
    return hash;
}

// ---------------------------------------------------------------------------
// [SECTION] Files
// ---------------------------------------------------------------------------

// The whole file, or false when it is missing, unreadable or too large.
bool readWholeFile(const std::string& path, std::vector<char>& bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMostFileBytes) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes.resize(static_cast<size_t>(size));
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return got == bytes.size();
}

// Writes beside the file and renames over it: a reader sees the old file or the new one, never a part.
// Each process has a temporary name of its own; not synced, as a file a crash left short fails its hash.
bool replaceFile(const std::string& path, const std::vector<char>& bytes) {
    std::string reason;
    return replaceFileBytes(path, std::string_view(bytes.data(), bytes.size()),
                            {.suffix = "." + std::to_string(getpid()) + ".tmp", .sync = false}, reason);
}

// Reads numbers and texts off a file's bytes; any read past the end fails it for good.
struct ByteReader {
    const std::vector<char>& bytes;
    size_t                   at = 0;
    bool                     ok = true;

    template <class T>
    T number() {
        T value{};
        if (!ok || bytes.size() - at < sizeof(T)) {
            ok = false;
            return value;
        }
        std::memcpy(&value, bytes.data() + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    std::vector<char> take(size_t size) {
        if (!ok || bytes.size() - at < size) {
            ok = false;
            return {};
        }
        std::vector<char> out(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at + size));
        at += size;
        return out;
    }
};

// The driver's complaint about a question or a binary it did not take is no one else's error.
void clearGlErrors() {
    constexpr int kMostPendingErrors = 64;  // a lost context repeats its error for ever
    for (int i = 0; i < kMostPendingErrors && glGetError() != GL_NO_ERROR; ++i) {}
}

template <class T>
void appendNumber(std::vector<char>& bytes, T value) {
    const char* raw = reinterpret_cast<const char*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Cache
// ---------------------------------------------------------------------------

ProgramCache openProgramCache(const std::string& folder, GlGetter getter) {
    ProgramCache cache;
    if (folder.empty() || getter == nullptr) return cache;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0) {
        // A context older than program binaries does not know the question either.
        clearGlErrors();
        return cache;
    }
    cache.getProgramBinary = reinterpret_cast<PFNGLGETPROGRAMBINARYPROC>(getter("glGetProgramBinary"));
    cache.programBinary = reinterpret_cast<PFNGLPROGRAMBINARYPROC>(getter("glProgramBinary"));
    cache.programParameteri = reinterpret_cast<PFNGLPROGRAMPARAMETERIPROC>(getter("glProgramParameteri"));
    if (cache.getProgramBinary == nullptr || cache.programBinary == nullptr || cache.programParameteri == nullptr)
        return {};
    for (const GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
        const GLubyte* text = glGetString(name);
        cache.driver += text != nullptr ? reinterpret_cast<const char*>(text) : "";
        cache.driver += '\n';
    }
    cache.folder = folder;
    return cache;
}

std::string programCacheFile(const ProgramCache& cache, const ProgramSources& sources) {
    const SourcesKey key = sourcesKey(sources);
    uint64_t name = key.hash;
    hashBytes(name, cache.driver.data(), cache.driver.size());
    char text[24];
    std::snprintf(text, sizeof(text), "%016llx.bin", static_cast<unsigned long long>(name));
    return (fs::path(cache.folder) / text).string();
}

uint32_t loadCachedProgram(const ProgramCache& cache, const ProgramSources& sources) {
    if (!cache.on()) return 0;
    std::vector<char> bytes;
    if (!readWholeFile(programCacheFile(cache, sources), bytes)) return 0;
    ByteReader in{bytes};
    const std::vector<char> magic = in.take(sizeof(kMagic));
    const uint32_t driverLength = in.number<uint32_t>();
    const std::vector<char> driver = in.take(driverLength);
    const SourcesKey key = sourcesKey(sources);
    const uint64_t sourcesHash = in.number<uint64_t>(), sourcesLength = in.number<uint64_t>();
    const uint32_t format = in.number<uint32_t>(), length = in.number<uint32_t>();
    const uint64_t hash = in.number<uint64_t>();
    const std::vector<char> binary = in.take(length);
    if (!in.ok || in.at != bytes.size() || std::memcmp(magic.data(), kMagic, sizeof(kMagic)) != 0) return 0;
    if (std::string(driver.begin(), driver.end()) != cache.driver) return 0;
    if (sourcesHash != key.hash || sourcesLength != key.length || hash != binaryHash(binary)) return 0;

    const GLuint program = glCreateProgram();
    cache.programBinary(program, format, binary.data(), static_cast<GLsizei>(binary.size()));
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != 0) return program;
    // A binary the driver no longer takes (an update kept its strings): compiled again.
    glDeleteProgram(program);
    clearGlErrors();
    return 0;
}

bool storeCachedProgram(const ProgramCache& cache, const ProgramSources& sources, uint32_t program) {
    if (!cache.on() || program == 0) return false;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return false;
    std::vector<char> binary(static_cast<size_t>(length));
    GLsizei got = 0;
    GLenum format = 0;
    cache.getProgramBinary(program, length, &got, &format, binary.data());
    if (got <= 0 || got > length) return false;
    binary.resize(static_cast<size_t>(got));

    const SourcesKey key = sourcesKey(sources);
    std::vector<char> bytes(kMagic, kMagic + sizeof(kMagic));
    appendNumber(bytes, static_cast<uint32_t>(cache.driver.size()));
    bytes.insert(bytes.end(), cache.driver.begin(), cache.driver.end());
    appendNumber(bytes, key.hash);
    appendNumber(bytes, key.length);
    appendNumber(bytes, static_cast<uint32_t>(format));
    appendNumber(bytes, static_cast<uint32_t>(binary.size()));
    appendNumber(bytes, binaryHash(binary));
    bytes.insert(bytes.end(), binary.begin(), binary.end());

    std::error_code ec;
    fs::create_directories(cache.folder, ec);
    return !ec && replaceFile(programCacheFile(cache, sources), bytes);
}

namespace {

const ProgramCache*& currentCache() {
    static const ProgramCache* cache = nullptr;  // the renderer builds its programs on the main thread only
    return cache;
}

}  // namespace

ScopedProgramCache::ScopedProgramCache(const ProgramCache& cache) : previous_(currentCache()) {
    currentCache() = cache.on() ? &cache : nullptr;
}

ScopedProgramCache::~ScopedProgramCache() { currentCache() = previous_; }

const ProgramCache* activeProgramCache() { return currentCache(); }

}  // namespace bkn
