/*
 * Checks a user-defined module type, which owns an inner graph with two boundary modules, "inputs"
 * and "outputs". Ports added to the type are mirrored on the internal types of these modules, and
 * from there reach the modules themselves, as they reach the instances of the type placed in other
 * graphs. The tests record signals in an EventLog and compare the exact sequence, because
 * subscribers depend on what still exists when they are told. The last two tests follow
 * destruction, where types go before the modules made from them.
 */
#include "modeltesting.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using modeltest::connect;
using modeltest::EventLog;
using modeltest::makePrimitive;

// Puts the inputs before the outputs and marks the direction, so one comparison covers both lists
// and their order. A mirrored port x shows up as "in x" and "out x".
std::vector<std::string> portNames(const ModuleType& type)
{
    std::vector<std::string> names;
    type.forEachInput([&names](const ModuleInput& input) { names.push_back("in " + input.getName()); });
    type.forEachOutput([&names](const ModuleOutput& output) { names.push_back("out " + output.getName()); });
    return names;
}

// The internal types are reachable only through their modules.
ModuleType& typeOf(const Module& module)
{
    // getType() is used as a const reference in these tests, while subscribing needs a mutable
    // type, hence the cast.
    return const_cast<ModuleType&>(module.getType());
}

TEST(Composite, StartsWithTheTwoBoundaryModules)
{
    ModuleType type("terrain", "a user type");
    EXPECT_TRUE(type.isComposite());
    EXPECT_EQ(type.getDescription(), "a user type");
    EXPECT_TRUE(type.getInputs().empty());
    Graph& graph = *type.getGraph();
    // Asserted because the checks below use both modules. The boundary modules take positions 0
    // and 1, so modules created later in this graph start at 2.
    ASSERT_EQ(graph.getModuleCount(), 2u);
    EXPECT_EQ(graph.getModule("inputs"), graph.getModule(0u));
    EXPECT_EQ(graph.getModule("outputs"), graph.getModule(1u));
    EXPECT_EQ(graph.getModule(2u), nullptr);
    EXPECT_EQ(type.getInputModule(), graph.getModule(0u));
    EXPECT_EQ(type.getOutputModule(), graph.getModule(1u));
    EXPECT_EQ(type.getInputModule()->getDescription(), "");

    // The internal types carry the names of their modules but have no graph of their own, so the
    // nesting ends with them.
    for (const Module* boundary : {type.getInputModule(), type.getOutputModule()}) {
        const ModuleType& internal = boundary->getType();
        EXPECT_EQ(internal.getName(), boundary->getName());
        EXPECT_EQ(internal.getDescription(), "");
        EXPECT_FALSE(internal.isComposite());
        EXPECT_EQ(internal.getGraph(), nullptr);
    }
    EXPECT_EQ(type.getInputModule()->getType().getKind(), ModuleType::Kind::GraphInputs);
    EXPECT_EQ(type.getOutputModule()->getType().getKind(), ModuleType::Kind::GraphOutputs);
}

TEST(Composite, MirrorsItsPortsOnTheInternalTypes)
{
    ModuleType type("terrain", "");
    type.addInput("pos", SignalType(2));
    // This overload takes the dimension from the default value. The number 3 must arrive at the
    // mirrored input too, which is checked below.
    type.addInput("scale", SignalValue(3.0f));
    type.addOutput("h", SignalType(1));
    const Module& inputs = *type.getInputModule();
    const Module& outputs = *type.getOutputModule();

    // Two ports on the type become four on the internal type: both directions of each, with the
    // order of adding kept within a direction.
    EXPECT_EQ(portNames(inputs.getType()), (std::vector<std::string>{"in pos", "in scale", "out pos", "out scale"}));
    EXPECT_EQ(portNames(outputs.getType()), (std::vector<std::string>{"in h", "out h"}));
    EXPECT_EQ(inputs.getType().getInput("pos")->getSignalType(), SignalType(2));
    EXPECT_EQ(inputs.getType().getOutput("pos")->getSignalType(), SignalType(2));
    EXPECT_EQ(inputs.getType().getInput("scale")->getDefaultValue()[0], 3.0f);
    // An output is declared without a default, so the input that mirrors it falls back to zero.
    EXPECT_EQ(outputs.getType().getInput("h")->getDefaultValue()[0], 0.0f);
    EXPECT_NE(inputs.getOutput("pos"), nullptr);
    EXPECT_NE(inputs.getInput("pos"), nullptr);
    EXPECT_NE(outputs.getInput("h"), nullptr);
    EXPECT_NE(outputs.getOutput("h"), nullptr);

    // Removing one port takes away both of its mirrored halves.
    type.removeInput(*type.getInput("pos"));
    EXPECT_EQ(portNames(inputs.getType()), (std::vector<std::string>{"in scale", "out scale"}));
    // With pos gone, scale moves from position 1 to position 0 on the module as well, so positions
    // must not be kept across a removal.
    EXPECT_EQ(inputs.getInput(0u), inputs.getInput("scale"));
    type.removeOutput(*type.getOutput("h"));
    EXPECT_TRUE(portNames(outputs.getType()).empty());
    // The counts are unsigned, so a sum of 0 means that both are 0.
    EXPECT_EQ(outputs.getInputCount() + outputs.getOutputCount(), 0u);
}

