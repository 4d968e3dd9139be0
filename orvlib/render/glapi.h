#pragma once

namespace orv::render {

/// The two GL flavours a shader text can be written for.
enum class GlApi {
    /// Desktop OpenGL, core profile 3.3 or later.
    Desktop,
    /// OpenGL ES 3.
    Es3,
};

} // namespace orv::render
