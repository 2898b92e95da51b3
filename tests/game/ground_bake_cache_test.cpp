// The ground cache of a map's opens: a second open takes the bakes from the
// cache bit for bit, a damaged or foreign file is baked again and rewritten, a
// failed write leaves no file and the open still succeeds, the key follows
// every input, and the folder keeps to its bound, the oldest files first.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/stage_marks.h"
#include "data/rules.h"
#include "document_load.h"
#include "game/ground_bake_cache.h"
#include "log_lines.h"

namespace bkn {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLieOfTheLand = "The lie of the land";

// Counts the loading steps of the lie of the land.
int32_t gLieSteps = 0;
void countLieSteps(const char* name) {
    if (std::strcmp(name, kLieOfTheLand) == 0) ++gLieSteps;
}

// One open of a generated 64-cell map with relief, as the editor's open does,
// keeping its ground bakes in folder (none when empty).
struct Open {
    std::unique_ptr<Game>    game = std::make_unique<Game>();
    std::vector<std::string> log;   // the "Ground:" lines
    int32_t                  lieSteps = 0;
};

Open openGround(const std::string& folder, uint64_t byteLimit = GroundCacheSettings{}.byteLimit) {
    Open open;
    auto world = std::make_unique<MatchWorld>(rules());
    world->fogEnabled = false;
    world->levelsGround = false;
    buildMatchWorld(*world, 1962u, false, 64, nullptr);
    Game& game = *open.game;
    game.world = std::move(world);
    game.editor.active = true;
    game.editor.showsProgress = true;
    game.groundCache = {.folder = folder, .byteLimit = byteLimit};
    test::LogLines log("Ground:");
    gLieSteps = 0;
    setStageObserver(countLieSteps);
    game.buildScenery();
    setStageObserver(nullptr);
    game.editor.showsProgress = false;
    open.log = log.lines;
    open.lieSteps = gLieSteps;
    return open;
}

template <typename T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Every product of the five bakes the game keeps, compared bit for bit.
void expectSameGround(const Game& a, const Game& b) {
    EXPECT_TRUE(sameBytes(a.reliefLayer, b.reliefLayer));
    EXPECT_TRUE(sameBytes(a.bakeCache.erosion, b.bakeCache.erosion));
    EXPECT_EQ(a.bakeCache.erosionFactor, b.bakeCache.erosionFactor);
    EXPECT_TRUE(sameBytes(a.bakeCache.bandMask, b.bakeCache.bandMask));
    EXPECT_TRUE(sameBytes(a.groundCover, b.groundCover));
    EXPECT_TRUE(sameBytes(a.minimapBase, b.minimapBase));
    EXPECT_TRUE(sameBytes(a.grassMask, b.grassMask));
    EXPECT_TRUE(sameBytes(a.bakeCache.splat, b.bakeCache.splat));
    const TerrainMesh& m = a.terrainMesh;
    const TerrainMesh& n = b.terrainMesh;
    EXPECT_TRUE(sameBytes(m.vertices, n.vertices));
    EXPECT_TRUE(sameBytes(m.indices, n.indices));
    EXPECT_TRUE(sameBytes(m.skirtOf, n.skirtOf));
    EXPECT_TRUE(sameBytes(m.skirtDepth, n.skirtDepth));
    EXPECT_TRUE(sameBytes(m.chunks, n.chunks));
    EXPECT_TRUE(sameBytes(m.chunkLod, n.chunkLod));
    EXPECT_TRUE(sameBytes(m.chunkVisible, n.chunkVisible));
    EXPECT_EQ(m.gridSize[0], n.gridSize[0]);
    EXPECT_EQ(m.gridSize[1], n.gridSize[1]);
    EXPECT_EQ(std::memcmp(m.gpu.center, n.gpu.center, sizeof m.gpu.center), 0);
    EXPECT_EQ(std::memcmp(&m.gpu.radius, &n.gpu.radius, sizeof m.gpu.radius), 0);
    // The editor's kept walk of the opened relief, for an undo back to it.
    ASSERT_FALSE(a.bakeCache.keptErosion.empty());
    ASSERT_FALSE(b.bakeCache.keptErosion.empty());
    EXPECT_TRUE(sameBytes(a.bakeCache.keptErosion[0].relief, b.bakeCache.keptErosion[0].relief));
    EXPECT_TRUE(sameBytes(a.bakeCache.keptErosion[0].erosion, b.bakeCache.keptErosion[0].erosion));
}

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code       ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        files.push_back(it->path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

// Flips a bit of entry `at` of a layer, made whole first when it is empty.
template <typename T>
void flipByte(std::vector<T>& layer, size_t at, size_t count) {
    if (layer.empty()) layer.assign(count, T{});
    reinterpret_cast<uint8_t*>(layer.data() + at)[0] ^= 0x04;
}

std::string readAll(const fs::path& path) { return test::fileBytes(path.string()); }

void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Adds change to the 64-bit size at byte `at` of a cache file.
void addToSize(std::string& bytes, size_t at, int64_t change) {
    uint64_t size = 0;
    std::memcpy(&size, bytes.data() + at, sizeof size);
    size = uint64_t(int64_t(size) + change);
    std::memcpy(bytes.data() + at, &size, sizeof size);
}

// Offsets in a cache file's header: the key, then the sections' sizes (the
// scalars first, then the base relief and the relief).
constexpr size_t kKeyAt = 16, kBaseReliefSizeAt = 56, kReliefSizeAt = 64;

class GroundBakeCache : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(test::loadShippedRules());
        fresh = new Open(openGround(""));
    }
    static void TearDownTestSuite() {
        delete fresh;
        fresh = nullptr;
    }
    static Open* fresh;  // a bake with no cache at all