TEST(Composite, AddingAnInputNotifiesInsideOutThenTheInstances)
{
    ModuleType type("terrain", "");
    ModuleType host("host", "");
    // The instances exist before the log subscribes, so they hear of a new port before the log's
    // own entry for the type.
    Module& first = *host.getGraph()->createModule(type, "first");
    Module& second = *host.getGraph()->createModule(type, "second");
    Module& inputs = *type.getGraph()->getModule("inputs");
    EventLog log;
    log.on(typeOf(inputs).outputAdded, "inputs type outputAdded");
    log.on(inputs.outputAdded, "inputs outputAdded");
    log.on(typeOf(inputs).inputAdded, "inputs type inputAdded");
    log.on(inputs.inputAdded, "inputs inputAdded");
    log.on(type.inputAdded, "type inputAdded");
    log.on(first.inputAdded, "first inputAdded");
    log.on(second.inputAdded, "second inputAdded");

    // The mirror is complete before an instance shows the port: first its output, then its input,
    // then the instances in order of creation. The order of the log.on() lines doesn't decide
    // this; "inputs type outputAdded" is subscribed first and yet comes second.
    type.addInput("x", SignalType(1));
    // Subscribers to a type hear after its modules, which subscribed first.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"inputs outputAdded", "inputs type outputAdded",
                                                    "inputs inputAdded", "inputs type inputAdded",
                                                    "first inputAdded", "second inputAdded", "type inputAdded"}));
}

TEST(Composite, RemovingAnInputUndoesTheInstancesThenTheMirror)
{
    auto scalar = makePrimitive("scalar", {"i"}, {"r"});
    ModuleType type("terrain", "");
    type.addInput("x", SignalType(1));
    ModuleType host("host", "");
    Module& source = *host.getGraph()->createModule(*scalar, "source");
    Module& instance = *host.getGraph()->createModule(type, "instance");
    // The port is linked outside, from source to the instance, and further down inside, from the
    // boundary to user. Removal has to cut both links, and each shows up in the log.
    connect(source, "r", instance, "x");
    Module& inputs = *type.getGraph()->getModule("inputs");
    Module& user = *type.getGraph()->createModule(*scalar, "user");
    connect(inputs, "x", user, "i");

    EventLog log;
    log.on(type.removingInput, "type removingInput");
    log.on(instance.getInput("x")->linkChanged, "instance.x linkChanged");
    log.on(instance.getInput("x")->destroying, "instance.x destroying");
    log.on(instance.inputRemoved, "instance inputRemoved");
    log.on(typeOf(inputs).removingOutput, "inputs type removingOutput");
    log.on(user.getInput("i")->linkChanged, "user.i linkChanged");
    log.on(inputs.getOutput("x")->destroying, "inputs.x out destroying");
    log.on(inputs.outputRemoved, "inputs outputRemoved");
    log.on(typeOf(inputs).outputRemoved, "inputs type outputRemoved");
    log.on(typeOf(inputs).removingInput, "inputs type removingInput");
    log.on(inputs.getInput("x")->destroying, "inputs.x in destroying");
    log.on(inputs.inputRemoved, "inputs inputRemoved");
    log.on(typeOf(inputs).inputRemoved, "inputs type inputRemoved");
    log.on(type.getInput("x")->destroying, "port destroying");
    log.on(type.inputRemoved, "type inputRemoved");

    // The work runs from the outside in. The instance loses its link and its input, then the
    // mirrored output goes with its link to user, then the mirrored input. The port itself is
    // destroyed near the end, so whatever refers to it is gone by then, and inputRemoved on the
    // type closes the sequence.
    EXPECT_TRUE(type.removeInput(*type.getInput("x")));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"instance.x linkChanged", "instance.x destroying",
                                                    "instance inputRemoved", "type removingInput",
                                                    "user.i linkChanged", "inputs.x out destroying",
                                                    "inputs outputRemoved", "inputs type removingOutput",
                                                    "inputs type outputRemoved", "inputs.x in destroying",
                                                    "inputs inputRemoved", "inputs type removingInput",
                                                    "inputs type inputRemoved", "port destroying",
                                                    "type inputRemoved"}));
    // The source lives in the host's graph and survives, so its output must not keep an entry for
    // the destroyed input.
    EXPECT_EQ(source.getOutput("r")->getLinkCount(), 0u);
    EXPECT_EQ(instance.getInputCount(), 0u);
}

