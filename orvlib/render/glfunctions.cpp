/*
 * Fills the table of GL pointers by expanding the header's list into one EGL lookup per entry.
 */
#include "render/glfunctions.h"

#include <EGL/egl.h>

namespace orv::render {

bool GlFunctions::load(std::string& error)
{
// The entry GetError is looked up as "glGetError". The first null pointer ends the load, leaving
// the later entries as they were.
#define ORV_RENDER_LOAD_GL_FUNCTION(type, name)                                                                        \
    name = reinterpret_cast<type>(eglGetProcAddress("gl" #name));                                                      \
    if (name == nullptr) {                                                                                             \
        error = "The GL driver has no function gl" #name;                                                              \
        return false;                                                                                                  \
    }
    ORV_RENDER_GL_FUNCTIONS(ORV_RENDER_LOAD_GL_FUNCTION)
#undef ORV_RENDER_LOAD_GL_FUNCTION
    return true;
}

} // namespace orv::render
