#pragma once

#include <string>
#include <vector>

namespace orvtest {

/// A document of tests/data/documents or examples/ with its expected output.
struct DocumentCase {
    std::string name;        // file name without ".orv.json"
    std::string directory;   // where the document is, and where orv runs
    std::string expectedDir; // where NAME.stdout, NAME.stderr and NAME.status are

    std::string documentPath() const { return directory + "/" + name + ".orv.json"; }
    std::string expected(const std::string& suffix) const { return expectedDir + "/" + name + suffix; }
    bool compiles() const;
};

/// Every test document, then every example, each group sorted by name.
std::vector<DocumentCase> allDocumentCases();

/// The name of a shader's height function: the last `void NAME(in vec2 ...` it
/// defines; empty when it has none.
std::string functionNameOf(const std::string& shader);

/// A document of one type "t": a noise module "n0" and `count` - 1 additions,
/// each of the one before, the last of which gives the height. Its shader is
/// about 600 bytes per module.
std::string chainDocument(int count);

/// `count` types t0 .. t{count-1}: each uses the next `uses` times and adds
/// the first and last of them, the last type is a noise module; t0 adds its
/// sum to the first use `extra` more times. With 2 uses the CPU expands t0 to
/// 8 * 2^(count - 2) - 5 + extra modules, and 22 types are 6 KB that it would
/// expand to about 2^24.
std::string typeChainDocument(int count, int uses, int extra = 0);

} // namespace orvtest
