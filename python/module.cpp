// The Python module orv._orv: the library's compile(), a Terrain's heights as
// numpy arrays, and the heightmap pictures' reader. The package orv (orv/)
// re-exports it with the parts written in Python.

#include "imagereader.h"

#include <orv.h>
#include <cpu/evaluator.h>
#include <printablename.h>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace orv::python {

namespace {

// The words Python sees as a Diagnostic's severity, also used in its repr. The return after the
// switch covers a value outside the enumerators.
const char* getSeverityName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
        return "note";
    }
    return "error";
}

/// The messages in one text, as the command line would show them after the
/// document's name.
std::string joinTexts(const std::vector<Diagnostic>& diagnostics)
{
    // Texts are put together as they are, since they bring their own line ends. Only the newlines
    // at the very end go: "a\n" and "b\n" give "a\nb".
    std::string text;
    for (const Diagnostic& diagnostic : diagnostics)
        text += diagnostic.text;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

/// Raised for a document that cannot be read or evaluated; its `diagnostics`
/// hold every message.
// The type lives as long as the interpreter: its reference is never given back.
PyObject*& documentErrorType()
{
    // Null until the module's initialisation assigns the type through the returned reference,
    // which has to happen before raiseDocumentError can run.
    static PyObject* type = nullptr;
    return type;
}

// Builds the exception object by hand, because a plain C++ exception translated by pybind11 could
// not carry the `diagnostics` attribute. It creates Python objects, so the caller must hold the
// GIL.
[[noreturn]] void raiseDocumentError(const std::string& what, std::vector<Diagnostic> diagnostics)
{
    py::object error = py::handle(documentErrorType())(what + ":\n" + joinTexts(diagnostics));
    // The list is moved from here, so the joined text above has to be made first.
    error.attr("diagnostics") = py::cast(std::move(diagnostics));
    PyErr_SetObject(documentErrorType(), error.ptr());
    // error_already_set picks up the Python error just set, and pybind11 restores it when the call
    // returns to Python.
    throw py::error_already_set();
}

// Looks a name up through one of the library's find functions, from which T is deduced. An unknown
// name becomes a ValueError that lists the accepted ones.
template <typename T>
T findNamed(optional<T> (*find)(std::string_view), const std::string& name, const char* what, const std::string& list)
{
    if (const optional<T> value = find(name))
        return *value;
    throw py::value_error("No " + std::string(what) + " named \"" + name + "\" (one of " + list + ")");
}

/// What compile() gives, and whether its shader is a binary module (SPIR-V),
/// which Python gets as bytes rather than as text.
struct CompiledShader : CompileResult {
    // The flag comes from the compile target; the shader property later uses it to choose between
    // bytes and str.
    CompiledShader(CompileResult result, bool isBinary) : CompileResult(std::move(result)), binary(isBinary) {}
    bool binary = false;
};

// Translates Python's strings into the library's options. The four named choices are looked up
// here, so a misspelt one is refused before any compiling starts.
CompileOptions makeOptions(const std::string& typeName, const std::string& target, const std::string& emit,
                           const std::string& library, const std::string& prefix, const std::string& functionName,
                           bool versionLine, const std::string& signature, const std::string& documentName,
                           bool hints)
{
    CompileOptions options;
    options.typeName = typeName;
    options.target = findNamed(findShaderTarget, target, "target", listShaderTargetNames());
    options.emit = findNamed(findEmission, emit, "emission", listEmissionNames());
    options.library =
        findNamed(glsl::findLibraryPlacement, library, "library placement", glsl::listLibraryPlacementNames());
    options.prefix = prefix;
    options.functionName = functionName;
    options.versionLine = versionLine;
    options.signature = findNamed(glsl::findSignature, signature, "signature", glsl::listSignatureNames());
    options.documentName = documentName;
    options.hints = hints;
    return options;
}

// One number stands for both directions, so an extent of 2.5 becomes (2.5, 2.5). Anything else has
// to convert to a sequence of exactly two numbers. Ranges are left to the caller.
std::pair<double, double> readPair(const py::object& value, const char* what)
{
    if (py::isinstance<py::float_>(value) || py::isinstance<py::int_>(value)) {
        const double side = value.cast<double>();
        return {side, side};
    }
    const auto pair = value.cast<std::vector<double>>();
    if (pair.size() != 2)
        throw py::value_error(std::string(what) + " takes one number or two");
    return {pair[0], pair[1]};
}

// The order is (columns, rows), the reverse of the shape of the array that heights returns: size
// (4, 2) gives an array of shape (2, 4). A single integer makes a square grid.
std::pair<std::size_t, std::size_t> readSize(const py::object& value)
{
    // Signed values, so that a negative size reaches the check below instead of wrapping to a huge
    // unsigned one.
    std::vector<long long> sides;
    if (py::isinstance<py::int_>(value))
        sides = {value.cast<long long>(), value.cast<long long>()};
    else
        sides = value.cast<std::vector<long long>>();
    if (sides.size() != 2 || sides[0] < 1 || sides[1] < 1)
        throw py::value_error("size takes a number of samples from 1, or (columns, rows)");
    return {static_cast<std::size_t>(sides[0]), static_cast<std::size_t>(sides[1])};
}

/// A numpy float32 array of `shape` that owns its buffer, which is written
/// after the array is made and while the GIL is released.
struct OwnedArray {
    py::array_t<float> array;
    float* values = nullptr;

    explicit OwnedArray(const std::vector<std::size_t>& shape)
    {
        std::size_t count = 1;
        for (std::size_t side : shape) {
            // Divides instead of multiplying, so the test itself cannot overflow. With a 64-bit
            // size_t and sides of 2^31 and 2^31, the second round compares 2^31 with 2^31 - 1 and
            // throws, as 2^62 floats would need 2^64 bytes. A side of 0 skips the division and
            // makes the count 0.
            if (side != 0 && count > std::numeric_limits<std::size_t>::max() / sizeof(float) / side)
                throw py::value_error("the array is larger than memory can hold");
            count *= side;
        }
        // Left uninitialised: every element is written before Python sees it.
        std::unique_ptr<float[]> buffer(new float[count == 0 ? 1 : count]);
        // The raw pointer is what the evaluators write through without the GIL. It stays valid as
        // long as the array, or a view of it, keeps the capsule alive.
        values = buffer.get();
        // From here the capsule owns the buffer and frees it with the matching delete[]. Given as
        // the array's base, it makes numpy refer to the buffer instead of copying it.
        py::capsule owner(buffer.release(), [](void* pointer) { delete[] static_cast<float*>(pointer); });
        std::vector<py::ssize_t> sides(shape.begin(), shape.end());
        array = py::array_t<float>(sides, values, owner);
    }
};

/// A document read once, with the CPU evaluators of its type.
class PyTerrain {
public:
    // Reads the document and builds the plain height evaluator at once, so a document that fails
    // at either step raises DocumentError here and no half-made Terrain exists. The three other
    // evaluators wait for their first use.
    PyTerrain(std::string text, const std::string& typeName, const std::string& documentName)
    {
        CompileOptions options;
        options.typeName = typeName;
        options.documentName = documentName;
        DiagnosticList diagnostics;
        m_terrain = Terrain::read(std::move(text), options, diagnostics);
        if (!m_terrain)
            raiseDocumentError("The document cannot be read", diagnostics.take());
        auto evaluator = m_terrain->createEvaluator(diagnostics);
        if (!evaluator)
            raiseDocumentError("The CPU cannot evaluate the document", diagnostics.take());
        m_evaluator = std::shared_ptr<const cpu::Evaluator>(std::move(evaluator));
        // One list goes through both steps, so this keeps what reading and building the evaluator
        // reported when neither failed.
        m_warnings = diagnostics.take();
    }

    std::string getTypeName() const { return m_terrain->describe().name; }
    TypeDescription describe() const { return m_terrain->describe(); }
    const std::vector<Diagnostic>& getWarnings() const { return m_warnings; }
    // The first use may build the gradient evaluator, so reading this property can raise
    // DocumentError.
    std::vector<std::string> getHeldGradientInputs() { return getGradientEvaluator()->getHeldGradientInputs(); }

    // Checks the arguments, then takes one of three paths: heights with gradients, plain heights
    // from the evaluator made at construction, or the full evaluator once a parameter or a port is
    // given. Arrays are made while the GIL is held and filled after it is released.
    py::object heights(const py::object& origin, const py::object& extent, const py::object& size,
                      const std::string& sampling, const py::object& params, const py::object& port,
                      const py::object& threads, const py::object& window, bool gradient)
    {
        cpu::RegionGrid grid;
        // Each pair is x then y, and the size is columns then rows, matching the order of the
        // fields tied here.
        std::tie(grid.originX, grid.originY) = readPair(origin, "origin");
        std::tie(grid.extentX, grid.extentY) = readPair(extent, "extent");
        std::tie(grid.columns, grid.rows) = readSize(size);
        if (!std::isfinite(grid.originX) || !std::isfinite(grid.originY))
            throw py::value_error("the origin is not finite");
        // Written as a negated "above 0" so that NaN, for which every comparison is false, is
        // refused as well; isfinite then rules out infinity.
        if (!(grid.extentX > 0.0 && grid.extentY > 0.0 && std::isfinite(grid.extentX) && std::isfinite(grid.extentY)))
            throw py::value_error("the extent is not finite and above 0");
        if (sampling == "centers")
            grid.sampling = cpu::Sampling::Centers;
        else if (sampling == "corners")
            grid.sampling = cpu::Sampling::Corners;
        else
            throw py::value_error("No sampling named \"" + sampling + "\" (one of centers, corners)");
        // The array's first row is the top of the region, as in a picture. A window is given in
        // the same sense, but readWindow has to turn its rows round for the evaluator.
        grid.rowOrder = cpu::RowOrder::TopDown;
        if (!window.is_none())
            grid.window = readWindow(window, grid.columns, grid.rows);
        const unsigned threadCount = readThreads(threads);

        // The results are sized by the window, not by the whole grid, so a small window of a large
        // grid needs only a small array.
        const std::size_t columns = grid.getWindowColumns();
        const std::size_t rows = grid.getWindowRows();
        if (gradient) {
            if (!port.is_none())
                throw py::value_error("the gradient is the height's: it takes no port");
            // The parameters' own evaluator only for parameters, as for the heights.
            std::shared_ptr<const cpu::Evaluator> evaluator =
                params.is_none() ? getGradientEvaluator() : getFullGradientEvaluator();
            // Parameter indices belong to the evaluator that looked them up, so the same one must
            // read the parameters and compute the grid.
            const cpu::Parameters parameters = readParameters(*evaluator, params);
            OwnedArray heights({rows, columns});
            // The last axis holds the gradient's two components, so a grid of 4 columns and 2 rows
            // gives the shape (2, 4, 2).
            OwnedArray gradients({rows, columns, 2});
            {
                // The inner block ends the release before make_tuple, which creates a Python
                // object and needs the GIL.
                py::gil_scoped_release release;
                evaluator->heightGradientGrid(grid, parameters, heights.values, gradients.values, threadCount);
            }
            return py::make_tuple(std::move(heights.array), std::move(gradients.array));
        }
        // With neither parameters nor a port the evaluator from construction is enough, and the
        // full one is not built.
        if (params.is_none() && port.is_none()) {
            OwnedArray result({rows, columns});
            std::shared_ptr<const cpu::Evaluator> evaluator = m_evaluator;
            // Declared last, so it is destroyed first: the GIL is back before the array's handle
            // is dropped. The return moves the array, which touches no reference count while the
            // GIL is still released.
            py::gil_scoped_release release;
            evaluator->heightGrid(grid, result.values, threadCount);
            return std::move(result.array);
        }
        const cpu::Evaluator& evaluator = getFullEvaluator();
        const cpu::Parameters parameters = readParameters(evaluator, params);
        // Output 0 is the one taken when only parameters are given.
        std::size_t output = 0;
        if (!port.is_none()) {
            const std::string name = port.cast<std::string>();
            const optional<std::size_t> found = evaluator.findOutput(name);
            if (!found)
                throw py::value_error("No output named \"" + name + "\" of type \"" + getTypeName() + "\"");
            output = *found;
        }
        // An output of one component gives the shape (rows, columns); more components add a last
        // axis, so three of them on 4 columns and 2 rows give (2, 4, 3).
        const unsigned components = evaluator.getOutputs()[output].components;
        std::vector<std::size_t> shape = {rows, columns};
        if (components > 1)
            shape.push_back(components);
        OwnedArray result(shape);
        // A second owner holds the evaluator for the length of the call, which runs while other
        // Python threads may use this Terrain.
        std::shared_ptr<const cpu::Evaluator> full = m_full;
        py::gil_scoped_release release;
        full->evaluateGrid(grid, parameters, {{output, result.values}}, threadCount);
        return std::move(result.array);
    }

    // The argument type makes pybind11 convert the input to a contiguous float32 array, copying
    // where needed, so float64 points are rounded to float. Being taken by value, the array stays
    // alive while the evaluator reads from it.
    py::object heightsAt(py::array_t<float, py::array::c_style | py::array::forcecast> points,
                         const py::object& threads, bool gradient)
    {
        // The number of dimensions is tested first, because shape(1) is an error on a
        // one-dimensional array.
        if (points.ndim() != 2 || points.shape(1) != 2)
            throw py::value_error("points takes an array of shape (N, 2)");
        static_assert(sizeof(cpu::Position) == 2 * sizeof(float), "a position is two floats");
        const std::size_t count = static_cast<std::size_t>(points.shape(0));
        const unsigned threadCount = readThreads(threads);
        OwnedArray result({count});
        // Reads the (N, 2) floats in place as N positions. This needs the contiguous layout asked
        // for above and the size asserted above.
        const auto* positions = reinterpret_cast<const cpu::Position*>(points.data());
        if (gradient) {
            OwnedArray gradients({count, 2});
            std::shared_ptr<const cpu::Evaluator> evaluator = getGradientEvaluator();
            {
                py::gil_scoped_release release;
                evaluator->heightGradients(positions, count, result.values, gradients.values, threadCount);
            }
            return py::make_tuple(std::move(result.array), std::move(gradients.array));
        }
        // The order of these declarations matters as in heights: the GIL is taken back before the
        // shared pointer and the array go.
        std::shared_ptr<const cpu::Evaluator> evaluator = m_evaluator;
        py::gil_scoped_release release;
        evaluator->heights(positions, count, result.values, threadCount);
        return std::move(result.array);
    }

private:
    // None and 0 both give 0, one thread per CPU. The range is checked on the signed value, before
    // the cast could turn a negative number into a large count.
    static unsigned readThreads(const py::object& threads)
    {
        if (threads.is_none())
            return 0;
        const long long count = threads.cast<long long>();
        if (count < 0 || count > 4096)
            throw py::value_error("threads takes a number from 0 (one per CPU) to 4096");
        return static_cast<unsigned>(count);
    }

    // A window given as the array sees it, (first column, first row from the
    // top, columns, rows), as the evaluator's, whose rows count from the bottom.
    static cpu::GridWindow readWindow(const py::object& value, std::size_t columns, std::size_t rows)
    {
        const auto window = value.cast<std::vector<long long>>();
        // The sign tests come first and stop the evaluation, so the casts see no negative value.
        // The sum of two non-negative long longs fits in an unsigned long long, so a huge start
        // cannot wrap round and pass.
        if (window.size() != 4 || window[0] < 0 || window[1] < 0 || window[2] < 1 || window[3] < 1 ||
            static_cast<unsigned long long>(window[0]) + static_cast<unsigned long long>(window[2]) > columns ||
            static_cast<unsigned long long>(window[1]) + static_cast<unsigned long long>(window[3]) > rows)
            throw py::value_error("window takes (first column, first row, columns, rows) inside the grid");
        cpu::GridWindow result;
        result.firstColumn = static_cast<std::size_t>(window[0]);
        result.columns = static_cast<std::size_t>(window[2]);
        result.rows = static_cast<std::size_t>(window[3]);
        // Turns the row from the top into one from the bottom. In a grid of 100 rows, 20 rows from
        // row 10 start at 100 - 10 - 20 = 70: rows 10 to 29 from the top are rows 70 to 89 from
        // the bottom. The check above keeps this from going below 0.
        result.firstRow = rows - static_cast<std::size_t>(window[1]) - result.rows;
        return result;
    }

    // Built on the first call and kept. Callers hold the GIL, which keeps two threads from filling
    // the member at once. A failure stores nothing, so the next call tries again and raises again.
    const cpu::Evaluator& getFullEvaluator()
    {
        if (!m_full) {
            DiagnosticList diagnostics;
            auto full = m_terrain->createFullEvaluator(diagnostics);
            if (!full)
                raiseDocumentError("The CPU cannot evaluate the type's inputs", diagnostics.take());
            m_full = std::shared_ptr<const cpu::Evaluator>(std::move(full));
        }
        return *m_full;
    }

    // Made on demand like the full evaluator, for gradients without parameters. It returns a
    // shared pointer, so the caller already has its own hold before it releases the GIL.
    std::shared_ptr<const cpu::Evaluator> getGradientEvaluator()
    {
        if (!m_gradient) {
            DiagnosticList diagnostics;
            auto gradient = m_terrain->createGradientEvaluator(diagnostics);
            if (!gradient)
                raiseDocumentError("The CPU cannot evaluate the document's gradient", diagnostics.take());
            m_gradient = std::shared_ptr<const cpu::Evaluator>(std::move(gradient));
        }
        return m_gradient;
    }

    std::shared_ptr<const cpu::Evaluator> getFullGradientEvaluator()
    {
        if (!m_fullGradient) {
            // The list is local: messages of a successful build are dropped and do not join the
            // Terrain's warnings.
            DiagnosticList diagnostics;
            auto gradient = m_terrain->createFullGradientEvaluator(diagnostics);
            if (!gradient)
                raiseDocumentError("The CPU cannot evaluate the gradient with the type's inputs", diagnostics.take());
            m_fullGradient = std::shared_ptr<const cpu::Evaluator>(std::move(gradient));
        }
        return m_fullGradient;
    }

    // Turns a dict of input names and values into parameters set by index. None gives an empty
    // set, and an input the dict does not name is not set. An unknown name or a wrong number of
    // components is a ValueError.
    cpu::Parameters readParameters(const cpu::Evaluator& evaluator, const py::object& params) const
    {
        cpu::Parameters parameters;
        if (params.is_none())
            return parameters;
        for (const auto& item : params.cast<py::dict>()) {
            const std::string name = item.first.cast<std::string>();
            const optional<std::size_t> index = evaluator.findParameter(name);
            if (!index)
                throw py::value_error("No input named \"" + name + "\" of type \"" + getTypeName() +
                                      "\" beyond the position");
            std::vector<float> value;
            // A bare number is a value of one component. Unlike in readPair it is not repeated, so
            // an input of two components needs a sequence of two.
            if (py::isinstance<py::float_>(item.second) || py::isinstance<py::int_>(item.second))
                value = {item.second.cast<float>()};
            else
                value = item.second.cast<std::vector<float>>();
            const unsigned components = evaluator.getParameters()[*index].components;
            if (value.size() != components)
                throw py::value_error("Input \"" + name + "\" takes " + std::to_string(components) +
                                      " number(s), not " + std::to_string(value.size()));
            parameters.set(*index, std::move(value));
        }
        return parameters;
    }

    // Kept after construction because the evaluators made later come from it; the constructor
    // leaves it non-null.
    std::unique_ptr<Terrain> m_terrain;
    // Shared with the calls that run without the GIL.
    std::shared_ptr<const cpu::Evaluator> m_evaluator;
    // Null until heights is first called with a port, or with parameters but no gradient.
    std::shared_ptr<const cpu::Evaluator> m_full;
    // Null until a gradient without parameters or the list of held inputs is first asked for;
    // heights and heightsAt share it.
    std::shared_ptr<const cpu::Evaluator> m_gradient;
    // Null until heights is first asked for a gradient together with parameters.
    std::shared_ptr<const cpu::Evaluator> m_fullGradient;
    // Set once at construction; the getter hands out this same list.
    std::vector<Diagnostic> m_warnings;
};

/// The messages as the command line writes them: each after the document's
/// name and its place (line and column, or JSON pointer) when it starts a line.
std::string formatDiagnostics(const std::vector<Diagnostic>& diagnostics, const std::string& documentName)
{
    std::ostringstream out;
    // Carried from one message to the next, so that a message continuing an unfinished line gets
    // no second prefix: "a" followed by "b\n" gives one line with one place in front.
    bool atLineStart = true;
    for (const Diagnostic& diagnostic : diagnostics) {
        if (atLineStart) {
            const PrintableName document{documentName};
            // A text position wins over a JSON pointer, as in "doc:3:7: ". An empty pointer means
            // the whole document, so only the name is written. A message with neither place gets
            // no prefix at all.
            if (diagnostic.position)
                out << document << ":" << diagnostic.position->line << ":" << diagnostic.position->column << ": ";
            else if (diagnostic.jsonPointer && diagnostic.jsonPointer->empty())
                out << document << ": ";
            else if (diagnostic.jsonPointer)
                out << document << ": at " << PrintableName{*diagnostic.jsonPointer} << ": ";
        }
        out << diagnostic.text;
        // An empty text has no last character to look at and leaves the state as it was.
        if (!diagnostic.text.empty())
            atLineStart = diagnostic.text.back() == '\n';
    }
    return out.str();
}

// Returns a tuple of the samples, as an array of shape (rows, columns), and a dict of the header's
// texts.
py::tuple readHeightmapImage(const std::string& path)
{
    Image image;
    {
        // Reading the file touches no Python object. If readImage throws, unwinding takes the GIL
        // back first, and pybind11 then turns the runtime_error into Python's RuntimeError.
        py::gil_scoped_release release;
        image = readImage(path);
    }
    // Chosen by width alone, which is enough because readImage gives 32 bits only for floats and 8
    // or 16 only for unsigned words.
    const char* format = image.bits == 32 ? "float32" : image.bits == 16 ? "uint16" : "uint8";
    py::array values(py::dtype(format),
                     std::vector<py::ssize_t>{static_cast<py::ssize_t>(image.rows), static_cast<py::ssize_t>(image.columns)});
    // The new array is contiguous and row by row, as the image's bytes are, so one copy fills it:
    // 3 columns and 2 rows of 16 bits are 12 bytes on both sides.
    std::memcpy(values.mutable_data(), image.bytes.data(), image.bytes.size());
    py::dict fields;
    // A dict holds one value for a key, so of several fields with the same name the last one
    // stays.
    for (auto& field : image.fields)
        fields[py::str(field.first)] = py::str(field.second);
    return py::make_tuple(values, fields);
}

} // namespace

} // namespace orv::python