    test::TempDir prefs;
    std::string   folder = (prefs.path() / "ground-cache").string();
};
Open* GroundBakeCache::fresh = nullptr;

//-----------------------------------------------------------------------------
// Opens
//-----------------------------------------------------------------------------

// The first open bakes and keeps its file; the second runs no bake and has the
// very bits of a bake without any cache.
TEST_F(GroundBakeCache, SecondOpenTakesTheBakesFromTheCache) {
    EXPECT_EQ(fresh->lieSteps, 5);
    const Open first = openGround(folder);
    EXPECT_EQ(first.log, (std::vector<std::string>{"Ground: no cache file for this ground yet; baking",
                                                   "Ground: the ground bakes were kept in the cache"}));
    EXPECT_EQ(first.lieSteps, 5);
    const std::vector<fs::path> files = filesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".ground");

    const Open second = openGround(folder);
    EXPECT_EQ(second.log, std::vector<std::string>{"Ground: the ground bakes came from the cache"});
    EXPECT_EQ(second.lieSteps, 1);  // the step that looks in the cache, and no bake after it
    expectSameGround(*second.game, *fresh->game);
    expectSameGround(*first.game, *fresh->game);
    EXPECT_EQ(filesIn(folder), files);
}

// An edit's rebuild neither reads nor writes the cache: only an open does.
TEST_F(GroundBakeCache, OnlyAnOpenUsesTheCache) {
    Open open = openGround(folder);
    const fs::path file = fs::path(folder) / filesIn(folder).at(0);
    fs::remove(file);
    test::LogLines log("Ground:");
    open.game->buildScenery();
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(filesIn(folder).empty());
}

