/*
 * Turns a command line into one run of the compiler and an exit status. Control goes from
 * runDriver to runCommand, which hands over to the server program, takes the one-argument form, or
 * parses options. In the option form, defineOptions binds an Options record to the parser, the
 * parse fills it, and checks that span several options follow before any document is read.
 * compileWithOptions then resolves the names in the record, reads the text, builds the Terrain and
 * passes it on to be described, rendered or written as a shader. The later steps dereference
 * lookups without a test, because the validators accepted those names during the parse.
 */
#include "driver.h"

#include "compilationrun.h"
#include "decimalnumber.h"
#include "diagnosticprinter.h"
#include "functiondescription.h"
#include "helpformatter.h"
#include "rendering.h"
#include "typelist.h"

#include "fileidentity.h"
#include "glsl/glslnames.h"
#include "glsl/shadervalidation.h"
#include "orv.h"
#include "outputfile.h"
#include "printablename.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace orv {

namespace {

// hasOption does not count a lone dash as an option, so `orv -` stays in the one-argument form and
// still reads standard input.
constexpr const char* kStandardInput = "-";

// Up to `bound` bytes from `file` appended to `content`; false after a read
// error.
bool readAtMost(std::FILE* file, std::size_t bound, std::string& content)
{
    char chunk[1 << 16];
    // The condition also keeps `bound - content.size()` below from wrapping around.
    while (content.size() < bound) {
        // The request shrinks to what is left, so the text never passes `bound`: with a bound of
        // 100000 the first call asks for 65536 bytes and, when that is filled, the next for 34464.
        const std::size_t count = std::fread(chunk, 1, std::min(sizeof chunk, bound - content.size()), file);
        if (count == 0)
            break;
        // The room is made before the append, and what is asked for is at least `size`, so the
        // append itself has no need to reallocate.
        const std::size_t size = content.size() + count;
        if (size > content.capacity()) {
            // Doubled as appending would, but straight to `bound` once that
            // is near, so that a text at the bound has no more room than it
            // needs (asked for less than twice its room, a string takes
            // twice), and no copy of it is ever made.
            const std::size_t doubled = std::max(size, 2 * content.capacity());
            // With a bound of 1000000 and a full capacity of 262144, a chunk of 65536 gives size
            // 327680 and doubled 524288; that is above 500000, so the whole bound is reserved at
            // once.
            content.reserve(doubled > bound / 2 ? bound : doubled);
        }
        content.append(chunk, count);
    }
    // fread returns 0 at the end of the input and on an error alike; the stream's error flag tells
    // them apart. Stopping at the bound also counts as success, so the caller must judge the
    // length.
    return !std::ferror(file);
}

// One byte more than the longest document: Terrain::read refuses the text,
// with its message, when it reaches this.
std::size_t readingBound(std::size_t maxDocumentSize)
{
    // At the largest size_t, adding one would wrap to 0 and readAtMost would read nothing.
    // Otherwise a limit of 10 gives a bound of 11: ten bytes are accepted, and an eleventh shows
    // that the text is too long.
    return maxDocumentSize == std::numeric_limits<std::size_t>::max() ? maxDocumentSize : maxDocumentSize + 1;
}

/// The document at `path`, or on standard input for "-"; nothing, after its
/// message, when it cannot be read.
optional<std::string> readDocument(const std::string& path, std::size_t maxDocumentSize)
{
    if (path != kStandardInput) {
        optional<std::string> content = readFile(path, maxDocumentSize);
        // readFile returns nothing both when the file cannot be opened and when reading it fails,
        // so this one message stands for both.
        if (!content)
            std::cerr << "Error: Couldn't open file: " << path << "\n";
        return content;
    }
    std::string content;
    if (!readAtMost(stdin, readingBound(maxDocumentSize), content)) {
        std::cerr << "Error: Couldn't read standard input: " << std::strerror(errno) << "\n";
        return nullopt;
    }
    return content;
}

/// The one-argument form, exactly as it always was: a progress line and the
/// shader on standard output.
int runSingleArgument(int argc, const char* const argv[])
{
    // hasOption has already sent command lines with an option elsewhere. What arrives here with no
    // argument, or with two or more, gets the usage text and status 0; past this test argv[1]
    // exists.
    if (argc != 2) {
        std::cout << "Example usage:\n\torv terrain.orv.json\n"
                  << "\nThis will generate a GLSL shader for the terrain function in the file \"terrain.orv.json\"\n";
        return 0;
    }
    const std::string path = argv[1];
    // Written before the document is read, so the line appears even when reading or compiling then
    // fails.
    std::cout << "Generating code for terrain file: " << path << "\n";
    optional<std::string> content = readDocument(path, CompileOptions().maxDocumentSize);
    if (!content)
        return 1;
    // The text is moved along, so a large document is not held twice.
    return compileDocument(path, std::move(*content));
}

/// Whether any argument is an option: without one, the command keeps its
/// one-argument form, usage text included.
bool hasOption(int argc, const char* const argv[])
{
    // Starts at 1 because argv[0] is the program's own name.
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        // The length is tested first, so front() is not called on an empty argument. "-" has
        // length 1 and does not count; "-o" and even "--" do.
        if (argument.size() > 1 && argument.front() == '-')
            return true;
    }
    return false;
}

// The values as typed, with the defaults of options not given. CLI11 checks given values only, so
// the defaults of target, emit, library and signature must themselves be names that their find
// functions know: later code dereferences the results untested.
struct Options {
    std::string document;
    std::string output;
    std::string typeName;
    std::string target = "glsl";
    std::string emit = "inline";
    std::string library = "include";
    std::string prefix;
    std::string functionName;
    bool noVersion = false;
    std::string signature = "height";
    bool gradient = false;
    bool listTypes = false;
    bool describe = false;
    bool json = false;
    std::string render;
    RenderSettings renderSettings;
    std::size_t maxDocumentSize = CompileOptions().maxDocumentSize;
};

/// The values of an option of one or two numbers: "--size 8 doc.json" gives
/// it the document too, which is taken back as the DOCUMENT when none is given
/// elsewhere.
std::vector<std::string> takeTrailingDocument(const CLI::results_t& values, Options& options)
{
    // For `--size 8 doc.json` the values are "8" and "doc.json"; the second is no number, so it
    // becomes the document and {"8"} is returned. For `--size 8 16` both stay. A document whose
    // name reads as a number is taken for one.
    std::vector<std::string> numbers = values;
    // Requiring two values means that at least one is left for the caller's front() and back().
    // When a DOCUMENT is already known, the second value stays in the list and fails the option's
    // own check.
    if (numbers.size() == 2 && !readDecimalReal(numbers.back()) && options.document.empty()) {
        options.document = numbers.back();
        numbers.pop_back();
    }
    return numbers;
}

