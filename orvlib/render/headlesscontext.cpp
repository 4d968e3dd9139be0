/*
 * Makes GL contexts through EGL without a window and switches between them. Creation takes the
 * shared display, binds the API, picks a configuration, makes the context and, where needed, a
 * pbuffer, then makes the context current and loads the entry points; each step relies on the ones
 * before it. The bound API is state that EGL keeps per thread, and it decides which current
 * context a query or release refers to, so creating, switching and destroying each bind an API
 * first.
 */
#include "render/headlesscontext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

namespace orv::render {

namespace {

std::string describeEglError(EGLint code)
{
    struct NamedError {
        EGLint code;
        const char* name;
    };
    static const NamedError names[] = {
        {EGL_NOT_INITIALIZED, "EGL_NOT_INITIALIZED"},
        {EGL_BAD_ACCESS, "EGL_BAD_ACCESS"},
        {EGL_BAD_ALLOC, "EGL_BAD_ALLOC"},
        {EGL_BAD_ATTRIBUTE, "EGL_BAD_ATTRIBUTE"},
        {EGL_BAD_CONFIG, "EGL_BAD_CONFIG"},
        {EGL_BAD_CONTEXT, "EGL_BAD_CONTEXT"},
        {EGL_BAD_CURRENT_SURFACE, "EGL_BAD_CURRENT_SURFACE"},
        {EGL_BAD_DISPLAY, "EGL_BAD_DISPLAY"},
        {EGL_BAD_MATCH, "EGL_BAD_MATCH"},
        {EGL_BAD_NATIVE_PIXMAP, "EGL_BAD_NATIVE_PIXMAP"},
        {EGL_BAD_NATIVE_WINDOW, "EGL_BAD_NATIVE_WINDOW"},
        {EGL_BAD_PARAMETER, "EGL_BAD_PARAMETER"},
        {EGL_BAD_SURFACE, "EGL_BAD_SURFACE"},
        {EGL_CONTEXT_LOST, "EGL_CONTEXT_LOST"},
    };
    for (const NamedError& named : names) {
        if (named.code == code) {
            return named.name;
        }
    }
    // A code outside the table is shown in hex, so EGL_SUCCESS gives "EGL error 0x3000". Eight hex
    // digits make 20 characters and a terminator, which fit the 32 bytes.
    char text[32];
    std::snprintf(text, sizeof text, "EGL error 0x%x", static_cast<unsigned>(code));
    return text;
}

// eglGetError reports on the thread's latest EGL call and resets the error, so this has to run
// straight after the failed call, before any other EGL call.
std::string lastEglError(const char* what)
{
    return std::string(what) + " (" + describeEglError(eglGetError()) + ")";
}

bool hasExtension(const char* extensions, const char* name)
{
    if (extensions == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(name);
    for (const char* at = extensions; (at = std::strstr(at, name)) != nullptr; at += length) {
        // A plain substring search would also accept a longer extension name that merely contains
        // this one, so a match must be bounded by spaces or the ends of the list. The first test
        // keeps at[-1] from reading before the string.
        const bool startsWord = at == extensions || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

/// The process's EGL display, initialised on first use and kept until exit.
struct DisplayConnection {
    EGLDisplay display = EGL_NO_DISPLAY;
    bool surfacelessContexts = false;
    std::string error;
};

EGLDisplay openSurfacelessDisplay()
{
    // Without client extensions the query fails and returns null.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        return EGL_NO_DISPLAY;
    }
    auto getPlatformDisplay
        = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // A display that exists but cannot be initialised counts as none, which sends connectDisplay
    // on to the default display.
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) == EGL_TRUE) {
        return display;
    }
    return EGL_NO_DISPLAY;
}

DisplayConnection connectDisplay()
{
    DisplayConnection connection;
    connection.display = openSurfacelessDisplay();
    if (connection.display == EGL_NO_DISPLAY) {
        EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display == EGL_NO_DISPLAY) {
            connection.error = "No EGL display is available";
            return connection;
        }
        if (eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
            connection.error = lastEglError("The EGL display could not be initialised");
            return connection;
        }
        // Stored only once initialised: a display other than EGL_NO_DISPLAY in the result is ready
        // for use, and in the other case the error is set.
        connection.display = display;
    }
    connection.surfacelessContexts
        = hasExtension(eglQueryString(connection.display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    return connection;
}

const DisplayConnection& getDisplayConnection()
{
    // The static runs connectDisplay once, even with several threads calling. A failure is kept as
    // well: later calls get the same error without a new attempt.
    static const DisplayConnection connection = connectDisplay();
    return connection;
}

EGLenum getEglApi(GlApi api)
{
    return api == GlApi::Es3 ? EGL_OPENGL_ES_API : EGL_OPENGL_API;
}

const char* getApiName(GlApi api)
{
    return api == GlApi::Es3 ? "OpenGL ES 3" : "desktop OpenGL 3.3 core";
}

} // namespace

std::unique_ptr<HeadlessContext> HeadlessContext::create(GlApi api, std::string& error)
{
    const DisplayConnection& connection = getDisplayConnection();
    if (connection.display == EGL_NO_DISPLAY) {
        error = connection.error;
        return nullptr;
    }
    EGLDisplay display = connection.display;
    if (eglBindAPI(getEglApi(api)) != EGL_TRUE) {
        error = lastEglError((std::string("EGL offers no ") + getApiName(api)).c_str());
        return nullptr;
    }
    // Pbuffer support is asked for even when the context will need no surface, so one
    // configuration serves both cases.
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE,
        EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE,
        api == GlApi::Es3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
        EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (eglChooseConfig(display, configAttributes, &config, 1, &configCount) != EGL_TRUE || configCount == 0) {
        error = std::string("EGL has no configuration for ") + getApiName(api);
        return nullptr;
    }
    const EGLint desktopAttributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,
        3,
        EGL_CONTEXT_MINOR_VERSION,
        3,
        EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
        EGL_NONE,
    };
    const EGLint esAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context
        = eglCreateContext(display, config, EGL_NO_CONTEXT, api == GlApi::Es3 ? esAttributes : desktopAttributes);
    if (context == EGL_NO_CONTEXT) {
        error = lastEglError((std::string("No ") + getApiName(api) + " context could be made").c_str());
        return nullptr;
    }
    // With surfaceless contexts this stays EGL_NO_SURFACE, which makeCurrent passes on and the
    // destructor skips.
    EGLSurface surface = EGL_NO_SURFACE;
    if (!connection.surfacelessContexts) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (surface == EGL_NO_SURFACE) {
            error = lastEglError("No EGL pbuffer could be made");
            // No object owns the context yet, so it has to be destroyed by hand here.
            eglDestroyContext(display, context);
            return nullptr;
        }
    }
    // From here on the object owns context and surface, and the early return below frees both
    // through its destructor.
    std::unique_ptr<HeadlessContext> made(new HeadlessContext(api, display, context, surface));
    // The entry points are loaded with the context already current, and GetString can be called
    // only after both steps.
    if (!made->makeCurrent(error) || !made->m_gl.load(error)) {
        return nullptr;
    }
    const GLubyte* renderer = made->m_gl.GetString(GL_RENDERER);
    made->m_rendererName = renderer != nullptr ? reinterpret_cast<const char*>(renderer) : "unknown";
    return made;
}

