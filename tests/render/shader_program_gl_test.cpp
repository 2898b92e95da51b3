// compileProgram and compileStage on a real driver: stage and link failures.

#include "gl_fixture.h"

#include "render/shader_program.h"

#include <gtest/gtest.h>

#include <string>

namespace bkn::shader_program_gl_test {

using test::GlTest;
using ShaderPrograms = GlTest;

// The two texts share v_a, written by the vertex stage and read by the fragment stage, so they
// link as a pair.
constexpr const char* kVertex = "#version 330 core\nout vec2 v_a;\nvoid main() { v_a = vec2(0.0); gl_Position = vec4(0.0); }\n";
constexpr const char* kFragment = "#version 330 core\nin vec2 v_a;\nout vec4 o;\nvoid main() { o = vec4(v_a, 0.0, 1.0); }\n";
// The body is a syntax error, so this text fails in whichever stage it is compiled for.
constexpr const char* kBroken = "#version 330 core\nvoid main() { nothing here; }\n";

// Counts the shaders that are still live in the ledger; those already deleted are not included.
int shadersMade() {
    int count = 0;
    for (const auto& [key, one] : test::liveObjects()) count += key.first == test::GlKind::Shader ? 1 : 0;
    return count;
}

TEST_F(ShaderPrograms, TwoStagesAttachedAndDeletedAfterTheLink) {
    ShaderProgram program;
    ASSERT_TRUE(compileProgram(program, kVertex, kFragment, "pair"));
    EXPECT_NE(program.program, 0u);
    EXPECT_EQ(test::createdCount(), 3);  // two shaders and the program
    // Two shaders were made and none is live, so compileProgram deleted them itself once the link
    // was done.
    EXPECT_EQ(shadersMade(), 0);
    EXPECT_TRUE(test::logLines().empty());
    program.use();
    program.setVec2("u_missing", 1.0f, 2.0f);  // a uniform the program lacks is ignored
    // GL_NO_ERROR is a signed literal and glGetError returns an unsigned GLenum; the cast gives
    // both sides one type.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // GL puts off deleting a program that is in use until it is no longer current, so it is
    // unbound before the release.
    glUseProgram(0);
    program.release();
    EXPECT_EQ(program.program, 0u);
    // A second release must do no harm, since the first one set the handle to 0.
    program.release();
    EXPECT_TRUE(test::liveObjects().empty());
}

TEST_F(ShaderPrograms, FailuresLogEachStageOrTheLink) {
    // A stage failure leaves the caller's handle as it was, while a link failure sets it to 0,
    // because by then a program has been made and deleted.
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        std::vector<std::string> lines;  // starts of the log lines, in order
        uint32_t programAfter;           // 77 = untouched
    };
    // In the first case both stages are broken and both lines are expected, so the fragment stage
    // is compiled even after the vertex stage has failed.
    const Case cases[] = {
        {"both", kBroken, kBroken,
         {"Shader 'both' vertex stage failed:\n", "Shader 'both' fragment stage failed:\n"}, 77},
        {"frag", kVertex, kBroken, {"Shader 'frag' fragment stage failed:\n"}, 77},
        // A function declared but defined in no stage compiles and fails the link.
        {"link", kVertex, "#version 330 core\nout vec4 o;\nvec4 elsewhere();\nvoid main() { o = elsewhere(); }\n",
         {"Shader 'link' link failed:\n"}, 0},
    };
    for (const Case& c : cases) {
        test::installLedger();
        test::logLines().clear();
        // 77 is a marker and not a program made here. It tells an untouched handle from one that
        // was set to 0.
        ShaderProgram program{77};
        EXPECT_FALSE(compileProgram(program, c.vertex, c.fragment, c.name)) << c.name;
        EXPECT_EQ(program.program, c.programAfter) << c.name;
        ASSERT_EQ(test::logLines().size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const std::string& line = test::logLines()[i];
            EXPECT_EQ(line.rfind(c.lines[i], 0), 0u) << c.name << ": " << line;
        }
        // A stage that did compile must go too: in "frag" the vertex shader is good and still has
        // to be deleted.
        EXPECT_TRUE(test::liveObjects().empty()) << c.name;
    }
}

TEST_F(ShaderPrograms, TessellationStagesAreCompiledWhenGiven) {
    if (glPatchParameteri == nullptr) GTEST_SKIP() << "no tessellation on this context";
    const char* vertex = "#version 400 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    const char* control =
        "#version 400 core\nlayout(vertices = 3) out;\nvoid main() { gl_TessLevelOuter[0] = 1.0; }\n";
    const char* evaluation = "#version 400 core\nlayout(triangles) in;\nvoid main() { gl_Position = vec4(0.0); }\n";
    const char* fragment = "#version 400 core\nout vec4 o;\nvoid main() { o = vec4(1.0); }\n";
    ShaderProgram program;
    ASSERT_TRUE(compileProgram(program, vertex, control, evaluation, fragment, "tess"));
    // Four shaders and the program make five objects.
    EXPECT_EQ(test::createdCount(), 5);
    program.release();
    test::logLines().clear();
    EXPECT_FALSE(compileProgram(program, vertex, control, kBroken, fragment, "tess"));
    // A single log line shows that the other three stages compiled and that no link was tried
    // after the failure.
    ASSERT_EQ(test::logLines().size(), 1u);
    EXPECT_EQ(test::logLines()[0].rfind("Shader 'tess' tessellation evaluation stage failed:\n", 0), 0u);
    EXPECT_TRUE(test::liveObjects().empty());
}

TEST_F(ShaderPrograms, CompileStageGivesZeroForABrokenText) {
    EXPECT_EQ(compileStage(GL_VERTEX_SHADER, kBroken, "alone"), 0u);
    EXPECT_EQ(test::logLines().size(), 1u);
    EXPECT_EQ(test::logLines()[0].rfind("Shader 'alone' vertex stage failed:\n", 0), 0u);
    // Here the caller owns the shader that comes back, and must delete it.
    const uint32_t shader = compileStage(GL_FRAGMENT_SHADER, kFragment, "alone");
    EXPECT_NE(shader, 0u);
    glDeleteShader(shader);
    EXPECT_TRUE(test::liveObjects().empty());
}

}  // namespace bkn::shader_program_gl_test