constexpr const char* kUsage = "Usage: orv [OPTIONS] DOCUMENT\nRun 'orv --help' for the options.\n";
// Adjacent string literals join into one, which lets the preprocessor drop the serve line in a
// build without it; the semicolon stands alone after the condition for that reason.
constexpr const char* kHelpUsage = "Usage: orv [OPTIONS] DOCUMENT\n"
                                   "  or:  orv DOCUMENT\n"
                                   "  or:  orv --library only [--target TARGET] [--prefix P] [-o FILE]\n"
                                   "  or:  orv --describe [--json] [OPTIONS] DOCUMENT\n"
                                   "  or:  orv --list-types [--json]\n"
#ifdef ORV_HAS_SERVE
                                   "  or:  orv serve [--port N] [FILE]   (the page in a browser: orv serve --help)\n"
#endif
    ;

constexpr std::uint32_t kMaxGridSize = render::kMaxGridSize;

// The checks of option values: an empty text accepts the value, any other is
// the reason to refuse it, after the option's name in the usage error.

std::string checkFileName(const std::string& name)
{
    // Later code takes an empty output, render, metadata or normals name to mean that the option
    // was not given, so `-o ""` has to be refused here rather than silently ignored.
    return name.empty() ? "the file name is empty" : "";
}

// Passing this check is what lets the --size callback dereference readDecimalInteger and narrow
// the result to 32 bits without loss, since the upper limit is itself a std::uint32_t.
std::string checkGridSize(const std::string& text)
{
    // Only digits are read, so "+8", "8.0" and "0x10" are refused, while "00016" counts as 16.
    const optional<std::uint64_t> size = readDecimalInteger(text);
    if (size && *size >= 1 && *size <= kMaxGridSize)
        return "";
    return text + " is not a whole decimal number from 1 to " + std::to_string(kMaxGridSize);
}

/// Whether `value` stays finite once the renderer rounds it to float.
bool isFiniteInFloat(double value)
{
    // The largest float is about 3.4e38: 1e39 is a finite double, but it becomes infinity as a
    // float and is refused.
    return std::isfinite(static_cast<float>(value));
}

// Zero and negative numbers pass, unlike in checkExtent. The callbacks of --origin and --range
// dereference readDecimalReal on the strength of this check.
std::string checkCoordinate(const std::string& text)
{
    const optional<double> value = readDecimalReal(text);
    if (value && isFiniteInFloat(*value))
        return "";
    return text + " is not a decimal number in the range of float";
}

// The most components a port has (vec4).
constexpr std::size_t kMaxComponents = 4;

/// The NAME and the components of `--param NAME=X[,Y...]`; nothing for a text
/// of another form or a component that is no decimal number in the range of
/// float.
optional<std::pair<std::string, std::vector<double>>> parseParameter(const std::string& text)
{
    // Splits at the first equals sign, so the name cannot contain one. "offset=1,-2.5" has it at
    // 6: the components start at 7, the comma at 8 ends "1", and the rest from 9 is "-2.5". A text
    // that starts with the sign has no name and is refused.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        return nullopt;
    std::vector<double> components;
    std::size_t start = equals + 1;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        // `start` is at most the text's length, so substr does not throw. "a=" and "a=1," lead to
        // an empty component here, which readDecimalReal refuses.
        const optional<double> value = readDecimalReal(std::string_view(text).substr(start, end - start));
        // The count is tested before the push, so a fifth component refuses the whole text instead
        // of being dropped.
        if (!value || !isFiniteInFloat(*value) || components.size() == kMaxComponents)
            return nullopt;
        components.push_back(*value);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return std::make_pair(text.substr(0, equals), std::move(components));
}

// Parses the text just to judge its form and discards the result; the --param callback parses it
// again and relies on this verdict.
std::string checkParameter(const std::string& text)
{
    if (parseParameter(text))
        return "";
    return text + " is not NAME=VALUE with VALUE 1 to 4 decimal numbers in the range of float, separated by commas";
}

// CLI11 applies this to the column count and the row count separately, so the limit holds for one
// side, not for their product.
std::string checkTileCount(const std::string& text)
{
    const optional<std::uint64_t> count = readDecimalInteger(text);
    if (count && *count >= 1 && *count <= render::kMaxTilesPerSide)
        return "";
    return text + " is not a whole decimal number from 1 to " + std::to_string(render::kMaxTilesPerSide);
}

// Serves --exaggeration as well as --extent: both need a factor above zero that float can hold. A
// zero extent would leave a region without width or height.
std::string checkExtent(const std::string& text)
{
    const optional<double> value = readDecimalReal(text);
    if (value && *value > 0.0 && isFiniteInFloat(*value))
        return "";
    return text + " is not a positive decimal number in the range of float";
}

// A decimal count of bytes from 1 to the most a size holds; nothing for any
// other text.
optional<std::size_t> parseByteCount(std::string_view text)
{
    // The comparison with the largest size_t matters where that type is narrower than 64 bits;
    // there it keeps the cast below from cutting the number.
    const optional<std::uint64_t> count = readDecimalInteger(text);
    if (!count || *count == 0 || *count > std::numeric_limits<std::size_t>::max())
        return nullopt;
    return static_cast<std::size_t>(*count);
}

std::string describeUnusableFunctionName(const std::string& name)
{
    return composeText("\"", PrintableName{name},
                       "\" cannot be a GLSL name of the shader (a keyword, a gl_, GL_ or __ name, a name the "
                       "shader uses, or not an ASCII identifier)");
}

// The check of a value that names one of a list: `isKnown` tells the names,
// `kind` what they name and `names` lists them for the message.
CLI::Validator checkNameIn(std::function<bool(const std::string&)> isKnown, std::string kind, std::string names)
{
    // CLI11 takes an empty result as acceptance. The plural in the message is made by adding an
    // "s", so `kind` has to be a noun that allows it: "target" gives "unknown target x; the
    // targets are ...".
    return CLI::Validator(
        [isKnown = std::move(isKnown), kind, names](std::string& name) {
            return isKnown(name) ? std::string() : "unknown " + kind + " " + name + "; the " + kind + "s are " + names;
        },
        "");
}

