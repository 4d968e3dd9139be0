/*
 * Evaluates a GLSL height function over a grid by drawing it in tiles into a float texture and
 * copying the pixels into a Heightfield. create makes the context, links the program and sets GL
 * state that later draws rely on. render makes the context current, has prepareTargets size the
 * textures and buffers, and calls renderTile for one tile after another. The positions reach the
 * shader as a two-row texture, x in one row and y in the other. All GL names and staging buffers
 * are kept in GlObjects, which must be released while the context is current.
 */
#include "render/heightrenderer.h"

#include "render/shadersource.h"

#include <algorithm>
#include <new>
#include <vector>

namespace orv::render {

struct HeightRenderer::GlObjects {
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint framebuffer = 0;
    GLuint targetTexture = 0;
    GLuint positionTexture = 0;
    // The tile side that the textures and buffers were made for; 0 while there is no complete set,
    // which makes prepareTargets build one.
    std::uint32_t preparedTileSize = 0;
    GLint maxTextureSize = 0;
    // GL_RED where the driver reads one float channel back, else GL_RGBA.
    GLenum readFormat = GL_RGBA;
    // The x positions of a tile's columns, then reused for the y positions of its rows.
    std::vector<float> positions;
    // The pixels read back for one tile, one or four floats each, as readFormat says.
    std::vector<float> tile;

    // Needs the context to be current. GL ignores the name 0 when deleting, so this also works
    // before prepareTargets has made any textures, as when create fails.
    void release(const GlFunctions& gl)
    {
        gl.DeleteTextures(1, &targetTexture);
        gl.DeleteTextures(1, &positionTexture);
        gl.DeleteFramebuffers(1, &framebuffer);
        gl.DeleteVertexArrays(1, &vertexArray);
        gl.DeleteProgram(program);
        targetTexture = positionTexture = framebuffer = vertexArray = program = 0;
    }
};

namespace {

std::string describeGlError(GLenum code)
{
    switch (code) {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default:
        return "GL error " + std::to_string(code);
    }
}

/// False, with `what` and the pending GL error in `error`, when the GL reported one.
bool checkGl(const GlFunctions& gl, const char* what, std::string& error)
{
    // GL keeps an error until it is asked for, so the failing call may be any since the last
    // check; `what` names a stage, not a call.
    const GLenum code = gl.GetError();
    if (code == GL_NO_ERROR) {
        return true;
    }
    error = std::string(what) + " failed (" + describeGlError(code) + ")";
    // Several error flags can be pending; emptying them keeps this failure from being reported
    // again by the next check.
    while (gl.GetError() != GL_NO_ERROR) {
    }
    return false;
}

/// The info log of a shader or a program: the two have getters of the same shape.
std::string getInfoLog(GLuint object, PFNGLGETSHADERIVPROC getParameter, PFNGLGETSHADERINFOLOGPROC getLog)
{
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating zero and is 0 without a log; one character at
    // least keeps the buffer valid.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    GLsizei written = 0;
    getLog(object, static_cast<GLsizei>(log.size()), &written, log.data());
    // `written` leaves out the terminating zero, so this cuts it off.
    log.resize(static_cast<std::size_t>(std::max(written, 0)));
    return log;
}

// Returns 0 on failure, which GL never uses as a shader's name; otherwise the caller must delete
// the shader.
GLuint compileShader(const GlFunctions& gl, GLenum stage, const std::string& source, std::string& error)
{
    const GLuint shader = gl.CreateShader(stage);
    const char* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    gl.ShaderSource(shader, 1, &text, &length);
    gl.CompileShader(shader);
    GLint compiled = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        error = std::string("The ") + (stage == GL_FRAGMENT_SHADER ? "height" : "vertex")
            + " shader did not compile:\n" + getInfoLog(shader, gl.GetShaderiv, gl.GetShaderInfoLog);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint linkProgram(const GlFunctions& gl, const std::string& shaderText, const std::string& functionName,
                   const HeightCall& call, std::string& error)
{
    const GLuint vertex = compileShader(gl, GL_VERTEX_SHADER, makeFullScreenVertexShader(shaderText), error);
    if (vertex == 0) {
        return 0;
    }
    const GLuint fragment
        = compileShader(gl, GL_FRAGMENT_SHADER, makeHeightFragmentShader(shaderText, functionName, call), error);
    if (fragment == 0) {
        // Not yet attached to a program, so nothing else would free it.
        gl.DeleteShader(vertex);
        return 0;
    }
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, fragment);
    gl.LinkProgram(program);
    // Flagged for deletion; they go with the program.
    gl.DeleteShader(vertex);
    gl.DeleteShader(fragment);
    GLint linked = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        error = "The height shader did not link:\n" + getInfoLog(program, gl.GetProgramiv, gl.GetProgramInfoLog);
        gl.DeleteProgram(program);
        return 0;
    }
    return program;
}

// Leaves the new texture bound to the active unit, with storage but no defined contents. The
// filters must be set: GL's default for minifying expects mipmaps, and without them the texture
// would be incomplete and reads from it useless.
GLuint makeFloatTexture(const GlFunctions& gl, GLsizei width, GLsizei height)
{
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    // 32-bit float textures are not filterable everywhere; texelFetch needs no filter.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R32F, width, height, 0, GL_RED, GL_FLOAT, nullptr);
    return texture;
}

} // namespace

