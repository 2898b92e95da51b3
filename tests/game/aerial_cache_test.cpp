// The aerial picture's levels kept beside the ground cache: they come back as
// written, a damaged, foreign or oversized file gives nothing, the key follows
// the picture and the driver, and the folder's bound counts these files too.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/aerial_cache.h"
#include "test_support.h"

namespace bkn::aerial_cache_test {

namespace fs = std::filesystem;

// A full chain of a 5 x 3 picture (5 x 3, 2 x 1, 1 x 1) of distinct bytes.
AerialLevels sampleLevels() {
    // Builds (15 + 2 + 1) x 4 = 72 bytes that count from 1 to 72. The counter does not wrap, so no
    // value repeats and none is zero; swapped, shifted or cleared bytes show up in a comparison.
    AerialLevels levels{.width = 5, .height = 3, .levels = {}};
    uint8_t      next = 1;
    for (const size_t texels : {size_t(15), size_t(2), size_t(1)}) {
        // The reference is good only until the next emplace_back, which may move the vectors; it
        // is taken anew for each level.
        std::vector<uint8_t>& level = levels.levels.emplace_back(texels * 4);
        for (uint8_t& b : level) b = next++;
    }
    return levels;
}

std::string readAll(const fs::path& path) {
    // Binary mode on both the read and the write side keeps the bytes as they are, so offsets used
    // by the damage cases match the file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

TEST(AerialCache, LevelsComeBackAsWritten) {
    const test::TempDir       dir;
    const GroundCacheSettings settings{.folder = dir.str()};
    const GroundBakeKey       key = aerialKeyOf("picture bytes", "llvmpipe\n4.5");
    std::string               error;
    ASSERT_TRUE(writeAerialLevels(settings, key, sampleLevels(), error)) << error;
    EXPECT_EQ(fs::path(aerialCacheFilePath(dir.str(), key)).extension(), ".aerial");
    // A header of 56 bytes and 72 bytes of texels, 128 in all. A change of the header's size must
    // be carried over here and to the offsets in the damage cases.
    EXPECT_EQ(fs::file_size(aerialCacheFilePath(dir.str(), key)), 56u + (15u + 2u + 1u) * 4u);
    AerialLevels read;
    ASSERT_EQ(readAerialLevels(settings, key, read), GroundCacheRead::Used);
    EXPECT_EQ(read.width, 5);
    EXPECT_EQ(read.height, 3);
    EXPECT_EQ(read.levels, sampleLevels().levels);

    // Levels that are not a whole chain are never written.
    AerialLevels short_ = sampleLevels();
    // Without the 1 x 1 level the chain ends at 2 x 1, while width and height still say 5 x 3.
    short_.levels.pop_back();
    EXPECT_FALSE(writeAerialLevels(settings, aerialKeyOf("other", ""), short_, error));
    EXPECT_EQ(error, "the levels are not a whole chain of a 5x3 picture");
}

// Every file that is not this key's whole file gives no levels.
TEST(AerialCache, DamagedForeignOrOversizedFilesGiveNothing) {
    const test::TempDir       dir;
    const GroundCacheSettings settings{.folder = dir.str()};
    const GroundBakeKey       key = aerialKeyOf("picture bytes", "llvmpipe\n4.5");
    std::string               error;
    ASSERT_TRUE(writeAerialLevels(settings, key, sampleLevels(), error)) << error;
    const fs::path    path = aerialCacheFilePath(dir.str(), key);
    const std::string whole = readAll(path);

    struct Case {
        const char*         name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(std::string& bytes);
        GroundBakeKey       key;
        uint64_t            byteLimit;
        GroundCacheRead     expected;
    };
    const uint64_t bound = GroundCacheSettings{}.byteLimit;
    // The offsets follow the header: magic from 0, format at 8, level count at 12, width at 16,
    // height at 20, low bytes first. Byte 23 is thus the height's sign byte, and 0x40 in byte 17
    // makes the width 0x4005, or 16389. Byte 60 lies past the 56 header bytes, in the first level.
    // The last case reads the undamaged 128 bytes with a limit of 64.
    const Case     cases[] = {
        {"whole", [](std::string&) {}, key, bound, GroundCacheRead::Used},
        {"a level byte changed", [](std::string& b) { b[60] ^= 1; }, key, bound, GroundCacheRead::Damaged},
        {"cut short", [](std::string& b) { b.pop_back(); }, key, bound, GroundCacheRead::Damaged},
        {"a byte too many", [](std::string& b) { b.push_back('x'); }, key, bound, GroundCacheRead::Damaged},
        {"shorter than a header", [](std::string& b) { b.resize(20); }, key, bound, GroundCacheRead::Damaged},
        {"another magic", [](std::string& b) { b[0] = 'X'; }, key, bound, GroundCacheRead::Damaged},
        {"another format", [](std::string& b) { b[8] ^= 2; }, key, bound, GroundCacheRead::Damaged},
        {"one level fewer", [](std::string& b) { b[12] = 2; }, key, bound, GroundCacheRead::Damaged},
        {"another width", [](std::string& b) { b[16] = 6; }, key, bound, GroundCacheRead::Damaged},
        {"a negative height", [](std::string& b) { b[23] = char(0x80); }, key, bound, GroundCacheRead::Damaged},
        {"a width past the bound", [](std::string& b) { b[17] = char(0x40); }, key, bound, GroundCacheRead::Damaged},
        {"another key", [](std::string&) {}, aerialKeyOf("picture bytes", "llvmpipe\n4.6"), bound,
         GroundCacheRead::Foreign},
        {"larger than the bound", [](std::string&) {}, key, 64, GroundCacheRead::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, so changes do not add up from case to case.
        std::string bytes = whole;
        c.change(bytes);
        // A foreign key reads the same file under the other key's name.
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        writeAll(aerialCacheFilePath(dir.str(), c.key), bytes);
        // The levels start out filled, so the check for empty ones below proves that a failed read
        // clears what the caller passed in.
        AerialLevels levels = sampleLevels();
        EXPECT_EQ(readAerialLevels({.folder = dir.str(), .byteLimit = c.byteLimit}, c.key, levels), c.expected);
        if (c.expected == GroundCacheRead::Used) EXPECT_EQ(levels.levels, sampleLevels().levels);
        else EXPECT_TRUE(levels.levels.empty() && levels.width == 0 && levels.height == 0);
    }
    AerialLevels levels;
    EXPECT_EQ(readAerialLevels({.folder = dir.str()}, aerialKeyOf("no such picture", ""), levels),
              GroundCacheRead::Missing);
    // Settings left at their defaults give Off, which is told apart from a file that is Missing.
    EXPECT_EQ(readAerialLevels({}, key, levels), GroundCacheRead::Off);
}

TEST(AerialCache, KeyFollowsThePictureAndTheDriver) {
    const GroundBakeKey key = aerialKeyOf("picture bytes", "llvmpipe\n4.5");
    EXPECT_EQ(aerialKeyOf("picture bytes", "llvmpipe\n4.5"), key);
    EXPECT_NE(aerialKeyOf("picture byteS", "llvmpipe\n4.5"), key);
    EXPECT_NE(aerialKeyOf("picture bytes", "llvmpipe\n4.6"), key);
    // The picture's end and the driver's start cannot trade bytes.
    EXPECT_NE(aerialKeyOf("picture bytesl", "lvmpipe\n4.5"), key);
}

// The folder's bound counts the aerial files with the ground files.
TEST(AerialCache, BoundCountsAerialFiles) {
    const test::TempDir dir;
    const fs::file_time_type now = fs::file_time_type::clock::now();
    struct File {
        const char* name;
        int         age;  // hours before now
        bool        stays;
    };
    const File files[] = {{"aa.aerial", 5, false}, {"bb.ground", 3, true}, {"cc.aerial", 1, true}};
    for (const File& f : files) {
        // Three files of 300 bytes make 900 against a bound of 600. Removing the oldest leaves
        // exactly 600, which is still allowed. If only the ground file were counted, its 300 bytes
        // would be under the bound and aa.aerial would stay.
        writeAll(dir.path() / f.name, std::string(300, 'x'));
        // The time is set after the write, since writing the file sets it to the present.
        fs::last_write_time(dir.path() / f.name, now - std::chrono::hours(f.age));
    }
    trimGroundCache(dir.str(), 600, (dir.path() / "cc.aerial").string());
    for (const File& f : files) EXPECT_EQ(fs::exists(dir.path() / f.name), f.stays) << f.name;
}

}  // namespace bkn::aerial_cache_test