// Options are bound by reference and their callbacks write into `options` during app.parse, so the
// record must outlive the parse. The names given here are also used as text in the errors and in
// checkNamingOptions; renaming an option means changing them there too.
void defineOptions(CLI::App& app, Options& options)
{
    // Must stay ahead of --size and --extent: CLI11 runs the callbacks in the order of definition,
    // and takeTrailingDocument asks whether a document is already set. It is not marked as
    // required, because --list-types and `--library only` work without one; runWithOptions makes
    // that test.
    app.add_option("DOCUMENT", options.document, "The terrain document to compile, or - for standard input")
        ->type_name("");
    app.add_option("-o,--output", options.output,
                   "Write only the shader to FILE (default: standard output): a regular file is replaced "
                   "in one step, a link writes the file it names, a FIFO or a device is written as it is")
        ->type_name("FILE")
        ->check(checkFileName);
    // No check of the name here: the document's own types are not known until it has been read.
    app.add_option("--type", options.typeName, "Compile the document's module type NAME (default: its first)")
        ->type_name("NAME");
    // The validator asks the same lookup that later code dereferences, so a name that passes here
    // is sure to resolve there. --emit, --library and --signature follow the same pattern.
    app.add_option("--target", options.target,
                   "The shading language: the GLSL dialects " + glsl::listTargetNames() +
                       " (default: glsl, without a #version line), hlsl (Direct3D's, Shader Model 5 and later), "
                       "wgsl (WebGPU's), spirv (a Vulkan compute shader that bakes a grid of heights, binary, to -o "
                       "FILE) or msl (the same compute shader as a Metal kernel); --describe gives the compute "
                       "shader's interface")
        ->type_name("TARGET")
        ->check(checkNameIn([](const std::string& name) { return bool(findShaderTarget(name)); }, "target",
                            listShaderTargetNames()));
    app.add_option("--emit", options.emit,
                   "How the document's own module types are written: inline (the default: each use written out "
                   "in place) or functions (one GLSL function per type, called at each use)")
        ->type_name("MODE")
        ->check(checkNameIn([](const std::string& name) { return bool(findEmission(name)); }, "emission",
                            listEmissionNames()));
    app.add_option("--library", options.library,
                   "Where the noise library goes: include (the default: in front of the function), omit (left "
                   "out, for a program that holds it once) or only (the library alone, without a DOCUMENT)")
        ->type_name("PLACEMENT")
        ->check(checkNameIn([](const std::string& name) { return bool(glsl::findLibraryPlacement(name)); },
                            "placement", glsl::listLibraryPlacementNames()));
    // Checked on its own here. How the prefix and --name get on together waits for
    // checkNamingOptions, since the options may come in either order.
    app.add_option("--prefix", options.prefix,
                   "Put P in front of every global name the shader defines but its function's: the noise "
                   "library's functions and those of --emit functions")
        ->type_name("P")
        ->check([](const std::string& prefix) {
            return glsl::isUsableNamePrefix(prefix) ? std::string() : glsl::describeUnusablePrefix(prefix);
        });
    // Whether the name collides with the prefixed names is checked once the
    // prefix is known (checkNamingOptions).
    app.add_option("--name", options.functionName, "Name the shader's function NAME (default: the type's name)")
        ->type_name("NAME")
        ->check([](const std::string& name) {
            return glsl::isUsableGlslName(name) ? std::string() : describeUnusableFunctionName(name);
        });
    app.add_flag("--no-version", options.noVersion,
                 "Leave out the target's #version line, for frameworks that write their own (es300 keeps "
                 "its precision line)");
    app.add_option("--signature", options.signature,
                   "The function's parameters: height (the default: the position in, the height out) or full "
                   "(every input of the type in, every output out, named after the ports)")
        ->type_name("MODE")
        ->check(checkNameIn([](const std::string& name) { return bool(glsl::findSignature(name)); }, "signature",
                            glsl::listSignatureNames()));
    app.add_flag("--gradient", options.gradient,
                 "Also write NAME_gradient, after the height function: the same parameters and out vec2 gradient "
                 "(float2 in HLSL, in WGSL a pointer to a vec2<f32>), the height's exact derivatives along pos.x "
                 "and pos.y (spirv and msl: the compute shader writes them into a second buffer, see --describe)");
    // Taken as text so that parseByteCount reads it and not CLI11: digits alone, in decimal. The
    // ValidationError thrown from the callback leaves through app.parse and ends as a usage error
    // with status 2.
    app.add_option_function<std::string>(
           "--max-document-size",
           [&options](const std::string& text) {
               const optional<std::size_t> count = parseByteCount(text);
               if (!count)
                   throw CLI::ValidationError("--max-document-size",
                                              text + " is not a number of bytes from 1 to " +
                                                  std::to_string(std::numeric_limits<std::size_t>::max()));
               options.maxDocumentSize = *count;
           },
           "Refuse a document longer than BYTES bytes (default " +
               std::to_string(CompileOptions().maxDocumentSize) + ", 512 MiB)")
        ->type_name("BYTES");
    // The callbacks below capture this reference but run after defineOptions has returned. What
    // they reach is the record inside `options`, not the local name, so they stay valid as long as
    // `options` does.
    RenderSettings& render = options.renderSettings;
    // Kept so that the options below can name it in needs(): CLI11 then refuses them when --render
    // is not given, and checkRenderOptions can stop early without --render.
    CLI::Option* renderOption =
        app.add_option("--render", options.render,
                       "Render the heights to FILE: .png (a shaded relief), .r16, .exr, .f32 or .tif; a heightmap's "
                       "record goes beside it, FILE.json")
            ->type_name("FILE")
            ->check(checkFileName);
    app.add_option("--device", render.device,
                   "With --render: auto (default: a hardware GPU when EGL offers one and the shader is within "
                   "its driver's limits, else cpu, saying why), cpu, or gpu (any GL driver, a software one too; "
                   "cpu when no OpenGL can be had)")
        ->type_name("DEVICE")
        ->check([](const std::string& device) {
            return device == "gpu" || device == "cpu" || device == "auto"
                       ? std::string()
                       : "unknown device " + device + "; the devices are gpu, cpu, auto";
        })
        ->needs(renderOption);
    // Each of the numbers is read once its check has passed; CLI11's own
    // reading would take 00016 for octal and 1e39 for a double.
    app.add_option(
           "--size",
           [&options](const CLI::results_t& values) {
               // The sizes are checked in this callback and not with ->check(), which would see
               // "doc.json" in `--size 8 doc.json` and refuse it before it could be taken back as
               // the document.
               const std::vector<std::string> sides = takeTrailingDocument(values, options);
               for (const std::string& side : sides) {
                   if (const std::string problem = checkGridSize(side); !problem.empty())
                       throw CLI::ValidationError("--size", problem);
               }
               RenderSettings& render = options.renderSettings;
               // front() and back() are the same element when one number is given: `--size 512`
               // makes 512 x 512, while `--size 640 480` makes 640 columns by 480 rows.
               render.grid.width = static_cast<std::uint32_t>(*readDecimalInteger(sides.front()));
               render.grid.height = static_cast<std::uint32_t>(*readDecimalInteger(sides.back()));
               return true;
           },
           "With --render: N x N heights, or N columns by H rows (default 512, at most " +
               std::to_string(kMaxGridSize) + " along each side); with --tiles, each tile's")
        ->type_name("N [H]")
        ->expected(1, 2)
        ->needs(renderOption);
    app.add_option(
           "--origin",
           [&render](const CLI::results_t& values) {
               // expected(2) and checkCoordinate have both passed by now, so the two values exist
               // and can be read. A trailing document is not taken back here, because the option
               // has a fixed count of two.
               render.origin = {*readDecimalReal(values[0]), *readDecimalReal(values[1])};
               return true;
           },
           "With --render: the lower left corner (default 0 0)")
        ->type_name("X Y")
        ->expected(2)
        ->check(checkCoordinate)
        ->needs(renderOption);
    app.add_option(
           "--extent",
           [&options](const CLI::results_t& values) {
               // Checked here for the same reason as --size: the second value may turn out to be
               // the document. `--extent 100` sets both sides to 100.
               const std::vector<std::string> sides = takeTrailingDocument(values, options);
               for (const std::string& side : sides) {
                   if (const std::string problem = checkExtent(side); !problem.empty())
                       throw CLI::ValidationError("--extent", problem);
               }
               RenderSettings& render = options.renderSettings;
               render.grid.extentX = *readDecimalReal(sides.front());
               render.grid.extentY = *readDecimalReal(sides.back());
               return true;
           },
           "With --render: the region's side E, or its width E and height EY, above 0 (default 1); with --tiles, "
           "the whole set's")
        ->type_name("E [EY]")
        ->expected(1, 2)
        ->needs(renderOption);
    app.add_option("--sampling", render.sampling,
                   "With --render: where the samples lie: centers (the default: at the centres of equal cells) or "
                   "corners (the first and last of each row and column on the region's edges, so that neighbouring "
                   "regions share them; the default with --tiles)")
        ->type_name("MODE")
        ->check(checkNameIn([](const std::string& name) { return name == "centers" || name == "corners"; },
                            "sampling", "centers, corners"))
        ->needs(renderOption);
    app.add_option(
           "--range",
           [&render](const CLI::results_t& values) {
               // Stored in the order typed. Whether LO lies below HI is left to
               // checkHeightmapOptions, as CLI11's check sees one value at a time. An empty range
               // means that the option was not given.
               render.range = {*readDecimalReal(values[0]), *readDecimalReal(values[1])};
               return true;
           },
           "With --render to an 8- or 16-bit format or the relief: the heights LO to HI take the format's whole "
           "range, those outside are clamped (default: the lowest to the highest height)")
        ->type_name("LO HI")
        ->expected(2)
        ->check(checkCoordinate)
        ->needs(renderOption);
    app.add_option(
           "--tiles",
           [&render](const CLI::results_t& values) {
               // The first number counts columns, along x, and the second rows, along y. An empty
               // `tiles` means a single image, which is how checkRenderOptions decides whether the
               // rules for tiles apply.
               render.tiles = {static_cast<std::uint32_t>(*readDecimalInteger(values[0])),
                               static_cast<std::uint32_t>(*readDecimalInteger(values[1]))};
               return true;
           },
           "With --render: a set of COLUMNS x ROWS tiles over the region, one file each, named by FILE with {x} "
           "and {y} (from the west and the south, from 0) in it; each tile of --size samples at corners, sharing "
           "its edges with its neighbours; one range and one record for the set")
        ->type_name("COLUMNS ROWS")
        ->expected(2)
        ->check(checkTileCount)
        ->needs(renderOption);
    // Kept for --no-metadata, which excludes it: a name for the record and the wish for none
    // contradict each other.
    CLI::Option* metadataOption =
        app.add_option("--metadata", render.metadata,
                       "With --render to a heightmap: write its record (origin, extent, size, sampling, the mapping "
                       "of the stored values to heights, statistics, version) to FILE instead of beside it, "
                       "FILE.json")
            ->type_name("FILE")
            ->check(checkFileName)
            ->needs(renderOption);
    app.add_flag("--no-metadata", render.noMetadata, "With --render: write no record beside the heightmap")
        ->needs(renderOption)
        ->excludes(metadataOption);
    CLI::Option* normalsOption =
        app.add_option("--normals", render.normals,
                       "With --render: also write a tangent-space normal map of the heights to FILE, a PNG (RGB, +Y "
                       "up)")
            ->type_name("FILE")
            ->check(checkFileName)
            ->needs(renderOption);
    app.add_option(
           "--exaggeration",
           [&render](const CLI::results_t& values) {
               // The braces store a list of one number. An empty list means that the option was
               // not given, which a plain number could not tell from a chosen value of 1.
               render.exaggeration = {*readDecimalReal(values[0])};
               return true;
           },
           "With --render to the relief, --normals or --slope: the heights count K times against the extent's "
           "units (1: as they are; default for the relief: the slopes against the grid's own tilt, their spread at 45 "
           "degrees; 1 for the normals)")
        ->type_name("K")
        ->check(checkExtent)
        ->needs(renderOption);
    app.add_option(
           "--param",
           [&render](const CLI::results_t& values) {
               // expected(1) gives each --param one value, so a DOCUMENT after it is not
               // swallowed, and TakeAll collects the values of all its uses for this one call.
               for (const std::string& value : values) {
                   // checkParameter has accepted the text already, so the parse cannot come back
                   // empty.
                   auto parameter = *parseParameter(value);
                   // Compares with the parameters stored so far, those of earlier rounds of this
                   // loop included: `--param a=1 --param a=2` is refused at the second instead of
                   // letting one value win.
                   for (const auto& given : render.parameters) {
                       if (given.first == parameter.first)
                           throw CLI::ValidationError("--param", "the input " + parameter.first + " is given twice");
                   }
                   render.parameters.push_back(std::move(parameter));
               }
               return true;
           },
           "With --render and --signature full: the input NAME of the type has the value VALUE (a vector as "
           "X,Y); repeatable")
        ->type_name("NAME=VALUE")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(checkParameter)
        ->needs(renderOption);
    // Kept so that --slope can exclude it: the slope comes from the height's gradient, not from a
    // chosen output.
    CLI::Option* portOption =
        app.add_option("--port", render.port,
                       "With --render and --signature full: render the output NAME (of one component) instead of "
                       "the height")
            ->type_name("NAME")
            ->check([](const std::string& name) { return name.empty() ? "the port name is empty" : ""; })
            ->needs(renderOption);
    app.add_flag("--slope", render.slope,
                 "With --render: write the slope in degrees from the exact gradient instead of the heights (on "
                 "the CPU; a .png in 8-bit grey, 0 to 90 degrees unless --range says otherwise)")
        ->needs(renderOption)
        ->excludes(portOption)
        ->excludes(normalsOption);
    // Kept so that --heightmap can exclude it. checkRenderOptions relies on at most one of the two
    // being set when it picks the option to blame.
    CLI::Option* gray =
        app.add_flag("--gray", render.format.gray, "With --render to .png: 8-bit grey from the lowest to the highest")
            ->needs(renderOption);
    app.add_flag("--heightmap", render.format.heightmap,
                 "With --render to .png or .tif: a 16-bit grey heightmap, lowest 0 to highest 65535 (see --range)")
        ->needs(renderOption)
        ->excludes(gray);
    app.add_flag("--describe", options.describe,
                 "Write the shader's function instead of the shader: its name, its parameters with their types "
                 "and defaults, and the global names the shader defines (with --type, --signature, --prefix, "
                 "--name, --emit and --library as for the shader)")
        ->excludes(renderOption);
    app.add_flag("--list-types", options.listTypes, "List the built-in module types with their ports");
    app.add_flag("--json", options.json, "With --list-types or --describe: write the list as JSON");
    // CLI11 answers this flag by throwing CallForHelp out of app.parse, and the version flag by
    // throwing CallForVersion; runWithOptions turns both into output and status 0.
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.set_version_flag("--version", std::string(getVersion()), "Print the version and exit");
}

