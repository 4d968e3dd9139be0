/*
 * Checks the text that GlslGenerator writes: type keywords, statements, literals and identifiers
 * directly, then the code for whole modules. The module tests build a ModuleType, make a Module of
 * it and pass that to generate(), which returns the body, the defaults, the errors and whether the
 * module is inlined. The texts are compared exactly, so a changed space or number format fails
 * here.
 */
#include "glsl/glslgenerator.h"

#include "codegen/compositemodulegenerator.h"
#include "codegen/generatedmodule.h"
#include "codegen/syntaxnodes.h"
#include "model/builtintypes.h"
#include "model/module.h"
#include "model/moduletype.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

using namespace orv;
using orv::glsl::GlslGenerator;

TEST(GlslGenerator, TypeKeywords)
{
    // Dimensions 1 to 4 have a keyword. The values just outside, 0 and 5, get a marker text rather
    // than a failure.
    const struct {
        unsigned dimensionality;
        const char* keyword;
    } cases[] = {{1, "float"}, {2, "vec2"}, {3, "vec3"}, {4, "vec4"}, {0, "UNKNOWN_TYPE"}, {5, "UNKNOWN_TYPE"}};
    for (const auto& c : cases) {
        GlslGenerator generator;
        std::ostringstream os;
        generator.genTypeKeyword(SignalType(c.dimensionality), os);
        EXPECT_EQ(os.str(), c.keyword) << "for " << c.dimensionality;
    }
}

TEST(GlslGenerator, StatementsLiteralsAndIdentifiers)
{
    // Three calls write to one stream, so the expected text also pins which of them end with a
    // newline: the two statements do, the value does not. Whole numbers are written without a
    // decimal point, 2.0f as "2".
    GlslGenerator generator;
    std::ostringstream os;
    generator.genDeclaration(Declaration(SignalType(2), std::make_unique<Variable>("p")), os);
    generator.genAssignment(Assignment(std::make_unique<Variable>("x"), std::make_unique<Value>(SignalValue(2.0f))), os);
    generator.genValue(SignalValue({1.0f, 0.25f, -4.0f}), os);
    EXPECT_EQ(os.str(), "vec2 p;\nx = 2;\nvec3(1, 0.25, -4)");
    // The numbering starts at 0 for a generator, and the statements written above have not used up
    // an id.
    EXPECT_EQ(generator.getUniqueId(), "orv_id_0");
    EXPECT_EQ(generator.getUniqueId(), "orv_id_1");
}

using Generated = orvtest::GeneratedModule;

// Each module gets a new generator, so ids or other state cannot carry over from one expectation
// to the next.
Generated generate(const Module& module)
{
    GlslGenerator generator;
    return orvtest::generateModule(generator, module);
}

// An input declared with a type alone defaults to zeros of its width, as pos does with vec2(0, 0);
// one declared with a value keeps it, as gain does with 0.5. The constant2 and demux3 types
// declare no ports here and still get their full text.
TEST(GlslGenerator, BuiltinTypesGetTheirTextAndUnlinkedValueDefaults)
{
    ModuleType fbm2("fbm2", BuiltinType::Fbm2, "");
    fbm2.addInput("pos", SignalType(2));
    fbm2.addInput("octaves", SignalValue(4.0f));
    fbm2.addInput("lacunarity", SignalValue(2.0f));
    fbm2.addInput("gain", SignalValue(0.5f));
    fbm2.addInput("seed", SignalType(1));
    ModuleType constant2("constant2", BuiltinType::Constant2, "");
    ModuleType demux3("demux3", BuiltinType::Demux3, "");

    const Generated noise = generate(Module(fbm2, "n"));
    EXPECT_EQ(noise.body, "float result = fbm2d(pos, octaves, lacunarity, gain, seed);\n");
    EXPECT_EQ(noise.defaults, "pos = vec2(0, 0);\noctaves = 4;\nlacunarity = 2;\ngain = 0.5;\nseed = 0;\n");
    EXPECT_EQ(generate(Module(constant2, "c")).body, "//empty body\n");
    EXPECT_EQ(generate(Module(demux3, "d")).body, "float x = m.x;\nfloat y = m.y;\nfloat z = m.z;\n");
}

TEST(GlslGenerator, CompositeTypesAreInlinedWhateverTheirName)
{
    // Built-in names, and an ordinary name.
    for (const char* name : {"terrain", "add3", "sub3", "mul1"}) {
        // A type made without a BuiltinType or a Kind is composite, even if its name is that of a
        // built-in such as "add3".
        ModuleType type(name, "");
        type.addInput("a", SignalType(3));
        const Generated generated = generate(Module(type, "m"));
        EXPECT_TRUE(generated.inlines) << name;
        EXPECT_EQ(generated.defaults, "a = vec3(0, 0, 0);\n") << name;
        EXPECT_EQ(generated.errors, "") << name;
    }
}

// The body follows the identity: a primitive of a built-in's name without
// it has none, and the built-in's text goes with it whatever the name.
TEST(GlslGenerator, BuiltinsGetTheirTextByIdentityNotByName)
{
    ModuleType named("add3", ModuleType::Kind::Primitive);
    const Generated unknown = generate(Module(named, "n"));
    EXPECT_EQ(unknown.errors, "ERROR: No policy for module of type: add3\n");

    ModuleType renamed("sum", BuiltinType::Add3, "");
    // Only lhs is declared, yet the body also names rhs: the text is fixed by the identity and not
    // put together from the declared ports.
    renamed.addInput("lhs", SignalType(3));
    const Generated generated = generate(Module(renamed, "a"));
    EXPECT_FALSE(generated.inlines);
    EXPECT_EQ(generated.errors, "");
    EXPECT_EQ(generated.body, "vec3 result = lhs + rhs;\n");
}

// The modules that stand for a type's own inputs and outputs add no code, but their ports still
// get defaults, the output height included. The empty body differs from the "//empty body" line of
// a constant.
TEST(GlslGenerator, BoundaryTypesHaveEmptyBodies)
{
    ModuleType terrain("terrain", "");
    terrain.addInput("pos", SignalValue({0.5f, 1.0f}));
    terrain.addOutput("height", SignalType(1));

    const Generated inputs = generate(*terrain.getInputModule());
    EXPECT_EQ(inputs.body, "");
    EXPECT_EQ(inputs.defaults, "pos = vec2(0.5, 1);\n");
    EXPECT_EQ(inputs.errors, "");
    const Generated outputs = generate(*terrain.getOutputModule());
    EXPECT_EQ(outputs.body, "");
    EXPECT_EQ(outputs.defaults, "height = 0;\n");
    EXPECT_EQ(outputs.errors, "");
}

// The error is reported and the body still gets its placeholder line, so the generating does not
// stop at an unknown type.
TEST(GlslGenerator, UnknownPrimitiveFallsBackToTheReport)
{
    ModuleType unknown("add4", ModuleType::Kind::Primitive);
    const Generated generated = generate(Module(unknown, "u"));
    EXPECT_EQ(generated.errors, "ERROR: No policy for module of type: add4\n");
    EXPECT_EQ(generated.body, "//empty body\n");
}

// A type whose body is only the placeholder comment passes too, since that text is not empty.
TEST(GlslGenerator, EveryBuiltinTypeHasABody)
{
    for (const auto& type : createBuiltinTypes()) {
        const Generated generated = generate(Module(*type, "m"));
        EXPECT_EQ(generated.errors, "") << type->getName();
        EXPECT_NE(generated.body, "") << type->getName();
    }
}

} // namespace
