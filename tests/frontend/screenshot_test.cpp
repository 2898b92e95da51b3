/*
 * Checks that writePngFile leaves either a complete picture or nothing but an error text. The data
 * goes to the path with ".tmp" added and is renamed at the end, so the tests look for that file
 * after success and after each failure.
 */
#include "frontend/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "test_support.h"

namespace bkn {
namespace {

namespace fs = std::filesystem;

TEST(Screenshot, PngIsWrittenWhole) {
    test::TempDir dir;
    const std::vector<uint8_t> pixels(3 * 2 * 4, 200);
    const std::string path = (dir.path() / "shot.png").string();
    std::string error;
    ASSERT_TRUE(writePngFile(path, 3, 2, pixels.data(), error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The lines below index up to byte 23, so a shorter file has to stop the test here. A PNG
    // starts with 8 signature bytes and 8 for the header chunk's length and type; width then fills
    // bytes 16 to 19 and height 20 to 23.
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(bytes[1], 'P');
    EXPECT_EQ(bytes[19], 3u);  // width, big-endian
    EXPECT_EQ(bytes[23], 2u);  // height
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(Screenshot, FailuresLeaveNothingBehind) {
    test::TempDir dir;
    const std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    struct Case {
        std::string path;
        int32_t     width;
        std::string error;
    };
    const std::string missing = (dir.path() / "missing" / "shot.png").string();
    // A folder standing where the file should go: the temporary file is written, the rename fails.
    fs::create_directories(dir.path() / "taken.png" / "inside");
    const std::string taken = (dir.path() / "taken.png").string();
    const Case cases[] = {
        {missing, 4, "cannot create " + missing + ".tmp"},
        {(dir.path() / "empty.png").string(), 0, "no pixels to write"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(writePngFile(c.path, c.width, 4, pixels.data(), error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(fs::exists(c.path));
        EXPECT_FALSE(fs::exists(c.path + ".tmp"));
    }
    std::string error;
    EXPECT_FALSE(writePngFile(taken, 4, 4, pixels.data(), error));
    // Only the start is compared, because the reason after the colon is the system's.
    EXPECT_EQ(error.rfind("cannot rename " + taken + ".tmp to " + taken + ": ", 0), 0u) << error;
    EXPECT_FALSE(fs::exists(taken + ".tmp"));
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

}  // namespace
}  // namespace bkn
