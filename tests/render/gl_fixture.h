/*
 * Gives GL tests one shared window and a record of the GL objects they make. GlTest::SetUp opens
 * the window on first use, then swaps the global pointers that create and delete objects for
 * wrappers, which call the driver through originals() and keep liveObjects() up to date. The log
 * lines and the ledger are statics shared by the whole program, so SetUp empties them before each
 * test. openGlWindow has to succeed before installLedger runs, because it loads the pointers that
 * installLedger saves. After releasing its renderer, a test can expect liveObjects() to be empty.
 */
#pragma once
// One window with an OpenGL context for the whole test program (the harness
// gives it an Xvfb of its own), a capture of the log, and a ledger of every GL
// object made and deleted through the renderer's entry points.

#include "render/gl_api.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bkn::test {

inline constexpr int32_t kGlWidth = 320;
inline constexpr int32_t kGlHeight = 200;

// The log lines since the last clear.
inline std::vector<std::string>& logLines() {
    // A static inside an inline function is one object for the whole program, so all files that
    // include this header share the same lines.
    static std::vector<std::string> lines;
    return lines;
}

// Category and priority are dropped; the text alone is kept, which is what logged() and
// loggedCount() match against.
inline void captureLog(void*, int, SDL_LogPriority, const char* message) { logLines().push_back(message); }

// SDL returns a function pointer while the loader's getter returns void*, hence the cast.
inline void* sdlGetter(const char* name) { return reinterpret_cast<void*>(SDL_GL_GetProcAddress(name)); }

// Opens the window once; false (with the reason in error) when it cannot.
inline bool openGlWindow(std::string& error) {
    static bool opened = false;
    // Keeps the first failure's reason, so later tests fail at once with the same text instead of
    // trying to open the window again.
    static std::string failure;
    if (opened) return true;
    if (!failure.empty()) {
        error = failure;
        return false;
    }
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        failure = std::string("SDL_Init: ") + SDL_GetError();
        error = failure;
        return false;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
    SDL_Window* window = SDL_CreateWindow("gl test", kGlWidth, kGlHeight, SDL_WINDOW_OPENGL);
    if (window == nullptr) {
        // Second try without multisampling, for displays that cannot give 4 samples. A test
        // therefore cannot take the window's sample count for granted and has to ask GL for it.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window = SDL_CreateWindow("gl test", kGlWidth, kGlHeight, SDL_WINDOW_OPENGL);
    }
    // With no window the context stays null too, so the single check below reports either failure.
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        failure = std::string("window or context: ") + SDL_GetError();
        error = failure;
        return false;
    }
    // The context is made current before the lookup, since on some platforms the addresses found
    // depend on the current context.
    SDL_GL_MakeCurrent(window, context);
    std::string missing;
    if (!loadGlFunctions(sdlGetter, &missing)) {
        failure = "missing " + missing;
        error = failure;
        return false;
    }
    // Hooked up last: when opening fails, SDL's own log output stays in place.
    SDL_SetLogOutputFunction(captureLog, nullptr);
    opened = true;
    return true;
}

// Writes a width x height PNG of the given channel count into a folder of
// this run and returns its path; pixel i holds bytes (i, 2i, 3i, 255) as far
// as the channels go.
inline std::string writePng(const std::string& name, int32_t width, int32_t height, int32_t channels) {
    // The calling thread's id is part of the folder name, so calls from one thread share a folder
    // and a repeated file name replaces the earlier picture.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bkn_gl_test_" + std::to_string(SDL_GetCurrentThreadID()));
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * channels));
    for (int32_t i = 0; i < width * height; ++i) {
        // The casts wrap at 256: pixel 100 holds (100, 200, 44, 255), as 300 - 256 = 44. With one
        // channel only the first value is written.
        const uint8_t values[4] = {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 255};
        for (int32_t c = 0; c < channels; ++c) pixels[static_cast<size_t>(i * channels + c)] = values[c];
    }
    const std::string path = (folder / name).string();
    stbi_write_png(path.c_str(), width, height, channels, pixels.data(), width * channels);
    return path;
}

// Kinds of GL object the ledger follows.
enum class GlKind { Texture, Buffer, VertexArray, Framebuffer, Renderbuffer, Query, Program, Shader };

