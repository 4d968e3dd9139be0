#include "compilationrun.h"

#include "orv.h"

#include <iostream>
#include <utility>

namespace orv {

int compileDocument(const std::string& path, std::string content)
{
    CompileOptions options;
    options.documentName = path;
    const CompileResult result = compile(std::move(content), options);
    for (const Diagnostic& diagnostic : result.diagnostics)
        std::cerr << diagnostic.text;
    if (!result.shader)
        return 1;
    std::cout << *result.shader << "\n";
    // A full disk or a closed pipe must not pass for success.
    if (!std::cout.flush()) {
        std::cerr << "Error: Couldn't write the shader to standard output\n";
        return 1;
    }
    return 0;
}

} // namespace orv