PYBIND11_MODULE(_orv, module)
{
    using namespace orv;
    using namespace orv::python;
    module.doc() = "The orv library: terrain documents compiled to GLSL and evaluated on the CPU";
    module.attr("__version__") = std::string(getVersion());

    // Derived from ValueError, so that code catching ValueError gets bad documents and bad
    // arguments alike. It is made before any function that may raise it can be called.
    documentErrorType() = PyErr_NewExceptionWithDoc("orv.DocumentError",
                                                    "A document that cannot be read or evaluated; its "
                                                    "diagnostics attribute holds every message.",
                                                    PyExc_ValueError, nullptr);
    if (documentErrorType() == nullptr)
        throw py::error_already_set();
    // The module's attribute takes a reference of its own, beside the one held in
    // documentErrorType.
    module.attr("DocumentError") = py::handle(documentErrorType());

    py::class_<TextPosition>(module, "TextPosition")
        .def_readonly("offset", &TextPosition::offset)
        .def_readonly("line", &TextPosition::line)
        .def_readonly("column", &TextPosition::column);
    // Pointer, line and column are None when the message has no such place, so Python code has to
    // test them before use.
    py::class_<Diagnostic>(module, "Diagnostic")
        .def_property_readonly("severity", [](const Diagnostic& d) { return getSeverityName(d.severity); })
        .def_readonly("text", &Diagnostic::text)
        .def_property_readonly("pointer",
                               [](const Diagnostic& d) { return d.jsonPointer ? py::cast(*d.jsonPointer) : py::none(); })
        .def_property_readonly("line",
                               [](const Diagnostic& d) { return d.position ? py::cast(d.position->line) : py::none(); })
        .def_property_readonly(
            "column", [](const Diagnostic& d) { return d.position ? py::cast(d.position->column) : py::none(); })
        .def("__repr__", [](const Diagnostic& d) {
            return "<orv.Diagnostic " + std::string(getSeverityName(d.severity)) + ": " + d.text + ">";
        });

    py::class_<PortDescription>(module, "Port")
        .def_readonly("name", &PortDescription::name)
        .def_readonly("components", &PortDescription::components)
        .def_readonly("default", &PortDescription::defaultValue)
        .def("__repr__", [](const PortDescription& p) { return "<orv.Port " + p.name + ">"; });
    py::class_<FunctionDescription>(module, "Function")
        .def_readonly("name", &FunctionDescription::name)
        .def_readonly("inputs", &FunctionDescription::inputs)
        .def_readonly("outputs", &FunctionDescription::outputs)
        .def_readonly("defined_names", &FunctionDescription::definedNames);
    py::class_<TypeDescription>(module, "TypeDescription")
        .def_readonly("name", &TypeDescription::name)
        .def_readonly("inputs", &TypeDescription::inputs)
        .def_readonly("outputs", &TypeDescription::outputs);
    py::class_<CompiledShader>(module, "CompileResult")
        .def_property_readonly("shader",
                               [](const CompiledShader& result) -> py::object {
                                   // A result without a shader gives None here instead of an
                                   // exception; the reasons are to be looked for in its
                                   // diagnostics.
                                   if (!result.shader)
                                       return py::none();
                                   // A binary module is not text: as a str it would have to be
                                   // valid UTF-8, so it goes out as bytes.
                                   if (result.binary)
                                       return py::bytes(*result.shader);
                                   return py::str(*result.shader);
                               })
        .def_readonly("function_name", &CompileResult::functionName)
        .def_readonly("function", &CompileResult::function)
        .def_readonly("diagnostics", &CompileResult::diagnostics);

    module.def(
        "compile",
        [](std::string text, const std::string& type, const std::string& target, const std::string& emit,
           const std::string& library, const std::string& prefix, const std::string& name, bool versionLine,
           const std::string& signature, const std::string& documentName, bool hints) {
            // Done while the GIL is held and before the text is moved away, so a bad option name
            // raises ValueError without any work started.
            const CompileOptions options =
                makeOptions(type, target, emit, library, prefix, name, versionLine, signature, documentName, hints);
            // From here only C++ copies of the arguments are used. The result becomes a Python
            // object after the lambda has returned and the GIL is back.
            py::gil_scoped_release release;
            // Empty text with the placement "only" asks for the noise library alone; any other
            // combination, empty text included, goes through compile.
            CompiledShader result{options.library == glsl::LibraryPlacement::Only && text.empty()
                                      ? compileNoiseLibrary(options)
                                      : compile(std::move(text), options),
                                  options.target.isBinary()};
            return result;
        },
        py::arg("text"), py::kw_only(), py::arg("type") = "", py::arg("target") = "glsl",
        py::arg("emit") = "inline", py::arg("library") = "include", py::arg("prefix") = "", py::arg("name") = "",
        py::arg("version_line") = true, py::arg("signature") = "height", py::arg("document_name") = "document",
        py::arg("hints") = true,
        "Compiles a document's text to a shader with the command line's options (every --target; the spirv "
        "target's module as bytes); never prints.");

    // With the defaults, heights covers an extent of 1 by 1 from the origin (0, 0) in 512 by 512
    // samples.
    py::class_<PyTerrain>(module, "Terrain")
        .def(py::init([](std::string text, const py::object& type, const std::string& documentName) {
                 // A type of None becomes an empty type name in the options.
                 return std::make_unique<PyTerrain>(std::move(text), type.is_none() ? "" : type.cast<std::string>(),
                                                    documentName);
             }),
             py::arg("text"), py::arg("type") = py::none(), py::kw_only(), py::arg("document_name") = "document")
        .def_property_readonly("type", &PyTerrain::getTypeName)
        .def("describe", &PyTerrain::describe)
        .def_property_readonly("warnings", &PyTerrain::getWarnings)
        .def("heights", &PyTerrain::heights, py::arg("origin") = py::make_tuple(0.0, 0.0),
             py::arg("extent") = 1.0, py::arg("size") = 512, py::arg("sampling") = "centers",
             py::arg("params") = py::none(), py::arg("port") = py::none(), py::arg("threads") = py::none(),
             py::arg("window") = py::none(), py::kw_only(), py::arg("gradient") = false)
        .def("heights_at", &PyTerrain::heightsAt, py::arg("points"), py::arg("threads") = py::none(), py::kw_only(),
             py::arg("gradient") = false)
        .def_property_readonly("gradient_held_inputs", &PyTerrain::getHeldGradientInputs);

    // Takes the lists that CompileResult.diagnostics, Terrain.warnings and
    // DocumentError.diagnostics give. The document's name is passed again because a Diagnostic
    // does not expose it.
    module.def("format_diagnostics", &formatDiagnostics, py::arg("diagnostics"),
               py::arg("document_name") = "document",
               "The messages as the command line writes them, each after the document's name and its place.");
    module.def("_read_image", &readHeightmapImage, py::arg("path"));
}