std::unique_ptr<HeightRenderer> HeightRenderer::create(const std::string& shaderText, const std::string& functionName,
                                                       std::string& error, const HeightCall& call)
{
    if (!isGlslIdentifier(functionName)) {
        error = "The function name cannot be called from GLSL: \"" + functionName + "\"";
        return nullptr;
    }
    // No makeCurrent follows, so the GL calls below rely on the new context being current already.
    std::unique_ptr<HeadlessContext> context = HeadlessContext::create(getShaderApi(shaderText), error);
    if (context == nullptr) {
        return nullptr;
    }
    const GlFunctions& gl = context->getGl();
    auto objects = std::make_unique<GlObjects>();
    objects->program = linkProgram(gl, shaderText, functionName, call, error);
    // linkProgram has deleted its shaders and program by now, so there is nothing to release.
    if (objects->program == 0) {
        return nullptr;
    }
    // The core profile draws only with a vertex array bound, even though this one stays without
    // attributes.
    gl.GenVertexArrays(1, &objects->vertexArray);
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &objects->maxTextureSize);
    gl.UseProgram(objects->program);
    // Unit 0 is the one renderTile binds the positions to. The program keeps the value, so setting
    // it once is enough, but the program must be in use here.
    gl.Uniform1i(gl.GetUniformLocation(objects->program, kPositionSamplerName), 0);
    // The pixels are data: blending would mix a height with what the target held before.
    gl.Disable(GL_BLEND);
    gl.Disable(GL_DITHER);
    if (!checkGl(gl, "Setting up the height shader", error)) {
        objects->release(gl);
        return nullptr;
    }
    // The constructor is private, out of reach of make_unique.
    return std::unique_ptr<HeightRenderer>(new HeightRenderer(std::move(context), std::move(objects)));
}

HeightRenderer::HeightRenderer(std::unique_ptr<HeadlessContext> context, std::unique_ptr<GlObjects> objects)
    : m_context(std::move(context))
    , m_objects(std::move(objects))
{
}

HeightRenderer::~HeightRenderer()
{
    // GL deletes names in whichever context is current, so without this one the names are left
    // alone. A destructor has no caller to give the reason to.
    std::string ignored;
    if (m_context->makeCurrent(ignored)) {
        m_objects->release(m_context->getGl());
    }
}

void HeightRenderer::setTileSize(std::uint32_t tileSize)
{
    // With 0, the loops in render would not advance and the tile count would divide by zero.
    m_tileSize = std::max<std::uint32_t>(tileSize, 1);
}

bool HeightRenderer::prepareTargets(std::uint32_t tileSize, std::string& error)
{
    GlObjects& objects = *m_objects;
    // Repeated renders with the same tile size reuse the textures and buffers.
    if (objects.preparedTileSize == tileSize) {
        return true;
    }
    const GlFunctions& gl = m_context->getGl();
    gl.DeleteTextures(1, &objects.targetTexture);
    gl.DeleteTextures(1, &objects.positionTexture);
    gl.DeleteFramebuffers(1, &objects.framebuffer);
    // Cleared before the rebuild, so that a failure on the way does not leave a size that the next
    // call takes for a finished set.
    objects.preparedTileSize = 0;
    const auto side = static_cast<GLsizei>(tileSize);
    objects.targetTexture = makeFloatTexture(gl, side, side);
    // Row 0 holds the x of each column and row 1 the y of each row, so the width must cover the
    // longer side of any tile.
    objects.positionTexture = makeFloatTexture(gl, side, 2);
    gl.GenFramebuffers(1, &objects.framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, objects.framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, objects.targetTexture, 0);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "The GL driver cannot render into a 32-bit float target";
        return false;
    }
    GLint readFormat = 0;
    GLint readType = 0;
    // The answer depends on the framebuffer bound for reading, so it is asked only once the float
    // target is attached and complete.
    gl.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    gl.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
    objects.readFormat = readFormat == GL_RED && readType == GL_FLOAT ? GL_RED : GL_RGBA;
    if (!checkGl(gl, "Making the render target", error)) {
        return false;
    }
    const std::size_t channels = objects.readFormat == GL_RED ? 1 : 4;
    // For a side of 512 this is 262144 floats with one channel and 1048576 with four.
    objects.tile.assign(std::size_t(tileSize) * tileSize * channels, 0.0f);
    objects.positions.assign(tileSize, 0.0f);
    objects.preparedTileSize = tileSize;
    return true;
}

