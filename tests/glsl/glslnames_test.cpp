/*
 * Tabulates which names may stand as identifiers in a generated shader, as judged by
 * isUsableGlslName, and which strings may serve as a prefix, as judged by isUsableNamePrefix. Each
 * row is an independent call with its expected verdict, and refused names sit near similar ones
 * that must pass. The last test joins the two ideas: it passes a prefix as second argument and
 * checks that the names made with it become unavailable while the unprefixed ones stay refused.
 */
#include "glsl/glslnames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct NameCase {
    // A std::string and not a character pointer, because one case holds a zero byte and its full
    // length has to reach the check.
    std::string name;
    bool usable;
};

TEST(GlslNames, VerdictsForDocumentNames)
{
    // Matching is case-sensitive and on whole words: vec2 and main are refused, VEC2 and Main
    // pass, and so does minimum although min is taken. Length counts too: 1024 characters are
    // accepted, 1025 are not. The case with the zero byte passes an explicit length of 5; built
    // from the literal alone it would end at "hi", which is an ordinary usable name, and would
    // test nothing.
    const std::vector<NameCase> cases = {
        // Plain identifiers.
        {"terrain", true},
        {"hill", true},
        {"_private", true},
        {"x", true},
        {"Height2", true},
        {"pos", true},
        {"result", true},
        {"snake_case_name", true},
        {"VEC2", true},
        {"Main", true},
        {"sampler2D_blend", true},
        // Not identifiers.
        {"", false},
        {"2hills", false},
        {"hill-top", false},
        {"hill.top", false},
        {"hill top", false},
        {" hill", false},
        {"hill\n", false},
        {std::string("hi\0ll", 5), false},
        {"h\xc3\xbcgel", false},
        {std::string(1024, 'h'), true},
        {std::string(1025, 'h'), false},
        {"\xc3\xa9", false},
        // Keywords, type names and words reserved for future use.
        {"float", false},
        {"vec2", false},
        {"mat3x4", false},
        {"dmat4x2", false},
        {"sampler2D", false},
        {"sampler2DMSArray", false},
        {"usamplerCubeArray", false},
        {"image2D", false},
        {"uimageBuffer", false},
        {"atomic_uint", false},
        {"texture2D", false},
        {"subpassInputMS", false},
        {"if", false},
        {"while", false},
        {"true", false},
        {"precise", false},
        {"subroutine", false},
        {"common", false},
        {"partition", false},
        {"active", false},
        {"asm", false},
        {"class", false},
        {"union", false},
        {"enum", false},
        {"typedef", false},
        {"template", false},
        {"this", false},
        {"resource", false},
        {"goto", false},
        {"inline", false},
        {"noinline", false},
        {"public", false},
        {"static", false},
        {"extern", false},
        {"external", false},
        {"interface", false},
        {"long", false},
        {"short", false},
        {"half", false},
        {"fixed", false},
        {"unsigned", false},
        {"superp", false},
        {"input", false},
        {"output", false},
        {"hvec3", false},
        {"fvec4", false},
        {"sampler3DRect", false},
        {"filter", false},
        {"sizeof", false},
        {"cast", false},
        {"namespace", false},
        {"using", false},
        // Reserved by prefix or by a double underscore.
        {"gl_Position", false},
        {"gl_", false},
        {"gl", true},
        {"my_gl_name", true},
        // The preprocessor's: extension and profile macros, and Vulkan's.
        {"GL_core_profile", false},
        {"GL_ARB_texture_rectangle", false},
        {"GL_", false},
        {"GL", true},
        {"Gl_name", true},
        {"VULKAN", false},
        {"VULKAN_", true},
        {"vulkan", true},
        {"a__b", false},
        {"__hill", false},
        {"hill__", false},
        {"_a_b_", true},
        // Names the generated shader calls or declares.
        {"main", false},
        {"snoise", false},
        {"fbm2d", false},
        {"ridgedmultifractal", false},
        {"hybridmultifractal", false},
        {"mod289", false},
        {"permute", false},
        {"abs", false},
        {"clamp", false},
        {"dot", false},
        {"floor", false},
        {"fract", false},
        {"max", false},
        {"min", false},
        {"mix", false},
        {"mod", false},
        {"pow", false},
        {"smoothstep", false},
        {"step", false},
        {"fbm2", true},
        {"snoise2", true},
        {"minimum", true},
        // The ranges of identifiers that the generator draws.
        {"orv_id_", false},
        {"orv_id_0", false},
        {"orv_id_hill", false},
        // The functions of module types, the wrapper names of the tests.
        {"orv_id_fn0", false},
        {"orv_id_fn123", false},
        {"orv_id_fragColor", false},
        {"pos_orv_id_0", false},
        {"height_orv_id_1", false},
        {"orv_id", true},
        {"my_orv_id_0", true},
        {"height", true},
    };
    for (const NameCase& c : cases) {
        // The quotes in the message make an empty name or a stray blank visible when a row fails.
        EXPECT_EQ(orv::glsl::isUsableGlslName(c.name), c.usable) << '"' << c.name << '"';
    }
}

} // namespace

