/*
 * Defines a function pointer for each entry of BKN_GL_ENTRY_POINTS and fills them by name through
 * a getter that the caller supplies. The pointers are null until loadGlFunctions has run, so it
 * must come before any use of them.
 */
#include "render/gl_api.h"

#include <cstring>

namespace bkn {

#define BKN_GL_DEFINE(name, type) type name = nullptr;
BKN_GL_ENTRY_POINTS(BKN_GL_DEFINE)
#undef BKN_GL_DEFINE

namespace {

// Entry points a 3.3 core context may lack without the renderer giving up.
bool isOptional(const char* name) { return std::strcmp(name, "glPatchParameteri") == 0; }

}  // namespace

bool loadGlFunctions(GlGetter getter, std::string* missing) {
#define BKN_GL_LOAD(name, type)                                  \
    {                                                            \
        void* const address = getter(#name);                     \
        if (address == nullptr && !isOptional(#name)) {          \
            if (missing != nullptr) *missing = #name;            \
            return false;                                        \
        }                                                        \
        name = reinterpret_cast<type>(address);                  \
    }
    // The first required name that isn't found ends the load, leaving earlier pointers set and
    // later ones untouched.
    BKN_GL_ENTRY_POINTS(BKN_GL_LOAD)
#undef BKN_GL_LOAD
    return true;
}

bool glTessellationSupported(int32_t majorVersion, bool hasExtension) {
    // Meaningful only after loading, as the pointer is null before.
    return glPatchParameteri != nullptr && (majorVersion >= 4 || hasExtension);
}

}  // namespace bkn
