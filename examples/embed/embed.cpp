// embed DOCUMENT [TARGET]: compiles a terrain document with the orv library,
// writing the shader to standard output and the messages to standard error.
// embed --describe DOCUMENT [X Y]: reads the document and writes its compiled
// type's name and ports, and the CPU evaluator's height at (X, Y) (default
// 0 0), using nothing but the installed headers.
#include <orv/cpu/evaluator.h>
#include <orv/orv.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Returns false and leaves text alone if the file can't be opened. An empty file succeeds with
// empty text: copying nothing sets the fail bit of contents, while the test looks at file.
bool readFile(const char* path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    if (!file) {
        std::cerr << "Couldn't read " << path << "\n";
        return false;
    }
    text = contents.str();
    return true;
}

// Enough digits to give the float back exactly.
std::string formatNumber(float number)
{
    // A long result such as -1.17549435e-38 takes 15 characters and the terminator, so 32 is
    // ample.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", number);
    return text;
}

// Writes one line per port: a one-component input called scale with default 0.5 gives "input scale
// 1 default 0.5". Without a default the line ends after the component count.
void printPort(const char* direction, const orv::PortDescription& port)
{
    std::cout << direction << ' ' << port.name << ' ' << port.components;
    if (!port.defaultValue.empty()) {
        std::cout << " default";
        for (float component : port.defaultValue)
            std::cout << ' ' << formatNumber(component);
    }
    std::cout << '\n';
}

int describe(const char* path, float x, float y)
{
    std::string text;
    if (!readFile(path, text))
        return 1;
    orv::CompileOptions options;
    options.documentName = path;
    orv::DiagnosticList diagnostics;
    const std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(std::move(text), options, diagnostics);
    // Stays null if the document couldn't be read, so the one test below covers both failures.
    // Both steps report into the same list, which is printed before that test so that messages
    // appear on success too.
    std::unique_ptr<orv::cpu::Evaluator> evaluator;
    if (terrain)
        evaluator = terrain->createEvaluator(diagnostics);
    for (const orv::Diagnostic& message : diagnostics.get())
        std::cerr << message.text;
    if (!evaluator)
        return 1;

    // Standard output is first written here, once nothing more can make the command return 1.
    const orv::TypeDescription type = terrain->describe();
    std::cout << "type " << type.name << '\n';
    for (const orv::PortDescription& input : type.inputs)
        printPort("input", input);
    for (const orv::PortDescription& output : type.outputs)
        printPort("output", output);
    std::cout << "height " << formatNumber(x) << ' ' << formatNumber(y) << ' '
              << formatNumber(evaluator->height(x, y)) << '\n';
    return 0;
}

// Returns 2 for an unknown target and 1 if reading or compiling fails. A null targetName keeps the
// target that the options start with.
int compile(const char* path, const char* targetName)
{
    orv::CompileOptions options;
    options.documentName = path;
    if (targetName) {
        // Looked up before the document is read, so a mistyped name is answered with the list of
        // targets at once.
        const orv::optional<orv::glsl::Target> target = orv::glsl::findTarget(targetName);
        if (!target) {
            std::cerr << "The targets are " << orv::glsl::listTargetNames() << "\n";
            return 2;
        }
        options.target = *target;
    }
    std::string text;
    if (!readFile(path, text))
        return 1;

    const orv::CompileResult result = orv::compile(std::move(text), options);
    for (const orv::Diagnostic& message : result.diagnostics)
        std::cerr << message.text;
    if (!result.shader)
        return 1;
    std::cout << *result.shader;
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Empty without arguments, which matches neither form below and ends at the usage text.
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--describe" && (argc == 3 || argc == 5))
        return describe(argv[2], argc == 5 ? std::strtof(argv[3], nullptr) : 0.0f,
                        argc == 5 ? std::strtof(argv[4], nullptr) : 0.0f);
    // Excludes --describe so that the flag with a wrong number of arguments, such as X without Y,
    // gets the usage text instead of being opened as a document.
    if (first != "--describe" && (argc == 2 || argc == 3))
        return compile(argv[1], argc == 3 ? argv[2] : nullptr);
    std::cerr << "Usage: embed DOCUMENT [TARGET]\n"
                 "       embed --describe DOCUMENT [X Y]\n";
    return 2;
}
