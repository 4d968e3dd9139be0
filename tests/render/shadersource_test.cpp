/*
 * Checks the shaders that are wrapped around a height function's text by comparing strings. A
 * table of texts fixes which #version line and API are read from each and whether a default line
 * goes in front. The targets' versions must then agree with what is read from their own preambles,
 * and the last tests look at the generated main and at which names it may call.
 */
#include "render/shadersource.h"

#include <gtest/gtest.h>

namespace orv::render {
namespace {

struct VersionCase {
    const char* text;
    const char* versionLine;
    GlApi api;
    // False when the text's own #version line serves; the text must then open the shader
    // unchanged.
    bool prepended;
};

// A second #version line, or one after code, is a compile error, so the
// default goes in front only of texts that have none.
const VersionCase kVersionCases[] = {
    {"float f;\n", "#version 330 core", GlApi::Desktop, true},
    {"", "#version 330 core", GlApi::Desktop, true},
    {"#version 450\nfloat f;\n", "#version 450", GlApi::Desktop, false},
    {"#version 330 core\r\nfloat f;\n", "#version 330 core", GlApi::Desktop, false},
    {"\n  \n// made by orv\n  #  version 300 es\nprecision highp float;\n", "#  version 300 es", GlApi::Es3, false},
    {"#version 310 es\n", "#version 310 es", GlApi::Es3, false},
    {"float f;\n#version 450\n", "#version 330 core", GlApi::Desktop, true},
    {"#versions 450\n", "#version 330 core", GlApi::Desktop, true},
    {"#version 450 compatibility // not es\n", "#version 450 compatibility // not es", GlApi::Desktop, false},
};

TEST(ShaderSourceTest, VersionLineDecidesTheApiAndWhetherTheDefaultIsPrepended)
{
    for (const VersionCase& versionCase : kVersionCases) {
        SCOPED_TRACE(versionCase.text);
        EXPECT_EQ(getVersionLine(versionCase.text), versionCase.versionLine);
        EXPECT_EQ(getShaderApi(versionCase.text), versionCase.api);
        // The whole expected beginning: "float f;\n" must become "#version 330 core\nfloat f;\n",
        // while a text with its own line must follow with nothing before it. Comparing from
        // position 0 catches a default that is missing as well as one too many.
        const std::string start = (versionCase.prepended ? "#version 330 core\n" : "") + std::string(versionCase.text);
        EXPECT_EQ(makeHeightFragmentShader(versionCase.text, "f").compare(0, start.size(), start), 0);
        // The vertex shader takes just the version line from the text, ended by a plain "\n" even
        // where the text has "\r\n".
        EXPECT_EQ(makeFullScreenVertexShader(versionCase.text).rfind(std::string(versionCase.versionLine) + "\n", 0), 0u);
    }
}

// A shader generated for a target starts with the target's preamble: the
// version the renderer takes from the target is the one the text would say.
TEST(ShaderSourceTest, EachTargetHasTheVersionItsTextWouldSay)
{
    for (const glsl::Target target :
         {glsl::Target::Glsl, glsl::Target::Glsl330, glsl::Target::Glsl450, glsl::Target::Es300}) {
        const std::string text = std::string(glsl::getPreamble(target)) + "float f;\n";
        SCOPED_TRACE(text);
        const ShaderVersion given = getTargetVersion(target);
        const ShaderVersion read = readShaderVersion(text);
        EXPECT_EQ(given.versionLine, read.versionLine);
        EXPECT_EQ(given.api, read.api);
        EXPECT_EQ(given.inText, read.inText);
        EXPECT_EQ(getTargetApi(target), read.api);
        // The overload that is handed a version must build the same shader as the one that reads
        // it from the text.
        EXPECT_EQ(makeHeightFragmentShader(text, given, "f"), makeHeightFragmentShader(text, "f"));
        EXPECT_EQ(makeFullScreenVertexShader(given), makeFullScreenVertexShader(text));
    }
}

TEST(ShaderSourceTest, MainCallsTheNamedFunctionAndSetsPrecisionOnlyForEs)
{
    const std::string desktop = makeHeightFragmentShader("void terrain(in vec2 p, out float h) { h = p.x; }", "terrain");
    EXPECT_NE(desktop.find("    terrain(orv_render_position, orv_render_value);\n"), std::string::npos);
    EXPECT_EQ(desktop.find("precision"), std::string::npos);
    const std::string es = makeHeightFragmentShader("#version 300 es\nvoid t(in vec2 p, out float h) { h = p.x; }", "t");
    EXPECT_LT(es.find("void t("), es.find("precision highp float;"));
}

TEST(ShaderSourceTest, OnlyIdentifiersAreCallable)
{
    for (const char* name : {"terrain", "_x", "a1_B2"}) {
        EXPECT_TRUE(isGlslIdentifier(name)) << name;
    }
    // The name is written into main as a call, so "f(x)" or "a;main" would change the code around
    // it. The last name ends in a two-byte UTF-8 letter, which GLSL identifiers don't allow.
    for (const char* name : {"", "1a", "f(x)", "a b", "a;main", "h\xc3\xa9"}) {
        EXPECT_FALSE(isGlslIdentifier(name)) << name;
    }
}

} // namespace
} // namespace orv::render