// Each damaged or foreign file is baked again, the bits are those of a fresh
// bake, and the file is rewritten whole: the next open takes it.
TEST_F(GroundBakeCache, DamagedFilesAreBakedAgainAndRewritten) {
    struct Case {
        const char* name;
        void (*damage)(std::string& bytes);
        const char* expected;
    };
    const char* damaged = "Ground: the cache file was damaged; baking again";
    const Case  cases[] = {
        {"truncated", [](std::string& b) { b.resize(b.size() / 2); }, damaged},
        {"flipped byte", [](std::string& b) { b[b.size() - 4096] ^= 0x10; }, damaged},
        {"wrong magic", [](std::string& b) { b[0] = 'X'; }, damaged},
        {"foreign key", [](std::string& b) { b[kKeyAt + 3] ^= 0x01; },
         "Ground: the cache file was made for other ground; baking again"},
        // Sizes that still add up to the file, so the checksum holds: the counts give it away.
        {"sizes moved between sections",
         [](std::string& b) {
             addToSize(b, kBaseReliefSizeAt, 4);
             addToSize(b, kReliefSizeAt, -4);
         },
         damaged},
        {"sizes that disagree with the file", [](std::string& b) { addToSize(b, kReliefSizeAt, 1 << 20); }, damaged},
        {"huge size", [](std::string& b) { addToSize(b, kReliefSizeAt, int64_t(1) << 60); }, damaged},
        {"empty", [](std::string& b) { b.clear(); }, damaged},
    };
    openGround(folder);
    const fs::path    file = fs::path(folder) / filesIn(folder).at(0);
    const std::string whole = readAll(file);
    ASSERT_GT(whole.size(), 8192u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = whole;
        c.damage(bytes);
        writeAll(file, bytes);
        const Open again = openGround(folder);
        EXPECT_EQ(again.log, (std::vector<std::string>{c.expected, "Ground: the ground bakes were kept in the cache"}));
        EXPECT_EQ(again.lieSteps, 5);
        expectSameGround(*again.game, *fresh->game);
        EXPECT_TRUE(readAll(file) == whole);
        EXPECT_EQ(filesIn(folder), std::vector<fs::path>{file.filename()});
    }
}

// A file larger than the bound is never read; the bakes then do not fit it
// either, so none is written and the open still succeeds.
TEST_F(GroundBakeCache, FileLargerThanTheBoundIsNotRead) {
    openGround(folder);
    const fs::path file = fs::path(folder) / filesIn(folder).at(0);
    const Open     small = openGround(folder, 4096);
    ASSERT_EQ(small.log.size(), 2u);
    EXPECT_EQ(small.log[0], "Ground: the cache file is larger than the cache's bound; baking again");
    EXPECT_EQ(small.log[1].rfind("Ground: the ground bakes were not kept: the bakes take ", 0), 0u) << small.log[1];
    expectSameGround(*small.game, *fresh->game);
}

// A write that fails (a full disk, a folder that cannot be made) leaves no
// file, not even the temporary one, and the open has its ground all the same.
TEST_F(GroundBakeCache, FailedWriteLeavesNoFileAndTheOpenSucceeds) {
    // The key's file name, from an open with a cache of its own.
    const test::TempDir other;
    openGround(other.str());
    const fs::path name = filesIn(other.path()).at(0);

    struct Case {
        const char* name;
        bool        fullDisk;  // else the folder's place holds a plain file
    };
    for (const Case c : {Case{"full disk", true}, Case{"folder is a file", false}}) {
        SCOPED_TRACE(c.name);
        const test::TempDir here;
        const fs::path      cache = here.path() / "ground-cache";
        if (c.fullDisk) {
            fs::create_directories(cache);
            // Every write to the temporary file fails as on a full disk.
            fs::create_symlink("/dev/full", cache / (name.string() + ".tmp"));
        } else {
            writeAll(cache, "not a folder");
        }
        const Open open = openGround(cache.string());
        ASSERT_EQ(open.log.size(), 2u);
        EXPECT_EQ(open.log[1].rfind("Ground: the ground bakes were not kept: could not write ", 0), 0u)
            << open.log[1];
        expectSameGround(*open.game, *fresh->game);
        if (c.fullDisk) EXPECT_TRUE(filesIn(cache).empty());
        else EXPECT_EQ(readAll(cache), "not a folder");
    }
}

//-----------------------------------------------------------------------------
// Key and size bound
//-----------------------------------------------------------------------------