// Keyed by kind as well as name, because GL numbers its kinds separately: texture 1 and buffer 1
// can both be live. Being in the map is what counts; the stored value is always 1.
inline std::map<std::pair<GlKind, uint32_t>, int>& liveObjects() {
    static std::map<std::pair<GlKind, uint32_t>, int> live;
    return live;
}

// Goes up with each object made and is not lowered by deletes, so it also shows objects that were
// made and freed again.
inline int& createdCount() {
    static int count = 0;
    return count;
}

// A name that GL hands out again after a delete simply goes back into the map, and counts as
// another creation.
inline void noteMade(GlKind kind, GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) {
        liveObjects()[{kind, names[i]}] = 1;
        ++createdCount();
    }
}

// GL ignores name 0 in deletes, so it is passed over here. Erasing a name that isn't in the map
// does nothing, so objects made before the ledger was last emptied can still be deleted.
inline void noteDeleted(GlKind kind, GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) {
        if (names[i] != 0) liveObjects().erase({kind, names[i]});
    }
}

// The driver's own entry points behind the ledger's wrappers.
struct GlOriginals {
    PFNGLGENTEXTURESPROC genTextures;
    PFNGLDELETETEXTURESPROC deleteTextures;
    PFNGLGENBUFFERSPROC genBuffers;
    PFNGLDELETEBUFFERSPROC deleteBuffers;
    PFNGLGENVERTEXARRAYSPROC genVertexArrays;
    PFNGLDELETEVERTEXARRAYSPROC deleteVertexArrays;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLGENQUERIESPROC genQueries;
    PFNGLDELETEQUERIESPROC deleteQueries;
    PFNGLCREATEPROGRAMPROC createProgram;
    PFNGLDELETEPROGRAMPROC deleteProgram;
    PFNGLCREATESHADERPROC createShader;
    PFNGLDELETESHADERPROC deleteShader;
};

inline GlOriginals& originals() {
    // Starts with null pointers, by which installLedger can tell that nothing has been saved yet.
    static GlOriginals o{};
    return o;
}

// The driver goes first in the Gen wrappers, since its call is what writes the names to be noted.
inline void APIENTRY ledgerGenTextures(GLsizei n, GLuint* names) {
    originals().genTextures(n, names);
    noteMade(GlKind::Texture, n, names);
}
// The delete wrappers only read the names, then pass the same array on to the driver, zeros
// included.
inline void APIENTRY ledgerDeleteTextures(GLsizei n, const GLuint* names) {
    noteDeleted(GlKind::Texture, n, names);
    originals().deleteTextures(n, names);
}
inline void APIENTRY ledgerGenBuffers(GLsizei n, GLuint* names) {
    originals().genBuffers(n, names);
    noteMade(GlKind::Buffer, n, names);
}
inline void APIENTRY ledgerDeleteBuffers(GLsizei n, const GLuint* names) {
    noteDeleted(GlKind::Buffer, n, names);
    originals().deleteBuffers(n, names);
}
inline void APIENTRY ledgerGenVertexArrays(GLsizei n, GLuint* names) {
    originals().genVertexArrays(n, names);
    noteMade(GlKind::VertexArray, n, names);
}
inline void APIENTRY ledgerDeleteVertexArrays(GLsizei n, const GLuint* names) {
    noteDeleted(GlKind::VertexArray, n, names);
    originals().deleteVertexArrays(n, names);
}
inline void APIENTRY ledgerGenFramebuffers(GLsizei n, GLuint* names) {
    originals().genFramebuffers(n, names);
    noteMade(GlKind::Framebuffer, n, names);
}
inline void APIENTRY ledgerDeleteFramebuffers(GLsizei n, const GLuint* names) {
    noteDeleted(GlKind::Framebuffer, n, names);
    originals().deleteFramebuffers(n, names);
}
inline void APIENTRY ledgerGenRenderbuffers(GLsizei n, GLuint* names) {
    originals().genRenderbuffers(n, names);
    noteMade(GlKind::Renderbuffer, n, names);
}
inline void APIENTRY ledgerDeleteRenderbuffers(GLsizei n, const GLuint* names) {
    noteDeleted(GlKind::Renderbuffer, n, names);
    originals().deleteRenderbuffers(n, names);
}
inline void APIENTRY ledgerGenQueries(GLsizei n, GLuint* names) {
    originals().genQueries(n, names);
    noteMade(GlKind::Query, n, names);
}
inline void APIENTRY ledgerDeleteQueries(GLsizei n, const GLuint* names) {
    noteDeleted(GlKind::Query, n, names);
    originals().deleteQueries(n, names);
}
// Programs and shaders are created one at a time and returned by value, so the name is noted as an
// array of one.
inline GLuint APIENTRY ledgerCreateProgram() {
    const GLuint name = originals().createProgram();
    noteMade(GlKind::Program, 1, &name);
    return name;
}
inline void APIENTRY ledgerDeleteProgram(GLuint name) {
    noteDeleted(GlKind::Program, 1, &name);
    originals().deleteProgram(name);
}
inline GLuint APIENTRY ledgerCreateShader(GLenum type) {
    const GLuint name = originals().createShader(type);
    noteMade(GlKind::Shader, 1, &name);
    return name;
}
// GL keeps a deleted shader until no program has it attached; the ledger drops it as soon as the
// delete is called.
inline void APIENTRY ledgerDeleteShader(GLuint name) {
    noteDeleted(GlKind::Shader, 1, &name);
    originals().deleteShader(name);
}

