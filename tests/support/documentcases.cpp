/*
 * Collects the document cases on disk, reads the height function's name out of shader text, and
 * builds synthetic documents by string concatenation. Cases come from two directories scanned by
 * the same helper, and only their names and paths are kept; a status file is read when a case is
 * asked whether it compiles. The two builders write JSON directly, so each module's link strings
 * must match the names given to earlier modules or types.
 */
#include "support/documentcases.h"

#include "support/runorv.h"

#include <algorithm>
#include <filesystem>

namespace orvtest {

namespace {

namespace fs = std::filesystem;

const std::string kDocumentSuffix = ".orv.json";

std::vector<DocumentCase> collectCases(const std::string& directory, const std::string& expectedDir)
{
    std::vector<DocumentCase> cases;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::string file = entry.path().filename().string();
        // The strict comparison keeps the subtraction from wrapping and skips a file named just
        // ".orv.json", whose case name would be empty. "hill.orv.json" has 13 characters, 9 of
        // them suffix, and gives "hill".
        if (file.size() > kDocumentSuffix.size() &&
            file.compare(file.size() - kDocumentSuffix.size(), kDocumentSuffix.size(), kDocumentSuffix) == 0) {
            cases.push_back({file.substr(0, file.size() - kDocumentSuffix.size()), directory, expectedDir});
        }
    }
    // A directory iterator yields entries in no specified order, so sorting keeps the case order
    // the same between runs.
    std::sort(cases.begin(), cases.end(), [](const DocumentCase& a, const DocumentCase& b) { return a.name < b.name; });
    return cases;
}

bool isIdentifierCharacter(char c)
{
    // Plain ASCII ranges do not depend on the locale and accept negative char values, which
    // std::isalnum does not.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

bool DocumentCase::compiles() const
{
    // The match is exact: "0" without the newline counts as not compiling.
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
    // No std::regex: its matcher recurses per character, and shaders run to
    // megabytes. From the end: functions generated for module types come
    // before the height function, and may take a vec2 first as well.
    const std::string start = "\nvoid ";
    // Stepping back from 0 would wrap to npos and restart the search at the end, looping forever,
    // hence the check.
    for (std::size_t at = shader.rfind(start); at != std::string::npos;
         at = at == 0 ? std::string::npos : shader.rfind(start, at - 1)) {
        const std::size_t nameBegin = at + start.size();
        std::size_t nameEnd = nameBegin;
        while (nameEnd < shader.size() && isIdentifierCharacter(shader[nameEnd])) {
            ++nameEnd;
        }
        // The 9 is the length of "(in vec2 "; a name that ends the text compares unequal.
        if (nameEnd > nameBegin && shader.compare(nameEnd, 9, "(in vec2 ") == 0) {
            return shader.substr(nameBegin, nameEnd - nameBegin);
        }
    }
    return "";
}

std::string chainDocument(int count)
{
    std::string modules = R"({"name": "n0", "type": "noise2", "inputs": {"pos": "inputs.pos"}})";
    // With a count of 3, n1 adds 0.5 to n0.result, n2 adds 0.5 to n1.result, and the output reads
    // n2.result.
    for (int index = 1; index < count; ++index)
        modules += R"(, {"name": "n)" + std::to_string(index) + R"(", "type": "add1", "inputs": {"lhs": "n)" +
                   std::to_string(index - 1) + R"(.result", "rhs": 0.5}})";
    return R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}], "outputs": [{"name": "h", )"
           R"("source": "n)" +
           std::to_string(count - 1) + R"(.result"}], "modules": [)" + modules + "]}]}";
}

std::string typeChainDocument(int count, int uses, int extra)
{
    std::string document = "{\"moduleTypes\": [";
    for (int index = 0; index < count; ++index) {
        const std::string next = "t" + std::to_string(index + 1);
        std::string modules;
        std::string source;
        if (index + 1 == count) {
            modules = R"({"name": "n", "type": "noise2", "inputs": {"pos": "inputs.p"}})";
            source = "n.result";
        } else {
            for (int use = 0; use < uses; ++use)
                modules += R"({"name": "m)" + std::to_string(use) + R"(", "type": ")" + next +
                           R"(", "inputs": {"p": "inputs.p"}}, )";
            // Needs at least one use; with exactly one, m0.h is added to itself.
            modules += R"({"name": "s", "type": "add1", "inputs": {"lhs": "m0.h", "rhs": "m)" +
                       std::to_string(uses - 1) + R"(.h"}})";
            source = "s.result";
            // Only t0 gets these. With an extra of 2, e0 adds m0.h to s.result, e1 adds it to
            // e0.result, and the output reads e1.result.
            for (int more = 0; index == 0 && more < extra; ++more) {
                const std::string name = "e" + std::to_string(more);
                modules += R"(, {"name": ")" + name + R"(", "type": "add1", "inputs": {"lhs": ")" + source +
                           R"(", "rhs": "m0.h"}})";
                source = name + ".result";
            }
        }
        document += std::string(index ? ", " : "") + R"({"name": "t)" + std::to_string(index) +
                    R"(", "inputs": [{"name": "p", "type": "2f"}], "outputs": [{"name": "h", "source": ")" + source +
                    R"("}], "modules": [)" + modules + "]}";
    }
    return document + "]}";
}

} // namespace orvtest