HeadlessContext::HeadlessContext(GlApi api, void* display, void* context, void* surface)
    : m_api(api)
    , m_display(display)
    , m_context(context)
    , m_surface(surface)
{
}

HeadlessContext::~HeadlessContext()
{
    eglBindAPI(getEglApi(m_api));
    // EGL puts off destroying a context that is still current, so it is released first. The
    // comparison needs the binding above, as eglGetCurrentContext answers for the bound API.
    if (eglGetCurrentContext() == m_context) {
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (m_surface != EGL_NO_SURFACE) {
        eglDestroySurface(m_display, m_surface);
    }
    eglDestroyContext(m_display, m_context);
}

bool HeadlessContext::makeCurrent(std::string& error) const
{
    // EGL keeps one current context per API and thread, but the GL entry
    // points dispatch to only one of them: release a context of the other API.
    const GlApi otherApi = m_api == GlApi::Es3 ? GlApi::Desktop : GlApi::Es3;
    if (eglBindAPI(getEglApi(otherApi)) == EGL_TRUE && eglGetCurrentContext() != EGL_NO_CONTEXT) {
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    // The check above may have left the other API bound, so this context's own is bound again
    // before asking what is current.
    if (eglBindAPI(getEglApi(m_api)) != EGL_TRUE) {
        error = lastEglError("The GL API could not be chosen");
        return false;
    }
    if (eglGetCurrentContext() == m_context) {
        return true;
    }
    if (eglMakeCurrent(m_display, m_surface, m_surface, m_context) != EGL_TRUE) {
        error = lastEglError("The GL context could not be made current");
        return false;
    }
    return true;
}

} // namespace orv::render
