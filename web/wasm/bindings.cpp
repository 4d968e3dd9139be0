// The JavaScript interface of the WebAssembly build (web/orv.js): compile()
// with every option of the command line, and the CPU evaluator's heights.
// Options come as a plain object whose members are named after the command's
// options; an unknown name of a target, emission, placement or signature is
// an error diagnostic, as the command line refuses it.

#include "cpu/evaluator.h"
#include "diagnostics.h"
#include "functiondescription.h"
#include "orv.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace orv::web {

namespace {

using emscripten::val;

// A member that is absent, null or of another type gives the fallback without a diagnostic, so a
// target of 5 is read as "glsl". A member that is a string always replaces the fallback, whatever
// it holds.
std::string readString(const val& options, const char* name, const std::string& fallback = "")
{
    const val value = options[name];
    return value.isString() ? value.as<std::string>() : fallback;
}

// Undefined and null are ruled out before the conversion, so a flag left out counts as false.
bool readBool(const val& options, const char* name)
{
    const val value = options[name];
    return !value.isUndefined() && !value.isNull() && value.as<bool>();
}

// NaN is a number to JavaScript and passes through here, so callers must compare the result in a
// way that copes with it.
double readNumber(const val& options, const char* name, double fallback)
{
    const val value = options[name];
    return value.isNumber() ? value.as<double>() : fallback;
}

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
    // Reached only by a value outside the enumeration; it is then reported at the gravest level.
    return "error";
}

// Keeps the order of the diagnostics. Each item gets all five members, with null for a missing
// pointer or position, so JavaScript can read them without testing that they exist.
val toJavaScript(const std::vector<Diagnostic>& diagnostics)
{
    val list = val::array();
    for (const Diagnostic& diagnostic : diagnostics) {
        val item = val::object();
        item.set("severity", getSeverityName(diagnostic.severity));
        item.set("text", diagnostic.text);
        item.set("pointer", diagnostic.jsonPointer ? val(*diagnostic.jsonPointer) : val::null());
        // A double becomes a plain JavaScript number, whatever integer type the position uses.
        item.set("line", diagnostic.position ? val(static_cast<double>(diagnostic.position->line)) : val::null());
        item.set("column",
                 diagnostic.position ? val(static_cast<double>(diagnostic.position->column)) : val::null());
        list.call<void>("push", item);
    }
    return list;
}

/// The command line's options as CompileOptions; nothing, after an error in
/// `diagnostics`, for a name that none of the choices has.
bool readCompileOptions(const val& given, CompileOptions& options, DiagnosticSink& diagnostics)
{
    options.documentName = readString(given, "documentName", "document");
    options.typeName = readString(given, "type");
    options.prefix = readString(given, "prefix");
    options.functionName = readString(given, "name");
    options.versionLine = !readBool(given, "noVersion");
    const double maxSize = readNumber(given, "maxDocumentSize", 0);
    // The fallback 0 fails this test, as do negative numbers, 0.5 and NaN, and the default of
    // CompileOptions stays in force. A fraction is cut off: 1500.7 becomes 1500.
    if (maxSize >= 1)
        options.maxDocumentSize = static_cast<std::size_t>(maxSize);
    // Cleared by `refuse` but never a reason to stop early: all four names are looked up, so one
    // call reports each unknown one.
    bool known = true;
    // The plural is made by adding an "s" to `kind`, so a new kind needs a word that allows it.
    // For a target "foo" the text begins "Error: unknown target foo; the targets are".
    const auto refuse = [&](const std::string& kind, const std::string& name, const std::string& names) {
        diagnostics.error("Error: unknown " + kind + " " + name + "; the " + kind + "s are " + names + "\n");
        known = false;
    };
    const std::string target = readString(given, "target", "glsl");
    if (const optional<ShaderTarget> found = findShaderTarget(target))
        options.target = *found;
    else
        refuse("target", target, listShaderTargetNames());
    const std::string emit = readString(given, "emit", "inline");
    if (const optional<Emission> found = findEmission(emit))
        options.emit = *found;
    else
        refuse("emission", emit, listEmissionNames());
    const std::string library = readString(given, "library", "include");
    if (const optional<glsl::LibraryPlacement> found = glsl::findLibraryPlacement(library))
        options.library = *found;
    else
        refuse("placement", library, glsl::listLibraryPlacementNames());
    const std::string signature = readString(given, "signature", "height");
    if (const optional<glsl::Signature> found = glsl::findSignature(signature))
        options.signature = *found;
    else
        refuse("signature", signature, glsl::listSignatureNames());
    return known;
}