#ifdef ORV_HAS_RENDER
bool hasPngExtension(const std::string& path)
{
    // Without this test, `path.size() - 4` would wrap around for a shorter name and substr would
    // throw.
    if (path.size() < 4)
        return false;
    std::string extension = path.substr(path.size() - 4);
    // The comparison ignores case: "map.PNG" gives ".PNG", then ".png". The cast to unsigned char
    // is needed because tolower is undefined for negative values, which a char of a non-ASCII name
    // can have.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".png";
}

/// The checks of what the heightmap options ask of the format.
void checkHeightmapOptions(const RenderSettings& settings, const render::HeightfieldFormat& format)
{
    if (!settings.range.empty()) {
        // Equal bounds are refused too: `--range 5 5` leaves no span to spread over the format's
        // values.
        if (!(settings.range[0] < settings.range[1]))
            throw CLI::ValidationError("--range", "LO must lie below HI");
        // The relief is no heightmap and passes, even if its format is not marked as scaled; what
        // is refused is a heightmap that stores the heights unmapped.
        if (!format.scaled && format.isHeightmap())
            throw CLI::ValidationError("--range", std::string("a ") + format.description +
                                                      " file holds the heights as they are; the range applies to "
                                                      "the 8- and 16-bit formats and the relief");
    }
    if (!settings.metadata.empty() && !format.isHeightmap())
        throw CLI::ValidationError("--metadata", std::string("a ") + format.description +
                                                     " is a picture, not a heightmap, and has no record");
    // The factor needs something that uses it: the relief, a normal map or the slope. A plain
    // heightmap has none of these, and the option would have no effect there.
    if (!settings.exaggeration.empty() && format.isHeightmap() && settings.normals.empty() && !settings.slope)
        throw CLI::ValidationError("--exaggeration", "applies to the shaded relief and to --normals");
    if (!settings.normals.empty() && !hasPngExtension(settings.normals))
        throw CLI::ValidationError("--normals", "the normal map is a PNG: " + settings.normals +
                                                    " must end in .png");
}

