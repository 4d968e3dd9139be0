#include "driver.h"

#include "compilationrun.h"
#include "diagnosticprinter.h"
#include "rendering.h"
#include "typelist.h"

#include "fileidentity.h"
#include "orv.h"
#include "outputfile.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <cstdint>
#include <new>
#include <sstream>
#include <utility>

namespace orv {

namespace {

constexpr const char* kStandardInput = "-";

optional<std::string> readDocument(const std::string& path)
{
    if (path != kStandardInput)
        return readFile(path);
    std::ostringstream content;
    content << std::cin.rdbuf();
    if (std::cin.bad())
        return nullopt;
    return content.str();
}

/// The one-argument form, exactly as it always was: a progress line and the
/// shader on standard output.
int runSingleArgument(int argc, const char* const argv[])
{
    if (argc != 2) {
        std::cout << "Example usage:\n\torv terrain.orv.json\n"
                  << "\nThis will generate a GLSL shader for the terrain function in the file \"terrain.orv.json\"\n";
        return 0;
    }
    const std::string path = argv[1];
    std::cout << "Generating code for terrain file: " << path << "\n";
    optional<std::string> content = readDocument(path);
    if (!content) {
        std::cerr << "Error: Couldn't open file: " << path << "\n";
        return 1;
    }
    return compileDocument(path, std::move(*content));
}

/// Whether any argument is an option: without one, the command keeps its
/// one-argument form, usage text included.
bool hasOption(int argc, const char* const argv[])
{
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument.size() > 1 && argument.front() == '-')
            return true;
    }
    return false;
}

struct Options {
    std::string document;
    std::string output;
    std::string typeName;
    std::string target = "glsl";
    std::string emit = "inline";
    bool listTypes = false;
    bool json = false;
    std::string render;
    RenderSettings renderSettings;
};

constexpr const char* kUsage = "Usage: orv [OPTIONS] DOCUMENT\nRun 'orv --help' for the options.\n";

void defineOptions(CLI::App& app, Options& options)
{
    app.add_option("DOCUMENT", options.document, "The terrain document to compile, or - for standard input");
    app.add_option("-o,--output", options.output,
                   "Write only the shader to FILE, replacing it in one step (default: standard output)")
        ->type_name("FILE");
    app.add_option("--type", options.typeName, "Compile the document's module type NAME (default: its first)")
        ->type_name("NAME");
    app.add_option("--target", options.target,
                   "The GLSL dialect: " + glsl::listTargetNames() + " (default: glsl, without a #version line)")
        ->type_name("TARGET")
        ->check([](const std::string& name) {
            return glsl::findTarget(name) ? std::string() : "unknown target " + name + "; the targets are " +
                                                                 glsl::listTargetNames();
        });
    app.add_option("--emit", options.emit,
                   "How the document's own module types are written: inline (the default: each use written out "
                   "in place) or functions (one GLSL function per type, called at each use)")
        ->type_name("MODE")
        ->check([](const std::string& name) {
            return findEmission(name) ? std::string() : "unknown emission " + name + "; the emissions are " +
                                                            listEmissionNames();
        });
    RenderSettings& render = options.renderSettings;
    app.add_option("--render", options.render,
                   "Render the heights to FILE: .png (a shaded relief), .r16, .exr or .f32")
        ->type_name("FILE");
    app.add_option("--device", render.device, "With --render: gpu (default; cpu when no OpenGL can be had) or cpu")
        ->type_name("DEVICE")
        ->check(CLI::IsMember({"gpu", "cpu"}));
    app.add_option("--size", render.grid.size, "With --render: N x N heights (default 512)")->type_name("N");
    app.add_option("--origin", render.origin, "With --render: the grid's lower left corner (default 0 0)")
        ->type_name("X Y")
        ->expected(2);
    app.add_option("--extent", render.grid.extent, "With --render: the grid's side (default 1)")->type_name("E");
    app.add_flag("--gray", render.format.gray, "With --render to .png: 8-bit grey from the lowest to the highest");
    app.add_flag("--heightmap", render.format.heightmap,
                 "With --render to .png: a 16-bit grey heightmap, lowest 0 to highest 65535");
    CLI::Option* listTypes =
        app.add_flag("--list-types", options.listTypes, "List the built-in module types with their ports");
    app.add_flag("--json", options.json, "With --list-types: write the list as JSON")->needs(listTypes);
    app.set_version_flag("--version", std::string(getVersion()), "Print the version and exit");
}

void reportUnwritableShader(const std::string& output, const std::string& reason)
{
    std::cerr << "Error: Couldn't write the shader to " << output << ": " << reason << "\n";
}