namespace {

TEST(GlslNames, PrefixesMustStartGlslNames)
{
    struct PrefixCase {
        std::string prefix;
        bool usable;
    };
    // A prefix is judged by what it makes when joined to a name. With 1006 characters, the 18 of
    // hybridmultifractal bring the result to exactly 1024, the longest name accepted above; 1007
    // would give 1025. A double underscore is refused wherever it stands, whereas gl_ matters only
    // at the start, so "_gl_" passes. The empty string is no valid prefix here, although
    // isUsableGlslName takes it to mean that there is none.
    const std::vector<PrefixCase> cases = {
        {"a", true},      {"_", true},          {"t1_", true},  {"A_B", true},   {"orv_", true},
        {"", false},      {"1a", false},        {"a__", false}, {"__a", false},  {"a__b", false},
        {"gl_", false},   {"GL_x", false},      {"a-b", false}, {"a b", false},  {"a\xc3\xa9", false},
        {"_gl_", true},   {std::string(1006, 'p'), true},       {std::string(1007, 'p'), false},
    };
    for (const PrefixCase& c : cases)
        EXPECT_EQ(orv::glsl::isUsableNamePrefix(c.prefix), c.usable) << '"' << c.prefix << '"';
}

// With a prefix, the prefixed names are the shader's and the document may no
// longer use them; the rules without one still hold.
TEST(GlslNames, APrefixTakesTheNamesItMakes)
{
    using orv::glsl::isUsableGlslName;
    // The prefix is put before the library's function names and before the generated ids alike, so
    // "t_" claims t_snoise as well as the whole t_orv_id_ range.
    EXPECT_FALSE(isUsableGlslName("t_snoise", "t_"));
    EXPECT_FALSE(isUsableGlslName("t_mod289", "t_"));
    EXPECT_FALSE(isUsableGlslName("t_hybridmultifractal", "t_"));
    EXPECT_FALSE(isUsableGlslName("t_orv_id_fn0", "t_"));
    // The plain forms stay refused even when the shader uses prefixed ones.
    EXPECT_FALSE(isUsableGlslName("snoise", "t_"));
    EXPECT_FALSE(isUsableGlslName("orv_id_3", "t_"));
    // What follows the prefix must be a taken name in full: snoise2 is not one, so t_snoise2 stays
    // free, and u_snoise does not start with the prefix at all.
    EXPECT_TRUE(isUsableGlslName("t_snoise2", "t_"));
    EXPECT_TRUE(isUsableGlslName("t_terrain", "t_"));
    EXPECT_TRUE(isUsableGlslName("u_snoise", "t_"));
    // With an empty prefix t_snoise is just another identifier, which shows that the refusal above
    // comes from the prefix alone.
    EXPECT_TRUE(isUsableGlslName("t_snoise", ""));
}

} // namespace
