// Emitting one function per composite type: which types get one, in which
// order, and how a module of such a type becomes a call.

#include "codegen/compositecallgenerator.h"
#include "codegen/graphfunction.h"
#include "codegen/inlinegenerator.h"
#include "codegen/typefunctions.h"
#include "codegen/usedtypes.h"
#include "expectedblock.h"
#include "generatedmodule.h"
#include "model/graph.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/outputlink.h"
#include "testgenerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace orv;
using orvtest::ExpectedBlock;

// Composite types with an input x and an output y, each y the sum of the y of
// the types it uses (or x for a type that uses none), and the top type whose
// first input and output a shader would be generated between.
class TypeGraph : public ::testing::Test {
protected:
    TypeGraph()
    {
        m_add1.addInput("lhs", SignalType(1));
        m_add1.addInput("rhs", SignalType(1));
        m_add1.addOutput("result", SignalType(1));
    }

    // Users before the types they use.
    ~TypeGraph() override
    {
        while (!m_types.empty())
            m_types.pop_back();
    }

    ModuleType& makeType(const std::string& name, const std::vector<ModuleType*>& uses)
    {
        m_types.push_back(std::make_unique<ModuleType>(name, ""));
        ModuleType& type = *m_types.back();
        type.addInput("x", SignalType(1));
        Graph& graph = *type.getGraph();
        OutputLink* total = graph.getModule("inputs")->getOutput("x");
        for (ModuleType* used : uses) {
            Module& module = *graph.createModule(*used);
            module.getInput("x")->link(*graph.getModule("inputs")->getOutput("x"));
            Module& sum = *graph.createModule(m_add1);
            sum.getInput("lhs")->link(*total);
            sum.getInput("rhs")->link(*module.getOutput("y"));
            total = sum.getOutput("result");
        }
        type.exportInternalOutput(*total, "y");
        return type;
    }

    // The first module of `used` in the graph of `type`.
    static const Module& moduleOf(const ModuleType& type, const ModuleType& used)
    {
        const Graph& graph = *type.getGraph();
        unsigned index = 0;
        while (&graph.getModule(index)->getType() != &used)
            ++index;
        return *graph.getModule(index);
    }

    static std::vector<const Module*> walkOf(const ModuleType& type) { return getEmittedModules(type); }

    static std::vector<std::string> namesOf(const std::vector<UsedType>& types)
    {
        std::vector<std::string> names;
        for (const UsedType& used : types)
            names.push_back(used.type->getName());
        return names;
    }

    static TypeFunctions functionsOf(const ModuleType& type, const std::string& prefix = "f")
    {
        return TypeFunctions(*type.getInputModule()->getInput(0u), *type.getOutputModule()->getOutput(0u), prefix);
    }

    ModuleType m_add1{"add1", ModuleType::Kind::Primitive};
    std::vector<std::unique_ptr<ModuleType>> m_types;
};

TEST_F(TypeGraph, EveryUsedTypeOnceAndAfterTheTypesItUses)
{
    ModuleType& leaf = makeType("leaf", {});
    ModuleType& left = makeType("left", {&leaf, &leaf});
    ModuleType& right = makeType("right", {&leaf});
    ModuleType& top = makeType("top", {&left, &right, &leaf, &left});

    const optional<std::vector<UsedType>> types = getUsedTypesCalleeFirst(walkOf(top));
    ASSERT_TRUE(types);
    EXPECT_EQ(namesOf(*types), (std::vector<std::string>{"leaf", "left", "right"}));
    // Each with the modules its function's body writes.
    EXPECT_EQ(types->front().modules, walkOf(leaf));
    EXPECT_EQ((*types)[1].modules, walkOf(left));

    const TypeFunctions functions = functionsOf(top, "fn_");
    EXPECT_EQ(namesOf(functions.getTypes()), namesOf(*types));
    ASSERT_NE(functions.findName(leaf), nullptr);
    EXPECT_EQ(*functions.findName(leaf), "fn_0");
    EXPECT_EQ(*functions.findName(right), "fn_2");
    EXPECT_EQ(functions.findName(top), nullptr);
    EXPECT_EQ(functions.findName(m_add1), nullptr);
}

TEST_F(TypeGraph, OnlyTypesThatTheOutputsNeed)
{
    ModuleType& used = makeType("used", {});
    ModuleType& unused = makeType("unused", {});
    ModuleType& top = makeType("top", {&used});
    // A module that nothing reads, and one behind the input the position feeds.
    top.getGraph()->createModule(unused);
    Module& behind = *top.getGraph()->createModule(unused);
    top.getGraph()->getModule("inputs")->getInput("x")->link(*behind.getOutput("y"));

    EXPECT_EQ(namesOf(functionsOf(top).getTypes()), std::vector<std::string>{"used"});
    EXPECT_EQ(namesOf(functionsOf(unused).getTypes()), std::vector<std::string>{});
}

