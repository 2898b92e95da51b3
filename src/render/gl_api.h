#pragma once
// The OpenGL entry points the renderer calls, looked up by name once the
// context exists. Only these pointers reach OpenGL from our own code.

#include <GL/glcorearb.h>

#include <cstdint>
#include <string>

namespace bkn {

// X(name, PFN type), in lookup order.
#define BKN_GL_ENTRY_POINTS(X) \
    X(glClear, PFNGLCLEARPROC) \
    X(glClearColor, PFNGLCLEARCOLORPROC) \
    X(glViewport, PFNGLVIEWPORTPROC) \
    X(glEnable, PFNGLENABLEPROC) \
    X(glDisable, PFNGLDISABLEPROC) \
    X(glDepthFunc, PFNGLDEPTHFUNCPROC) \
    X(glDepthMask, PFNGLDEPTHMASKPROC) \
    X(glCullFace, PFNGLCULLFACEPROC) \
    X(glBlendFunc, PFNGLBLENDFUNCPROC) \
    X(glGetString, PFNGLGETSTRINGPROC) \
    X(glGetIntegerv, PFNGLGETINTEGERVPROC) \
    X(glGetError, PFNGLGETERRORPROC) \
    X(glCreateShader, PFNGLCREATESHADERPROC) \
    X(glShaderSource, PFNGLSHADERSOURCEPROC) \
    X(glCompileShader, PFNGLCOMPILESHADERPROC) \
    X(glGetShaderiv, PFNGLGETSHADERIVPROC) \
    X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC) \
    X(glDeleteShader, PFNGLDELETESHADERPROC) \
    X(glCreateProgram, PFNGLCREATEPROGRAMPROC) \
    X(glAttachShader, PFNGLATTACHSHADERPROC) \
    X(glLinkProgram, PFNGLLINKPROGRAMPROC) \
    X(glGetProgramiv, PFNGLGETPROGRAMIVPROC) \
    X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC) \
    X(glDeleteProgram, PFNGLDELETEPROGRAMPROC) \
    X(glUseProgram, PFNGLUSEPROGRAMPROC) \
    X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC) \
    X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC) \
    X(glUniform2f, PFNGLUNIFORM2FPROC) \
    X(glUniform3fv, PFNGLUNIFORM3FVPROC) \
    X(glUniform4fv, PFNGLUNIFORM4FVPROC) \
    X(glUniform1i, PFNGLUNIFORM1IPROC) \
    X(glUniform1f, PFNGLUNIFORM1FPROC) \
    X(glGenTextures, PFNGLGENTEXTURESPROC) \
    X(glDeleteTextures, PFNGLDELETETEXTURESPROC) \
    X(glBindTexture, PFNGLBINDTEXTUREPROC) \
    X(glActiveTexture, PFNGLACTIVETEXTUREPROC) \
    X(glTexParameteri, PFNGLTEXPARAMETERIPROC) \
    X(glPixelStorei, PFNGLPIXELSTOREIPROC) \
    X(glGetTexImage, PFNGLGETTEXIMAGEPROC) \
    X(glGenerateMipmap, PFNGLGENERATEMIPMAPPROC) \
    X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC) \
    X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC) \
    X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC) \
    X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC) \
    X(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC) \
    X(glDrawBuffer, PFNGLDRAWBUFFERPROC) \
    X(glDrawBuffers, PFNGLDRAWBUFFERSPROC) \
    X(glScissor, PFNGLSCISSORPROC) \
    X(glGetFloatv, PFNGLGETFLOATVPROC) \
    X(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC) \
    X(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC) \
    X(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC) \
    X(glRenderbufferStorageMultisample, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC) \
    X(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC) \
    X(glBlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC) \
    X(glReadBuffer, PFNGLREADBUFFERPROC) \
    X(glPolygonOffset, PFNGLPOLYGONOFFSETPROC) \
    X(glReadPixels, PFNGLREADPIXELSPROC) \
    X(glTexImage2D, PFNGLTEXIMAGE2DPROC) \
    X(glTexSubImage2D, PFNGLTEXSUBIMAGE2DPROC) \
    X(glTexImage3D, PFNGLTEXIMAGE3DPROC) \
    X(glTexSubImage3D, PFNGLTEXSUBIMAGE3DPROC) \
    X(glTexParameterf, PFNGLTEXPARAMETERFPROC) \
    X(glCompressedTexImage2D, PFNGLCOMPRESSEDTEXIMAGE2DPROC) \
    X(glCompressedTexImage3D, PFNGLCOMPRESSEDTEXIMAGE3DPROC) \
    X(glCompressedTexSubImage3D, PFNGLCOMPRESSEDTEXSUBIMAGE3DPROC) \
    X(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC) \
    X(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC) \
    X(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC) \
    X(glGenBuffers, PFNGLGENBUFFERSPROC) \
    X(glBindBuffer, PFNGLBINDBUFFERPROC) \
    X(glBufferData, PFNGLBUFFERDATAPROC) \
    X(glBufferSubData, PFNGLBUFFERSUBDATAPROC) \
    X(glMapBufferRange, PFNGLMAPBUFFERRANGEPROC) \
    X(glUnmapBuffer, PFNGLUNMAPBUFFERPROC) \
    X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC) \
    X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
    X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC) \
    X(glVertexAttribDivisor, PFNGLVERTEXATTRIBDIVISORPROC) \
    X(glVertexAttrib4f, PFNGLVERTEXATTRIB4FPROC) \
    X(glGenQueries, PFNGLGENQUERIESPROC) \
    X(glDeleteQueries, PFNGLDELETEQUERIESPROC) \
    X(glBeginQuery, PFNGLBEGINQUERYPROC) \
    X(glEndQuery, PFNGLENDQUERYPROC) \
    X(glGetQueryObjectiv, PFNGLGETQUERYOBJECTIVPROC) \
    X(glGetQueryObjectui64v, PFNGLGETQUERYOBJECTUI64VPROC) \
    X(glDrawArrays, PFNGLDRAWARRAYSPROC) \
    X(glDrawArraysInstanced, PFNGLDRAWARRAYSINSTANCEDPROC) \
    X(glDrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC) \
    X(glMultiDrawElements, PFNGLMULTIDRAWELEMENTSPROC) \
    X(glPatchParameteri, PFNGLPATCHPARAMETERIPROC) \

#define BKN_GL_DECLARE(name, type) extern type name;
BKN_GL_ENTRY_POINTS(BKN_GL_DECLARE)
#undef BKN_GL_DECLARE

inline constexpr int kGlEntryPointCount = 91;

// Looks up a name; returns null when the context lacks it.
using GlGetter = void* (*)(const char* name);

// Fills the pointers in order and stops at the first required one missing,
// naming it in missing (when given); the pointers after it keep what they held.
// glPatchParameteri is optional: a 3.3 context has none, and it stays null.
bool loadGlFunctions(GlGetter getter, std::string* missing = nullptr);

// Whether a tessellated program can be built and drawn: the patch entry point
// was found and the context is 4.0 or newer or offers the extension (asked
// through hasExtension, which the caller backs with SDL).
bool glTessellationSupported(int32_t majorVersion, bool hasExtension);

}  // namespace bkn