/// { shader, functionName, description (as `orv --describe --json` writes
/// it), diagnostics: [{ severity, text, line, column, pointer }] }.
val compileDocument(std::string text, val given)
{
    DiagnosticList refused;
    CompileOptions options;
    val result = val::object();
    // Set to null first, so that these members exist on every path, including the early return for
    // refused options.
    result.set("shader", val::null());
    result.set("functionName", val::null());
    result.set("description", val::null());
    if (!readCompileOptions(given, options, refused)) {
        result.set("diagnostics", toJavaScript(refused.get()));
        return result;
    }
    // Declared outside the try block so that it can still be read after a failure. If compiling
    // throws, the assignment never happens and the default-constructed result receives the error.
    CompileResult compiled;
    try {
        // For the library alone the document text is not used.
        compiled = options.library == glsl::LibraryPlacement::Only ? compileNoiseLibrary(options)
                                                                    : compile(std::move(text), options);
    } catch (const std::bad_alloc&) {
        compiled.shader = nullopt;
        compiled.diagnostics.push_back({Severity::Error, "Error: Out of memory\n", nullopt, nullopt});
    }
    if (compiled.shader) {
        result.set("shader", *compiled.shader);
        result.set("functionName", compiled.functionName);
    }
    // Tested apart from the shader, so a description can be returned even when `shader` is null.
    if (compiled.function) {
        std::ostringstream description;
        writeFunctionDescription(*compiled.function, description, true, options.target.getLanguage());
        result.set("description", description.str());
    }
    result.set("diagnostics", toJavaScript(compiled.diagnostics));
    return result;
}

/// The CPU evaluator's heights of `columns` x `rows` cell centres over the
/// region from (originX, originY) to (originX + extentX, originY + extentY),
/// rows top to bottom: { heights (a Float32Array, or null), diagnostics }.
val evaluateHeights(std::string text, val given, double originX, double originY, double extentX, double extentY,
                    unsigned columns, unsigned rows)
{
    DiagnosticList diagnostics;
    val result = val::object();
    result.set("heights", val::null());
    // Only the document and type names are read here. The other options keep their defaults, and
    // an unknown target among them is not refused, unlike in compileDocument.
    CompileOptions options;
    options.documentName = readString(given, "documentName", "document");
    options.typeName = readString(given, "type");
    try {
        // Checked before the document is read, so a bad grid costs no parsing. The largest grid
        // has 16384 x 16384 = 268435456 heights, or 1 GiB of floats, which a 32-bit size still
        // holds.
        if (columns == 0 || rows == 0 || columns > 16384 || rows > 16384) {
            diagnostics.error("Error: a grid of " + std::to_string(columns) + " x " + std::to_string(rows) +
                              " heights; each side takes 1 to 16384\n");
        } else if (std::unique_ptr<Terrain> terrain = Terrain::read(std::move(text), options, diagnostics)) {
            // The terrain is declared in the enclosing condition and so outlives the evaluator
            // made from it. If either pointer is null, `heights` stays null.
            if (std::unique_ptr<cpu::Evaluator> evaluator = terrain->createEvaluator(diagnostics)) {
                // With originX 0, extentX 100 and 4 columns, the cells are 25 wide and their
                // centres lie at 12.5, 37.5, 62.5 and 87.5.
                cpu::RegionGrid grid;
                grid.originX = originX;
                grid.originY = originY;
                grid.extentX = extentX;
                grid.extentY = extentY;
                grid.columns = columns;
                grid.rows = rows;
                grid.rowOrder = cpu::RowOrder::TopDown;
                // One side is widened before multiplying, so the product is computed as a size_t.
                std::vector<float> heights(std::size_t(columns) * rows);
                evaluator->heightGrid(grid, heights.data(), 1);
                // A copy that outlives this call's memory.
                val array = val::global("Float32Array").new_(heights.size());
                // The view points straight into WebAssembly memory and is valid only while
                // `heights` lives and that memory does not grow. It is therefore made last, after
                // the target array exists, and used at once.
                array.call<void>("set", val(emscripten::typed_memory_view(heights.size(), heights.data())));
                result.set("heights", array);
            }
        }
    } catch (const std::bad_alloc&) {
        diagnostics.error("Error: Out of memory\n");
    }
    // Outside the try block, so success, a refused grid and exhausted memory all report through
    // the same list.
    result.set("diagnostics", toJavaScript(diagnostics.get()));
    return result;
}

// Returns one string, the same list that the refusal of an unknown target quotes, not a JavaScript
// array.
val listTargets()
{
    return val(listShaderTargetNames());
}

} // namespace

// Registration runs when the module starts, so JavaScript can call these functions only once the
// module is initialised. The quoted names are what callers see; the C++ functions can be renamed
// freely.
EMSCRIPTEN_BINDINGS(orv)
{
    emscripten::function("compile", &compileDocument);
    emscripten::function("heights", &evaluateHeights);
    emscripten::function("targetNames", &listTargets);
    // The lambda turns the version into a std::string, which embind hands over as a JavaScript
    // string; optional_override lets a lambda be bound like a function.
    emscripten::function("version", emscripten::optional_override([] { return std::string(getVersion()); }));
}

} // namespace orv::web
