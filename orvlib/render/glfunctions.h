/*
 * Holds the GL functions in one macro list that is expanded more than once: here into the members
 * of a struct, and in the load method's definition into the lookups that fill them. Both
 * expansions take the same type and name pairs, so a member cannot be declared without also being
 * looked up. The pointers start out null, so load has to succeed before any of them is called. To
 * use a further GL function, add one line to the list; neither the struct nor load needs another
 * change.
 */
#pragma once

#include <GL/glcorearb.h>

#include <string>

namespace orv::render {

// Every GL entry point the renderer calls, with its pointer type. Desktop GL
// and OpenGL ES 3 share these signatures, so one table serves both.
#define ORV_RENDER_GL_FUNCTIONS(X)                                                                                     \
    X(PFNGLGETSTRINGPROC, GetString)                                                                                   \
    X(PFNGLGETERRORPROC, GetError)                                                                                     \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                               \
    X(PFNGLDISABLEPROC, Disable)                                                                                       \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                             \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                             \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                           \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                               \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                                     \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                             \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                           \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                             \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                               \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                             \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                                   \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                           \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                                 \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                                 \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                                   \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                               \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                                         \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                               \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                           \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                                 \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                                           \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                           \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                                       \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                                 \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                                       \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                             \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                                         \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                                       \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                                 \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                                       \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                                     \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                                 \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                               \
    X(PFNGLREADPIXELSPROC, ReadPixels)

/// The GL entry points of the current context, looked up through EGL so that
/// the library links with libEGL alone and serves desktop GL and GL ES alike.
struct GlFunctions {
// Turns one pair of the list into a member, so that X(PFNGLGETERRORPROC, GetError) becomes
// "PFNGLGETERRORPROC GetError = nullptr;". The name has to be the GL name without its "gl" prefix,
// in the exact same case, because load puts the prefix back to form the string it looks up. The
// type has to be the pointer type of that same function: load casts the address to it with
// reinterpret_cast, so the compiler cannot notice a mismatched pair.
#define ORV_RENDER_DECLARE_GL_FUNCTION(type, name) type name = nullptr;
    // The members are declared in list order, and load fills them in that order too. After a
    // failed load the entries before the missing one are set, while those after it keep their
    // earlier value, null in a fresh struct; a caller therefore has to go by the result of load
    // and not by testing single pointers. The helper macro is undefined right after its use, which
    // keeps it out of the files that include this header, while the list itself stays defined for
    // them.
    ORV_RENDER_GL_FUNCTIONS(ORV_RENDER_DECLARE_GL_FUNCTION)
#undef ORV_RENDER_DECLARE_GL_FUNCTION

    /// Fills every entry; false, with the missing function named in `error`,
    /// when one cannot be found.
    bool load(std::string& error);
};

} // namespace orv::render