/// The checks of a set of tiles: its name, its sampling, what it has not.
void checkTileOptions(const std::string& path, const RenderSettings& settings)
{
    // Both placeholders are required because the name is what tells the tiles apart: without {x},
    // tiles of one row would share a name.
    if (path.find("{x}") == std::string::npos || path.find("{y}") == std::string::npos)
        throw CLI::ValidationError("--tiles", "the file name " + path + " must hold {x} and {y}, the column and "
                                              "the row of each tile (tile_{x}_{y}.png)");
    if (settings.sampling == "centers")
        throw CLI::ValidationError("--sampling", "tiles share their edges' samples, so --tiles samples at corners");
    // Neighbours share the samples on their common edge, and one sample along a side could not lie
    // on both of its edges.
    if (settings.grid.width < 2 || settings.grid.height < 2)
        throw CLI::ValidationError("--size", "tiles that share their edges have at least 2 x 2 samples each");
    if (!settings.normals.empty())
        throw CLI::ValidationError("--normals", "a set of tiles has no normal map");
}
#endif

/// The checks of the render options that take more than one of them: the
/// format the file's extension and the flags choose, and the grid's far corner.
void checkRenderOptions(const Options& options)
{
    // Nothing to check without --render, since needs() has already refused the options that depend
    // on it.
    if (options.render.empty())
        return;
    // The renderer draws with GLSL; the shader of another language would not
    // be the one whose heights it wrote.
    if (!findShaderTarget(options.target)->isGlsl())
        throw CLI::ValidationError("--render", "draws with a GLSL target, not --target " + options.target);
    const RenderSettings& settings = options.renderSettings;
    // The values are parameters of the full signature's function: with the
    // height signature the shader would not take them.
    if (options.signature != "full") {
        // CLI11 enforces that --render is there, but not which value --signature has, so that
        // dependency is tested by hand.
        if (!settings.parameters.empty())
            throw CLI::ValidationError("--param", "needs --signature full");
        if (!settings.port.empty())
            throw CLI::ValidationError("--port", "needs --signature full");
    }
    // An origin that was not given is an empty list, and the loop does nothing. Each number passed
    // its own check, but the sum can still overflow: origin 3e38 with extent 1e38 reaches 4e38,
    // above float's largest of about 3.4e38.
    for (std::size_t axis = 0; axis < settings.origin.size(); ++axis) {
        const double farCorner = settings.origin[axis] + (axis == 0 ? settings.grid.extentX : settings.grid.extentY);
        if (!isFiniteInFloat(farCorner)) {
            std::ostringstream message;
            message << "the grid reaches " << farCorner << " from the origin, beyond the range of float";
            throw CLI::ValidationError("--extent", message.str());
        }
    }
#ifdef ORV_HAS_RENDER
    // The format is looked up twice to blame the right option. The first lookup ignores the flags,
    // so its failure lies with the file name; the second adds them, so its failure lies with
    // --gray or --heightmap.
    std::string error;
    if (!render::findHeightfieldFormat(options.render, {}, error))
        throw CLI::ValidationError("--render", error);
    const render::HeightfieldFormat* format = render::findHeightfieldFormat(options.render, settings.format, error);
    if (!format)
        throw CLI::ValidationError(settings.format.gray ? "--gray" : "--heightmap", error);
    checkHeightmapOptions(settings, *format);
    // Comes last, so that a file whose format is itself unusable is reported before its tile
    // placeholders are.
    if (!settings.tiles.empty())
        checkTileOptions(options.render, settings);
#endif
}