TEST(Composite, ExportingAnOutputLinksTheBoundary)
{
    auto vector = std::make_unique<ModuleType>("vec", ModuleType::Kind::Primitive);
    // The two outputs differ in dimension, so the exported port shows whether it took its signal
    // type from the output it was given.
    vector->addOutput("v", SignalType(2));
    vector->addOutput("w", SignalType(1));
    ModuleType type("terrain", "");
    Module& inner = *type.getGraph()->createModule(*vector, "inner");
    EventLog log;
    log.on(type.outputAdded, "outputAdded");

    // Exporting does two things: it adds an output to the type, with the given name and the signal
    // type of v, and links v to the mirrored input on the boundary module.
    ModuleOutput* h = type.exportInternalOutput(*inner.getOutput("v"), "h");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->getName(), "h");
    EXPECT_EQ(h->getSignalType(), SignalType(2));
    EXPECT_EQ(log.take(), std::vector<std::string>{"outputAdded"});
    const InputLink* boundary = type.getOutputModule()->getInput("h");
    ASSERT_NE(boundary, nullptr);
    EXPECT_EQ(boundary->getOutputLink(), inner.getOutput("v"));

    // The name h is taken. The refusal leaves no trace: no signal, no link on w and still one
    // output on the type.
    EXPECT_EQ(type.exportInternalOutput(*inner.getOutput("w"), "h"), nullptr);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(inner.getOutput("w")->getLinkCount(), 0u);
    EXPECT_EQ(type.getOutputs().size(), 1u);
}

// A type of another kind has no boundary: null, and no port added.
TEST(Composite, BoundaryOperationsOfAnotherKindGiveNull)
{
    auto primitive = makePrimitive("p", {}, {"r"});
    // Stands outside a graph; it is here to supply an output link that can be passed to the
    // export.
    Module module(*primitive, "m");
    EXPECT_EQ(primitive->getInputModule(), nullptr);
    EXPECT_EQ(primitive->getOutputModule(), nullptr);
    EXPECT_EQ(primitive->exportInternalOutput(*module.getOutput(0u), "x"), nullptr);
    EXPECT_EQ(primitive->getOutputs().size(), 1u);
}

TEST(Composite, DestructionNotifiesFirstThenInternalTypesGraphAndPorts)
{
    // Declared before the type so that it outlives it, since the entries are written while the
    // type is being destroyed.
    EventLog log;
    auto type = std::make_unique<ModuleType>("terrain", "");
    type->addInput("x", SignalType(1));
    Module& inputs = *type->getGraph()->getModule("inputs");
    log.on(type->destroying, "type destroying");
    log.on(typeOf(*type->getOutputModule()).destroying, "outputs type destroying");
    log.on(typeOf(inputs).destroying, "inputs type destroying");
    log.on(type->getGraph()->destroying, "graph destroying");
    log.on(inputs.destroying, "inputs destroying");
    log.on(type->getInput("x")->destroying, "port destroying");
    type.reset();
    // The internal types go before the graph, outputs before inputs, so the boundary modules
    // outlive the types they were made from. The ports of the outer type come last.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"type destroying", "outputs type destroying",
                                                    "inputs type destroying", "graph destroying",
                                                    "inputs destroying", "port destroying"}));
}

TEST(Composite, TypesMayDieBeforeTheModulesOfThem)
{
    // As the type manager tears down: built-in types first, then user types
    // first to last, each user type only using the ones before it.
    auto add = makePrimitive("add", {"a", "b"}, {"r"});
    auto inner = std::make_unique<ModuleType>("inner", "");
    inner->addInput("pos", SignalType(1));
    Graph& innerGraph = *inner->getGraph();
    // With the two boundary modules, sum and twice bring the inner graph to four modules. The
    // outer graph also gets four: its boundary, an instance of inner and one of add.
    Module& sum = *innerGraph.createModule(*add);
    Module& twice = *innerGraph.createModule(*add);
    connect(*innerGraph.getModule("inputs"), "pos", sum, "a");
    connect(*innerGraph.getModule("inputs"), "pos", sum, "b");
    connect(sum, "r", twice, "a");
    inner->exportInternalOutput(*twice.getOutput("r"), "h");

    auto outer = std::make_unique<ModuleType>("outer", "");
    outer->addInput("pos", SignalType(1));
    Graph& outerGraph = *outer->getGraph();
    Module& instance = *outerGraph.createModule(*inner);
    Module& after = *outerGraph.createModule(*add);
    connect(*outerGraph.getModule("inputs"), "pos", instance, "pos");
    connect(instance, "h", after, "a");
    outer->exportInternalOutput(*after.getOutput("r"), "h");

    int modulesDestroyed = 0;
    // Subscribes to the modules of both graphs before a type goes, so each destroyed module is
    // counted.
    for (Graph* graph : {&innerGraph, &outerGraph})
        for (unsigned i = 0; i < graph->getModuleCount(); ++i)
            graph->getModule(i)->destroying.connect([&modulesDestroyed](Module&) { ++modulesDestroyed; });
    // At this point sum, twice and after still exist although their type is gone. Their later
    // destruction must not need it.
    add.reset();
    inner.reset();
    // The inner type takes its own four modules with it. The instance in the outer graph isn't
    // among them and lives on without its type.
    EXPECT_EQ(modulesDestroyed, 4);
    outer.reset();
    // The outer graph adds its four modules, 4 + 4 = 8, including the instance whose type went
    // earlier and its links on both sides.
    EXPECT_EQ(modulesDestroyed, 8);
}

} // namespace
} // namespace orv
