// The program cache on a real driver: a program linked once comes back from
// its file without compiling and draws the same; every kind of bad file, a
// folder that cannot be made and a full disk fall back to compiling.

#include "gl_fixture.h"
#include "test_support.h"

#include "render/program_cache.h"
#include "render/shader_program.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bkn::program_cache_gl_test {

namespace fs = std::filesystem;

// A triangle over the whole window in the colour of u_colour.
constexpr const char* kVertex =
    "#version 330 core\nvoid main() {\n    vec2 uv = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);\n"
    "    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);\n}\n";
constexpr const char* kFragment =
    "#version 330 core\nuniform vec4 u_colour;\nout vec4 o;\nvoid main() { o = u_colour; }\n";
constexpr const char* kOtherFragment =
    "#version 330 core\nuniform vec4 u_colour;\nout vec4 o;\nvoid main() { o = u_colour.bgra; }\n";

std::vector<char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// Where the parts of a cache file lie: the driver text, the binary's format, length and hash, the binary.
struct FileParts {
    size_t driver = 0, format = 0, hash = 0, binary = 0;
};

FileParts partsOf(const std::vector<char>& bytes) {
    FileParts p;
    uint32_t driverLength = 0;
    std::memcpy(&driverLength, bytes.data() + 8, 4);
    p.driver = 12;
    p.format = p.driver + driverLength + 16;
    p.hash = p.format + 8;
    p.binary = p.hash + 8;
    return p;
}

// The binary's hash as the cache writes it, for a binary changed on purpose.
void rehash(std::vector<char>& bytes) {
    const FileParts p = partsOf(bytes);
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = p.binary; i < bytes.size(); ++i) hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    std::memcpy(bytes.data() + p.hash, &hash, 8);
}

class ProgramCacheGl : public test::GlTest {
protected:
    void SetUp() override {
        test::GlTest::SetUp();
        cache = openProgramCache((dir.path() / "shader-cache").string(), test::sdlGetter);
        if (!cache.on()) GTEST_SKIP() << "this driver keeps no program binaries";
        glGenVertexArrays(1, &vao);
    }
    void TearDown() override {
        if (vao != 0) glDeleteVertexArrays(1, &vao);
    }

    // Builds the program under the cache; made counts the GL objects that took
    // (three when compiled: two stages and the program; one from the cache).
    ShaderProgram build(const char* fragment, int& made, const ProgramCache& with) {
        const ScopedProgramCache scope(with);
        const int before = test::createdCount();
        ShaderProgram program;
        EXPECT_TRUE(compileProgram(program, kVertex, fragment, "cached"));
        made = test::createdCount() - before;
        return program;
    }
    ShaderProgram build(const char* fragment, int& made) { return build(fragment, made, cache); }

    // The colour the program draws for u_colour = (0.2, 0.4, 0.6, 1.0), as bytes.
    std::vector<uint8_t> drawn(ShaderProgram& program) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, test::kGlWidth, test::kGlHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        program.use();
        const float colour[4] = {0.2f, 0.4f, 0.6f, 1.0f};
        program.setVec4("u_colour", colour);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        std::vector<uint8_t> pixel(4);
        glReadPixels(test::kGlWidth / 2, test::kGlHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        glUseProgram(0);
        program.release();
        return pixel;
    }

    std::string fileOf(const char* fragment) const { return programCacheFile(cache, {.vertex = kVertex, .fragment = fragment}); }

    test::TempDir dir;
    ProgramCache  cache;
    uint32_t      vao = 0;
};

TEST_F(ProgramCacheGl, ALinkedProgramComesBackFromItsFileWithoutCompilingAndDrawsTheSame) {
    int made = 0;
    ShaderProgram first = build(kFragment, made);
    EXPECT_EQ(made, 3);
    const std::vector<uint8_t> compiled = drawn(first);
    ASSERT_TRUE(fs::is_regular_file(fileOf(kFragment)));

    ShaderProgram again = build(kFragment, made);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(drawn(again), compiled);
    EXPECT_TRUE(test::logLines().empty());

    // Other sources have a file of their own.
    EXPECT_NE(fileOf(kOtherFragment), fileOf(kFragment));
    ShaderProgram other = build(kOtherFragment, made);
    EXPECT_EQ(made, 3);
    EXPECT_NE(drawn(other), compiled);
    // Nothing is left beside the files.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path() / "shader-cache"))
        EXPECT_EQ(entry.path().extension(), ".bin") << entry.path();
}

