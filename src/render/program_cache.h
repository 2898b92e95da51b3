#pragma once
// Linked programs kept between runs: the driver's binary of each program in a
// file of its own, named by a key of the driver's strings and the program's
// sources. A file that is missing, of another driver or other sources, short,
// corrupt or refused by the driver means compiling as without a cache, and
// the compiled program's binary then replaces it, whole, through a temporary
// file and a rename. A driver without binary formats gets no cache.

#include "render/gl_api.h"

#include <cstdint>
#include <string>

namespace bkn {

// A program's sources as compileProgram takes them; the tessellation stages may be null.
struct ProgramSources {
    const char* vertex         = nullptr;
    const char* tessControl    = nullptr;
    const char* tessEvaluation = nullptr;
    const char* fragment       = nullptr;
};

struct ProgramCache {
    std::string folder;  // where the files live; empty: no cache
    std::string driver;  // the context's vendor, renderer and version, a line each
    // The binary entry points, looked up apart from the renderer's own set: only the cache needs them.
    PFNGLGETPROGRAMBINARYPROC  getProgramBinary  = nullptr;
    PFNGLPROGRAMBINARYPROC     programBinary     = nullptr;
    PFNGLPROGRAMPARAMETERIPROC programParameteri = nullptr;

    bool on() const { return !folder.empty(); }
};

// The cache in folder for the current context: off without a folder, or when
// the driver offers no binary format or one of the three entry points is missing.
ProgramCache openProgramCache(const std::string& folder, GlGetter getter);
// The file that holds, or would hold, the program of these sources.
std::string programCacheFile(const ProgramCache& cache, const ProgramSources& sources);
// A linked program made from its file, or 0 when the file cannot give one.
uint32_t loadCachedProgram(const ProgramCache& cache, const ProgramSources& sources);
// The linked program's binary into its file; false when it was not written,
// and then no file and no temporary one is left behind.
bool storeCachedProgram(const ProgramCache& cache, const ProgramSources& sources, uint32_t program);

// The cache that compileProgram consults while this lives (the renderer's
// start-up builds its programs under one); the previous one comes back after.
class ScopedProgramCache {
public:
    explicit ScopedProgramCache(const ProgramCache& cache);
    ~ScopedProgramCache();
    ScopedProgramCache(const ScopedProgramCache&) = delete;
    ScopedProgramCache& operator=(const ScopedProgramCache&) = delete;

private:
    const ProgramCache* previous_;
};

// The cache in force, or null.
const ProgramCache* activeProgramCache();

}  // namespace bkn