/// The checks of a compute shader's target (spirv, msl): what it takes no
/// part of, and a binary's place, which is not a terminal.
void checkComputeShaderOptions(const Options& options)
{
    const ShaderTarget target = *findShaderTarget(options.target);
    if (!target.isComputeShader())
        return;
    const std::string name(target.getName());
    // "include" and "height" are the defaults, so these tests trip over a value typed by the user
    // and leave a bare `--target spirv` alone.
    if (options.library != "include")
        throw CLI::ValidationError("--library", "--target " + name + " makes a compute shader, which holds its "
                                                "noise library");
    if (options.signature != "height")
        throw CLI::ValidationError("--signature", "--target " + name + " makes a compute shader of the height "
                                                  "signature, which bakes heights");
    if (options.noVersion)
        throw CLI::ValidationError("--no-version", "--target " + name + " makes a whole compute shader");
    // --describe is exempt because it writes a readable description, not the module. Output
    // redirected to a file or a pipe passes as well.
    if (target.isBinary() && options.output.empty() && !options.describe && isatty(STDOUT_FILENO))
        throw CLI::ValidationError("--target", name + " writes a binary module: give -o FILE or redirect standard "
                                               "output, which is a terminal");
}

/// The checks of --name against --prefix, of what --library only takes, and
/// of what --json goes with.
void checkNamingOptions(const CLI::App& app, const Options& options)
{
    // --json does not choose an output by itself; it changes the form of the two lists, so alone
    // it would be ignored without notice.
    if (options.json && !options.listTypes && !options.describe)
        throw CLI::ValidationError("--json", "goes with --list-types or --describe");
    if (options.describe && !options.output.empty())
        throw CLI::ValidationError("--describe", "writes to standard output, not to -o");
    if (options.describe && options.library == "only")
        throw CLI::ValidationError("--describe", "needs a DOCUMENT, which --library only takes none of");
    // --name was checked alone during the parse. With a prefix the shader's global names change,
    // so the name is tested again against them now that both values are known.
    if (!options.prefix.empty() && !options.functionName.empty() &&
        !glsl::isUsableGlslName(options.functionName, options.prefix))
        throw CLI::ValidationError("--name", composeText("\"", PrintableName{options.functionName},
                                                         "\" is a name that the shader defines with --prefix ",
                                                         options.prefix));
    // Comes before the return below, so that `--library only` with a compute shader's target is
    // refused as well.
    checkComputeShaderOptions(options);
    if (options.library != "only")
        return;
    if (!options.document.empty())
        throw CLI::ValidationError("--library", "only takes no DOCUMENT");
    // Asks whether the option was typed, not what it holds: --emit has a default text that would
    // look the same. The names must match those in defineOptions, because count() throws for an
    // option that it does not know.
    for (const char* option : {"--type", "--emit", "--name", "--render", "--max-document-size"}) {
        if (app.count(option) > 0)
            throw CLI::ValidationError("--library", std::string("only takes no ") + option);
    }
}

// Shared by the steps that can fail for a shader file: a clash with the document, the opening, the
// writing and the commit.
void reportUnwritableShader(const std::string& output, const std::string& reason)
{
    std::cerr << "Error: Couldn't write the shader to " << output << ": " << reason << "\n";
}

bool writeShader(const std::string& shader, OutputFile& file)
{
    std::string error;
    // commit runs only after a successful write. `error` is filled by commit alone, so when it is
    // still empty the reason is taken from the file itself.
    if (!file.write(shader) || !file.commit(error)) {
        reportUnwritableShader(file.getPath(), error.empty() ? file.getError() : error);
        return false;
    }
    return true;
}

/// False, with a message, when an output would overwrite the document or
/// both outputs are one file: checked before anything is written.
bool checkOutputsAreDistinct(const Options& options)
{
    // Compares the files behind the names, with standard input included, so that `orv - -o a.json
    // < a.json` is caught although the document has no name there. An output without an identity
    // takes no part in the comparisons below.
    const optional<FileIdentity> document = options.document == kStandardInput ? FileIdentity::ofStandardInput()
                                                                                : FileIdentity::of(options.document);
    const optional<FileIdentity> shader = options.output.empty() ? nullopt : FileIdentity::of(options.output);
    const optional<FileIdentity> heights = options.render.empty() ? nullopt : FileIdentity::of(options.render);
    // Completes the phrase "it is the document ..." in the messages below, where a bare "-" would
    // tell the reader little.
    const std::string documentName =
        options.document == kStandardInput ? "read from standard input" : options.document;
    if (document && shader && *document == *shader) {
        reportUnwritableShader(options.output, "it is the document " + documentName);
        return false;
    }
    if (document && heights && *document == *heights) {
        std::cerr << "Error: Couldn't write " << options.render << ": it is the document " << documentName << "\n";
        return false;
    }
    if (shader && heights && *shader == *heights) {
        std::cerr << "Error: -o and --render name the same file: " << options.output << "\n";
        return false;
    }
    // The render's other files: the record and the normal map.
    const RenderSettings& settings = options.renderSettings;
    // Tested apart because the loop below compares these two with the document and the other
    // outputs, but not with each other. The test that an identity exists comes first, so two
    // absent ones do not count as the same file.
    if (!settings.metadata.empty() && !settings.normals.empty() && FileIdentity::of(settings.metadata) &&
        FileIdentity::of(settings.metadata) == FileIdentity::of(settings.normals)) {
        std::cerr << "Error: --metadata and --normals name the same file: " << settings.metadata << "\n";
        return false;
    }
    for (const std::string* companion : {&settings.metadata, &settings.normals}) {
        // An option that was not given, or a file without an identity, cannot clash and is
        // skipped.
        const optional<FileIdentity> identity = companion->empty() ? nullopt : FileIdentity::of(*companion);
        if (!identity)
            continue;
        if (document && *document == *identity) {
            std::cerr << "Error: Couldn't write " << *companion << ": it is the document " << documentName << "\n";
            return false;
        }
        // With a tile set or a single image alike, this compares with the --render name as typed.
        if ((shader && *shader == *identity) || (heights && *heights == *identity)) {
            std::cerr << "Error: Couldn't write " << *companion << ": it is another output of the command\n";
            return false;
        }
    }
    return true;
}

