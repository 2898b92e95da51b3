// The window tests of the game keep their compressed textures in the build's
// folder (BKN_TEST_TEXCACHE): a program after the first reads the same blocks
// instead of compressing the pictures again. The cache files are named by the
// pictures' bytes, so a changed picture is compressed afresh.

#include <gtest/gtest.h>

#include <cstdlib>

#include "render/texture_cache.h"

namespace bkn::gl_texture_cache {

class TextureCacheFolder : public ::testing::Environment {
public:
    void SetUp() override {
        if (const char* folder = std::getenv("BKN_TEST_TEXCACHE")) setTextureCacheDir("", folder);
    }
};

// Registered before main runs the cases; gtest owns and deletes it.
const ::testing::Environment* const folderSetting = ::testing::AddGlobalTestEnvironment(new TextureCacheFolder);

}  // namespace bkn::gl_texture_cache
