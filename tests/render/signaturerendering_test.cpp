// --param and --port on both devices: the same heights as the document with
// the inputs replaced by the constants, or with the port as its first output.

#include "render/rendertesting.h"
#include "support/runorv.h"
#include "support/signaturedocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvtest::runOrv;

class SignatureRendering : public orvtest::RenderTest {
protected:
    // The raw floats that the command renders of `document` with `extra`.
    std::string render(const std::string& document, const std::string& device, std::vector<std::string> extra)
    {
        const std::string path = m_directory.path() + "/heights" + std::to_string(m_renders++) + ".f32";
        std::vector<std::string> arguments{"--render", path, "--size", "48", "--origin", "-1.5", "0.25",
                                           "--extent", "3", "--device", device};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.push_back(orvtest::writeTempFile(document));
        const orvtest::RunResult result = orvtest::runOrvRendering(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        // A fallback to the CPU would compare the CPU with itself.
        EXPECT_EQ(result.err.find("computed on the CPU"), std::string::npos) << result.err;
        return orvtest::readText(path);
    }

    orvtest::TempDirectory m_directory;
    int m_renders = 0;
};

TEST_F(SignatureRendering, ParametersGiveTheHeightsOfTheirConstants)
{
    const std::vector<std::string> full{"--signature", "full"};
    for (const std::string device : {"cpu", "gpu"}) {
        SCOPED_TRACE(device);
        struct Case {
            std::vector<std::string> parameters;
            std::string gain;
            std::string offset;
        };
        const std::vector<Case> cases{
            {{"--param", "gain=0.25", "--param", "offset=0.5,-1.5"}, "0.25", "[0.5, -1.5]"},
            {{"--param", "offset=-3e-1,2"}, "", "[-0.3, 2]"},
            // The defaults, given: the same as not given.
            {{"--param", "gain=0"}, "0", ""},
            {{}, "", ""},
        };
        for (const Case& test : cases) {
            std::vector<std::string> arguments = full;
            arguments.insert(arguments.end(), test.parameters.begin(), test.parameters.end());
            const std::string heights = render(orvtest::signatureDocument(), device, arguments);
            ASSERT_EQ(heights.size(), 48u * 48u * 4u);
            EXPECT_EQ(heights, render(orvtest::signatureDocument(test.gain, test.offset), device, {}));
        }
        // A parameter changes the heights at all.
        EXPECT_NE(render(orvtest::signatureDocument(), device, {"--signature", "full", "--param", "gain=0.5"}),
                  render(orvtest::signatureDocument(), device, {}));
    }
}

TEST_F(SignatureRendering, APortRendersAsTheFirstOutputOfAnotherDocument)
{
    for (const std::string device : {"cpu", "gpu"}) {
        SCOPED_TRACE(device);
        EXPECT_EQ(render(orvtest::signatureDocument(), device,
                         {"--signature", "full", "--port", "slope", "--param", "gain=0.75"}),
                  render(orvtest::signatureDocument("0.75", "", true), device, {}));
        // The height by its name is the plain render.
        EXPECT_EQ(render(orvtest::signatureDocument(), device, {"--signature", "full", "--port", "height"}),
                  render(orvtest::signatureDocument(), device, {}));
    }
}

} // namespace
