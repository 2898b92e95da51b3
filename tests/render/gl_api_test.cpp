/*
 * Runs loadGlFunctions against a fake getter, so the loading rules are checked without a window or
 * a context. The getter counts its calls and returns null for the one name in gMissingName, which
 * each test sets before a load and puts back to null at its end.
 */
#include "render/gl_api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace bkn {
namespace {

const char* gMissingName = nullptr;
int gLookups = 0;

// Any address that isn't null counts as found. The pointers loaded from it lead to an int, so
// these tests compare them but must not call them.
void* fakeGetter(const char* name) {
    ++gLookups;
    static int anything;
    if (gMissingName != nullptr && std::strcmp(name, gMissingName) == 0) return nullptr;
    return &anything;
}

TEST(GlEntryPoints, StopAtTheFirstMissingRequiredNameAndNameIt) {
    struct Case {
        const char* missing;
        bool ok;
        int lookups;
    };
    // The count shows where loading stopped: glClear is looked up first, so its absence ends the
    // load after 1 call.
    const Case cases[] = {
        {nullptr, true, kGlEntryPointCount},
        {"glClear", false, 1},
        {"glGetError", false, 12},
        {"glMultiDrawElements", false, kGlEntryPointCount - 1},
        // A 3.3 context has no patch entry point: the loader goes on without it.
        {"glPatchParameteri", true, kGlEntryPointCount},
    };
    for (const Case& c : cases) {
        gMissingName = c.missing;
        gLookups = 0;
        std::string missing = "unchanged";
        const bool ok = loadGlFunctions(fakeGetter, &missing);
        EXPECT_EQ(ok, c.ok) << (c.missing ? c.missing : "none");
        // The name is written only on failure; a successful load leaves the caller's string alone.
        EXPECT_EQ(missing, c.ok ? "unchanged" : c.missing);
        EXPECT_EQ(gLookups, c.lookups) << (c.missing ? c.missing : "none");
    }
    gMissingName = nullptr;
    EXPECT_TRUE(loadGlFunctions(fakeGetter));
}

TEST(GlEntryPoints, LaterPointersKeepWhatTheyHeldAfterAMissingOne) {
    gMissingName = nullptr;
    ASSERT_TRUE(loadGlFunctions(fakeGetter));
    const auto before = glDrawArrays;
    // Cleared by hand so that the failed load shows how far it got: glDrawArrays staying null
    // means the loader stopped before it.
    glDrawArrays = nullptr;
    gMissingName = "glGetError";
    EXPECT_FALSE(loadGlFunctions(fakeGetter));
    EXPECT_EQ(glDrawArrays, nullptr);
    EXPECT_NE(glClear, nullptr);
    glDrawArrays = before;
    gMissingName = nullptr;
}

TEST(GlEntryPoints, TessellationByVersionOrExtensionWhenThePatchEntryPointExists) {
    struct Case {
        const char* missing;
        int32_t major;
        bool extension;
        bool expected;
    };
    const Case cases[] = {
        {nullptr, 4, false, true},
        {nullptr, 3, true, true},
        {nullptr, 3, false, false},
        {"glPatchParameteri", 4, true, false},
    };
    for (const Case& c : cases) {
        gMissingName = nullptr;
        ASSERT_TRUE(loadGlFunctions(fakeGetter));
        if (c.missing != nullptr) {
            gMissingName = c.missing;
            // The full load just above has set this pointer, so it is cleared before the load that
            // lacks the name.
            glPatchParameteri = nullptr;
            ASSERT_TRUE(loadGlFunctions(fakeGetter));
        }
        EXPECT_EQ(glTessellationSupported(c.major, c.extension), c.expected) << c.major << " " << c.extension;
    }
    gMissingName = nullptr;
}

}  // namespace
}  // namespace bkn
