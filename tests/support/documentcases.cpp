#include "support/documentcases.h"

#include "support/runorv.h"

#include <algorithm>
#include <filesystem>
#include <regex>

namespace orvtest {

namespace {

namespace fs = std::filesystem;

const std::string kDocumentSuffix = ".orv.json";

std::vector<DocumentCase> collectCases(const std::string& directory, const std::string& expectedDir)
{
    std::vector<DocumentCase> cases;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::string file = entry.path().filename().string();
        if (file.size() > kDocumentSuffix.size() &&
            file.compare(file.size() - kDocumentSuffix.size(), kDocumentSuffix.size(), kDocumentSuffix) == 0) {
            cases.push_back({file.substr(0, file.size() - kDocumentSuffix.size()), directory, expectedDir});
        }
    }
    std::sort(cases.begin(), cases.end(), [](const DocumentCase& a, const DocumentCase& b) { return a.name < b.name; });
    return cases;
}

} // namespace

bool DocumentCase::compiles() const
{
    return readText(expected(".status")) == "0\n";
}

std::vector<DocumentCase> allDocumentCases()
{
    std::vector<DocumentCase> cases = collectCases(ORV_TEST_DATA "/documents", ORV_TEST_DATA "/documents");
    const std::vector<DocumentCase> examples = collectCases(ORV_EXAMPLES, ORV_TEST_DATA "/examples");
    cases.insert(cases.end(), examples.begin(), examples.end());
    return cases;
}

std::string functionNameOf(const std::string& shader)
{
    std::smatch match;
    const std::regex signature("\nvoid ([A-Za-z_][A-Za-z0-9_]*)\\(in vec2 ");
    return std::regex_search(shader, match, signature) ? match[1].str() : "";
}

} // namespace orvtest