TEST_F(TypeGraph, ATypeThatUsesItselfHasNoOrder)
{
    ModuleType& loop = makeType("loop", {});
    ModuleType& top = makeType("top", {&loop});
    Graph& graph = *loop.getGraph();
    Module& inner = *graph.createModule(loop, "again");
    ASSERT_TRUE(graph.getModule("outputs")->getInput("y")->link(*inner.getOutput("y")));

    EXPECT_FALSE(getUsedTypesCalleeFirst(walkOf(top)));
    EXPECT_TRUE(functionsOf(top).getTypes().empty());
}

// Tens of thousands of levels, each type using the next: nothing recurses.
TEST_F(TypeGraph, DeepChainsOfTypes)
{
    ModuleType* used = &makeType("t0", {});
    for (int level = 1; level < 20000; ++level)
        used = &makeType("t" + std::to_string(level), {used});
    const TypeFunctions functions = functionsOf(*used);
    ASSERT_EQ(functions.getTypes().size(), 19999u);
    EXPECT_EQ(functions.getTypes().front().type->getName(), "t0");
    EXPECT_EQ(functions.getTypes().back().type->getName(), "t19998");
}

TEST_F(TypeGraph, ModulesOfATypeWithAFunctionAreCalls)
{
    ModuleType& called = makeType("called", {});
    called.addInput("z", SignalValue(0.5f));
    called.exportInternalOutput(*called.getGraph()->getModule("inputs")->getOutput("z"), "w");
    ModuleType& inlined = makeType("inlined", {});
    ModuleType& top = makeType("top", {&called, &inlined});
    const Module& call = moduleOf(top, called);
    const Module& other = moduleOf(top, inlined);

    orvtest::TestGenerator generator;
    EXPECT_TRUE(orvtest::generateModule(generator, call).inlines);
    // The table of a type that uses neither has no function for them.
    const TypeFunctions none = functionsOf(called);
    generator.callTypeFunctions(none);
    EXPECT_TRUE(orvtest::generateModule(generator, call).inlines);
    const TypeFunctions functions = functionsOf(top);
    generator.callTypeFunctions(functions);
    const orvtest::GeneratedModule generated = orvtest::generateModule(generator, call);
    EXPECT_FALSE(generated.inlines);
    EXPECT_EQ(generated.errors, "");
    EXPECT_EQ(generated.defaults, "x = 0;\nz = 0.5;\n");
    EXPECT_EQ(generated.body, "float y;\nfloat w;\n" + *functions.findName(called) + "(x, z, y, w);\n");
    EXPECT_EQ(orvtest::generateModule(generator, other).body, "float y;\n" + *functions.findName(inlined) + "(x, y);\n");
}

// The function of a type: its parameters drawn in port order, inputs first,
// and a body that feeds the graph from them and sets the outputs at the end.
TEST_F(TypeGraph, FunctionOfAType)
{
    ModuleType& type = makeType("twice", {});
    type.exportInternalOutput(*type.getGraph()->getModule("inputs")->getOutput("x"), "again");
    orvtest::TestGenerator generator;
    generator.skipIds(3);
    const GraphFunction function = GraphFunction::ofType(type, "f7", generator);
    EXPECT_EQ(function.name, "f7");
    ASSERT_EQ(function.inputs.size(), 1u);
    EXPECT_EQ(function.inputs[0].parameter.name, "orv_id_3");
    EXPECT_EQ(function.inputs[0].link, type.getInputModule()->getInput("x"));
    ASSERT_EQ(function.outputs.size(), 2u);
    EXPECT_EQ(function.outputs[0].parameter.name, "orv_id_4");
    EXPECT_EQ(function.outputs[0].variable, "orv_id_5");
    EXPECT_EQ(function.outputs[1].parameter.name, "orv_id_6");
    EXPECT_EQ(function.outputs[1].variable, "orv_id_7");
    EXPECT_EQ(function.outputs[1].link, type.getOutputModule()->getOutput("again"));

    std::ostringstream body;
    genFunctionBody(generator, function, body);
    const ExpectedBlock inputs{"inputs", "inputs", "float orv_id_8;\n", "float x;\n", "x = 0;\n",
                               "x = orv_id_3;\n", "", "orv_id_8 = x;\n"};
    const ExpectedBlock outputs{"outputs", "outputs", "float orv_id_5;\nfloat orv_id_7;\n",
                                "float y;\nfloat again;\n", "y = 0;\nagain = 0;\n",
                                "y = orv_id_8;\nagain = orv_id_8;\n", "", "orv_id_5 = y;\norv_id_7 = again;\n"};
    EXPECT_EQ(body.str(), inputs.text() + outputs.text() + "orv_id_4 = orv_id_5;\norv_id_6 = orv_id_7;\n");
}

} // namespace
