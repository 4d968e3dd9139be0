/*
 * Checks the GLSL noise library as text and as code. The four basic texts are filled with an empty
 * prefix once and then tested for their layout, the order of their functions and the exact
 * spelling of chosen lines. The later parts are tested through getNoiseLibrary, which puts the
 * selected ones behind the four. The compile tests append a function that calls the noises, since
 * text checks alone would not show whether the GLSL is valid.
 */
#include "glsl/noiselibrary.h"

#include "support/glslcheck.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// The texts as every unprefixed shader has them.
const std::string kSimplexNoiseText = orv::glsl::fillNameHoles(orv::glsl::kSimplexNoiseTemplate, "");
const std::string kFbm2dText = orv::glsl::fillNameHoles(orv::glsl::kFbm2dTemplate, "");
const std::string kRidgedMultifractalText = orv::glsl::fillNameHoles(orv::glsl::kRidgedMultifractalTemplate, "");
const std::string kHybridMultifractalText = orv::glsl::fillNameHoles(orv::glsl::kHybridMultifractalTemplate, "");

// The text is a view, so the string behind it must outlive the entry. The name only labels
// failures.
struct NamedText {
    const char* name;
    std::string_view text;
};

// The order is the one in which the library holds the texts, and library() relies on it. The views
// refer to the constants above, which live as long as the program.
const std::vector<NamedText>& allTexts()
{
    static const std::vector<NamedText> texts = {
        {"simplex", kSimplexNoiseText},
        {"fbm2d", kFbm2dText},
        {"ridgedmultifractal", kRidgedMultifractalText},
        {"hybridmultifractal", kHybridMultifractalText},
    };
    return texts;
}

