#pragma once

#include "render/glapi.h"
#include "render/glfunctions.h"

#include <memory>
#include <string>

namespace orv::render {

/// A GL context without a window: on Mesa's surfaceless platform when the EGL
/// library offers it, else on the default display with a small pbuffer. The EGL
/// display is opened once per process and shared by every context, because
/// terminating it would destroy the contexts of other owners too.
class HeadlessContext {
public:
    /// A context of `api`, current on the calling thread; null, with the reason
    /// in `error`, when the machine has no EGL or no driver for `api`.
    static std::unique_ptr<HeadlessContext> create(GlApi api, std::string& error);

    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;
    ~HeadlessContext();

    /// Makes the context current on the calling thread.
    bool makeCurrent(std::string& error) const;

    GlApi getApi() const { return m_api; }
    /// The driver's GL_RENDERER string, for example "llvmpipe (LLVM 15.0.6, 256 bits)".
    const std::string& getRendererName() const { return m_rendererName; }
    /// The entry points; valid while this context is current.
    const GlFunctions& getGl() const { return m_gl; }

private:
    HeadlessContext(GlApi api, void* display, void* context, void* surface);

    GlApi m_api;
    // EGLDisplay, EGLContext and EGLSurface, kept opaque so that users of this
    // header do not pull in the EGL headers and their platform types.
    void* m_display;
    void* m_context;
    void* m_surface;
    GlFunctions m_gl;
    std::string m_rendererName;
};

} // namespace orv::render