TEST_F(ProgramCacheGl, ABadFileIsCompiledOverAndWrittenAgain) {
    int made = 0;
    ShaderProgram seed = build(kFragment, made);
    const std::vector<uint8_t> expected = drawn(seed);
    ShaderProgram otherSeed = build(kOtherFragment, made);
    otherSeed.release();
    const std::vector<char> good = readBytes(fileOf(kFragment));
    const std::vector<char> otherFile = readBytes(fileOf(kOtherFragment));
    ASSERT_GT(good.size(), 64u);

    struct Case {
        const char*       name;
        std::vector<char> bytes;
        int               made = 3;  // a file that passes every check costs one program more: the driver's try
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"cut short", std::vector<char>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))});
    cases.push_back({"one byte short", std::vector<char>(good.begin(), good.end() - 1)});
    std::vector<char> longer = good;
    longer.push_back('x');
    cases.push_back({"one byte more", longer});
    std::vector<char> flipped = good;
    flipped.back() = char(flipped.back() ^ 0x5a);
    cases.push_back({"a flipped byte of the binary", flipped});
    std::vector<char> magic = good;
    magic[0] = 'X';
    cases.push_back({"not a cache file", magic});
    std::vector<char> driver = good;
    driver[partsOf(driver).driver] = char(driver[partsOf(driver).driver] ^ 0x20);
    cases.push_back({"another driver's", driver});
    cases.push_back({"other sources' file under this name", otherFile});
    std::vector<char> huge = good;
    const uint32_t hugeLength = 0xfffffff0u;
    std::memcpy(huge.data() + partsOf(huge).format + 4, &hugeLength, 4);
    cases.push_back({"a length beyond the file", huge});
    std::vector<char> refused = good;
    std::fill(refused.begin() + std::ptrdiff_t(partsOf(refused).binary), refused.end(), char(0x33));
    rehash(refused);
    cases.push_back({"a binary the driver refuses", refused, 4});
    std::vector<char> format = good;
    const uint32_t unknown = 0x1234u;
    std::memcpy(format.data() + partsOf(format).format, &unknown, 4);
    cases.push_back({"a format the driver does not know", format, 4});

    for (const Case& c : cases) {
        writeBytes(fileOf(kFragment), c.bytes);
        ShaderProgram program = build(kFragment, made);
        EXPECT_EQ(made, c.made) << c.name;
        EXPECT_EQ(drawn(program), expected) << c.name;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
        // The compiled program's binary took the bad file's place.
        ShaderProgram again = build(kFragment, made);
        EXPECT_EQ(made, 1) << c.name;
        again.release();
    }
    EXPECT_TRUE(test::logLines().empty());
    for (const auto& [object, one] : test::liveObjects())
        EXPECT_TRUE(object.first != test::GlKind::Program && object.first != test::GlKind::Shader)
            << "a refused program is deleted";
}

TEST_F(ProgramCacheGl, AFolderThatCannotBeMadeOrAFullDiskOnlyCostsTheCompile) {
    // The folder's place is taken by a file.
    const std::string blocked = dir.write("taken", "a file, not a folder");
    const ProgramCache unwritable = openProgramCache(blocked + "/shader-cache", test::sdlGetter);
    ASSERT_TRUE(unwritable.on());
    int made = 0;
    for (int run = 0; run < 2; ++run) {
        ShaderProgram program = build(kFragment, made, unwritable);
        EXPECT_EQ(made, 3) << run;
        EXPECT_NE(program.program, 0u);
        program.release();
    }
    EXPECT_FALSE(storeCachedProgram(unwritable, {.vertex = kVertex, .fragment = kFragment}, 0));

    // Every write of the temporary file goes to a full device.
    fs::create_directories(dir.path() / "shader-cache");
    const std::string file = fileOf(kFragment);
    const std::string temporary = file + "." + std::to_string(getpid()) + ".tmp";
    fs::create_symlink("/dev/full", temporary);
    ShaderProgram program = build(kFragment, made);
    EXPECT_EQ(made, 3);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary))) << "the temporary file is taken away";
    EXPECT_EQ(drawn(program)[3], 255);
    EXPECT_TRUE(test::logLines().empty());
}

TEST_F(ProgramCacheGl, NoFolderNoCache) {
    EXPECT_FALSE(openProgramCache("", test::sdlGetter).on());
    EXPECT_EQ(activeProgramCache(), nullptr);
    {
        const ScopedProgramCache outer(cache);
        EXPECT_EQ(activeProgramCache(), &cache);
        const ProgramCache off;
        {
            const ScopedProgramCache inner(off);
            EXPECT_EQ(activeProgramCache(), nullptr);
        }
        EXPECT_EQ(activeProgramCache(), &cache);
    }
    EXPECT_EQ(activeProgramCache(), nullptr);
}

}  // namespace bkn::program_cache_gl_test