// Puts the ledger between the renderer and the driver, empty.
inline void installLedger() {
    GlOriginals& o = originals();
    // Saved on the first call only. Later the globals already hold the wrappers, and saving those
    // would make each wrapper call itself without end. One pointer can stand for all, as they are
    // saved together.
    if (o.genTextures == nullptr) {
        o.genTextures = glGenTextures;
        o.deleteTextures = glDeleteTextures;
        o.genBuffers = glGenBuffers;
        o.deleteBuffers = glDeleteBuffers;
        o.genVertexArrays = glGenVertexArrays;
        o.deleteVertexArrays = glDeleteVertexArrays;
        o.genFramebuffers = glGenFramebuffers;
        o.deleteFramebuffers = glDeleteFramebuffers;
        o.genRenderbuffers = glGenRenderbuffers;
        o.deleteRenderbuffers = glDeleteRenderbuffers;
        o.genQueries = glGenQueries;
        o.deleteQueries = glDeleteQueries;
        o.createProgram = glCreateProgram;
        o.deleteProgram = glDeleteProgram;
        o.createShader = glCreateShader;
        o.deleteShader = glDeleteShader;
    }
    // Set on every call, so the wrappers are back in place even if the pointers were loaded again
    // since the last test.
    glGenTextures = ledgerGenTextures;
    glDeleteTextures = ledgerDeleteTextures;
    glGenBuffers = ledgerGenBuffers;
    glDeleteBuffers = ledgerDeleteBuffers;
    glGenVertexArrays = ledgerGenVertexArrays;
    glDeleteVertexArrays = ledgerDeleteVertexArrays;
    glGenFramebuffers = ledgerGenFramebuffers;
    glDeleteFramebuffers = ledgerDeleteFramebuffers;
    glGenRenderbuffers = ledgerGenRenderbuffers;
    glDeleteRenderbuffers = ledgerDeleteRenderbuffers;
    glGenQueries = ledgerGenQueries;
    glDeleteQueries = ledgerDeleteQueries;
    glCreateProgram = ledgerCreateProgram;
    glDeleteProgram = ledgerDeleteProgram;
    glCreateShader = ledgerCreateShader;
    glDeleteShader = ledgerDeleteShader;
    // Objects an earlier test left behind are forgotten, not deleted, so its leftovers don't count
    // against the next test.
    liveObjects().clear();
    createdCount() = 0;
}

// A small fixture: the window, an empty log and the ledger, per test.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // On failure ASSERT_TRUE returns from here, so the ledger is not installed over pointers
        // that were never loaded.
        ASSERT_TRUE(openGlWindow(error)) << error;
        installLedger();
        logLines().clear();
    }
    // Whether a log line starts with the text.
    static bool logged(const std::string& start) {
        // rfind with position 0 can match only at the start of the line, so text further in is not
        // found. An empty start matches any line.
        for (const std::string& line : logLines()) {
            if (line.rfind(start, 0) == 0) return true;
        }
        return false;
    }
    static int loggedCount(const std::string& start) {
        int count = 0;
        // Counts lines, not occurrences: a line adds 1 at most, by the same match at its start as
        // in logged().
        for (const std::string& line : logLines()) count += line.rfind(start, 0) == 0 ? 1 : 0;
        return count;
    }
};

}  // namespace bkn::test
