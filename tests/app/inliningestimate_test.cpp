// The limits refuse documents by their estimate, and the shader text is
// reserved from it: it must never fall short of what is written.

#include "codegen/stderrcapture.h"
#include "support/runorv.h"

#include "codegen/inliningestimate.h"
#include "glsl/noiselibrary.h"
#include "glsl/shadergenerator.h"
#include "model/graph.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/typemanager.h"
#include "parser/documentparser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace orv;

// The estimate covers what follows the library but the height function's
// first line, which the shader reserves on top: the type functions of
// Emission::Functions and the height function's body. `shader`, when given,
// receives the text of each emission in turn.
void expectEstimateCovers(const std::string& label, const std::string& document, std::string* shader = nullptr)
{
    SCOPED_TRACE(label);
    DocumentParser parser(stderrSink());
    orvtest::StderrCapture readerMessages;
    const auto typeManager = parser.parseDocument(document);
    ASSERT_TRUE(typeManager && !(*typeManager)->getUserTypes().empty());
    // The type the driver compiles.
    const ModuleType* type = parser.getPrimaryType();
    if (type == nullptr)
        type = (*typeManager)->getUserTypes().front().get();
    const InputLink* position = type->getGraph()->getModule("inputs")->getInput(0u);
    const OutputLink* height = type->getGraph()->getModule("outputs")->getOutput(0u);
    ASSERT_TRUE(position && height);

    const std::size_t library = glsl::getNoiseLibrary(false).size();
    const std::size_t firstLine = ("void " + type->getName() + "(in vec2 pos_orv_id_0, out float height){\n").size();
    for (const Emission emission : {Emission::Inline, Emission::Functions}) {
        SCOPED_TRACE(emission == Emission::Inline ? "inline" : "functions");
        glsl::ShaderOptions options;
        options.emission = emission;
        const std::string text = glsl::generateShader(*position, *height, type->getName(), options);
        const std::size_t body = text.size() - library - firstLine;
        const std::uint64_t estimate = InliningEstimate::of(*position, *height, emission).textSize;
        EXPECT_GE(estimate, body);
        // Far above the text would refuse documents that fit.
        EXPECT_LE(estimate, 8 * body + 4096);
        if (shader)
            *shader = text;
    }
}

TEST(InliningEstimate, CoversTheTextOfEveryDocumentThatCompiles)
{
    const struct {
        std::string documents;
        std::string expected;
    } folders[] = {{ORV_TEST_DATA "/documents", ORV_TEST_DATA "/documents"},
                   {ORV_EXAMPLES, ORV_TEST_DATA "/examples"}};
    const std::string suffix = ".orv.json";
    for (const auto& folder : folders) {
        for (const auto& entry : std::filesystem::directory_iterator(folder.documents)) {
            const std::string file = entry.path().filename().string();
            if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string name = file.substr(0, file.size() - suffix.size());
            if (orvtest::readText(folder.expected + "/" + name + ".status") == "0\n")
                expectEstimateCovers(file, orvtest::readText(entry.path().string()));
        }
    }
}

// Each line as long as a document can make it: names of control bytes, which
// comments escape fourfold, long port names, literals of the longest spelling.
TEST(InliningEstimate, CoversTheLongestLines)
{
    std::string suffix; // of every module and type name but the compiled one's
    for (int i = 0; i < 400; ++i)
        suffix += "\\u0001";
    const std::string in = "a" + std::string(1000, 'p');
    const std::string out = "b" + std::string(1000, 'p');
    const std::string extremes = "[-1.1754944e-38, -3.4028235e38, -1.23456755e-30, -9.8765432e37]";
    const std::string inner = R"({"name": "u)" + suffix + R"(", "inputs": [{"name": ")" + in +
                              R"(", "type": "4f"}], "outputs": [{"name": ")" + out + R"(", "source": "m)" + suffix +
                              R"(.m"}], "modules": [{"name": "m)" + suffix + R"(", "type": "mux4", "inputs": )"
                              R"({"x": -1.1754942e-38, "y": -3.4028235e38, )"
                              R"("z": -1.23456755e-30, "w": -9.8765432e37}}]})";
    const std::string outer = R"({"name": "t", "inputs": [{"name": "pos", "type": "2f"}], "outputs": [{"name": "h", )"
                              R"("source": "d)" + suffix + R"(.x"}], "modules": [{"name": "c)" + suffix +
                              R"(", "type": "u)" + suffix + R"(", "inputs": {")" + in + R"(": )" + extremes +
                              R"(}}, {"name": "d)" + suffix + R"(", "type": "demux4", "inputs": {"m": "c)" + suffix +
                              "." + out + R"("}}]})";
    std::string shader;
    expectEstimateCovers("longest lines", R"({"moduleTypes": [)" + outer + ", " + inner + "]}", &shader);
    EXPECT_NE(shader.find("vec4(-1.1754944e-38, -3.4028235e+38, -1.23456755e-30, -9.876544e+37)"), std::string::npos);
    EXPECT_NE(shader.find("of type \"u\\x01\\x01"), std::string::npos);
    EXPECT_NE(shader.find("//Function of module type \"u\\x01\\x01"), std::string::npos);
}

} // namespace
