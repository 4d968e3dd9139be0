/*
 * Turns a JSON document into an evaluator that CPU tests can call: the text is parsed, one type is
 * chosen, and its first input and first output are handed to the compiler. A document that does
 * not parse or lacks those links fails the running test, while compiler messages come back as text
 * beside an empty or filled evaluator.
 */
#include "cputestdocuments.h"

#include "model/graph.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "parser/documentparser.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <utility>

namespace orvtest {

CompiledDocument compileDocumentText(std::string text)
{
    CompiledDocument compiled;
    orv::DocumentParser parser(orv::stderrSink());
    orv::optional<std::unique_ptr<orv::TypeManager>> types = parser.parseDocument(std::move(text));
    if (!types || (*types)->getUserTypes().empty()) {
        ADD_FAILURE() << "the document does not parse";
        return compiled;
    }
    compiled.types = std::move(*types);
    // Without a primary type the first user type is taken; the check above has shown that there is
    // one.
    const orv::ModuleType& type =
        parser.getPrimaryType() ? *parser.getPrimaryType() : *compiled.types->getUserTypes().front();
    const orv::Graph& graph = *type.getGraph();
    const orv::InputLink* position = graph.getModule("inputs")->getInput(0u);
    const orv::OutputLink* height = graph.getModule("outputs")->getOutput(0u);
    if (!position || !height) {
        ADD_FAILURE() << "the type has no position input or no height output";
        return compiled;
    }
    orv::DiagnosticList diagnostics;
    compiled.evaluator = orv::cpu::Evaluator::create(*position, *height, diagnostics);
    for (const orv::Diagnostic& diagnostic : diagnostics.get())
        compiled.error += diagnostic.text;
    return compiled;
}

CompiledDocument compileDocumentFile(const std::string& path)
{
    return compileDocumentText(readText(path));
}

std::string singleTypeDocument(const std::string& modules, const std::string& source)
{
    // The comma is added only when modules follow "d", since JSON allows no trailing comma in an
    // array.
    return R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": ")" +
           source + R"("}], "modules": [{"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}})" +
           (modules.empty() ? "" : ", " + modules) + "]}]}";
}

} // namespace orvtest