// The shader on standard output, written as it is generated.
int streamShader(const Terrain& terrain, const CompileOptions& options, DiagnosticSink& diagnostics)
{
    if (!terrain.writeShader(std::cout, options, diagnostics))
        return 1;
    // The stream buffers its output, so a full disk may show only at the flush. Doing it here lets
    // the failure still change the exit status.
    if (!std::cout.flush()) {
        std::cerr << "Error: Couldn't write the shader to standard output\n";
        return 1;
    }
    return 0;
}

// What the options ask of a document read into `terrain`.
int compileTerrain(const Terrain& terrain, const Options& options, const CompileOptions& compileOptions,
                   DiagnosticSink& printer)
{
    // Returns before an output file is opened: a description goes to standard output and leaves
    // files untouched.
    if (options.describe) {
        // Described only when the shader can be made, by the same checks.
        if (!terrain.generateGlsl(compileOptions, printer))
            return 1;
        writeFunctionDescription(terrain.describeFunction(compileOptions), std::cout, options.json,
                                 compileOptions.target.getLanguage());
        // A failed flush gives status 1 without a message of its own.
        return std::cout.flush() ? 0 : 1;
    }
    // Opened first, so that a path that cannot be written is found before the
    // heights or the shader are computed.
    std::unique_ptr<OutputFile> shaderFile;
    if (!options.output.empty()) {
        // Made only when -o is given. Below, a null pointer means that no shader file was asked
        // for: the shader goes to standard output or, after a render, nowhere.
        shaderFile = std::make_unique<OutputFile>(options.output);
        if (!shaderFile->isOpen()) {
            reportUnwritableShader(options.output, shaderFile->getError());
            return 1;
        }
    }
    if (!options.render.empty()) {
        // The shader file, when asked for too, is the one that was rendered.
        const bool rendered = renderTerrain(terrain, compileOptions, options.renderSettings, options.render, printer);
        // Rendering comes before the shader is written, so a failed render leaves without writing
        // a shader to the opened file.
        if (!rendered)
            return 1;
        // With --render alone the heights are the result, and no shader is put on standard output.
        if (!shaderFile)
            return 0;
    }
    if (!shaderFile)
        return streamShader(terrain, compileOptions, printer);
    // The file gets the text once it is complete, unlike standard output, which is fed as the text
    // is made. If generation fails, the && stops before writeShader and the status is 1.
    const optional<std::string> shader = terrain.generateShader(compileOptions, printer);
    return shader && writeShader(*shader, *shaderFile) ? 0 : 1;
}

/// Compiles as the options say: the messages, with their places, on standard
/// error; only the shader on standard output or in the output file.
int compileWithOptions(const Options& options)
{
    const bool fromStandardInput = options.document == kStandardInput;
    DiagnosticPrinter printer(std::cerr, fromStandardInput ? "<stdin>" : options.document);
    // Comes before the reading, so a clash costs no work and is found while the document is still
    // intact.
    if (!checkOutputsAreDistinct(options))
        return 1;
    optional<std::string> content = readDocument(options.document, options.maxDocumentSize);
    if (!content)
        return 1;
    CompileOptions compileOptions;
    compileOptions.documentName = options.document;
    compileOptions.maxDocumentSize = options.maxDocumentSize;
    compileOptions.typeName = options.typeName;
    // These lookups are dereferenced untested: the option validators asked the same functions, and
    // the defaults in Options are known names.
    compileOptions.target = *findShaderTarget(options.target);
    compileOptions.emit = *findEmission(options.emit);
    compileOptions.library = *glsl::findLibraryPlacement(options.library);
    compileOptions.prefix = options.prefix;
    compileOptions.functionName = options.functionName;
    compileOptions.versionLine = !options.noVersion;
    compileOptions.signature = *glsl::findSignature(options.signature);
    compileOptions.gradient = options.gradient;
    // The text is moved into the model and `content` is not used again. The same options serve the
    // reading here and the generation later, so they must be complete at this point.
    std::unique_ptr<Terrain> terrain = Terrain::read(std::move(*content), compileOptions, printer);
    if (!terrain)
        return 1;
    // The option forms say where the GPU's heights are undefined or may differ
    // from the CPU's; the one-argument form keeps its messages as they were.
    terrain->checkParity(printer);
    // Runs after the reading because it judges the signature against the document's type; its
    // messages go to the printer and do not change the status.
    terrain->checkSignature(compileOptions.signature, printer);
    // The status is kept in a variable because the model must stay alive until the work is done
    // and is given up on the next line.
    const int status = compileTerrain(*terrain, options, compileOptions, printer);
    keepUntilExit(std::move(terrain));
    return status;
}