// Joins the four texts without anything between them, because each brings its own empty lines. A
// later test checks that this equals getNoiseLibrary(false).
std::string library()
{
    std::string text;
    for (const NamedText& part : allTexts()) {
        text += part.text;
    }
    return text;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The fixed edges let texts be joined in any selection: one ends with "}" and an empty line, the
// next adds two more, so three empty lines always separate them.
TEST(NoiseLibrary, EveryTextOpensWithTwoEmptyLinesAndClosesWithBraceAndOneEmptyLine)
{
    for (const NamedText& part : allTexts()) {
        SCOPED_TRACE(part.name);
        const std::string_view text = part.text;
        // Seven is the shortest length that can meet all the checks: two newlines, one other
        // character and the four closing ones. It also keeps text[2] and size() - 4 in range.
        ASSERT_GE(text.size(), 7u);
        EXPECT_EQ(text.substr(0, 2), "\n\n");
        EXPECT_NE(text[2], '\n');
        // The closing brace stands alone on the last line.
        EXPECT_EQ(text.substr(text.size() - 4), "\n}\n\n");
    }
}

// The carriage return is ruled out as well, so a checkout with other line endings cannot change
// the shader text.
TEST(NoiseLibrary, TextsAreIndentedWithSpacesAndCarryNoTrailingBlanks)
{
    for (const NamedText& part : allTexts()) {
        SCOPED_TRACE(part.name);
        EXPECT_FALSE(contains(part.text, "\t"));
        EXPECT_FALSE(contains(part.text, " \n"));
        EXPECT_FALSE(contains(part.text, "\r"));
    }
}

TEST(NoiseLibrary, SimplexTextStartsWithSeedCommentAndNineLineHeader)
{
    const std::string_view opening = "\n\n//modified 2014 to add support for seeds\n\n//\n"
                                     "// Description : Array and textureless GLSL 2D simplex noise function.\n";
    // This must hold before the text is cut at the length of the opening below, so a mismatch ends
    // the test.
    ASSERT_EQ(kSimplexNoiseText.substr(0, opening.size()), opening);

    // Six credit lines, then the closing "//" line and an empty line before mod289.
    const std::string_view afterDescription = std::string_view(kSimplexNoiseText).substr(opening.size());
    // Finds the newline that ends the last credit line. The nine lines of the header are the "//"
    // and the description in the opening, six credits and the closing "//".
    const std::size_t headerEnd = afterDescription.find("\n//\n\nvec3 mod289(vec3 x) {\n");
    ASSERT_NE(headerEnd, std::string_view::npos);
    // One more character takes in the final newline. Each credit line then ends with one, and the
    // search in the loop cannot give npos.
    const std::string_view credits = afterDescription.substr(0, headerEnd + 1);
    std::size_t lines = 0;
    // The lines are counted in the loop's step, while the body moves the start behind each
    // newline.
    for (std::size_t start = 0; start < credits.size(); ++lines) {
        const std::size_t end = credits.find('\n', start);
        EXPECT_EQ(credits.substr(start, 2), "//");
        start = end + 1;
    }
    EXPECT_EQ(lines, 6u);
    for (const char* fact : {"Ian McEwan", "Ashima Arts", "2011", "github.com/ashima/webgl-noise", "MIT License"}) {
        EXPECT_TRUE(contains(credits, fact)) << fact;
    }
}

// GLSL needs a function to be declared before its call, so snoise has to come after its helpers
// and before the fractal functions.
TEST(NoiseLibrary, FunctionsAppearInDependencyOrder)
{
    const std::string text = library();
    // Whole signatures are searched because a name alone is ambiguous: mod289 has two overloads,
    // and snoise also appears in calls and comments. The three newlines before "//depends on
    // snoise" are the last one of the text before and the two that open the next.
    const std::vector<std::string> signatures = {
        "\nvec3 mod289(vec3 x) {\n",
        "\nvec2 mod289(vec2 x) {\n",
        "\nvec3 permute(vec3 x) {\n",
        "\nfloat snoise(vec2 v, float seed)\n  {\n",
        "\n\n\n//depends on snoise\n"
        "float fbm2d(vec2 pos, float octaves, float lacunarity, float gain, float seed) {\n",
        "\n\n\n//depends on snoise\n"
        "float ridgedmultifractal(vec2 pos, float octaves, float lacunarity, float h, float offset, "
        "float gain, float seed){\n\n",
        "\n\n\n//depends on snoise\n"
        "float hybridmultifractal(vec2 pos, float octaves, float lacunarity, float h, float offset, "
        "float seed){\n",
    };
    // Zero serves as a lower bound for the first signature too, because the library opens with
    // empty lines and the match cannot be at 0.
    std::size_t previous = 0;
    for (const std::string& signature : signatures) {
        const std::size_t at = text.find(signature);
        ASSERT_NE(at, std::string::npos) << signature;
        EXPECT_GT(at, previous) << signature;
        // A second match would mean a function defined twice, which GLSL refuses.
        EXPECT_EQ(text.find(signature, at + 1), std::string::npos) << signature;
        previous = at;
    }
}

// Comments in the GLSL count as much as code here, since they are part of the shader that is
// written out.
TEST(NoiseLibrary, KeyLinesKeepTheirExactSpelling)
{
    struct Case {
        std::string_view text;
        const char* line;
    };
    // An entry that ends with a newline pins the end of its line; one without it, such as the
    // start of the vec4 constant, leaves the rest of the line open. Leading spaces pin the
    // indentation.
    const std::vector<Case> cases = {
        {kSimplexNoiseText, "  return x - floor(x * (1.0 / 289.0)) * 289.0;\n"},
        {kSimplexNoiseText, "  return mod289(((x*34.0)+1.0)*x);\n"},
        {kSimplexNoiseText, "  const vec4 C = vec4(0.211324865405187,"},
        {kSimplexNoiseText, "// (3.0-sqrt(3.0))/6.0\n"},
        {kSimplexNoiseText, "// 1.0 / 41.0\n"},
        {kSimplexNoiseText, "  i1 = (x0.x > x0.y) ? vec2(1.0, 0.0) : vec2(0.0, 1.0);\n"},
        {kSimplexNoiseText, "  // i1.x = step(x0.y, x0.x);"},
        {kSimplexNoiseText, "  x12.xy -= i1;\n"},
        {kSimplexNoiseText, "  i = mod289(i); // Avoid truncation effects in permutation\n"},
        {kSimplexNoiseText, "  p = permute(p+vec3(seed));\n"},
        {kSimplexNoiseText, "// The ring size 17*17 = 289 is close to a multiple of 41 (41*7 = 287)\n"},
        {kSimplexNoiseText, "  m *= 1.79284291400159 - 0.85373472095314 * (a0*a0 + h*h);\n"},
        {kSimplexNoiseText, "  return 130.0 * dot(m, g);\n}\n\n"},
        {kFbm2dText, "  float sum = 0;\n  float amplitude = 1;\n  float frequency = 1;\n"},
        {kFbm2dText, "  for(int i=0; i<octaves; ++i){ //TODO compare int performance vs float\n"},
        {kFbm2dText, "  return sum;\n}\n\n"},
        {kRidgedMultifractalText, "  //compute first octave\n  float signal = snoise(pos, seed);\n"},
        {kRidgedMultifractalText, "  float weight = 1;\n"},
        {kRidgedMultifractalText,
         "  for(int i=1; weight>0.001f && i<octaves; ++i){ //TODO get rid of magic constant\n"},
        {kRidgedMultifractalText, "    weight = clamp(weight, 0, 1);\n"},
        {kRidgedMultifractalText, "    float exponent = pow(pow(lacunarity, i), -h);\n"},
        {kRidgedMultifractalText, "// update the monotonically decreasing weight\n"},
        {kHybridMultifractalText, "  for(int i=1; i<octaves; ++i) {\n"},
        {kHybridMultifractalText, "    weight = min(weight, 1.0f);\n"},
        {kHybridMultifractalText, "); //these may perhaps be precomputed\n"},
        {kHybridMultifractalText, "    float signal = (snoise(pos*frequency, seed) + offset) * exponent;\n"},
        {kHybridMultifractalText, "//(this is why H must specify a high fractal dimension)\n"},
    };
    // A missing line does not stop the loop, so one run lists every line that changed.
    for (const Case& c : cases) {
        EXPECT_TRUE(contains(c.text, c.line)) << c.line;
    }
}

// The code for a fractional number of octaves stands in the text but has no effect on the result.
TEST(NoiseLibrary, FractionalOctaveRemainderIsCommentedOut)
{
    const std::string_view text = kHybridMultifractalText;
    const std::size_t open = text.find("/*");
    const std::size_t close = text.find("*/");
    ASSERT_NE(open, std::string_view::npos);
    ASSERT_NE(close, std::string_view::npos);
    // The block starts with the opening mark and stops before the closing one.
    const std::string_view block = text.substr(open, close - open);
    EXPECT_TRUE(contains(block, "//take care of remainder in ``octaves''\n"));
    EXPECT_TRUE(contains(block, "remainder = octaves - floor(octaves);"));
    EXPECT_TRUE(contains(block, "//spatial freq. is preset in loop above\n"));
    // Only the return may follow the comment, so none of the remainder code can stand outside it.
    // This also shows that the first closing mark is the last.
    EXPECT_EQ(text.substr(close), "*/\n  return result;\n}\n\n");
}

TEST(NoiseLibrary, CompilesAsGlslWithAFunctionThatCallsEveryNoise)
{
    // The probe is compiled and not run, so only the number and types of the arguments matter, not
    // the heights. It is appended behind the library because the functions must be declared before
    // it calls them.
    const std::string probe = "void probe(in vec2 pos, out float height){\n"
                              "  height = snoise(pos, 1.0) + fbm2d(pos, 2.5, 2.0, 0.5, 0.0)\n"
                              "    + ridgedmultifractal(pos, 10.0, 2.0, 1.0, 1.0, 2.0, 3.0)\n"
                              "    + hybridmultifractal(pos, 10.0, 2.0, 0.25, 0.7, 0.0);\n"
                              "}\n";
    std::string log;
    EXPECT_TRUE(orvtest::compilesAsFragmentShader(library() + probe, "probe", &log)) << log;
}

TEST(NoiseLibrary, ShaderCheckRefusesBrokenText)
{
    // Keeps the compile test above meaningful: the check must see errors.
    const std::string probe = "void probe(in vec2 pos, out float height){\n"
                              "  height = undefinedNoise(pos);\n"
                              "}\n";
    std::string log;
    EXPECT_FALSE(orvtest::compilesAsFragmentShader(library() + probe, "probe", &log));
    // The log must name the unknown function, so that a check failing for another reason, such as
    // a validator that does not start, does not pass for a refusal.
    EXPECT_TRUE(contains(log, "undefinedNoise")) << log;
}

// The parts that only the shaders calling them have.
std::vector<orv::glsl::LibraryPart> laterParts()
{
    // The list also sets the order in which the tests below expect the parts in the library.
    return orv::glsl::LibraryParts::all().list();
}

TEST(NoiseLibrary, LaterPartsFollowTheFourTextsInTheirOrderAndLeaveThemAsTheyWere)
{
    using namespace orv::glsl;
    // Compares the list with the separate count, so that a part missing from either is noticed.
    ASSERT_EQ(laterParts().size(), kLibraryPartCount);
    // The spelling may change the four texts, but the later parts are expected from the same
    // templates both times.
    for (const bool floatSpelling : {false, true}) {
        SCOPED_TRACE(floatSpelling);
        const std::string four = getNoiseLibrary(floatSpelling, "q_");
        // An empty selection must give the same text as leaving the argument out.
        EXPECT_EQ(getNoiseLibrary(floatSpelling, "q_", LibraryParts()), four);
        std::string expected = four;
        for (const LibraryPart part : laterParts())
            expected += fillNameHoles(getLibraryPartTemplate(part), "q_");
        EXPECT_EQ(getNoiseLibrary(floatSpelling, "q_", LibraryParts::all()), expected);
        // Warp2d is added first but expected last: the library's own order decides, not the order
        // of the calls to add. A function that calls an earlier part therefore finds it declared.
        LibraryParts two;
        two.add(LibraryPart::Warp2d);
        two.add(LibraryPart::Simplex3d);
        EXPECT_EQ(getNoiseLibrary(floatSpelling, "q_", two),
                  four + fillNameHoles(getLibraryPartTemplate(LibraryPart::Simplex3d), "q_") +
                      fillNameHoles(getLibraryPartTemplate(LibraryPart::Warp2d), "q_"));
    }
    // The default prefix is empty, which makes this the same text as the four constants joined.
    EXPECT_EQ(getNoiseLibrary(false), library());
}

TEST(NoiseLibrary, LaterPartsAreShapedLikeTheFourAndSpeltForEveryDialect)
{
    using namespace orv::glsl;
    std::vector<std::string_view> names;
    for (const LibraryPart part : laterParts()) {
        // The hole is filled with nothing, as in an unprefixed shader, while the search for the
        // name below uses the template, where "$" still marks the hole.
        const std::string text = fillNameHoles(getLibraryPartTemplate(part), "");
        const std::string_view name = getLibraryPartName(part);
        SCOPED_TRACE(std::string(name));
        names.push_back(name);
        EXPECT_EQ(text.substr(0, 2), "\n\n");
        EXPECT_EQ(text.substr(text.size() - 4), "\n}\n\n");
        EXPECT_FALSE(contains(text, "\t") || contains(text, " \n") || contains(text, "\r"));
        // Defined once, with its name behind a hole.
        EXPECT_TRUE(contains(getLibraryPartTemplate(part), std::string(" $") + std::string(name) + "("));
        // No int counter or integer that meets a float, which es300 refuses.
        EXPECT_FALSE(contains(text, "for(int") || contains(text, " int "));
        // An integer literal given to a float is refused by es300, which has no implicit
        // conversion. fbm2d above has such a line, "float sum = 0;", so the later parts must write
        // their numbers as floats in the template itself.
        EXPECT_FALSE(contains(text, " = 0;") || contains(text, " = 1;"));
    }
    // Builds the expected list as the names of the basic functions followed by those of the later
    // parts, in library order.
    std::vector<std::string_view> all(std::begin(kNoiseLibraryFunctionNames), std::end(kNoiseLibraryFunctionNames));
    all.insert(all.end(), names.begin(), names.end());
    EXPECT_EQ(listNoiseLibraryNames(LibraryParts::all()), all);
    EXPECT_EQ(listNoiseLibraryNames(LibraryParts()),
              std::vector<std::string_view>(std::begin(kNoiseLibraryFunctionNames), std::end(kNoiseLibraryFunctionNames)));
}

TEST(NoiseLibrary, WholeLibraryCompilesForEveryDialectWithAFunctionThatCallsEveryLaterNoise)
{
    // cellular2d and warp2d return a vec2, and the warped position goes on into billow2d, so the
    // return types are checked along with the parameters.
    const std::string probe = "void probe(in vec2 pos, out float height){\n"
                              "  vec2 cells = cellular2d(pos, 1.0, 2.0);\n"
                              "  vec2 warped = warp2d(pos, 4.0, 2.0, 0.5, 1.0, 3.0);\n"
                              "  height = snoise3d(vec3(pos, 0.5), 1.0) + cells.x + cells.y + warped.x\n"
                              "    + billow2d(warped, 2.5, 2.0, 0.5, 0.0) + turbulence2d(pos, 6.0, 2.0, 0.5, 0.0);\n"
                              "}\n";
    for (const bool floatSpelling : {false, true}) {
        const std::string whole = orv::glsl::getNoiseLibrary(floatSpelling, "", orv::glsl::LibraryParts::all());
        // The library text alone has no version line, so the target supplies it together with the
        // default float precision that es300 needs in a fragment shader. This target goes with the
        // float spelling; the other spelling is checked as 3.30, which converts integers to
        // floats.
        const orvtest::GlslTarget es300{"#version 300 es\nprecision highp float;", false};
        std::string log;
        EXPECT_TRUE(orvtest::compilesAsFragmentShader(whole + probe, "probe", &log,
                                                      floatSpelling ? es300 : orvtest::glsl330Core()))
            << log;
    }
}

} // namespace
