#include "render/gl_api.h"

namespace bkn {

#define BKN_GL_DEFINE(name, type) type name = nullptr;
BKN_GL_ENTRY_POINTS(BKN_GL_DEFINE)
#undef BKN_GL_DEFINE

bool loadGlFunctions(GlGetter getter, std::string* missing) {
#define BKN_GL_LOAD(name, type)                                  \
    {                                                            \
        void* const address = getter(#name);                     \
        if (address == nullptr) {                                \
            if (missing != nullptr) *missing = #name;            \
            return false;                                        \
        }                                                        \
        name = reinterpret_cast<type>(address);                  \
    }
    BKN_GL_ENTRY_POINTS(BKN_GL_LOAD)
#undef BKN_GL_LOAD
    return true;
}

}  // namespace bkn