bool writeShader(const std::string& shader, OutputFile& file)
{
    std::string error;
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
    const optional<FileIdentity> document = options.document == kStandardInput ? FileIdentity::ofStandardInput()
                                                                                : FileIdentity::of(options.document);
    const optional<FileIdentity> shader = options.output.empty() ? nullopt : FileIdentity::of(options.output);
    const optional<FileIdentity> heights = options.render.empty() ? nullopt : FileIdentity::of(options.render);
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
    return true;
}

// The shader on standard output, written as it is generated.
int streamShader(const Terrain& terrain, const CompileOptions& options, DiagnosticSink& diagnostics)
{
    if (!terrain.writeGlsl(std::cout, options.target, diagnostics, options.emit))
        return 1;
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
    const ShaderMaker makeShader = [&] {
        return terrain.generateGlsl(compileOptions.target, printer, compileOptions.emit);
    };
    // Opened first, so that a path that cannot be written is found before the
    // heights or the shader are computed.
    std::unique_ptr<OutputFile> shaderFile;
    if (!options.output.empty()) {
        shaderFile = std::make_unique<OutputFile>(options.output);
        if (!shaderFile->isOpen()) {
            reportUnwritableShader(options.output, shaderFile->getError());
            return 1;
        }
    }
    if (!options.render.empty()) {
        // The shader file, when asked for too, is the one that was rendered.
        const bool rendered = renderTerrain(terrain, makeShader, options.renderSettings, options.render, printer);
        if (!rendered)
            return 1;
        if (!shaderFile)
            return 0;
    }
    if (!shaderFile)
        return streamShader(terrain, compileOptions, printer);
    const optional<std::string> shader = makeShader();
    return shader && writeShader(*shader, *shaderFile) ? 0 : 1;
}

/// Compiles as the options say: the messages, with their places, on standard
/// error; only the shader on standard output or in the output file.
int compileWithOptions(const Options& options)
{
    const bool fromStandardInput = options.document == kStandardInput;
    DiagnosticPrinter printer(std::cerr, fromStandardInput ? "<stdin>" : options.document);
    if (!checkOutputsAreDistinct(options))
        return 1;
    optional<std::string> content = readDocument(options.document);
    if (!content) {
        std::cerr << "Error: Couldn't open file: " << options.document << "\n";
        return 1;
    }
    CompileOptions compileOptions;
    compileOptions.documentName = options.document;
    compileOptions.typeName = options.typeName;
    compileOptions.target = *glsl::findTarget(options.target);
    compileOptions.emit = *findEmission(options.emit);
    std::unique_ptr<Terrain> terrain = Terrain::read(std::move(*content), compileOptions, printer);
    if (!terrain)
        return 1;
    const int status = compileTerrain(*terrain, options, compileOptions, printer);
    keepUntilExit(std::move(terrain));
    return status;
}

int runWithOptions(int argc, const char* const argv[])
{
    CLI::App app("orv compiles a procedural terrain document (JSON) into a GLSL shader.", "orv");
    app.footer("With the DOCUMENT alone and no option, orv writes a progress line and then the shader to\n"
               "standard output, as it always has. With options, it writes only the shader, and each\n"
               "message that names a place in the document starts with DOCUMENT:LINE:COLUMN: or\n"
               "DOCUMENT: at /json/pointer:. Exit status: 0 success, 1 failure, 2 a bad command line.");
    Options options;
    defineOptions(app, options);
    try {
        app.parse(argc, argv);
        if (!options.listTypes && options.document.empty())
            throw CLI::RequiredError("DOCUMENT");
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::cout << "orv " << getVersion() << "\n";
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << "orv: " << error.what() << "\n" << kUsage;
        return 2;
    }
    if (options.listTypes) {
        writeBuiltinTypeList(std::cout, options.json);
        return 0;
    }
    return compileWithOptions(options);
}

int runCommand(int argc, const char* const argv[])
{
    return hasOption(argc, argv) ? runWithOptions(argc, argv) : runSingleArgument(argc, argv);
}

} // namespace

optional<std::string> readFile(std::string path)
{
    std::ifstream file(path);
    if (!file.good()) {
        return nullopt;
    }
    // A directory opens like a file on Linux and only fails on the first read.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return nullopt;
    }
    // Read in place, with room for the whole file: a string stream would hold
    // the text twice.
    std::string content;
    if (const std::uintmax_t size = std::filesystem::file_size(path, error); !error)
        content.reserve(static_cast<std::size_t>(size));
    char chunk[1 << 16];
    do {
        file.read(chunk, sizeof chunk);
        content.append(chunk, static_cast<std::size_t>(file.gcount()));
    } while (file);
    if (file.bad()) {
        return nullopt;
    }
    return content;
}

int runDriver(int argc, const char* const argv[])
{
    // Whatever ran out, the run ends with a message, not an abort. The shader
    // is streamed only once every check has passed, when nothing but the
    // emission's small working state is still allocated.
    try {
        return runCommand(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "Error: Out of memory\n";
        return 1;
    }
}

} // namespace orv