// Any changed input gives another key; the same inputs, and the same bytes cut
// into other pieces, give the same.
TEST_F(GroundBakeCache, KeyFollowsEveryInput) {
    const Open&          open = *fresh;
    const Terrain&       terrain = open.game->world->terrain;
    const std::vector<uint8_t>& blocked = open.game->world->navGrid.classes[0].terrainBlocked;
    std::vector<uint8_t> reachable;
    open.game->world->navGrid.findCutOffPockets(reachable, open.game->world->startSpots());
    const CliffSettings  cliffs = rules().cliffs;
    const GroundColours  colours = open.game->groundColours;

    struct Inputs {
        Terrain              terrain;
        std::vector<uint8_t> blocked, reachable;
        CliffSettings        cliffs;
        GroundColours        colours;
        uint32_t             format = kGroundCacheFormat;
    };
    const auto keyOf = [](const Inputs& in) {
        return groundBakeKeyOf({.terrain = &in.terrain, .blocked = &in.blocked, .reachable = &in.reachable,
                                .cliffs = &in.cliffs, .colours = &in.colours},
                               in.format);
    };
    const Inputs        base{terrain, blocked, reachable, cliffs, colours};
    const GroundBakeKey baseKey = keyOf(base);
    EXPECT_EQ(keyOf(base), baseKey);

    struct Case {
        const char* name;
        void (*change)(Inputs& in);
    };
    const Case cases[] = {
        {"a height's last bit",
         [](Inputs& in) {
             uint32_t bits = 0;
             std::memcpy(&bits, &in.terrain.heights[77], sizeof bits);
             bits ^= 1u;
             std::memcpy(&in.terrain.heights[77], &bits, sizeof bits);
         }},
        {"a paint byte", [](Inputs& in) { flipByte(in.terrain.paintLayers[2], 5, in.terrain.heights.size()); }},
        {"a water level", [](Inputs& in) { flipByte(in.terrain.waterLevels, 6, in.terrain.heights.size()); }},
        {"a deck", [](Inputs& in) { flipByte(in.terrain.deckMask, 7, in.terrain.heights.size()); }},
        {"the cell size", [](Inputs& in) { in.terrain.cellSize = 2.5f; }},
        {"a blocked cell", [](Inputs& in) { in.blocked[40] ^= 1; }},
        {"a reachable cell", [](Inputs& in) { in.reachable[41] ^= 1; }},
        {"a cliff setting", [](Inputs& in) { in.cliffs.Strata += 0.125f; }},
        {"a ground colour", [](Inputs& in) { in.colours[3].y += 0.25f; }},
        {"the file format", [](Inputs& in) { ++in.format; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Inputs changed = base;
        c.change(changed);
        EXPECT_NE(keyOf(changed), baseKey);
    }

    std::vector<uint8_t> bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37u + 11u);
    for (const size_t cut : {size_t(0), size_t(1), size_t(31), size_t(32), size_t(33), size_t(500), size_t(997)}) {
        ByteHasher pieces(7);
        pieces.add(bytes.data(), cut);
        pieces.add(bytes.data() + cut, 3);
        pieces.add(bytes.data() + cut + 3, bytes.size() - cut - 3);
        EXPECT_EQ(pieces.finish(), hashBytes(bytes.data(), bytes.size(), 7)) << cut;
    }
    EXPECT_NE(hashBytes(bytes.data(), bytes.size(), 7), hashBytes(bytes.data(), bytes.size() - 1, 7));
}

// Over the bound the oldest files go first, the new one stays, and files of
// other kinds are never touched.
TEST_F(GroundBakeCache, BoundRemovesTheOldestFilesFirst) {
    fs::create_directories(folder);
    struct File {
        const char* name;
        size_t      bytes;
        int         age;  // hours before now
        bool        stays;
    };
    const File files[] = {
        {"aa.ground", 400, 5, false}, {"bb.ground", 300, 3, false}, {"cc.ground", 300, 1, true},
        {"dd.ground", 300, 9, true},  // the newly written one, though its time is old
        {"notes.txt", 5000, 20, true}, {"ee.ground", 100, 0, true},
    };
    const fs::file_time_type now = fs::file_time_type::clock::now();
    for (const File& f : files) {
        writeAll(fs::path(folder) / f.name, std::string(f.bytes, 'x'));
        fs::last_write_time(fs::path(folder) / f.name, now - std::chrono::hours(f.age));
    }
    trimGroundCache(folder, 750, (fs::path(folder) / "dd.ground").string());
    for (const File& f : files) EXPECT_EQ(fs::exists(fs::path(folder) / f.name), f.stays) << f.name;
}

}  // namespace
}  // namespace bkn
