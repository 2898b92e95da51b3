/*
 * Builds GL programs from source texts, or takes them from a program cache, and sets uniforms on
 * them. compileProgram asks the active cache first; on a miss it compiles the stages, links them
 * and stores a successful result for later runs. An observer shared by the whole process is called
 * around the slow steps. The handle has no destructor, so a program lives until release() is
 * called. The setters look a name up in their own program but write to the one in use, so the two
 * must be the same.
 */
#include "render/shader_program.h"

#include "render/program_cache.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace bkn {

void ShaderProgram::use() const { glUseProgram(program); }

void ShaderProgram::release() {
    if (program != 0) glDeleteProgram(program);
    // Zero makes a second release do nothing. Copies of the handle still hold the deleted name.
    program = 0;
}

void ShaderProgram::setMat4(const char* name, const float* values) const {
    // A name the program lacks, or whose uniform was optimised away, gives location -1, which
    // glUniform calls ignore without an error. The same goes for the other setters.
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, values);
}

void ShaderProgram::setVec2(const char* name, float x, float y) const {
    glUniform2f(glGetUniformLocation(program, name), x, y);
}

void ShaderProgram::setVec3(const char* name, const float* values) const {
    glUniform3fv(glGetUniformLocation(program, name), 1, values);
}

void ShaderProgram::setVec4(const char* name, const float* values) const {
    glUniform4fv(glGetUniformLocation(program, name), 1, values);
}

void ShaderProgram::setInt(const char* name, int32_t value) const {
    // Samplers are set here too, with the number of the texture unit as the value.
    glUniform1i(glGetUniformLocation(program, name), value);
}

void ShaderProgram::setFloat(const char* name, float value) const {
    glUniform1f(glGetUniformLocation(program, name), value);
}

namespace {

std::atomic<void (*)()> gBuildObserver{nullptr};

void noteProgramWork() {
    // The pointer is loaded once, so an observer cleared between the test and the call cannot lead
    // to a null call. The acquire pairs with the release store in setProgramBuildObserver, which
    // makes what the setting thread wrote before it visible here.
    if (void (*observer)() = gBuildObserver.load(std::memory_order_acquire)) observer();
}

const char* stageWord(GLenum type) {
    switch (type) {
        case GL_VERTEX_SHADER: return "vertex";
        case GL_TESS_CONTROL_SHADER: return "tessellation control";
        case GL_TESS_EVALUATION_SHADER: return "tessellation evaluation";
        default: return "fragment";
    }
}

}  // namespace

void setProgramBuildObserver(void (*observer)()) { gBuildObserver.store(observer, std::memory_order_release); }

uint32_t compileStage(GLenum type, const char* source, const char* programName) {
    noteProgramWork();
    const GLuint shader = glCreateShader(type);
    // The null length array means the source must end with a terminator.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    // The status waits for the compile to finish.
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    noteProgramWork();
    if (status != 0) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // An empty log still gets a terminator, so the line prints with an empty text.
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    SDL_Log("Shader '%s' %s stage failed:\n%s", programName, stageWord(type), log.data());
    // The failed shader is deleted here because the caller gets only 0 and could not free it.
    glDeleteShader(shader);
    return 0;
}

bool compileProgram(ShaderProgram& program, const char* vertexSource, const char* tessControlSource,
                    const char* tessEvaluationSource, const char* fragmentSource, const char* programName) {
    // A program linked in an earlier run comes from the cache without compiling.
    const ProgramCache* cache = activeProgramCache();
    // The same four texts serve the lookup and the later store; a null marks a tessellation stage
    // the program does not have.
    const ProgramSources sources{vertexSource, tessControlSource, tessEvaluationSource, fragmentSource};
    if (cache != nullptr) {
        if (const uint32_t cached = loadCachedProgram(*cache, sources)) {
            program.program = cached;
            noteProgramWork();
            return true;
        }
    }
    const uint32_t vertex = compileStage(GL_VERTEX_SHADER, vertexSource, programName);
    const uint32_t control =
        tessControlSource != nullptr ? compileStage(GL_TESS_CONTROL_SHADER, tessControlSource, programName) : 0;
    const uint32_t evaluation = tessEvaluationSource != nullptr
                                    ? compileStage(GL_TESS_EVALUATION_SHADER, tessEvaluationSource, programName)
                                    : 0;
    const uint32_t fragment = compileStage(GL_FRAGMENT_SHADER, fragmentSource, programName);
    const uint32_t stages[] = {vertex, control, evaluation, fragment};
    // A 0 from a tessellation stage can mean failed or not asked for, and only its source pointer
    // tells which.
    const bool failed = vertex == 0 || fragment == 0 || (tessControlSource != nullptr && control == 0) ||
                        (tessEvaluationSource != nullptr && evaluation == 0);
    if (failed) {
        for (const uint32_t stage : stages) {
            if (stage != 0) glDeleteShader(stage);
        }
        return false;
    }
    // The name the handle held before is overwritten, not deleted, so a caller that rebuilds a
    // program must deal with the old one first.
    program.program = glCreateProgram();
    for (const uint32_t stage : stages) {
        if (stage != 0) glAttachShader(program.program, stage);
    }
    // The hint takes effect at the next link, so it has to come before glLinkProgram.
    if (cache != nullptr) cache->programParameteri(program.program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    noteProgramWork();
    glLinkProgram(program.program);
    for (const uint32_t stage : stages) {
        // An attached shader is only marked for deletion and goes when the program does.
        if (stage != 0) glDeleteShader(stage);
    }
    GLint status = 0;
    // Asking for the status waits for the link, so the observer call after it marks the real end
    // of the work.
    glGetProgramiv(program.program, GL_LINK_STATUS, &status);
    noteProgramWork();
    if (status != 0) {
        if (cache != nullptr) storeCachedProgram(*cache, sources, program.program);
        return true;
    }
    GLint length = 0;
    glGetProgramiv(program.program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program.program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    SDL_Log("Shader '%s' link failed:\n%s", programName, log.data());
    glDeleteProgram(program.program);
    program.program = 0;
    return false;
}

bool compileProgram(ShaderProgram& program, const char* vertexSource, const char* fragmentSource,
                    const char* programName) {
    return compileProgram(program, vertexSource, nullptr, nullptr, fragmentSource, programName);
}

}  // namespace bkn