/// `--library only`: the noise library alone, into the output file or onto
/// standard output.
int writeNoiseLibrary(const Options& options)
{
    CompileOptions compileOptions;
    // The options copied here are those that shape the library. The rest keep their defaults, and
    // checkNamingOptions has refused several that would need a document.
    compileOptions.target = *findShaderTarget(options.target);
    compileOptions.prefix = options.prefix;
    compileOptions.versionLine = !options.noVersion;
    compileOptions.gradient = options.gradient;
    const CompileResult library = compileNoiseLibrary(compileOptions);
    // The messages go out before the result is tested, so a failure does not pass without its
    // reason.
    for (const Diagnostic& message : library.diagnostics)
        std::cerr << message.text;
    if (!library.shader)
        return 1;
    if (!options.output.empty()) {
        OutputFile file(options.output);
        if (!file.isOpen()) {
            reportUnwritableShader(options.output, file.getError());
            return 1;
        }
        return writeShader(*library.shader, file) ? 0 : 1;
    }
    // The flush belongs to the same test as the writing: a failure that shows only when the buffer
    // is emptied still gives status 1.
    if (!(std::cout << *library.shader).flush()) {
        std::cerr << "Error: Couldn't write the shader to standard output\n";
        return 1;
    }
    return 0;
}

int runWithOptions(int argc, const char* const argv[])
{
    CLI::App app("orv compiles a procedural terrain document (JSON) into a GLSL shader.", "orv");
    app.footer("With the DOCUMENT alone and no option, orv writes a progress line and then the\n"
               "shader to standard output, as it always has. With options, it writes only the\n"
               "shader, and each message that names a place in the document starts with\n"
               "DOCUMENT:LINE:COLUMN: or DOCUMENT: at /json/pointer:.\n"
               "The document format is described in docs/format.md of orv's source, the\n"
               "built-in module types by --list-types.\n"
               "Exit status: 0 success, 1 failure, 2 a bad command line.");
    app.formatter(std::make_shared<HelpFormatter>(kHelpUsage));
    Options options;
    defineOptions(app, options);
    try {
        // The checks after the parse stay inside the try, so that their ValidationErrors end like
        // CLI11's own: a message, the usage and status 2.
        app.parse(argc, argv);
        checkNamingOptions(app, options);
        // Tested after the parse because the document may have come from takeTrailingDocument, and
        // because two forms of the command need none.
        if (!options.listTypes && options.library != "only" && options.document.empty())
            throw CLI::RequiredError("DOCUMENT");
        checkRenderOptions(options);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp and CallForVersion derive from ParseError, so their handlers must stand
        // before the general one; otherwise --help would end as a usage error.
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::cout << "orv " << getVersion() << "\n";
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << "orv: " << error.what() << "\n" << kUsage;
        return 2;
    }
    // Tested first, so --list-types wins over a document or `--library only` given along with it.
    if (options.listTypes) {
        writeBuiltinTypeList(std::cout, options.json);
        return 0;
    }
    if (options.library == "only")
        return writeNoiseLibrary(options);
    return compileWithOptions(options);
}

/// Runs orv-serve, the program of `orv serve`, in place of this one. It is a
/// program of its own so that the HTTP library and what it loads (OpenSSL,
/// Brotli, zlib) cost the compiler nothing at its start.
int runServeProgram(int argc, const char* const argv[])
{
    std::error_code error;
    // Resolves links, so the search starts at the real executable even when orv was called through
    // one.
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
    // For /usr/bin/orv the candidates are /usr/bin/orv-serve and then /usr/libexec/orv/orv-serve.
    for (const std::filesystem::path& candidate :
         {self.parent_path() / "orv-serve", self.parent_path().parent_path() / "libexec" / "orv" / "orv-serve"}) {
        // `error` may still hold the failure of canonical, in which case `self` is unusable and no
        // candidate is tried.
        if (error || !std::filesystem::exists(candidate, error))
            continue;
        const std::string program = candidate.string();
        // The program's path takes the place of argv[0], which is "serve" here: `orv serve --port
        // 8080` becomes orv-serve's path, "--port", "8080". execv needs the null pointer as the
        // end of the list.
        std::vector<const char*> arguments{program.c_str()};
        arguments.insert(arguments.end(), argv + 1, argv + argc);
        arguments.push_back(nullptr);
        // execv replaces the process without emptying the stream's buffer; anything still held
        // there would be lost.
        std::cout.flush();
        // Returns only when it fails, so the lines after it are the error path. The cast is there
        // because execv's parameter type lacks the const; `program` must live until the call, as
        // the list points into it.
        execv(program.c_str(), const_cast<char* const*>(arguments.data()));
        std::cerr << "Error: Couldn't run " << program << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    std::cerr << "Error: This orv was built without `orv serve` (it needs libcpp-httplib-dev)\n";
    return 1;
}

int runCommand(int argc, const char* const argv[])
{
    // `orv serve`, unless a document named "serve" is compiled in the
    // one-argument form it always had.
    std::error_code error;
    // `orv serve` alone starts the server unless a file named "serve" is in the current folder;
    // with further arguments it starts the server regardless. The error_code keeps exists() from
    // throwing, and an error there counts as no such file.
    if (argc >= 2 && std::string_view(argv[1]) == "serve" && (argc > 2 || !std::filesystem::exists("serve", error)))
        return runServeProgram(argc - 1, argv + 1);
    // `serve` is dropped by the offset above; here the arguments pass on unchanged, with argv[0]
    // still the program.
    return hasOption(argc, argv) ? runWithOptions(argc, argv) : runSingleArgument(argc, argv);
}

} // namespace

optional<std::string> readFile(const std::string& path, std::size_t maxDocumentSize)
{
    // The deleter closes the file on each way out, an exception from the string's growth included.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return nullopt;
    // Room for the whole file at once (a directory opens like a file on Linux
    // and fails on the first read).
    std::string content;
    std::error_code error;
    // The size is a hint for the reservation, so an error, as for a FIFO, is ignored and
    // readAtMost grows the text as it goes. Taking the smaller of the two keeps a file far above
    // the limit from reserving its full size: with a limit of 100, at most 101 bytes are asked
    // for.
    if (const std::uintmax_t size = std::filesystem::file_size(path, error); !error)
        content.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(size, readingBound(maxDocumentSize))));
    // The bound holds for what is actually read, even if the file has grown since its size was
    // taken. A result one byte over the limit is returned like any other, and the refusal is left
    // to Terrain::read.
    if (!readAtMost(file.get(), readingBound(maxDocumentSize), content))
        return nullopt;
    return content;
}

int runDriver(int argc, const char* const argv[])
{
    // Whatever ran out, the run ends with a message, not an abort. The shader
    // is streamed only once every check has passed, when nothing but the
    // emission's small working state is still allocated.
    try {
        // Destructors have run by the time the handler below is reached, so memory held on the way
        // is free again for the message. Other kinds of exception are not caught here.
        return runCommand(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "Error: Out of memory\n";
        return 1;
    }
}

} // namespace orv
