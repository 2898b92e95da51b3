#include "render/gl_api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace bkn {
namespace {

const char* gMissingName = nullptr;
int gLookups = 0;

void* fakeGetter(const char* name) {
    ++gLookups;
    static int anything;
    if (gMissingName != nullptr && std::strcmp(name, gMissingName) == 0) return nullptr;
    return &anything;
}

TEST(GlEntryPoints, StopAtTheFirstMissingNameAndNameIt) {
    struct Case {
        const char* missing;
        int lookups;
    };
    const Case cases[] = {
        {nullptr, kGlEntryPointCount},
        {"glClear", 1},
        {"glGetError", 12},
        {"glPatchParameteri", kGlEntryPointCount},
    };
    for (const Case& c : cases) {
        gMissingName = c.missing;
        gLookups = 0;
        std::string missing = "unchanged";
        const bool ok = loadGlFunctions(fakeGetter, &missing);
        EXPECT_EQ(ok, c.missing == nullptr);
        EXPECT_EQ(missing, c.missing == nullptr ? "unchanged" : c.missing);
        EXPECT_EQ(gLookups, c.lookups) << (c.missing ? c.missing : "none");
    }
    gMissingName = nullptr;
    EXPECT_TRUE(loadGlFunctions(fakeGetter));
}

}  // namespace
}  // namespace bkn
