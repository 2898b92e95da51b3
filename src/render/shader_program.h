#pragma once
// Shader programs: one routine compiles and links every program and logs each
// failing stage; the handle's setters look each uniform up by name on every call.

#include "render/gl_api.h"

#include <cstdint>

namespace bkn {

struct ShaderProgram {
    uint32_t program = 0;  // GL program name; 0 = none

    void use() const;
    void release();
    // Setters act on the current program: call use() first.
    void setMat4(const char* name, const float* values) const;  // 16 floats, column-major
    void setVec2(const char* name, float x, float y) const;
    void setVec3(const char* name, const float* values) const;
    void setVec4(const char* name, const float* values) const;
    void setInt(const char* name, int32_t value) const;
    void setFloat(const char* name, float value) const;
};

// One stage's shader name, or 0 after logging the driver's text.
uint32_t compileStage(GLenum type, const char* source, const char* programName);

// Compiles every given stage before looking at any result, then links. A failed
// stage leaves program untouched; a failed link sets it to 0. Under a program
// cache (program_cache.h) a program linked in an earlier run is taken from it.
bool compileProgram(ShaderProgram& program, const char* vertexSource, const char* tessControlSource,
                    const char* tessEvaluationSource, const char* fragmentSource, const char* programName);
bool compileProgram(ShaderProgram& program, const char* vertexSource, const char* fragmentSource,
                    const char* programName);

// Called on the compiling thread before and after each stage and link of
// compileProgram, and for a program the cache gives: a frame that compiles many
// programs is busy, not frozen (the game's heartbeat). Null for none.
void setProgramBuildObserver(void (*observer)());

}  // namespace bkn
