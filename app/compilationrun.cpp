#include "compilationrun.h"

#include "diagnostics.h"
#include "orv.h"

#include <iostream>
#include <memory>
#include <new>
#include <utility>

namespace orv {

void keepUntilExit(std::unique_ptr<Terrain> terrain)
{
#if defined(ORV_SANITIZED)
    // The sanitizers' build frees everything, so that a leak still shows.
    terrain.reset();
#else
    // The process's end returns the model's memory at once: freeing it object
    // by object would take as long as a good part of the compile.
    (void)terrain.release();
#endif
}

int compileDocument(const std::string& path, std::string content)
{
    CompileOptions options;
    options.documentName = path;
    // The messages of this form are those it has always written.
    options.hints = false;
    // The messages as they come: the texts and their order are those that
    // compile() would list.
    DiagnosticSink& diagnostics = stderrSink();
    try {
        std::unique_ptr<Terrain> terrain = Terrain::read(std::move(content), options, diagnostics);
        if (!terrain)
            return 1;
        // Every check is made before the first byte of the shader is written,
        // so a document that cannot be compiled writes no part of one.
        const bool written = terrain->writeGlsl(std::cout, options.target.getGlslDialect(), diagnostics, options.emit);
        keepUntilExit(std::move(terrain));
        if (!written)
            return 1;
    } catch (const std::bad_alloc&) {
        diagnostics.error("Error: Out of memory\n");
        return 1;
    }
    std::cout << "\n";
    // A full disk or a closed pipe must not pass for success.
    if (!std::cout.flush()) {
        std::cerr << "Error: Couldn't write the shader to standard output\n";
        return 1;
    }
    return 0;
}

} // namespace orv