// Needs the context current and targets prepared for a side of at least `width` and `height`.
// firstRow counts from the bottom of the grid.
bool HeightRenderer::renderTile(const RenderGrid& grid, std::uint32_t firstColumn, std::uint32_t firstRow,
                                std::uint32_t width, std::uint32_t height, Heightfield& heights, std::string& error)
{
    const GlFunctions& gl = m_context->getGl();
    GlObjects& objects = *m_objects;
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, objects.positionTexture);
    for (std::uint32_t i = 0; i < width; ++i) {
        objects.positions[i] = grid.getPositionX(firstColumn + i);
    }
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width), 1, GL_RED, GL_FLOAT, objects.positions.data());
    for (std::uint32_t j = 0; j < height; ++j) {
        // Overwriting the x positions is fine: glTexSubImage2D has copied them before it returned.
        objects.positions[j] = grid.getPositionY(firstRow + j);
    }
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 1, static_cast<GLsizei>(height), 1, GL_RED, GL_FLOAT, objects.positions.data());

    gl.UseProgram(objects.program);
    gl.BindVertexArray(objects.vertexArray);
    gl.BindFramebuffer(GL_FRAMEBUFFER, objects.framebuffer);
    // Tiles at the right and top edges can be smaller than the target; the viewport confines the
    // drawing to the part that is read back.
    gl.Viewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    // Three vertices without any vertex data: the vertex shader has to make the covering triangle
    // itself.
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    // Every pixel is a multiple of 4 bytes, so rows of any width follow each other without
    // padding, which the stride of `width` below relies on.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.ReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), objects.readFormat, GL_FLOAT,
                  objects.tile.data());
    if (!checkGl(gl, "Rendering a tile of heights", error)) {
        return false;
    }
    // GL rows run from the bottom, the heightfield's from the top.
    const std::size_t channels = objects.readFormat == GL_RED ? 1 : 4;
    for (std::uint32_t j = 0; j < height; ++j) {
        const float* source = objects.tile.data() + std::size_t(j) * width * channels;
        // In a grid of 1000 rows, the first row of a tile with firstRow 512 goes to row 1000 - 1 -
        // 512 = 487.
        float* target = heights.getRow(heights.getRows() - 1 - (firstRow + j)) + firstColumn;
        for (std::uint32_t i = 0; i < width; ++i) {
            // With four channels only the red one holds the height.
            target[i] = source[i * channels];
        }
    }
    return true;
}

optional<Heightfield> HeightRenderer::render(const RenderGrid& grid, std::string& error, const RenderProgress& progress)
{
    if (const optional<std::string> problem = findGridProblem(grid)) {
        error = *problem;
        return nullopt;
    }
    // Another context may have become current on this thread since the last call.
    if (!m_context->makeCurrent(error)) {
        return nullopt;
    }
    const std::uint32_t columns = grid.getColumns();
    const std::uint32_t rows = grid.getRows();
    const std::uint32_t largestTile = static_cast<std::uint32_t>(std::max<GLint>(m_objects->maxTextureSize, 1));
    // A 200 x 100 grid gets tiles of 200 rather than the default 512, so small grids make small
    // textures.
    const std::uint32_t tileSize = std::min({m_tileSize, std::max(columns, rows), largestTile});
    optional<Heightfield> heights;
    try {
        heights.emplace(columns, rows);
    } catch (const std::bad_alloc&) {
        error = "The heights of a " + std::to_string(columns) + " x " + std::to_string(rows)
            + " grid do not fit in memory";
        return nullopt;
    }
    if (!prepareTargets(tileSize, error)) {
        return nullopt;
    }
    // Rounds up: 1000 x 300 in tiles of 512 gives 2 * 1 = 2, the second 1000 - 512 = 488 wide. The
    // cast comes first so that the product is not cut to 32 bits.
    const std::size_t tileCount
        = std::size_t((columns + tileSize - 1) / tileSize) * ((rows + tileSize - 1) / tileSize);
    std::size_t tilesDone = 0;
    for (std::uint32_t firstRow = 0; firstRow < rows; firstRow += tileSize) {
        for (std::uint32_t firstColumn = 0; firstColumn < columns; firstColumn += tileSize) {
            const std::uint32_t width = std::min(tileSize, columns - firstColumn);
            const std::uint32_t height = std::min(tileSize, rows - firstRow);
            if (!renderTile(grid, firstColumn, firstRow, width, height, *heights, error)) {
                // One failed tile discards the whole result; heights are never returned partly
                // filled.
                return nullopt;
            }
            if (progress) {
                // Called after each tile on the rendering thread; the last call has both numbers
                // equal.
                progress(++tilesDone, tileCount);
            }
        }
    }
    return heights;
}

} // namespace orv::render
